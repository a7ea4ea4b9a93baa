#include "engine/race/race_status_class.h"

#include "engine/race/tests/race_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace race_test;
using engine::RaceStatusClass;

using RaceStatus = RaceFixture;

TEST_F(RaceStatus, CountdownIsToldEveryStepFromElapsedZero) {
    ScriptedVehicle& a = vehicle("a");
    ScriptedVehicle listener("a-listener", &log);
    RacerRecord* r = add(a, RacerRecord::LocalPlayerFlags);
    r->listeners = &listener;
    ScriptedActivity chained("chained", &log);
    activity.chain = &chained;
    race.raceMode = RaceStatusClass::ModeFreeRoam;
    race.startDelay = 0.35f;
    race.reset();
    ASSERT_EQ(race.startCountdown(), 1);
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagCountdown);
    run(4);
    EXPECT_FALSE(race.flags & RaceStatusClass::FlagRunning);
    run(1);
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagRunning);
    EXPECT_FALSE(race.flags & RaceStatusClass::FlagCountdown);
    const std::vector<float> expected{0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_EQ(activity.countdowns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(activity.countdowns[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(a.countdowns.size(), expected.size());
    EXPECT_EQ(listener.countdowns.size(), expected.size()) << "racer listeners hear the countdown";
    EXPECT_EQ(chained.countdowns.size(), expected.size());
    // The start: the listener and the vehicle, not their chains.
    EXPECT_EQ(count("race:race-started"), 1);
    EXPECT_EQ(count("chained:race-started"), 0);
    EXPECT_EQ(count("a:race-started"), 1);
    EXPECT_EQ(count("a-listener:race-started"), 0);
    EXPECT_TRUE(r->flags & RacerRecord::FlagRacing);
    run(3);
    EXPECT_NEAR(race.raceTime, 0.3f, 1e-5f);
}

TEST_F(RaceStatus, NoDelayStartsAtOnceAndAGhostDoesNotRaceFromTheStart) {
    RacerRecord* player = add(vehicle("a"), RacerRecord::LocalPlayerFlags);
    RacerRecord* ghost = add(vehicle("g"), RacerRecord::GhostFlags);
    race.reset();
    race.startDelay = 0.0f;
    ASSERT_EQ(race.startCountdown(), 1);
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagRunning);
    EXPECT_EQ(count("race:countdown"), 0);
    EXPECT_TRUE(player->flags & RacerRecord::FlagRacing);
    EXPECT_FALSE(ghost->flags & RacerRecord::FlagRacing);
    race.clearAllRacing();
    EXPECT_FALSE(player->flags & RacerRecord::FlagRacing);
    race.setAllRacing();
    EXPECT_TRUE(player->flags & RacerRecord::FlagRacing);
    EXPECT_FALSE(ghost->flags & RacerRecord::FlagRacing);
}

TEST_F(RaceStatus, WithoutAListenerNobodyHearsTheCountdown) {
    race.setListener(nullptr);
    ScriptedVehicle& a = vehicle("a");
    add(a, RacerRecord::LocalPlayerFlags);
    race.startDelay = 0.2f;
    race.startCountdown();
    run(4);
    EXPECT_TRUE(a.countdowns.empty());
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagRunning);
}

TEST_F(RaceStatus, RacersAreAddedOnceAndKeepTheirRecords) {
    ScriptedVehicle& a = vehicle("a");
    ScriptedVehicle& b = vehicle("b");
    EXPECT_EQ(race.addRacer(nullptr, 0, 0, -1), nullptr);
    RacerRecord* ra = add(a, RacerRecord::LocalPlayerFlags);
    RacerRecord* rb = race.addRacer(&b, RacerRecord::AiFlags, RaceStatusClass::FlagsSet, 7);
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ra->index, 0);
    EXPECT_EQ(rb->index, 7);
    EXPECT_EQ(ra->vehicle, &a);
    EXPECT_EQ(a.race, &race);
    EXPECT_EQ(race.addRacer(&a, 0, RaceStatusClass::FlagsSet, -1), ra);
    EXPECT_EQ(race.racerCount, 2);
    EXPECT_EQ(ra->flags & RacerRecord::LocalPlayerFlags, RacerRecord::LocalPlayerFlags);
    EXPECT_EQ(count("b:ai-reset"), 1) << "a computer driver is told of its reset";
    EXPECT_EQ(count("a:ai-reset"), 0);

    // Removed without freeing, the record stays the vehicle's and comes back with it.
    RacerRecord* slot = ra;
    EXPECT_EQ(race.removeRacer(&slot, 0), 1);
    EXPECT_EQ(slot, ra);
    EXPECT_EQ(race.racerCount, 1);
    EXPECT_EQ(race.firstRacer(), rb);
    EXPECT_EQ(race.addRacer(&a, RacerRecord::FlagAi, RaceStatusClass::FlagsOr, -1), ra);
    EXPECT_EQ(ra->flags & (RacerRecord::FlagLocalPlayer | RacerRecord::FlagAi),
              RacerRecord::FlagLocalPlayer | RacerRecord::FlagAi);
    EXPECT_EQ(rb->next, ra);
    race.addRacer(&a, RacerRecord::FlagAi, RaceStatusClass::FlagsClear, -1);
    EXPECT_EQ(race.removeRacer(&slot, 1), 1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(race.removeRacer(&slot, 1), 0);
    EXPECT_EQ(race.removeRacer(nullptr, 1), 0);

    ScriptedVehicle& ghostCar = vehicle("g");
    RacerRecord* ghost = race.addLinkedRacer(rb, &ghostCar, RacerRecord::GhostFlags);
    EXPECT_EQ(b.linkedRacer, ghost);
    EXPECT_EQ(race.addLinkedRacer(rb, nullptr, 0), nullptr);
}

TEST_F(RaceStatus, AResetKeepsOnlyTheConfiguration) {
    RacerRecord* a = add(vehicle("a"), RacerRecord::LocalPlayerFlags);
    RacerRecord* b = add(vehicle("b"), RacerRecord::AiFlags);
    race.flags |= RaceStatusClass::FlagResetOnTrack | RaceStatusClass::FlagOffTrackReset |
                  RaceStatusClass::FlagOver | RaceStatusClass::FlagPaused |
                  RaceStatusClass::FlagKeepLapRecords | RaceStatusClass::FlagUseTriggers;
    a->flags |= RacerRecord::FlagFinished | RacerRecord::FlagDisqualified;
    a->score = 50.0f;
    a->bestLapTime = 30.0f;
    race.raceTime = 12.0f;
    ASSERT_EQ(race.reset(), 1);
    EXPECT_EQ(race.flags, RaceStatusClass::FlagCalculateRaceOrder | RaceStatusClass::FlagKeepLapRecords |
                              RaceStatusClass::FlagUseTriggers);
    EXPECT_EQ(race.raceTime, 0.0f);
    EXPECT_EQ(a->flags,
              RacerRecord::LocalPlayerFlags | RacerRecord::FlagWasOnGround | RacerRecord::FlagOnGround);
    EXPECT_EQ(a->score, 0.0f);
    EXPECT_EQ(a->bestLapTime, 0.0f);
    EXPECT_EQ(a->bestLapIndex, -1);
    EXPECT_EQ(a->position, 1);
    EXPECT_EQ(b->position, 2);
    EXPECT_EQ(a->goalDistance, RacerRecord::NoGoalDistance);
    // Scores and best laps survive when the race keeps its statistics.
    race.flags |= RaceStatusClass::FlagDontClearVehicleStats;
    a->score = 50.0f;
    a->bestLapTime = 30.0f;
    race.reset();
    EXPECT_EQ(a->score, 50.0f);
    EXPECT_EQ(a->bestLapTime, 30.0f);
    EXPECT_EQ(count("a:off-track-changed"), 3) << "every reset clears the indicators";
    EXPECT_EQ(count("race:target-changed"), 6);
}

TEST_F(RaceStatus, TwoPassesInOneStepSettleAStepLater) {
    race.raceMode = RaceStatusClass::ModeFreeRoam;
    RacerRecord* a = add(vehicle("a"), RacerRecord::AiFlags);
    RacerRecord* b = add(vehicle("b"), RacerRecord::AiFlags);
    RacerRecord* c = add(vehicle("c"), RacerRecord::AiFlags);
    race.reset();
    race.startDelay = 0.0f;
    race.startCountdown();
    race.addPoints(a, 10);
    race.addPoints(b, 20);
    race.addPoints(c, 30);
    run(1);
    EXPECT_EQ(b->position, 1);
    EXPECT_EQ(c->position, 2) << "not yet past b";
    EXPECT_EQ(a->position, 3);
    run(1);
    EXPECT_EQ(c->position, 1);
    EXPECT_EQ(b->position, 2);
    EXPECT_EQ(race.firstRacer(), c);
    EXPECT_EQ(count("a:lost-place"), 1);
    EXPECT_EQ(count("c:gained-place"), 2);
    EXPECT_EQ(count("b:leader"), 1);
    EXPECT_EQ(count("c:leader"), 1);
    EXPECT_EQ(count("race:order-changed"), 2);
    run(1);
    EXPECT_EQ(count("race:order-changed"), 2) << "no change, no news";
}

TEST_F(RaceStatus, AFinishedRacerKeepsItsPlace) {
    race.raceMode = RaceStatusClass::ModeGateRace;
    GateDescription gate;
    gate.flags = 5;
    gate.centre = point(0, 0, 1000);
    gate.direction = Vec3{0, 0, -1, 0};
    gate.axis = Vec3{1, 0, 0, 0};
    gate.width = 10;
    gate.height = 10;
    race.addCourseGate(gate);
    RacerRecord* a = add(vehicle("a"), RacerRecord::AiFlags);
    RacerRecord* b = add(vehicle("b"), RacerRecord::AiFlags);
    race.reset();
    race.lapCount = 5;
    race.startDelay = 0.0f;
    race.startCountdown();
    a->flags |= RacerRecord::FlagFinished;
    b->gatesPassed = 3;
    run(2);
    EXPECT_EQ(a->position, 1);
    EXPECT_EQ(b->position, 2);
    a->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagFinished);
    run(1);
    EXPECT_EQ(b->position, 1);
}

