#include "engine/race/tests/branching_course.h"
#include "platform/os/tests/support/heap_count.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace race_test;

TEST(RaceStatusAllocations, TheCounterSeesAnAllocation) {
    static std::unique_ptr<int> kept;
    platform::test::HeapCount counter;
    kept = std::make_unique<int>(3);
    EXPECT_EQ(counter.allocations(), 1);
}

TEST(RaceStatusAllocations, ATenRacerRaceStepsWithoutAllocating) {
    BranchingRace run(10);
    ASSERT_TRUE(run.loaded);
    run.step(1.0f / 60.0f);
    std::int64_t allocated = 0;
    {
        platform::test::HeapCount counter;
        for (int i = 0; i < 1000; ++i)
            run.step(1.0f / 60.0f);
        allocated = counter.allocations();
    }
    EXPECT_EQ(allocated, 0);
    // The race did run: everybody moved on along the path, nobody fell out.
    for (const RacerRecord* r = run.race.firstRacer(); r; r = r->next) {
        EXPECT_GT(r->progress, 1000.0f) << r->index;
        EXPECT_FALSE(r->flags & RacerRecord::FlagDisqualified) << r->index;
        EXPECT_NE(r->onTrack, 0) << r->index;
    }
    const TrackType& track = *run.race.mainTrack;
    EXPECT_EQ(track.nodeCount, 2000);
    EXPECT_EQ(track.freeSearchEntries(), track.segmentCount * TrackType::PoolEntriesPerSegment);
    EXPECT_EQ(track.freeCandidateEntries(), track.segmentCount * TrackType::PoolEntriesPerSegment);
}

} // namespace
