#include "engine/race/race_status_class.h"

#include "engine/race/tests/race_fixture.h"

#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace race_test;
using engine::GateDescription;
using engine::RaceStatusClass;

// Two course gates across x = 0 at z = 50 and z = 150, passed either way: a racer that
// jumps between z = 40 and z = 160 passes one gate a step, a lap every two steps.
class GateRace : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        race.raceMode = RaceStatusClass::ModeGateRace;
        race.raceKind = RaceStatusClass::KindCompetition;
        first = race.addCourseGate(gate(50));
        second = race.addCourseGate(gate(150));
    }
    static GateDescription gate(float z, std::uint32_t flags = 5) {
        GateDescription g;
        g.flags = flags;
        g.centre = point(0, 0, z);
        g.direction = Vec3{0, 0, -1, 0};
        g.axis = Vec3{1, 0, 0, 0};
        g.width = 20;
        g.height = 10;
        return g;
    }
    RacerRecord* start(ScriptedVehicle& v, std::uint32_t flags, float z = 40) {
        v.position = point(0, 0, z);
        RacerRecord* r = add(v, flags);
        return r;
    }
    void go() {
        race.reset();
        race.startDelay = 0.0f;
        race.startCountdown();
    }
    // One step with every vehicle on the other side of both gates.
    void shuttle(int steps) {
        for (int i = 0; i < steps; ++i) {
            for (ScriptedVehicle& v : vehicles)
                v.position.z = v.position.z < 100 ? 160.0f : 40.0f;
            race.tick(0.1f);
        }
    }

    TrackGateClass* first = nullptr;
    TrackGateClass* second = nullptr;
};

TEST_F(GateRace, LapsBestLapsAndTheTenNewestLapRecords) {
    race.maxLapRecords = 10;
    race.flags |= RaceStatusClass::FlagKeepLapRecords;
    race.lapCount = 20;
    RacerRecord* r = start(vehicle("a"), RacerRecord::LocalPlayerFlags);
    go();
    EXPECT_EQ(race.freeLapRecords(), 10);
    EXPECT_EQ(race.courseGateCount, 2);
    EXPECT_EQ(r->nextGate, first);
    EXPECT_FLOAT_EQ(r->lapDistance, 100.0f);
    shuttle(22);
    EXPECT_EQ(r->laps, 11);
    EXPECT_EQ(r->gatesPassed, 22);
    EXPECT_EQ(r->nextGate, first);
    EXPECT_EQ(count("a:gate-passed"), 22);
    EXPECT_EQ(count("race:gate-reached"), 22);
    EXPECT_EQ(count("a:lap"), 11);
    EXPECT_NEAR(r->bestLapTime, 0.1f, 1e-5f) << "the first lap began at the start, one step before";
    EXPECT_EQ(r->bestLapIndex, 0);
    EXPECT_NEAR(r->lastLapTime, 0.2f, 1e-4f);
    EXPECT_EQ(count("race:best-lap"), 1);
    int kept = 0;
    const engine::LapRecord* oldest = nullptr;
    for (const engine::LapRecord* l = r->lapRecords; l; l = l->next) {
        ++kept;
        oldest = l;
    }
    EXPECT_EQ(kept, 10);
    EXPECT_EQ(r->lapRecords->lapNumber, 11) << "newest first";
    EXPECT_EQ(oldest->lapNumber, 2) << "the eleventh lap took the first lap's record";
    EXPECT_NEAR(r->lapRecords->lapTime, 0.2f, 1e-4f);
    EXPECT_EQ(r->lapRecords->position, 1);
    // Lap records go back with a reset.
    race.reset();
    EXPECT_EQ(r->lapRecords, nullptr);
    EXPECT_EQ(race.freeLapRecords(), 10);
}

