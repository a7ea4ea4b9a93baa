#include "engine/core/aged_item_cache.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using engine::AgedItem;
using engine::AgedItemCache;

struct Patch : AgedItem {
    std::int32_t bytes = 0;
    bool refuse = false; // the release function declines it
    bool released = false;
};

// An owner whose release function takes the item out of the cache itself, as the
// terrain does, or leaves that to the cache.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override { start(10, true); }

    void start(std::uint32_t minimumAge, bool releaseRemoves) {
        cache.init(
            [this, releaseRemoves](AgedItem* item) -> std::int32_t {
                auto* patch = static_cast<Patch*>(item);
                if (patch->refuse) return 0;
                patch->released = true;
                order.push_back(patch);
                if (releaseRemoves) cache.remove(item);
                return 1;
            },
            [](AgedItem* item) { return static_cast<Patch*>(item)->bytes; }, minimumAge);
    }

    Patch& make(std::int32_t bytes) {
        Patch& patch = patches.emplace_back();
        patch.bytes = bytes;
        return patch;
    }

    void advance(int frames) {
        for (int i = 0; i < frames; ++i)
            cache.advanceFrame();
    }

    AgedItemCache cache;
    std::deque<Patch> patches;
    std::vector<Patch*> order;
};

TEST_F(CacheTest, AddStampsTheCurrentFrameAndCountsTheSize) {
    advance(3);
    Patch& a = make(100);
    int owner = 0;
    ASSERT_EQ(cache.add(&a, &owner), 1);
    EXPECT_EQ(a.lastUseFrame, 3u);
    EXPECT_EQ(a.owner, &owner);
    EXPECT_EQ(cache.totalSize(), 100);
    EXPECT_EQ(cache.getFrame(), 3u);
}

TEST_F(CacheTest, MinimumAgeProtectsRecentItems) {
    advance(5);
    Patch& a = make(100);
    cache.add(&a, nullptr);
    std::int32_t reclaimed = -1;
    advance(9); // frame 14
    EXPECT_EQ(cache.reclaimable(&reclaimed), 100);
    EXPECT_EQ(reclaimed, 0);
    EXPECT_EQ(cache.evict(0), 0);
    EXPECT_FALSE(a.released);
    advance(1); // frame 15
    EXPECT_EQ(cache.reclaimable(&reclaimed), 100);
    EXPECT_EQ(reclaimed, 100);
    EXPECT_EQ(cache.evict(0), 100);
    EXPECT_TRUE(a.released);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalSize(), 0);
}

TEST_F(CacheTest, EvictsLeastRecentlyUsedFirstAndStopsAtTheTarget) {
    Patch& oldest = make(10);
    Patch& middle = make(20);
    Patch& newest = make(30);
    Patch& young = make(40);
    cache.add(&middle, nullptr);
    cache.add(&newest, nullptr);
    cache.add(&oldest, nullptr);
    cache.add(&young, nullptr);
    oldest.lastUseFrame = 1;
    middle.lastUseFrame = 2;
    newest.lastUseFrame = 3;
    advance(20);
    young.lastUseFrame = 20; // too young to go
    ASSERT_EQ(cache.totalSize(), 100);

    EXPECT_EQ(cache.evict(75), 30); // 100 -> 90 -> 70
    EXPECT_EQ(order, (std::vector<Patch*>{&oldest, &middle}));
    EXPECT_EQ(cache.totalSize(), 70);
    EXPECT_EQ(cache.count(), 2);

    EXPECT_EQ(cache.evict(0), 30);
    EXPECT_EQ(order.back(), &newest);
    EXPECT_FALSE(young.released);
    EXPECT_EQ(cache.totalSize(), 40);
}

TEST_F(CacheTest, TargetAboveTheTotalFreesNothing) {
    Patch& a = make(50);
    cache.add(&a, nullptr);
    advance(100);
    EXPECT_EQ(cache.evict(51), 0);
    EXPECT_FALSE(a.released);
    EXPECT_EQ(cache.totalSize(), 50);
}

TEST_F(CacheTest, RefusedReleaseKeepsTheItemAndItsSize) {
    Patch& kept = make(50);
    Patch& gone = make(25);
    kept.refuse = true;
    cache.add(&gone, nullptr);
    cache.add(&kept, nullptr);
    kept.lastUseFrame = 0;
    gone.lastUseFrame = 1;
    advance(100);
    EXPECT_EQ(cache.evict(0), 25);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.itemAt(0), &kept);
    EXPECT_EQ(cache.totalSize(), 50);
}

TEST_F(CacheTest, ItemsReleasedWithoutRemovalLeaveTheCacheOnce) {
    start(0, false);
    Patch& a = make(10);
    Patch& b = make(20);
    cache.add(&a, nullptr);
    cache.add(&b, nullptr);
    advance(1);
    EXPECT_EQ(cache.evict(0), 30);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalSize(), 0);
    EXPECT_EQ(cache.evict(0), 0) << "a released item must not be released again";
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(CacheTest, RemoveLowersTheTotal) {
    Patch& a = make(10);
    Patch& b = make(20);
    Patch& c = make(40);
    cache.add(&a, nullptr);
    cache.add(&b, nullptr);
    cache.add(&c, nullptr);
    cache.remove(&a);
    EXPECT_EQ(cache.totalSize(), 60);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.itemAt(0), &c) << "the last item fills the freed slot";
    cache.remove(&a); // not held: no change
    EXPECT_EQ(cache.totalSize(), 60);
    cache.remove(&b);
    cache.remove(&c);
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalSize(), 0);
}

TEST_F(CacheTest, GrowsInStepsOfAThousand) {
    std::vector<Patch> many(1001);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(cache.add(&many[i], nullptr), 1);
    EXPECT_EQ(cache.capacity(), 1000);
    ASSERT_EQ(cache.add(&many[1000], nullptr), 1);
    EXPECT_EQ(cache.capacity(), 2000);
    EXPECT_EQ(cache.count(), 1001);
    cache.destroy();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.capacity(), 0);
}

} // namespace
