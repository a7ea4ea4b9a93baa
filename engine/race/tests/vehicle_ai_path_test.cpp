#include "engine/race/vehicle_ai_class.h"

#include "ai_test_track.h"
#include "ai_test_vehicle.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::AITestRace;
using test::AITestVehicle;
using test::ringTrack;

float radiusOf(const Vec3& p) {
    return std::sqrt(p.x * p.x + p.z * p.z);
}

class VehicleAIPathTest : public ::testing::Test {
protected:
    void SetUp() override { platform::seedRandom(4242); }
};

TEST_F(VehicleAIPathTest, ADriverFollowsTheRingAndCompletesLaps) {
    AITestRace race(ringTrack(200.0f, 48, 20.0f, 60.0f));
    ASSERT_EQ(race.loaded, 1);
    QvVehicleAIClass& driver = race.addRacer(Vec3{200, 0, -30, 1}, 0.0f);
    race.start();
    float worst = 0.0f;
    const float dt = 1.0f / 30.0f;
    for (int i = 0; i < 30 * 120 && !race.drivers[0]->racer->has(RacerRecord::FlagFinished); ++i) {
        race.step(dt);
        if (i > 30 * 3) worst = std::fmax(worst, std::fabs(radiusOf(race.bodies[0]->position) - 200.0f));
    }
    const RacerRecord& racer = *driver.racer;
    EXPECT_TRUE(racer.has(RacerRecord::FlagFinished));
    EXPECT_EQ(racer.laps, 3);
    // On the ribbon all the way, half of which is 20 feet wide.
    EXPECT_LT(worst, 12.0f);
    // From 30 feet behind the line, whose first crossing counts: two laps of 1257 feet and
    // the 30, at about 60 ft/s.
    const float distance = 2 * 1257.0f + 30.0f;
    EXPECT_GT(racer.raceTime, distance / 64.0f);
    EXPECT_LT(racer.raceTime, distance / 50.0f);
}

TEST_F(VehicleAIPathTest, FiveDriversFromAGridAllFinishThreeLaps) {
    AITestRace race(ringTrack(250.0f, 60, 25.0f, 75.0f));
    for (int i = 0; i < 5; ++i)
        race.addRacer(
            Vec3{250.0f + (i % 2 == 0 ? -6.0f : 6.0f), 0, -15.0f - 14.0f * static_cast<float>(i), 1}, 0.0f);
    race.start();
    const float dt = 1.0f / 30.0f;
    int finished = 0;
    for (int i = 0; i < 30 * 180 && finished < 5; ++i) {
        race.step(dt);
        finished = 0;
        for (RacerRecord* r = race.race.firstRacer(); r != nullptr; r = r->next)
            finished += r->has(RacerRecord::FlagFinished) ? 1 : 0;
    }
    EXPECT_EQ(finished, 5);
    const float lap = 6.2831853f * 250.0f;
    for (std::size_t i = 0; i < race.drivers.size(); ++i) {
        const RacerRecord& r = *race.drivers[i]->racer;
        EXPECT_EQ(r.laps, 3) << i;
        EXPECT_GT(r.raceTime, 2.0f * lap / 80.0f) << i;
        EXPECT_LT(r.raceTime, 3.0f * lap / 50.0f) << i;
        // Never stuck for long enough to be put back.
        EXPECT_EQ(race.bodies[i]->resets, 0) << i;
    }
}

TEST_F(VehicleAIPathTest, NodeSpeedsSetTheTargetAndMinusOneMeansFullSpeed) {
    AITestRace race(ringTrack(200.0f, 48, 20.0f, -1.0f));
    QvVehicleAIClass& driver = race.addRacer(Vec3{200, 0, 10, 1}, 0.0f);
    race.start();
    race.bodies[0]->drive = false;
    race.step(0.02f);
    EXPECT_EQ(driver.targetSpeed, 150.0f);
    // Blended toward the next node's speed by the fraction.
    TrackType& track = *race.race.mainTrack;
    TrackNode* node = track.firstSegment->firstNode;
    node->speed = 40.0f;
    node->next->speed = 80.0f;
    driver.pathPosition.segment = track.firstSegment;
    driver.pathPosition.node = node;
    driver.pathPosition.fraction = 0.25f;
    driver.followPath(0.0f, &track, 1, 30.0f, driver.targetSpeed, driver.desiredDirection);
    ASSERT_EQ(driver.pathPosition.node, node);
    const float f = driver.pathPosition.fraction;
    EXPECT_NEAR(driver.targetSpeed, (1 - f) * 40.0f + f * 80.0f, 1e-3f);
    driver.flags &= ~AIFlagBlendNodeSpeeds;
    driver.followPath(0.0f, &track, 1, 30.0f, driver.targetSpeed, driver.desiredDirection);
    EXPECT_EQ(driver.targetSpeed, 40.0f);
    // A vehicle that takes the path's speeds at a share of them.
    driver.pathSpeedScale = 0.5f;
    driver.followPath(0.0f, &track, 1, 30.0f, driver.targetSpeed, driver.desiredDirection);
    EXPECT_EQ(driver.targetSpeed, 20.0f);
    driver.followPath(0.0f, &track, 0, 30.0f, driver.targetSpeed, driver.desiredDirection);
    EXPECT_EQ(driver.targetSpeed, driver.defaultSpeed) << "the default speed is no path's";
}