TEST_F(RaceStatus, NewLeadersReachAListenerNoMoreOftenThanItsInterval) {
    race.raceMode = RaceStatusClass::ModeFreeRoam;
    activity.leaderInterval = 2.0f;
    add(vehicle("a"), RacerRecord::AiFlags);
    add(vehicle("b"), RacerRecord::AiFlags);
    race.reset();
    race.startDelay = 0.0f;
    race.startCountdown();
    // The lead changes every step for 5 seconds.
    for (int i = 0; i < 50; ++i) {
        RacerRecord* behind = race.firstRacer()->next;
        race.addPoints(behind, race.firstRacer()->score - behind->score + 10.0f);
        race.tick(0.1f);
        activity.leaderElapsed += 0.1f;
    }
    EXPECT_EQ(count("a:leader") + count("b:leader"), 50) << "the vehicles hear every change";
    EXPECT_EQ(count("race:new-leader"), 2) << "the listener at most once in 2 seconds";
}

TEST_F(RaceStatus, RacerListenersHearWhatTheVehicleHearsButTheScoreItKeeps) {
    race.raceMode = RaceStatusClass::ModeFreeRoam;
    ScriptedVehicle& a = vehicle("a");
    ScriptedVehicle first("l1", &log), second("l2", &log);
    first.nextListener = &second;
    RacerRecord* r = add(a, RacerRecord::LocalPlayerFlags);
    r->listeners = &first;
    race.reset();
    race.startDelay = 0.0f;
    race.startCountdown();
    run(2);
    EXPECT_EQ(count("a:update"), 4) << "at both resets and every step";
    EXPECT_EQ(count("l1:update"), 1) << "the reset, not the free-roam step, updates the listeners";
    EXPECT_EQ(first.targets, 2);
    race.addPoints(r, 5);
    EXPECT_EQ(count("l1:score"), 1);
    EXPECT_EQ(count("l2:score"), 1);
    a.scoreAnswer = 1;
    race.addPoints(r, 5);
    EXPECT_EQ(count("a:score"), 2);
    EXPECT_EQ(count("l1:score"), 1) << "the vehicle's answer keeps the listeners out";
    a.scoreAnswer = 0;
    first.scoreAnswer = 1;
    race.addPoints(r, 5);
    EXPECT_EQ(count("l1:score"), 2);
    EXPECT_EQ(count("l2:score"), 1);
    EXPECT_EQ(r->score, 15.0f);
}

