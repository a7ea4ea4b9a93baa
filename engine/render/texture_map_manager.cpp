#include "engine/render/texture_map_manager.h"

#include "engine/render/texture_map.h"

#include <new>

namespace engine {

ManagedTextureGroup::~ManagedTextureGroup() {
    while (TextureMap* last = tail_) {
        unlink(last);
        last->release();
    }
}

void ManagedTextureGroup::add(TextureMap* texture) {
    if (!texture || texture->group) return;
    texture->group = this;
    texture->groupPrevious = tail_;
    texture->groupNext = nullptr;
    if (tail_) {
        tail_->groupNext = texture;
    } else {
        head_ = texture;
    }
    tail_ = texture;
    ++count_;
    texture->addRef();
}

void ManagedTextureGroup::remove(TextureMap* texture) {
    if (!texture || texture->group != this) return;
    unlink(texture);
    texture->release();
}

bool ManagedTextureGroup::contains(const TextureMap* texture) const {
    return texture && texture->group == this;
}

void ManagedTextureGroup::unlink(TextureMap* texture) {
    if (cursor_ == texture) cursor_ = texture->groupNext;
    (texture->groupPrevious ? texture->groupPrevious->groupNext : head_) = texture->groupNext;
    (texture->groupNext ? texture->groupNext->groupPrevious : tail_) = texture->groupPrevious;
    texture->groupPrevious = texture->groupNext = nullptr;
    texture->group = nullptr;
    --count_;
}

TextureMap* ManagedTextureGroup::first() {
    cursor_ = head_;
    return next();
}

TextureMap* ManagedTextureGroup::next() {
    TextureMap* at = cursor_;
    if (at) cursor_ = at->groupNext;
    return at;
}

TextureMapManager::TextureMapManager(bool active) : GameObject(active) {}

TextureMapManager::~TextureMapManager() {
    if (group_) group_->release();
}

GameObject* TextureMapManager::initialize() {
    if (!group_) group_ = new ManagedTextureGroup();
    return this;
}

std::uint8_t* TextureMapManager::grow(Scratch& scratch, std::size_t size) {
    if (scratch.bytes && size <= scratch.size) return scratch.bytes.get();
    scratch.bytes.reset();
    scratch.size = 0;
    scratch.bytes.reset(new (std::nothrow) std::uint8_t[size > 0 ? size : 1]);
    if (!scratch.bytes) return nullptr;
    scratch.size = size;
    return scratch.bytes.get();
}

std::uint8_t* TextureMapManager::getScratchBuffer(std::size_t size) {
    return grow(scratch_, size);
}

std::uint8_t* TextureMapManager::getSecondScratchBuffer(std::size_t size) {
    return grow(second_, size);
}

} // namespace engine
