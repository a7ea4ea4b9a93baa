// The engine's texture manager, made once at start-up: the group of textures it manages,
// and two scratch buffers that only grow, which texture work borrows for its temporary
// bytes. Telling it of a texture made or gone has no effect on this platform.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/game_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class TextureMap;

// A list of textures through their two group links, holding one reference to each; the
// last ones go first when the group goes.
class ManagedTextureGroup : public BaseObject {
public:
    ManagedTextureGroup() = default;
    ~ManagedTextureGroup() override;

    // Appends the texture with one reference; nothing for a texture already in a group.
    void add(TextureMap* texture);
    // Unlinks the texture and gives back the group's reference; nothing when not in this group.
    void remove(TextureMap* texture);
    bool contains(const TextureMap* texture) const;

    // The walk of the list: the first texture, then each following one; null at the end.
    TextureMap* first();
    TextureMap* next();

    TextureMap* head() const { return head_; }
    TextureMap* tail() const { return tail_; }
    std::int32_t count() const { return count_; }

private:
    void unlink(TextureMap* texture);

    TextureMap* head_ = nullptr;
    TextureMap* tail_ = nullptr;
    TextureMap* cursor_ = nullptr;
    std::int32_t count_ = 0;
};

class TextureMapManager : public GameObject {
public:
    explicit TextureMapManager(bool active = true);
    ~TextureMapManager() override;

    // Makes the group; returns the manager.
    GameObject* initialize() override;
    // No effect on this platform.
    void registerTexture(TextureMap*) {}
    void unregisterTexture(TextureMap*) {}
    // A buffer of at least size bytes: the current one while it is large enough, else a
    // new one of that size (the old one freed); null, keeping none, when it cannot be had.
    std::uint8_t* getScratchBuffer(std::size_t size);
    std::uint8_t* getSecondScratchBuffer(std::size_t size);

    ManagedTextureGroup* group() const { return group_; }
    std::size_t scratchSize() const { return scratch_.size; }
    std::size_t secondScratchSize() const { return second_.size; }

private:
    struct Scratch {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };
    static std::uint8_t* grow(Scratch& scratch, std::size_t size);

    ManagedTextureGroup* group_ = nullptr; // one reference
    Scratch scratch_;
    Scratch second_;
};

} // namespace engine
