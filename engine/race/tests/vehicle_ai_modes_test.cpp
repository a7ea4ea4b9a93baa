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
using test::AITestRacer;
using test::AITestVehicle;
using test::ringTrack;

class VehicleAIModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::seedRandom(2024);
        vehicle.drive = false;
        driver = vehicle.createAI(AIVehicleBuggy, AIModeRace);
        vehicle.readState();
    }
    // The driver racing as me in a race whose leading local player is leader.
    void joinRace(RacerRecord& leader, RacerRecord& me) {
        status.leadingPlayer = &leader;
        driver->raceStatus = &status;
        driver->racer = &me;
        driver->alodWindow = 50.0f;
    }

    AITestVehicle vehicle;
    QvVehicleAIClass* driver = nullptr;
    RaceStatusClass status;
};

// Stunts.

TEST_F(VehicleAIModesTest, StuntsAreArmedOnTheGroundAndTriedOnceAJump) {
    TrackNode jump;
    jump.flags = TrackNode::FlagJumpPoint;
    jump.valueE = 3;
    TrackSegment segment;
    driver->pathPosition.segment = &segment;
    driver->pathPosition.node = &jump;
    driver->flags &= ~AIFlagStuntsAnywhere;
    driver->stuntProbability = 100.0f;
    driver->minStuntInterval = 1.0f;
    driver->stuntTimer = 5.0f;

    driver->updateStunts(0.1f); // on the ground: armed
    EXPECT_NE(driver->flags & AIFlagStuntArmed, 0u);
    vehicle.onGround = false;
    vehicle.readState();
    driver->updateStunts(0.1f);
    ASSERT_EQ(vehicle.stunts.size(), 1u);
    EXPECT_EQ(vehicle.stunts[0], 7);
    EXPECT_NE(driver->flags & AIFlagStuntRequested, 0u);
    // The marked air time less the time already in the air, less half a second of margin.
    EXPECT_NEAR(driver->expectedAirTime, 3.0f, 1e-6f);
    EXPECT_NEAR(vehicle.chooseAirTimes[0], 2.5f, 1e-6f);
    EXPECT_NEAR(driver->airTime, 0.1f, 1e-6f);
    // Landing restarts the interval.
    vehicle.onGround = true;
    vehicle.readState();
    driver->updateStunts(0.1f);
    EXPECT_EQ(driver->stuntTimer, 0.0f);
    EXPECT_EQ(driver->airTime, 0.0f);
    EXPECT_EQ(driver->flags & AIFlagStuntRequested, 0u);
    // Too soon after the last one: the jump is given up.
    vehicle.onGround = false;
    vehicle.readState();
    driver->updateStunts(0.1f);
    EXPECT_EQ(vehicle.stunts.size(), 1u);
    EXPECT_EQ(driver->flags & AIFlagStuntArmed, 0u);
}

TEST_F(VehicleAIModesTest, StuntProbabilityDecidesEachJump) {
    TrackNode jump;
    jump.flags = TrackNode::FlagJumpPoint;
    TrackSegment segment;
    driver->pathPosition.segment = &segment;
    driver->pathPosition.node = &jump;
    driver->minStuntInterval = 0.0f;
    int tried = 0;
    for (float probability : {0.0f, 100.0f}) {
        driver->stuntProbability = probability;
        vehicle.chooseAirTimes.clear();
        for (int jumpIndex = 0; jumpIndex < 50; ++jumpIndex) {
            vehicle.onGround = true;
            vehicle.readState();
            driver->updateStunts(0.1f);
            vehicle.onGround = false;
            vehicle.readState();
            driver->updateStunts(0.1f);
            driver->updateStunts(0.1f);
        }
        tried = static_cast<int>(vehicle.chooseAirTimes.size());
        // 0: never; 100: every armed step of every jump (the vehicle may refuse).
        if (probability == 0.0f)
            EXPECT_EQ(tried, 0);
        else
            EXPECT_GE(tried, 50);
    }
    // A vehicle that blocks stunts, or a node that is no jump point, gets none.
    vehicle.stunts.clear();
    vehicle.stuntBlocked = true;
    vehicle.onGround = false;
    vehicle.readState();
    driver->flags |= AIFlagStuntArmed;
    driver->updateStunts(0.1f);
    EXPECT_TRUE(vehicle.stunts.empty());
    vehicle.stuntBlocked = false;
    jump.flags = 0;
    driver->flags &= ~AIFlagStuntsAnywhere;
    vehicle.readState();
    driver->updateStunts(0.1f);
    EXPECT_TRUE(vehicle.stunts.empty());
}

