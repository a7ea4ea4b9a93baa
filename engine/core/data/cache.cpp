#include "engine/core/data/cache.h"

#include <new>

namespace engine {

Cache::Cache(std::uintptr_t regionStart, std::uint32_t regionSize)
    : regionStart_(regionStart), regionSize_(regionSize) {}

Cache::~Cache() {
    for (PtrList::Node* n = records_.head(); n; n = n->next)
        delete static_cast<CacheRecord*>(n->item);
    records_.clear();
    regionStart_ = 0;
    regionSize_ = 0;
}

CacheRecord* Cache::makeRecord(std::uintptr_t address, std::uint32_t size) {
    return new (std::nothrow) CacheRecord{address, size};
}

void Cache::freeRecord(CacheRecord* record) {
    delete record;
}

CacheRecord* Cache::allocate(std::uint32_t bytes) {
    std::uint64_t freed = 0;
    while (PtrList::Node* head = records_.head()) {
        if (freed >= bytes) break;
        auto* record = static_cast<CacheRecord*>(head->item);
        const std::uintptr_t end =
            head->next ? static_cast<CacheRecord*>(head->next->item)->address : regionStart_ + regionSize_;
        freed += end > record->address ? end - record->address : 0;
        records_.removeNode(head);
        freeRecord(record);
    }
    CacheRecord* record = makeRecord(regionStart_, bytes);
    if (!record) return nullptr;
    if (!records_.prepend(record)) {
        freeRecord(record);
        return nullptr;
    }
    return record;
}

} // namespace engine
