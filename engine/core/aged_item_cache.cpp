#include "engine/core/aged_item_cache.h"

#include <algorithm>
#include <new>

namespace engine {

void AgedItemCache::init(ReleaseFunction release, SizeFunction size, std::uint32_t minimumAge) {
    destroy();
    frame_ = 0;
    totalSize_ = 0;
    release_ = std::move(release);
    size_ = std::move(size);
    minimumAge_ = minimumAge;
}

void AgedItemCache::destroy() {
    std::vector<Slot>().swap(slots_);
    capacity_ = 0;
}

bool AgedItemCache::oldEnough(const AgedItem& item) const {
    // Widened so that a large minimum age cannot wrap around.
    return std::uint64_t{item.lastUseFrame} + minimumAge_ <= frame_;
}

std::int32_t AgedItemCache::add(AgedItem* item, void* owner) {
    if (item == nullptr) return 0;
    if (count() >= capacity_) {
        try {
            slots_.reserve(static_cast<std::size_t>(capacity_) + GrowStep);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        capacity_ += GrowStep;
    }
    item->owner = owner;
    item->lastUseFrame = frame_;
    const std::int32_t size = size_ ? size_(item) : 0;
    slots_.push_back({item, size});
    totalSize_ += size;
    return 1;
}

void AgedItemCache::removeAt(std::size_t index) {
    totalSize_ -= slots_[index].size;
    slots_[index] = slots_.back();
    slots_.pop_back();
}

void AgedItemCache::remove(AgedItem* item) {
    const auto found =
        std::find_if(slots_.begin(), slots_.end(), [item](const Slot& s) { return s.item == item; });
    if (found != slots_.end()) removeAt(static_cast<std::size_t>(found - slots_.begin()));
}

std::int32_t AgedItemCache::reclaimable(std::int32_t* reclaimed) const {
    if (reclaimed != nullptr) {
        std::int32_t sum = 0;
        for (const Slot& slot : slots_) {
            if (oldEnough(*slot.item)) sum += slot.size;
        }
        *reclaimed = sum;
    }
    return totalSize_;
}

std::int32_t AgedItemCache::evict(std::int32_t target) {
    if (totalSize_ < target) return 0;
    std::stable_sort(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
        return a.item->lastUseFrame > b.item->lastUseFrame;
    });
    std::int32_t freed = 0;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(slots_.size()) - 1; i >= 0; --i) {
        // A release function may remove further items; never look past the end.
        if (static_cast<std::size_t>(i) >= slots_.size()) {
            i = static_cast<std::ptrdiff_t>(slots_.size());
            continue;
        }
        AgedItem* item = slots_[static_cast<std::size_t>(i)].item;
        if (!oldEnough(*item)) continue;
        const std::int32_t size = slots_[static_cast<std::size_t>(i)].size;
        if (!release_ || release_(item) == 0) continue;
        freed += size;
        // Released but left in place: it must not be counted (or released) again.
        if (static_cast<std::size_t>(i) < slots_.size() && slots_[static_cast<std::size_t>(i)].item == item) {
            removeAt(static_cast<std::size_t>(i));
        }
        if (totalSize_ <= target) break;
    }
    return freed;
}

} // namespace engine