// A gate race has no line to cross: a track's rolling start, which waits for the line, would
// keep the lap clock still for the whole race.
TEST_F(GateRace, ATracksRollingStartLeavesTheLapClockRunning) {
    ASSERT_TRUE(loadCourse(std::string("track-flags rolling-start,no-first-lap-time\n") + SquareCourse));
    race.lapCount = 5;
    RacerRecord* r = start(vehicle("a"), RacerRecord::LocalPlayerFlags);
    go();
    EXPECT_FALSE(r->flags & RacerRecord::FlagAwaitingStart);
    EXPECT_TRUE(r->flags & RacerRecord::FlagNoBestLap) << "the first lap's time is still not kept";
    race.tick(0.1f);
    EXPECT_NEAR(r->lapTime, 0.1f, 1e-5f);
    shuttle(2);
    EXPECT_EQ(r->laps, 1);
    EXPECT_NEAR(r->lastLapTime, 0.2f, 1e-4f) << "the lap began at the start";
}

TEST_F(GateRace, WithNoLapsToRunEveryRacerFinishesAtItsFirstCheck) {
    RacerRecord* r = start(vehicle("a"), RacerRecord::AiFlags, 0);
    go();
    run(1);
    EXPECT_TRUE(r->flags & RacerRecord::FlagFinished);
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagSomeoneFinished);
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagFirstFinish) << "no human takes part";
    EXPECT_EQ(count("a:finished"), 1);
    EXPECT_EQ(count("race:finished"), 1);
    EXPECT_EQ(count("race:race-over"), 0) << "the next step finds nobody left racing";
    run(1);
    EXPECT_EQ(count("race:race-over"), 1);
    EXPECT_EQ(count("a:race-over"), 1);
    run(3);
    EXPECT_EQ(count("race:race-over"), 1) << "announced once";
}

// A track may lie anywhere: racers crossing the gate on either side of x = 0 pass it alike.
TEST_F(GateRace, AGateIsPassedWhereverTheRacerCrossesIt) {
    race.lapCount = 5;
    const float across[] = {-9.0f, -1.0f, 0.0f, 1.0f, 9.0f};
    std::vector<RacerRecord*> racers;
    for (const float x : across)
        racers.push_back(start(vehicle("x" + std::to_string(x)), RacerRecord::AiFlags));
    for (std::size_t i = 0; i < racers.size(); ++i)
        vehicles[i].position.x = across[i];
    go();
    for (ScriptedVehicle& v : vehicles)
        v.position.z = 60;
    run(1);
    for (std::size_t i = 0; i < racers.size(); ++i)
        EXPECT_EQ(racers[i]->gatesPassed, 1) << "at x = " << across[i];
}

TEST_F(GateRace, TheSteeringTargetSlidesTowardTheGateAfterNext) {
    race.lapCount = 5;
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = start(v, RacerRecord::LocalPlayerFlags, -10);
    go();
    run(1);
    EXPECT_NEAR(r->targetDirection.z, 1.0f, 1e-5f) << "60 feet out: straight at the gate";
    v.position = point(10, 0, 30);
    run(1); // the previous position was 60 feet out
    v.position = point(10, 0, 31);
    run(1);
    // Within 30 feet of the gate: (30 - distance) times 0.02 of the way on to the next.
    const float near = std::sqrt(10.0f * 10.0f + 20.0f * 20.0f);
    const Vec3 target = point(0, 0, 50 + 100 * (30 - near) * 0.02f);
    const float dx = target.x - 10, dz = target.z - 31;
    const float length = std::sqrt(dx * dx + dz * dz);
    EXPECT_NEAR(r->targetDirection.x, dx / length, 1e-4f);
    EXPECT_NEAR(r->targetDirection.z, dz / length, 1e-4f);
    EXPECT_EQ(v.targetPoint.z, 31.0f) << "the vehicle steers from where it is";
    EXPECT_NEAR(v.targetDirection.z, dz / length, 1e-4f);
    EXPECT_GE(count("race:target-changed"), 3);
}