TEST_F(RaceStatus, LoadingTrackPaths) {
    EXPECT_EQ(race.loadTrack("missing.tdf", 1), 0);
    EXPECT_EQ(race.mainTrack, nullptr);
    activity.groundHeight = -3.0f;
    ASSERT_TRUE(loadCourse(std::string(SquareCourse) + "start on 0 0 0.2 width 30\n"));
    TrackType* first = race.mainTrack;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(race.mainTrackName, "course1.tdf");
    EXPECT_EQ(first->parent(), &race);
    EXPECT_EQ(first->eventMask(), 0x408u);
    EXPECT_EQ(first->finishWindow, 125.0f);
    EXPECT_EQ(first->jumpLimit, 75.0f);
    EXPECT_EQ(count("race:track-loaded"), 1);
    EXPECT_EQ(count("race:place-on-ground"), 2);
    EXPECT_EQ(first->finishGate->position.y, -3.0f);
    EXPECT_EQ(first->startGate->position.y, -3.0f);
    ASSERT_TRUE(loadCourse(SquareCourse, 0));
    EXPECT_NE(race.secondTrack, nullptr);
    EXPECT_EQ(race.mainTrack, first);
    ASSERT_TRUE(loadCourse(SquareCourse));
    EXPECT_NE(race.mainTrack, nullptr);
    // A damaged file leaves the slot empty.
    PakWriter pak;
    pak.add("data\\bad.tdf", {1, 0, 0, 0});
    files.addPak(pak, "bad.pak");
    EXPECT_EQ(race.loadTrack("bad.tdf", 1), 0);
    EXPECT_EQ(race.mainTrack, nullptr);
}

TEST_F(RaceStatus, AVehicleThatKeepsTheBaseBehaviourTakesPartWithoutMoving) {
    ASSERT_TRUE(loadCourse(SquareCourse));
    race.raceMode = RaceStatusClass::ModePathRace;
    race.raceKind = RaceStatusClass::KindCompetition;
    race.lapCount = 1;
    engine::RaceStatusVehicleInterface base;
    RacerRecord* r = race.addRacer(&base, RacerRecord::LocalPlayerFlags, RaceStatusClass::FlagsSet, -1);
    race.reset();
    race.startDelay = 0.0f;
    race.startCountdown();
    run(20);
    EXPECT_EQ(r->worldPosition.x, 0.0f);
    EXPECT_EQ(r->worldPosition.z, 0.0f);
    EXPECT_EQ(r->laps, 0);
    EXPECT_EQ(r->distanceTravelled, 0.0f);
}

} // namespace