TEST_F(VehicleAIPathTest, ALostDriverGoesStraightOnAtItsSpeed) {
    AITestVehicle vehicle;
    QvVehicleAIClass& driver = *vehicle.createAI(AIVehicleBuggy, AIModeRace);
    vehicle.velocity = Vec3{0, 0, 33, 0};
    vehicle.heading = 0.5f;
    vehicle.readState();
    driver.followPath(0.02f, nullptr, 1, 30.0f, driver.targetSpeed, driver.desiredDirection);
    EXPECT_EQ(driver.targetSpeed, 33.0f);
    EXPECT_EQ(driver.desiredDirection.x, driver.axisZ.x);
    EXPECT_EQ(driver.targetPoint.z, driver.position.z);
}

TEST_F(VehicleAIPathTest, TheDriftStaysWithinItsLimitAndStopsOnNoOffsetNodes) {
    AITestRace race(ringTrack(200.0f, 48, 20.0f, 60.0f));
    QvVehicleAIClass& driver = race.addRacer(Vec3{200, 0, 0, 1}, 0.0f);
    race.start();
    driver.maxDriftSize = 4.0f;
    driver.minRandomOffset = 3.0f;
    driver.maxRandomOffset = 8.0f;
    float largest = 0.0f;
    for (int i = 0; i < 30 * 40; ++i) {
        race.step(1.0f / 30.0f);
        largest = std::fmax(largest, std::fabs(driver.lateralOffset));
        EXPECT_LE(std::fabs(driver.lateralOffset), 4.0f);
    }
    EXPECT_GT(largest, 1.0f);
    // Nodes flagged "No Track Offset" take the offset away at once.
    for (TrackNode* n = race.race.mainTrack->firstSegment->firstNode; n != nullptr; n = n->next)
        n->flags |= TrackNode::FlagNoTrackOffset;
    race.step(1.0f / 30.0f);
    EXPECT_EQ(driver.lateralOffset, 0.0f);
}

TEST_F(VehicleAIPathTest, TheStartOffsetFadesOutOverTheFunnelTime) {
    TrackDefinitionSource track = ringTrack();
    track.aiFunnelConvergenceSpeed = 2.0f;
    AITestRace race(track);
    // 6 feet right of the path (outside the ring, +x) at the start gate.
    QvVehicleAIClass& driver = race.addRacer(Vec3{206, 0, 0, 1}, 0.0f);
    race.race.reset();
    driver.resetOnPath();
    // Measured across the first span, which turns half a node's angle from the radius.
    const float offset = 6.0f * std::cos(3.1415927f / 48.0f);
    EXPECT_NEAR(driver.startOffset, offset, 1e-3f);
    EXPECT_EQ(driver.startFadeTime, 2.0f);
    EXPECT_NEAR(driver.startFadeRate, offset / 2.0f, 1e-3f);
    EXPECT_EQ(driver.pathPosition, race.race.mainTrack->startGate->trackPosition);
    // Before the start nothing fades.
    race.bodies[0]->drive = false;
    driver.flags &= ~AIFlagDrift;
    race.step(0.5f);
    EXPECT_NEAR(driver.startOffset, offset, 1e-3f);
    race.race.startCountdown();
    race.step(0.5f);
    EXPECT_NEAR(driver.lateralOffset, offset, 1e-3f);
    EXPECT_NEAR(driver.startOffset, 0.75f * offset, 1e-3f);
    for (int i = 0; i < 5; ++i)
        race.step(0.5f);
    EXPECT_EQ(driver.startOffset, 0.0f);
    EXPECT_EQ(driver.lateralOffset, 0.0f);
}