TEST_F(GateRace, FinishingTimesFollowTheOrderUnlessTheRaceSaysNot) {
    for (bool fudge : {true, false}) {
        RaceStatusClass& race = this->race;
        if (!fudge) race.flags |= RaceStatusClass::FlagNoFudgingTimes;
        race.lapCount = 1;
        race.raceTimeOut = 0.25f;
        ScriptedVehicle& leader = vehicle(fudge ? "a" : "c");
        ScriptedVehicle& trailer = vehicle(fudge ? "b" : "d");
        RacerRecord* a = start(leader, RacerRecord::AiFlags);
        RacerRecord* b = start(trailer, RacerRecord::AiFlags, 20);
        go();
        leader.position.z = 160;
        run(1);
        leader.position.z = 40;
        run(1);
        EXPECT_TRUE(a->flags & RacerRecord::FlagFinished);
        EXPECT_TRUE(race.flags & RaceStatusClass::FlagFirstFinish);
        EXPECT_FALSE(race.flags & RaceStatusClass::FlagOver);
        run(2);
        EXPECT_FALSE(race.flags & RaceStatusClass::FlagOver);
        b->raceTime = -100.0f;
        run(1);
        ASSERT_TRUE(race.flags & RaceStatusClass::FlagOverAnnounced);
        EXPECT_TRUE(b->flags & RacerRecord::FlagFinished) << "the time-out counts everybody finished";
        EXPECT_EQ(race.firstRacer(), a);
        if (fudge) {
            EXPECT_GE(b->raceTime, a->raceTime);
            EXPECT_LT(b->raceTime, a->raceTime + 1.0f);
        } else {
            EXPECT_NEAR(b->raceTime, -99.9f, 1e-3f);
        }
        RacerRecord* slot = a;
        race.removeRacer(&slot, 1);
        slot = b;
        race.removeRacer(&slot, 1);
    }
}

// A race run again from the same seed of the engine's generator ends with the same times,
// whatever the C library's generator does in between.
TEST_F(GateRace, TheFinishingNudgeComesFromTheEnginesSeededGenerator) {
    const auto nudgeAfterSeed = [&](std::uint32_t seed, unsigned libcSeed, const char* leaderName,
                                    const char* trailerName) {
        race.lapCount = 1;
        race.raceTimeOut = 0.25f;
        ScriptedVehicle& leader = vehicle(leaderName);
        RacerRecord* a = start(leader, RacerRecord::AiFlags);
        RacerRecord* b = start(vehicle(trailerName), RacerRecord::AiFlags, 20);
        go();
        platform::seedRandom(seed);
        std::srand(libcSeed);
        leader.position.z = 160;
        run(1);
        leader.position.z = 40;
        run(1);
        run(2);
        b->raceTime = -100.0f;
        run(1);
        const float nudge = b->raceTime - a->raceTime;
        for (RacerRecord* r : {a, b}) {
            RacerRecord* slot = r;
            race.removeRacer(&slot, 1);
        }
        return nudge;
    };
    const float first = nudgeAfterSeed(77, 1, "a", "b");
    EXPECT_EQ(nudgeAfterSeed(77, 99, "c", "d"), first);
    platform::seedRandom(77);
    EXPECT_FLOAT_EQ(first, static_cast<float>(platform::random15()) / 32768.0f);
    EXPECT_NE(nudgeAfterSeed(78, 1, "e", "f"), first);
}

TEST_F(GateRace, TriggersAreTestedEveryStepWhenAsked) {
    race.flags |= RaceStatusClass::FlagUseTriggers;
    race.lapCount = 5;
    GateDescription g = gate(100);
    g.centre = point(0, 0, 100);
    engine::TrackGateClass* trigger = race.addGate(g);
    EXPECT_EQ(race.triggerCount, 1);
    EXPECT_EQ(race.firstTrigger(), trigger);
    EXPECT_EQ(trigger->parent(), nullptr) << "triggers stay out of the object tree";
    ScriptedVehicle& v = vehicle("a");
    start(v, RacerRecord::LocalPlayerFlags, 90);
    go();
    v.position.z = 110;
    run(1);
    EXPECT_EQ(count("a:trigger-passed"), 1);
    EXPECT_EQ(count("race:trigger-passed"), 1);
    v.position = point(30, 0, 90);
    run(1);
    EXPECT_EQ(count("a:trigger-missed"), 1) << "across the plane, outside the window";
    race.flags &= ~static_cast<std::uint32_t>(RaceStatusClass::FlagUseTriggers);
    v.position.z = 110;
    run(1);
    v.position = point(0, 0, 90);
    run(1);
    EXPECT_EQ(count("a:trigger-passed"), 1);
}