TEST_F(VehicleAIModesTest, AwayFromMarkedJumpsTheAirTimeComesFromTheFall) {
    driver->flags |= AIFlagStuntsAnywhere | AIFlagStuntArmed;
    driver->stuntProbability = 100.0f;
    driver->minStuntInterval = 0.0f;
    vehicle.stuntFits = false;
    vehicle.onGround = false;
    // Rising at 16 ft/s: 16 / 16 s to the top.
    vehicle.velocity = Vec3{0, 16, 30, 0};
    vehicle.position = Vec3{0, 10, 0, 1};
    vehicle.readState();
    driver->updateStunts(0.1f);
    EXPECT_NEAR(driver->expectedAirTime, 1.0f, 1e-6f);
    // Falling from 16 feet at 8 ft/s: sqrt(16 / 16) - 8 / 32.
    vehicle.velocity = Vec3{0, -8, 30, 0};
    vehicle.position = Vec3{0, 16, 0, 1};
    vehicle.readState();
    driver->updateStunts(0.1f);
    EXPECT_NEAR(driver->expectedAirTime, 0.75f, 1e-6f);
}

// The rubber band.

TEST_F(VehicleAIModesTest, TheRubberBandCapsARacerAheadOfTheLeadingPlayer) {
    RacerRecord leader, me;
    joinRace(leader, me);
    driver->alodUpperLimit = driver->alodLowerLimit = 0.5f;
    driver->alodLeadWindow = 75.0f;
    driver->alodSpeed = 70.0f;
    leader.speed = 150.0f;
    float wanted = 0.0f;
    EXPECT_EQ(driver->VehicleAIClass::limitSpeed(nullptr), 0);

    struct Case {
        float gap, target, expected;
    };
    const Case cases[] = {
        {-10.0f, 200.0f, 200.0f}, // behind: free
        {40.0f, 200.0f, 200.0f},  // inside the window but not beyond the lead window
        {60.0f, 200.0f, 100.0f},  // beyond: max(0.5 x 150, 0.5 x 200)
        {60.0f, 120.0f, 75.0f},   // max(75, 60)
        {60.0f, 60.0f, 60.0f},    // already below the cap
    };
    for (const Case& c : cases) {
        me.progress = 1000.0f + c.gap;
        leader.progress = 1000.0f;
        wanted = c.target;
        EXPECT_EQ(driver->VehicleAIClass::limitSpeed(&wanted), 1);
        EXPECT_FLOAT_EQ(wanted, c.expected) << c.gap << " " << c.target;
    }
    // Never below the rubber band's speed.
    leader.speed = 20.0f;
    me.progress = 1100.0f;
    wanted = 200.0f;
    driver->VehicleAIClass::limitSpeed(&wanted);
    EXPECT_EQ(wanted, 100.0f);
    driver->alodLowerLimit = 0.1f;
    wanted = 200.0f;
    driver->VehicleAIClass::limitSpeed(&wanted);
    EXPECT_EQ(wanted, 70.0f);
    // Inside the window beyond the lead window: a cap that falls from s + 5 to s x upper.
    driver->alodWindow = 100.0f;
    driver->alodLeadWindow = 20.0f;
    leader.speed = 95.0f;
    me.progress = 1050.0f;
    wanted = 200.0f;
    driver->VehicleAIClass::limitSpeed(&wanted);
    EXPECT_NEAR(wanted, (0.5f - 1.0f) * (100.0f / 100.0f) * 50.0f + 100.0f, 1e-4f);
}

TEST_F(VehicleAIModesTest, TheGameSkipsTheRubberBandWhereThePathSaysSo) {
    RacerRecord leader, me;
    joinRace(leader, me);
    me.progress = 100.0f;
    float wanted = 200.0f;
    EXPECT_EQ(driver->limitSpeed(&wanted), 0); // no node
    EXPECT_EQ(wanted, 200.0f);
    TrackNode node;
    TrackSegment segment;
    node.flags = TrackNode::FlagDisableAlod;
    driver->pathPosition.segment = &segment;
    driver->pathPosition.node = &node;
    EXPECT_EQ(driver->limitSpeed(&wanted), 0);
    EXPECT_EQ(wanted, 200.0f);
    node.flags = 0;
    EXPECT_EQ(driver->limitSpeed(&wanted), 1);
    EXPECT_LT(wanted, 200.0f);
}

// Stuck detection.

