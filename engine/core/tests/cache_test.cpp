#include "engine/core/data/cache.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Cache, AllocationsComeFromTheRegionStartAndEvictTheNewest) {
    Cache cache(0x1000, 0x100);
    CacheRecord* a = cache.allocate(0x40);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->address, 0x1000u);
    EXPECT_EQ(a->size, 0x40u);
    EXPECT_EQ(cache.recordCount(), 1);
    // The one record spans to the region's end, which covers the next request.
    CacheRecord* b = cache.allocate(0x20);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->address, 0x1000u);
    EXPECT_EQ(cache.recordCount(), 1);
}

TEST(Cache, StaticCacheNeverGrants) {
    StaticCache cache(0, 4096);
    EXPECT_EQ(cache.allocate(1), nullptr);
    EXPECT_EQ(cache.allocate(0), nullptr);
    EXPECT_EQ(cache.regionSize(), 4096u);
    EXPECT_EQ(cache.recordCount(), 0);
}

} // namespace
} // namespace engine