TEST_F(VehicleAIPathTest, ATrackWithoutFunnelTimeGivesNoBrokenOffset) {
    TrackDefinitionSource track = ringTrack();
    track.aiFunnelConvergenceSpeed = 0.0f;
    AITestRace race(track);
    QvVehicleAIClass& driver = race.addRacer(Vec3{206, 0, 0, 1}, 0.0f);
    race.start();
    EXPECT_EQ(driver.startFadeRate, 0.0f);
    for (int i = 0; i < 3; ++i)
        race.step(0.1f);
    EXPECT_TRUE(std::isfinite(driver.lateralOffset));
    EXPECT_TRUE(std::isfinite(driver.steer));
    EXPECT_EQ(driver.startOffset, 0.0f);
}

TEST_F(VehicleAIPathTest, ResetClearsThePathWithoutAStartGateOrWhenRoaming) {
    TrackDefinitionSource track = ringTrack();
    track.startGate.reset();
    AITestRace race(track);
    QvVehicleAIClass& driver = race.addRacer(Vec3{200, 0, 0, 1}, 0.0f);
    driver.pathPosition.segment = race.race.mainTrack->firstSegment;
    driver.pathPosition.node = race.race.mainTrack->firstSegment->firstNode;
    driver.flags |= AIFlagMissedGateRecovery;
    driver.VehicleAIClass::resetOnPath();
    EXPECT_FALSE(driver.pathPosition.isSet());
    EXPECT_EQ(driver.flags & AIFlagMissedGateRecovery, 0u);
    driver.drivingMode = AIModeRoam;
    driver.roamState = 2;
    driver.VehicleAIClass::resetOnPath();
    EXPECT_EQ(driver.roamState, 0);
    // Leaving the activity drops the track path.
    driver.resetOnPath();
    EXPECT_NE(driver.trackPath, nullptr);
    driver.setActivity(nullptr);
    EXPECT_EQ(driver.trackPath, nullptr);
}

TEST_F(VehicleAIPathTest, TheLookAheadGrowsWithTheDistanceFromThePath) {
    AITestRace race(ringTrack());
    QvVehicleAIClass& driver = race.addRacer(Vec3{200, 0, 0, 1}, 0.0f);
    race.race.reset();
    race.bodies[0]->readState();
    TrackType* track = race.race.mainTrack;
    // No path position: the nearest is found, on the path itself, so the minimum.
    EXPECT_NEAR(driver.computeLookAhead(track, 1, driver.position, 1000.0f, 125.0f), driver.minLookAhead,
                1e-3f);
    EXPECT_TRUE(driver.pathPosition.isSet());
    // On the path, 10 feet off it: 10 x gain + minimum.
    race.bodies[0]->position = Vec3{210, 0, 0, 1};
    race.bodies[0]->readState();
    driver.flags &= ~AIFlagRecentreLookAhead;
    driver.lateralOffset = 0.0f;
    EXPECT_NEAR(driver.computeLookAhead(track, 1, driver.position, 1000.0f, 125.0f),
                10.0f * driver.lookAheadGain + driver.minLookAhead, 0.05f);
    driver.maxLookAhead = 30.0f;
    EXPECT_EQ(driver.computeLookAhead(track, 1, driver.position, 1000.0f, 125.0f), 30.0f);
    EXPECT_EQ(driver.computeLookAhead(track, 0, driver.position, 100.0f, 125.0f), 0.0f);
}

TEST_F(VehicleAIPathTest, ASharpTurnAheadCancelsTheOffset) {
    // A ring of radius 30: 100 feet ahead lies more than half way round.
    AITestRace race(ringTrack(30.0f, 8, 8.0f));
    QvVehicleAIClass& driver = race.addRacer(Vec3{30, 0, 0, 1}, 0.0f);
    race.race.reset();
    race.bodies[0]->readState();
    TrackType* track = race.race.mainTrack;
    track->findNearest(driver.position, &driver.pathPosition, nullptr, 0, driver.vehicleTypeBit);
    driver.lateralOffset = 2.0f;
    driver.computeLookAhead(track, 1, driver.position, 1000.0f, 125.0f);
    EXPECT_EQ(driver.lateralOffset, 0.0f);
    // A wide ring keeps it.
    AITestRace wide(ringTrack(2000.0f, 400, 10.0f));
    QvVehicleAIClass& calm = wide.addRacer(Vec3{2000, 0, 0, 1}, 0.0f);
    wide.race.reset();
    wide.bodies[0]->readState();
    wide.race.mainTrack->findNearest(calm.position, &calm.pathPosition, nullptr, 0, calm.vehicleTypeBit);
    calm.lateralOffset = 2.0f;
    calm.computeLookAhead(wide.race.mainTrack, 1, calm.position, 1000.0f, 125.0f);
    EXPECT_EQ(calm.lateralOffset, 2.0f);
}