TEST_F(VehicleAIModesTest, AStuckVehicleIsToldFromTwoAndAHalfSecondsAndResetAtFive) {
    RaceStatusClass race;
    driver->raceStatus = &race;
    driver->drivingMode = 0; // no mode step: the controls stay as set
    race.flags |= RaceStatusClass::FlagRunning;
    const float dt = 0.125f;
    int firstBlock = -1, reset = -1;
    for (int i = 1; i <= 48; ++i) {
        driver->throttle = 1.0f;
        driver->targetSpeed = 50.0f;
        driver->tick(dt);
        driver->throttle = 1.0f;
        if (firstBlock < 0 && !vehicle.blocks.empty()) firstBlock = i;
        if (reset < 0 && vehicle.resets > 0) reset = i;
    }
    EXPECT_EQ(firstBlock, 20); // 2.5 s
    EXPECT_EQ(reset, 40);      // 5.0 s
    EXPECT_EQ(vehicle.blocks[0], AIBlockObject);
    // Told every step from 2.5 s to the reset; the clock then starts again.
    EXPECT_EQ(vehicle.blocks.size(), 21u);
    EXPECT_EQ(driver->stuckTimer, 8 * dt);
}

TEST_F(VehicleAIModesTest, MovingLettingGoOrAStoppedRaceIsNotBeingStuck) {
    RaceStatusClass race;
    driver->raceStatus = &race;
    driver->drivingMode = 0;
    for (int i = 0; i < 50; ++i) {
        driver->throttle = 1.0f;
        driver->tick(0.125f);
    }
    EXPECT_EQ(driver->stuckTimer, 0.0f); // not running
    race.flags |= RaceStatusClass::FlagRunning;
    vehicle.velocity = Vec3{0, 0, 10, 0};
    for (int i = 0; i < 50; ++i) {
        driver->throttle = 1.0f;
        driver->tick(0.125f);
    }
    EXPECT_EQ(driver->stuckTimer, 0.0f); // 10 ft/s is moving
    vehicle.velocity = Vec3{};
    driver->throttle = 1.0f;
    driver->tick(0.125f);
    driver->throttle = 0.0f;
    driver->tick(0.125f);
    EXPECT_EQ(driver->stuckTimer, 0.0f);
    EXPECT_TRUE(vehicle.blocks.empty());
    EXPECT_EQ(vehicle.resets, 0);
}

// Other racers.

TEST_F(VehicleAIModesTest, ACrossingRacerBlocksTheCentreRay) {
    RaceStatusClass race;
    AITestVehicle otherBody;
    AITestRacer mine(vehicle), theirs(otherBody);
    RacerRecord* me = race.addRacer(&mine, RacerRecord::AiFlags, RaceStatusClass::FlagsSet, -1);
    RacerRecord* other = race.addRacer(&theirs, RacerRecord::AiFlags, RaceStatusClass::FlagsSet, -1);
    driver->raceStatus = &race;
    driver->racer = me;
    driver->farCollisionRange = 50.0f;
    vehicle.velocity = Vec3{0, 0, 30, 0};
    vehicle.readState();
    // 30 feet ahead and 10 to the right, crossing to the left at 20 ft/s.
    other->worldPosition = Vec3{10, 0, 30, 1};
    other->velocity = Vec3{-20, 0, 0, 0};
    for (float range : {20.0f, 13.0f}) {
        driver->nearCollisionRange = range;
        vehicle.blocks.clear();
        Vec3 direction{0, 0, 1, 0};
        float speed = 30.0f;
        driver->avoidObstacles(driver->position, direction, direction, speed, speed);
        if (range == 20.0f) {
            // It closes its offset in 0.5 s, 15 feet away, at 0 ft/s along the ray.
            EXPECT_EQ(driver->rayAllowedSpeed(5), 0.0f);
            EXPECT_EQ(driver->lastBlockFlags(), AIBlockRacer);
            EXPECT_NE(direction.x, 0.0f); // another ray was taken
        } else {
            EXPECT_EQ(driver->rayAllowedSpeed(5), 30.0f);
            EXPECT_NEAR(direction.x, 0.0f, 1e-6f);
            EXPECT_EQ(driver->lastBlockFlags(), 0u);
        }
    }
    // Every ray blocked by a racer coming head on just in front: the vehicle hears 0x1.
    other->worldPosition = Vec3{0, 0, 5, 1};
    other->velocity = Vec3{0, 0, -10, 0};
    driver->nearCollisionRange = 20.0f;
    Vec3 direction{0, 0, 1, 0};
    float speed = 30.0f;
    vehicle.blocks.clear();
    driver->rayCount = 3;
    driver->avoidObstacles(driver->position, direction, direction, speed, speed);
    ASSERT_EQ(vehicle.blocks.size(), 1u);
    EXPECT_EQ(vehicle.blocks[0] & AIBlockRacer, AIBlockRacer);
}