TEST_F(GateRace, TheTimeBudgetRunsOutUnlessHeld) {
    race.lapCount = 5;
    race.racerTimeLimit = 0.5f;
    RacerRecord* r = start(vehicle("a"), RacerRecord::LocalPlayerFlags);
    RacerRecord* held = start(vehicle("b"), RacerRecord::LocalPlayerFlags);
    go();
    held->flags |= RacerRecord::FlagHoldTime; // the owner's to set: a reset clears it
    EXPECT_EQ(r->timeLeft, 0.5f);
    run(4);
    EXPECT_FALSE(r->flags & RacerRecord::FlagTimedOut);
    run(2);
    EXPECT_TRUE(r->flags & RacerRecord::FlagTimedOut);
    EXPECT_EQ(r->timeLeft, 0.0f);
    EXPECT_EQ(count("a:time-up"), 1);
    EXPECT_EQ(count("race:time-up"), 1);
    EXPECT_EQ(held->timeLeft, 0.5f);
    EXPECT_FALSE(race.flags & RaceStatusClass::FlagOver) << "b still counts";
    held->flags |= RacerRecord::FlagTimedOut;
    run(1);
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagOver) << "nobody who counts is left";
}

TEST_F(GateRace, TargetsFromTheTrackPathSkipNoResetNodes) {
    ASSERT_TRUE(loadCourse(R"(
segment 0
node 0 0 0 width 20 flags no-reset
node 0 0 100 width 20
node 100 0 100 width 20
next 1
segment 1
node 100 0 100 width 20
node 100 0 0 width 20
node 0 0 0 width 20
next 0
)"));
    race.lapCount = 5;
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = start(v, RacerRecord::LocalPlayerFlags, 20);
    go();
    race.flags |= RaceStatusClass::FlagResetOnTrack;
    run(1);
    EXPECT_EQ(nodeIndex(r->targetTrackPosition), 1);
    EXPECT_EQ(r->targetTrackPosition.fraction, 0.0f);
    EXPECT_NEAR(v.targetPoint.z, 100.0f, 1e-4f);
    EXPECT_NEAR(v.targetDirection.x, 1.0f, 1e-5f) << "node 1 runs east";
    v.position.z = 45;
    run(1);
    v.position.z = 46;
    run(1);
    // 5 feet from the gate: the point moves back 5 feet along the direction.
    EXPECT_NEAR(v.targetPoint.x, -5.0f, 1e-3f);
    EXPECT_NEAR(v.targetPoint.z, 100.0f, 1e-3f);
}

} // namespace

namespace {

// A race let go through the tree releases its children before its destructor walks its
// course gates: each gate goes once, whether the race goes with its parent or by itself.
TEST(GateRaceLifetime, CourseGatesGoOnceWithTheRace) {
    for (bool withParent : {true, false}) {
        auto* parent = new engine::GameObject();
        auto* race = new RaceStatusClass();
        if (withParent) parent->addChild(race, engine::EventTick);
        for (float z : {50.0f, 150.0f}) {
            GateDescription g;
            g.flags = 5;
            g.centre = engine::Vec3{0, 0, z, 1};
            g.direction = engine::Vec3{0, 0, -1, 0};
            g.axis = engine::Vec3{1, 0, 0, 0};
            g.width = 20;
            g.height = 10;
            ASSERT_NE(race->addCourseGate(g), nullptr);
        }
        EXPECT_EQ(race->courseGateCount, 2);
        if (!withParent) race->release();
        parent->release();
    }
}

} // namespace
