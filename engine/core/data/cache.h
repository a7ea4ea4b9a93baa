// Region sub-allocators. Cache hands out space at the start of its region, first
// evicting the most recent allocations; StaticCache only marks out a region.
#pragma once

#include "engine/core/containers/ptr_list.h"

#include <cstdint>

namespace engine {

struct CacheRecord {
    std::uintptr_t address;
    std::uint32_t size;
};

class Cache {
public:
    Cache(std::uintptr_t regionStart, std::uint32_t regionSize);
    virtual ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    virtual CacheRecord* makeRecord(std::uintptr_t address, std::uint32_t size);
    virtual void freeRecord(CacheRecord* record);
    // A record for bytes at the region start, or null.
    virtual CacheRecord* allocate(std::uint32_t bytes);

    std::uintptr_t regionStart() const { return regionStart_; }
    std::uint32_t regionSize() const { return regionSize_; }
    std::int32_t recordCount() const { return records_.count(); }

protected:
    std::uintptr_t regionStart_;
    std::uint32_t regionSize_;
    PtrList records_; // most recent first
};

class StaticCache : public Cache {
public:
    StaticCache(std::uintptr_t regionStart, std::uint32_t regionSize) : Cache(regionStart, regionSize) {}
    CacheRecord* allocate(std::uint32_t) override { return nullptr; }
};

} // namespace engine