// The waypoint race.

TEST_F(VehicleAIModesTest, WithoutATrackPathTheWaypointRaceSteersForTheGate) {
    RaceStatusClass race;
    RacerRecord racer;
    racer.flags = RacerRecord::FlagRacing;
    TrackGateClass gate;
    const Vec3 centre{0, 0, 300, 1};
    const Vec3 normal{0, 0, -1, 0}; // racers pass along +z
    const Vec3 lateral{1, 0, 0, 0};
    const float width = 20.0f;
    gate.setup(GateClass::FlagEnabled, &centre, &normal, &lateral, &width, nullptr);
    driver->raceStatus = &race;
    driver->racer = &racer;
    driver->drivingMode = AIModeWaypoint;
    EXPECT_EQ(driver->waypointStep(0.02f), 0); // no next gate
    racer.nextGate = &gate;
    racer.goalDistance = 300.0f;
    EXPECT_EQ(driver->waypointStep(0.02f), 1);
    EXPECT_EQ(driver->targetSpeed, driver->gateSpeed + driver->minSpeed);
    // Near the gate, coming in at an angle: the speed drops with the heading's cosine.
    vehicle.position = Vec3{-20, 0, 290, 1};
    vehicle.heading = 1.0f;
    vehicle.readState();
    racer.goalDistance = 20.0f;
    driver->flags &= ~AIFlagAvoidObstacles;
    driver->waypointStep(0.02f);
    const float cosine = std::fabs(dot3(driver->desiredDirection, driver->axisZ));
    EXPECT_NEAR(driver->targetSpeed, driver->minSpeed + driver->gateSpeed * cosine, 1e-3f);
    // The racer not racing: no controls.
    racer.flags = 0;
    driver->throttle = 1.0f;
    EXPECT_EQ(driver->waypointStep(0.02f), 1);
    EXPECT_EQ(driver->throttle, 0.0f);
}

TEST_F(VehicleAIModesTest, AMissedGateIsApproachedAgainAlongThePath) {
    AITestRace race(ringTrack(200.0f, 48, 20.0f, 60.0f));
    QvVehicleAIClass& d = race.addRacer(Vec3{200, 0, 0, 1}, 0.0f);
    AITestVehicle& body = *race.bodies[0];
    body.drive = false;
    race.start();
    race.step(0.02f);
    d.drivingMode = AIModeWaypoint;
    d.flags &= ~AIFlagAvoidObstacles;
    RacerRecord& racer = *d.racer;
    // A gate across the ring a quarter of the way round, where it runs toward -x.
    TrackGateClass gate;
    const Vec3 centre{0, 0, 200, 1};
    const Vec3 normal{1, 0, 0, 0};
    const Vec3 lateral{0, 0, 1, 0};
    const float width = 20.0f;
    gate.setup(GateClass::FlagEnabled | GateClass::FlagSingleUse, &centre, &normal, &lateral, &width,
               nullptr);
    racer.nextGate = &gate;
    // A step that crosses the gate's plane 30 feet outside it.
    racer.previousPosition = Vec3{2, 0, 240, 1};
    body.position = Vec3{-2, 0, 240, 1};
    body.heading = -HalfPi;
    body.readState();
    d.pathPosition.clear();
    d.waypointStep(0.02f);
    ASSERT_NE(d.flags & AIFlagMissedGateRecovery, 0u);
    ASSERT_TRUE(gate.trackPosition.isSet());
    // The gate is behind: the target lies back along the path, behind the vehicle (+x side).
    EXPECT_GT(d.targetPoint.x, body.position.x);
    EXPECT_GT(d.desiredDirection.x, 0.0f);
    EXPECT_NE(d.flags & AIFlagOnPath, 0u);
    EXPECT_EQ(d.flags & AIFlagOnPathSkipObjects, 0u);
    // Back before the gate but too near for a run-up: still backing off.
    racer.previousPosition = body.position;
    body.position = Vec3{std::cos(1.4f) * 200.0f, 0, std::sin(1.4f) * 200.0f, 1};
    body.readState();
    d.waypointStep(0.02f);
    EXPECT_NE(d.flags & AIFlagMissedGateRecovery, 0u);
    // Far enough before it: the path is followed through the gate again.
    racer.previousPosition = body.position;
    body.position = Vec3{200, 0, 0, 1};
    body.heading = 0.0f;
    body.readState();
    d.pathPosition.clear();
    d.waypointStep(0.02f);
    EXPECT_EQ(d.flags & AIFlagMissedGateRecovery, 0u);
    // Passing through the gate ends a recovery, and the watch does not use the gate up for
    // the race, which counts it itself.
    d.flags |= AIFlagMissedGateRecovery;
    racer.previousPosition = Vec3{2, 0, 200, 1};
    body.position = Vec3{-2, 0, 200, 1};
    body.heading = -HalfPi;
    body.readState();
    d.waypointStep(0.02f);
    EXPECT_EQ(d.flags & AIFlagMissedGateRecovery, 0u);
    EXPECT_NE(gate.flags & GateClass::FlagEnabled, 0u);
    EXPECT_EQ(gate.checkPassage(&racer.previousPosition, &body.position), GateClass::Passed);
}

