#include "engine/core/containers/string_pool.h"

#include <cstdlib>
#include <cstring>

namespace engine {

StringPool::StringPool(std::int32_t firstBlockSize, std::int32_t laterBlockSize)
    : firstBlockSize_(firstBlockSize),
      laterBlockSize_(laterBlockSize == -1 ? firstBlockSize : laterBlockSize) {
    blocks_.init(1, 16, INT32_MAX);
}

StringPool::~StringPool() {
    freeAll();
}

StringPool::Block* StringPool::newBlock(std::int32_t size, std::int32_t key) {
    if (size <= 0) return nullptr;
    char* start = static_cast<char*>(std::calloc(static_cast<std::size_t>(size), 1));
    if (!start) return nullptr;
    if (!blocks_.append(Block{start, 0, start, key, size})) {
        std::free(start);
        return nullptr;
    }
    return &blocks_[blocks_.count() - 1];
}

char* StringPool::alloc(std::int32_t bytes, std::int32_t key) {
    if (bytes < 0 || bytes >= INT32_MAX) return nullptr;
    const std::int32_t needed = bytes + 1;
    Block* target = nullptr;
    for (Block& b : blocks_) {
        // Each block's room is measured against its own size.
        if (b.key == key && b.size - (b.cursor - b.start) >= needed) {
            target = &b;
            break;
        }
    }
    if (!target) {
        const std::int32_t usual = blocks_.count() == 0 ? firstBlockSize_ : laterBlockSize_;
        target = newBlock(usual >= needed ? usual : needed, key);
        if (!target) return nullptr;
    }
    char* space = target->cursor;
    target->cursor += needed;
    ++target->uses;
    return space;
}

char* StringPool::allocText(const char* text, std::int32_t key) {
    const std::size_t length = std::strlen(text);
    if (length >= static_cast<std::size_t>(INT32_MAX - 1)) return nullptr;
    char* space = alloc(static_cast<std::int32_t>(length) + 1, key);
    if (space) std::memcpy(space, text, length + 1);
    return space;
}

int StringPool::addBlock(std::int32_t key) {
    return newBlock(firstBlockSize_, key) ? 1 : 0;
}

void StringPool::release(const void* pointer) {
    const auto p = reinterpret_cast<std::uintptr_t>(pointer);
    for (Block& b : blocks_) {
        if (reinterpret_cast<std::uintptr_t>(b.start) <= p &&
            p < reinterpret_cast<std::uintptr_t>(b.cursor)) {
            if (--b.uses <= 0) {
                b.uses = 0;
                b.cursor = b.start;
            }
            return;
        }
    }
}

void StringPool::rewindAll() {
    for (Block& b : blocks_)
        b.cursor = b.start;
}

void StringPool::freeAll() {
    for (std::int32_t i = blocks_.count() - 1; i >= 0; --i)
        std::free(blocks_[i].start);
    blocks_.setCount(0);
}

} // namespace engine
