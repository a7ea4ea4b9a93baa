#include "engine/race/race_status_class.h"

#include "engine/race/tests/race_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace race_test;
using engine::RaceStatusClass;

// A free-roam race under way with one rider, as the high-score activities run it.
class RaceTricks : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        race.raceMode = RaceStatusClass::ModeFreeRoam;
        race.minTimeOnGround = 0.5f;
        rider = &vehicle("rider");
        r = add(*rider, RacerRecord::LocalPlayerFlags);
        race.reset();
        race.startDelay = 0.0f;
        race.startCountdown();
    }
    // A stunt as the bike code starts one: base and rate, multiplier 1, unit 1, flags 12.
    int stunt(float base, float rate, int id) {
        if (!(r->flags & RacerRecord::FlagComboOpen)) race.beginTricks(r);
        return race.startTrick(r, base, 0, rate, 1.0f, id, 1.0f, 12);
    }

    ScriptedVehicle* rider = nullptr;
    RacerRecord* r = nullptr;
};

TEST_F(RaceTricks, AHeldTrickGrowsAndIsTruncatedToItsUnit) {
    ASSERT_EQ(stunt(10, 10, 3), 1);
    ASSERT_EQ(race.setTrickPending(r, 1, 3, nullptr), 1);
    run(31, 0.05f); // 1.55 s
    EXPECT_NEAR(r->tricks->time, 1.55f, 1e-4f);
    EXPECT_EQ(r->tricks->points, 25.0f) << "25.5 truncated to the unit";
    EXPECT_EQ(r->pendingTrickPoints, 25.0f);
    ASSERT_EQ(race.finishAllTricks(r, 1, 1.0f), 1);
    ASSERT_EQ(race.commitTricks(r, 1, static_cast<float>(r->trickCount)), 1);
    EXPECT_EQ(r->score, 25.0f);
    EXPECT_EQ(r->pendingTrickPoints, 0.0f);
    EXPECT_EQ(r->trickCount, 0);
    EXPECT_EQ(race.freeTrickRecords(), RaceStatusClass::TrickPoolSize);
    EXPECT_GT(count("rider:score"), 30) << "every step of the combo announces the pending points";
}

TEST_F(RaceTricks, TwoLandedTricksCommittedWithTheirCountAsMultiplier) {
    stunt(30, 10, 1);
    stunt(40, 10, 2);
    EXPECT_EQ(race.countTricks(r, -1), 2);
    EXPECT_EQ(race.countTricks(r, 2), 1);
    ASSERT_EQ(race.finishAllTricks(r, 1, 1.0f), 1);
    EXPECT_FALSE(r->flags & RacerRecord::FlagTrickInProgress);
    ASSERT_EQ(race.commitTricks(r, 1, static_cast<float>(r->trickCount)), 1);
    EXPECT_EQ(r->score, 140.0f);
    EXPECT_EQ(count("race:tricks-committed"), 1);
    EXPECT_EQ(count("rider:tricks-committed"), 1);
    EXPECT_EQ(count("race:trick-started"), 2);
    EXPECT_EQ(count("rider:trick-finished"), 2);
}

TEST_F(RaceTricks, AFailedComboAddsNothingButAFailedTrickStillCountsInALandedOne) {
    stunt(30, 10, 1);
    stunt(40, 10, 2);
    race.finishTrick(r, 0, 1.0f, 2, nullptr);
    EXPECT_TRUE(r->flags & RacerRecord::FlagTrickInProgress) << "trick 1 is still going";
    race.finishTrick(r, 0, 1.0f, -1, nullptr);
    EXPECT_FALSE(r->flags & RacerRecord::FlagTrickInProgress);
    ASSERT_EQ(race.commitTricks(r, 0, 2.0f), 1);
    EXPECT_EQ(r->score, 0.0f);

    stunt(30, 10, 1);
    stunt(40, 10, 2);
    race.finishTrick(r, 0, 1.0f, 2, nullptr);
    race.finishTrick(r, 1, 2.0f, 1, nullptr);
    ASSERT_EQ(race.commitTricks(r, 1, 1.0f), 1);
    EXPECT_EQ(r->score, 40.0f + 60.0f) << "the failed trick's value, the landed one doubled";
}