TEST_F(VehicleAIPathTest, TheModeStepsNeedTheirRaceAndStopARacerThatIsNotRacing) {
    AITestVehicle vehicle;
    QvVehicleAIClass& driver = *vehicle.createAI(AIVehicleBuggy, AIModeRace);
    EXPECT_EQ(driver.raceStep(0.02f), 0);
    EXPECT_EQ(driver.waypointStep(0.02f), 0);
    EXPECT_EQ(driver.roamStep(0.02f), 0);
    RacerRecord racer;
    RaceStatusClass race;
    driver.racer = &racer;
    driver.raceStatus = &race;
    EXPECT_EQ(driver.raceStep(0.02f), 0); // no track path
    TrackType track;
    driver.trackPath = &track;
    driver.steer = driver.throttle = 0.5f;
    EXPECT_EQ(driver.raceStep(0.02f), 1);
    EXPECT_EQ(driver.steer, 0.0f);
    EXPECT_EQ(driver.throttle, 0.0f);
    racer.flags |= RacerRecord::FlagRacing;
    EXPECT_EQ(driver.raceStep(0.02f), 0); // no main track with a finish gate
}

TEST_F(VehicleAIPathTest, TheRaceStepTracksThePathFlagsAndPublishesTheVelocity) {
    AITestRace race(ringTrack());
    QvVehicleAIClass& driver = race.addRacer(Vec3{200, 0, 0, 1}, 0.0f);
    race.start();
    AITestVehicle& body = *race.bodies[0];
    race.step(0.02f);
    EXPECT_NE(driver.racer->onTrack, 0);
    EXPECT_EQ(driver.flags & (AIFlagOnPath | AIFlagOnPathSkipObjects),
              AIFlagOnPath | AIFlagOnPathSkipObjects);
    EXPECT_GT(body.desiredVelocityUpdates, 0);
    EXPECT_NEAR(driver.desiredVelocity.z, driver.desiredDirection.z * driver.targetSpeed, 1e-4f);
    // Far off the ribbon.
    body.position = Vec3{400, 0, 0, 1};
    race.step(0.02f);
    race.step(0.02f);
    EXPECT_EQ(driver.racer->onTrack, 0);
    EXPECT_EQ(driver.flags & (AIFlagOnPath | AIFlagOnPathSkipObjects), 0u);
}

TEST_F(VehicleAIPathTest, TheSameSeedDrivesTheSameRaceBitForBit) {
    auto run = [](std::vector<float>& times, std::vector<Vec3>& places) {
        platform::seedRandom(777);
        AITestRace race(ringTrack(150.0f, 40, 20.0f, 70.0f));
        // Racers in a dead heat keep their own times.
        race.race.flags |= RaceStatusClass::FlagNoFudgingTimes;
        for (int i = 0; i < 4; ++i)
            race.addRacer(Vec3{150.0f + 8.0f * (i % 2) - 4.0f, 0, -20.0f - 12.0f * i, 1}, 0.0f);
        race.start();
        for (int i = 0; i < 30 * 60; ++i)
            race.step(1.0f / 30.0f);
        for (const auto& body : race.bodies)
            places.push_back(body->position);
        for (RacerRecord* r = race.race.firstRacer(); r != nullptr; r = r->next)
            times.push_back(r->raceTime + r->progress);
    };
    std::vector<float> timesA, timesB;
    std::vector<Vec3> placesA, placesB;
    run(timesA, placesA);
    run(timesB, placesB);
    ASSERT_EQ(timesA.size(), 4u);
    for (std::size_t i = 0; i < timesA.size(); ++i) {
        EXPECT_EQ(timesA[i], timesB[i]);
        EXPECT_TRUE(vectorsEqual(placesA[i], placesB[i]));
    }
}

} // namespace
} // namespace engine
