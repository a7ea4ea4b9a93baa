// A size-budgeted cache of items stamped with the frame of their last use: the owner
// says how big an item is and how to release it; eviction releases the least recently
// used items that are old enough until the total is back under a target.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// The head of an owner's record; the rest of the record is the owner's.
struct AgedItem {
    std::uint32_t lastUseFrame = 0;
    void* owner = nullptr;
};

class AgedItemCache {
public:
    // Nonzero when the item was released.
    using ReleaseFunction = std::function<std::int32_t(AgedItem*)>;
    using SizeFunction = std::function<std::int32_t(AgedItem*)>;

    static constexpr std::int32_t GrowStep = 1000;

    AgedItemCache() = default;
    AgedItemCache(const AgedItemCache&) = delete;
    AgedItemCache& operator=(const AgedItemCache&) = delete;

    // Forgets every item and restarts the clock.
    void init(ReleaseFunction release, SizeFunction size, std::uint32_t minimumAge);
    // Frees the item array; the items themselves belong to the owner.
    void destroy();

    void advanceFrame() { ++frame_; }
    std::uint32_t getFrame() const { return frame_; }

    // Stamps the item with the current frame and counts its size; 0 when the array
    // cannot grow (nothing changes then).
    std::int32_t add(AgedItem* item, void* owner);
    // Takes the item out and lowers the total by the size it was added with.
    void remove(AgedItem* item);
    // The total size; reclaimed receives the size of the items old enough to evict.
    std::int32_t reclaimable(std::int32_t* reclaimed) const;
    // Releases old items, least recently used first, until the total is not above
    // target; returns the size freed. A released item leaves the cache (the release
    // function may remove it itself).
    std::int32_t evict(std::int32_t target);

    std::int32_t count() const { return static_cast<std::int32_t>(slots_.size()); }
    std::int32_t capacity() const { return capacity_; }
    std::int32_t totalSize() const { return totalSize_; }
    AgedItem* itemAt(std::int32_t index) const { return slots_[static_cast<std::size_t>(index)].item; }

private:
    struct Slot {
        AgedItem* item;
        std::int32_t size; // as added, so the total stays the sum of what is held
    };

    bool oldEnough(const AgedItem& item) const;
    void removeAt(std::size_t index);

    std::uint32_t frame_ = 0;
    std::int32_t capacity_ = 0;
    std::vector<Slot> slots_;
    std::int32_t totalSize_ = 0;
    ReleaseFunction release_;
    SizeFunction size_;
    std::uint32_t minimumAge_ = 0;
};

} // namespace engine