TEST_F(RaceTricks, PreconditionsAndTheFixedPool) {
    EXPECT_EQ(race.startTrick(r, 10, 0, 10, 1, 1, 1, 12), 0) << "no combo open";
    EXPECT_EQ(race.commitTricks(r, 1, 1), 0);
    EXPECT_EQ(race.finishTrick(r, 1, 1, -1, nullptr), 0);
    EXPECT_EQ(race.addPoints(nullptr, 1), 0);
    race.beginTricks(r);
    for (int i = 0; i < RaceStatusClass::TrickPoolSize; ++i)
        ASSERT_EQ(race.startTrick(r, 1, 0, 0, 1, i, 1, 0), 1);
    const int told = count("race:trick-started");
    EXPECT_EQ(race.startTrick(r, 1, 0, 0, 1, 999, 1, 0), 0) << "the pool of 100 is empty";
    EXPECT_EQ(count("race:trick-started"), told) << "and nothing is announced";
    EXPECT_EQ(race.freeTrickRecords(), 0);
    race.beginTricks(r);
    EXPECT_EQ(race.freeTrickRecords(), RaceStatusClass::TrickPoolSize)
        << "a new combo returns the old tricks";
    // A paused race opens no combo.
    race.commitTricks(r, 0, 1);
    race.flags |= RaceStatusClass::FlagPaused;
    race.beginTricks(r);
    EXPECT_FALSE(r->flags & RacerRecord::FlagComboOpen);
    EXPECT_EQ(count("race:tricks-begun"), 3) << "but the asking is told";
}

TEST_F(RaceTricks, PendingTrickSelection) {
    stunt(10, 10, 5);
    stunt(10, 10, 5);
    TrickRecord* newest = r->tricks;
    TrickRecord* oldest = newest->next;
    race.setTrickPending(r, 1, 5, nullptr);
    EXPECT_TRUE(oldest->flags & TrickRecord::FlagTimed) << "the last in the list, the oldest";
    race.setTrickPending(r, 1, 5, nullptr);
    EXPECT_TRUE(newest->flags & TrickRecord::FlagTimed) << "then the one whose bit still differs";
    race.setTrickPending(r, 0, -1, newest);
    EXPECT_FALSE(newest->flags & TrickRecord::FlagTimed);
    EXPECT_EQ(race.setTrickPending(r, 1, 77, nullptr), 1) << "no match is no failure";
    race.finishTrick(r, 1, 1.0f, 5, nullptr);
    EXPECT_FALSE(oldest->flags & TrickRecord::FlagInProgress);
    EXPECT_TRUE(newest->flags & TrickRecord::FlagInProgress);
}

TEST_F(RaceTricks, ScoresAreTruncatedTowardZero) {
    race.beginTricks(r);
    race.startTrick(r, -7.5f, 0, 0, 1, 1, 0, 0);
    race.commitTricks(r, 1, 1.0f);
    EXPECT_EQ(r->score, -7.0f);
    race.scoreUnit = 5.0f;
    race.beginTricks(r);
    race.startTrick(r, 13.0f, 0, 0, 1, 1, 0, 0);
    race.commitTricks(r, 1, 1.0f);
    EXPECT_EQ(r->score, 5.0f) << "-7 + 13 = 6, cut to a multiple of 5";
}

TEST_F(RaceTricks, JumpRecordsAreJudgedOnceAfterTheTimeOnTheGround) {
    run(1);
    EXPECT_EQ(count("rider:landed"), 0) << "on the ground after the reset is no landing";
    rider->onGround = false;
    rider->position = point(0, 0, 0);
    rider->height = 3.0f;
    run(1);
    EXPECT_EQ(r->jumps, 1);
    EXPECT_EQ(count("race:took-off"), 1);
    rider->height = 8.0f;
    rider->position = point(0, 0, 40);
    run(9);
    rider->onGround = true;
    rider->height = 0.0f;
    run(1);
    EXPECT_EQ(count("rider:landed"), 1);
    EXPECT_NEAR(r->jumpDistance, 40.0f, 1e-4f);
    EXPECT_EQ(r->jumpHeight, 8.0f);
    EXPECT_NEAR(r->airTime, 1.0f, 1e-4f);
    EXPECT_EQ(r->bestJumpDistance, 0.0f) << "not before half a second on the ground";
    run(3);
    EXPECT_EQ(r->bestJumpDistance, 0.0f) << "0.4 s";
    run(1);
    EXPECT_NEAR(r->bestJumpDistance, 40.0f, 1e-4f);
    EXPECT_EQ(r->bestJumpHeight, 8.0f);
    EXPECT_NEAR(r->bestAirTime, 1.0f, 1e-4f);
    EXPECT_EQ(count("race:best-jump-distance"), 1);
    EXPECT_EQ(count("rider:best-air-time"), 1);
    run(10);
    EXPECT_EQ(count("race:best-jump-distance"), 1) << "once per landing";

    // A crash on landing clears the landed flag: no record.
    rider->onGround = false;
    rider->position = point(0, 0, 100);
    run(1);
    rider->position = point(0, 0, 300);
    rider->onGround = true;
    run(1);
    r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagLanded);
    run(10);
    EXPECT_NEAR(r->bestJumpDistance, 40.0f, 1e-4f);
}

} // namespace