// Roaming.

TEST_F(VehicleAIModesTest, RoamingPicksASegmentStartAheadWithinReach) {
    TrackDefinitionSource source;
    // Segments 1 to 3 start 40, 120 and 400 feet ahead and run along +z; segment 0 starts
    // 100 feet behind and runs away from the vehicle's heading.
    const float starts[4] = {-100.0f, 40.0f, 120.0f, 400.0f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        TrackDefinitionSegment s;
        s.index = i;
        for (int n = 0; n < 3; ++n) {
            TrackDefinitionNode node;
            const float z = starts[i] + (i == 0 ? -20.0f : 20.0f) * static_cast<float>(n);
            node.centre = Vec3{0, 0, z, 1};
            node.edgeA = Vec3{-10, 0, z, 1};
            node.edgeB = Vec3{10, 0, z, 1};
            s.nodes.push_back(node);
        }
        source.segments.push_back(s);
    }
    AITestRace race(source);
    ASSERT_EQ(race.loaded, 1);
    QvVehicleAIClass& d = race.addRacer(Vec3{0, 0, 0, 1}, 0.0f);
    race.bodies[0]->drive = false;
    race.race.reset();
    d.racer->flags |= RacerRecord::FlagRacing;
    d.drivingMode = AIModeRoam;
    TrackType& track = *race.race.mainTrack;
    auto choose = [&](float radius) {
        d.roamState = 0;
        d.roamRadius = radius;
        d.roamStep(0.02f);
        EXPECT_EQ(d.roamState, 3);
        return d.pathPosition.segment->index;
    };
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(choose(50.0f), 1);
    bool seen[4] = {};
    for (int i = 0; i < 200; ++i)
        seen[choose(-1.0f)] = true;
    EXPECT_FALSE(seen[0]); // runs the other way
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
    // Nothing within 30 feet: the first segment.
    EXPECT_EQ(choose(30.0f), 0);
    EXPECT_EQ(d.roamGoal.point.z, -100.0f);
    EXPECT_EQ(d.roamTarget, &d.roamGoal);
    EXPECT_EQ(d.roamGoal.speed, 150.0f);
    // Segments kept out of roaming are never chosen.
    track.segment(1)->flags |= TrackSegment::FlagNoRoaming;
    EXPECT_EQ(choose(50.0f), 0);
}

TEST_F(VehicleAIModesTest, RoamingWithoutATrackHeadsForRandomPointsAroundHome) {
    RacerRecord racer;
    racer.flags = RacerRecord::FlagRacing;
    driver->racer = &racer;
    driver->drivingMode = AIModeRoam;
    driver->roamRadius = 80.0f;
    driver->roamHome = Vec3{500, 0, 500, 1};
    for (int i = 0; i < 20; ++i) {
        driver->roamState = 0;
        EXPECT_EQ(driver->roamStep(0.02f), 1);
        EXPECT_EQ(driver->roamState, 2);
        Vec3 away;
        sub3(away, driver->roamGoal.point, driver->roamHome);
        EXPECT_LE(length3(away), 80.0f + 1e-3f);
        EXPECT_NEAR(length3(driver->roamGoal.direction), 1.0f, 1e-5f);
    }
    // Passed the point heading along it: choose again.
    driver->roamGoal.point = Vec3{0, 0, -10, 1};
    driver->roamGoal.direction = Vec3{0, 0, 1, 0};
    driver->roamStep(0.02f);
    EXPECT_EQ(driver->roamState, 0);
}

} // namespace
} // namespace engine
