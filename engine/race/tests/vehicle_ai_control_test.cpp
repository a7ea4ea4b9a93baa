#include "engine/race/vehicle_ai_class.h"

#include "ai_test_vehicle.h"
#include "engine/core/math/trig_tables.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::AITestVehicle;

class VehicleAIControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::seedRandom(1234);
        driver.attach(&vehicle, 0, 1u << 4);
        vehicle.drive = false;
    }
    // The state of the vehicle, then the control law.
    void control() {
        vehicle.readState();
        driver.updateControls();
    }

    AITestVehicle vehicle;
    VehicleAIClass driver;
};

TEST_F(VehicleAIControlTest, AttachLinksTheRecordBothWays) {
    EXPECT_EQ(vehicle.driverRecord, &driver);
    EXPECT_EQ(driver.aiInterface, &vehicle);
    EXPECT_EQ(driver.vehicleTypeBit, 1u << 4);
    {
        AITestVehicle other;
        VehicleAIClass second;
        second.attach(&other, 0, 1);
        EXPECT_EQ(other.driverRecord, &second);
    }
}

TEST_F(VehicleAIControlTest, ThePedalsKeepTheSpeedInsideTheBand) {
    // Target 50 with tolerances of 10: below 40 full throttle, above 60 full brake.
    struct Case {
        float speed, throttle, brake;
    };
    const Case cases[] = {{39.9f, 1, 0}, {40.0f, 0, 0}, {50.0f, 0, 0},
                          {60.0f, 0, 0}, {60.1f, 0, 1}, {0.0f, 1, 0}};
    for (const Case& c : cases) {
        driver.targetSpeed = 50.0f;
        vehicle.velocity = Vec3{0, 0, c.speed, 0};
        control();
        EXPECT_EQ(driver.throttle, c.throttle) << c.speed;
        EXPECT_EQ(driver.brake, c.brake) << c.speed;
    }
}

TEST_F(VehicleAIControlTest, TheTargetSpeedIsRaisedToTheMinimum) {
    driver.targetSpeed = 10.0f;
    vehicle.velocity = Vec3{0, 0, 25.0f, 0};
    control();
    EXPECT_EQ(driver.targetSpeed, driver.minSpeed);
    EXPECT_EQ(driver.throttle, 1.0f); // 25 is below 40 - 10
}

// A car sliding sideways on the ground (after a landing knocked it round) lifts off the
// throttle until its wheels roll where it points again: under power the slide becomes a spin.
// In the air, crawling, or sliding a little it keeps pressing on.
TEST_F(VehicleAIControlTest, ACarSlidingFarFromItsHeadingLiftsOffTheThrottle) {
    struct Case {
        const char* name;
        float slideDegrees, speed;
        bool onGround;
        float throttle;
    } cases[] = {
        {"straight", 0, 25, true, 1},
        {"a little slide", 20, 25, true, 1},
        {"sideways", 60, 25, true, 0},
        {"backwards", 180, 25, true, 0},
        {"sideways in the air", 60, 25, false, 1},
        {"sideways, crawling", 60, 5, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vehicle.heading = 0.0f;
        vehicle.onGround = c.onGround;
        const float a = c.slideDegrees * 3.14159265f / 180.0f;
        vehicle.velocity = Vec3{c.speed * std::sin(a), 0, c.speed * std::cos(a), 0};
        driver.targetSpeed = 60.0f;
        control();
        EXPECT_EQ(driver.throttle, c.throttle);
        EXPECT_EQ(driver.brake, 0.0f);
    }
}

// The cars' drivers take the path's slow stretches (tight bends, whoops) as slowly as the path
// asks; the aircraft keep their own least speed.
TEST(VehicleAIGroundSpeed, ACarsDriverKeepsThePathsSlowSpeeds) {
    for (const std::int32_t type :
         {AIVehicleBuggy, AIVehicleBaja, AIVehicleSandRail, AIVehicleGolfCart, AIVehicleMonsterTruck}) {
        AITestVehicle car;
        QvVehicleAIClass* driver = car.createAI(type, AIModeRace);
        ASSERT_NE(driver, nullptr);
        EXPECT_LE(driver->minSpeed, 20.0f) << type;
        // The heavy monster truck takes the path's speeds at a share of them, the others whole.
        if (type == AIVehicleMonsterTruck)
            EXPECT_LT(driver->pathSpeedScale, 1.0f);
        else
            EXPECT_EQ(driver->pathSpeedScale, 1.0f) << type;
    }
    AITestVehicle plane;
    EXPECT_GT(plane.createAI(AIVehicleBiplane, AIModeRace)->minSpeed, 20.0f);
}

TEST_F(VehicleAIControlTest, SteeringFollowsTheSignedHeadingError) {
    struct Case {
        float x, z, steer;
    };
    // Straight on, a quarter turn to the right (+x), to the left, and straight behind.
    const Case cases[] = {{0, 1, 0.0f}, {1, 0, 1.0f}, {-1, 0, -1.0f}, {0, -1, 1.0f}};
    for (const Case& c : cases) {
        driver.desiredDirection = Vec3{c.x, 0, c.z, 0};
        control();
        EXPECT_NEAR(driver.steer, c.steer, 1e-6f) << c.x << ", " << c.z;
    }
    // Behind: the angle is pi, times the gain, clamped to a quarter turn.
    driver.desiredDirection = Vec3{0, 0, -1, 0};
    control();
    EXPECT_NEAR(driver.yawError, Pi * driver.steeringGain, 1e-3f);
    EXPECT_LE(std::fabs(driver.steer), 1.0f);
    // A small error: sin(angle x gain).
    driver.desiredDirection = Vec3{std::sin(0.1f), 0, std::cos(0.1f), 0};
    control();
    EXPECT_NEAR(driver.steer, std::sin(0.1f * driver.steeringGain), 1e-3f);
    // Facing +x, right is -z and +z lies to the left.
    vehicle.heading = HalfPi;
    driver.desiredDirection = Vec3{0, 0, -1, 0};
    control();
    EXPECT_NEAR(driver.steer, 1.0f, 1e-6f);
    driver.desiredDirection = Vec3{0, 0, 1, 0};
    control();
    EXPECT_NEAR(driver.steer, -1.0f, 1e-6f);
}

TEST_F(VehicleAIControlTest, SteeringIsScaledAndClamped) {
    driver.desiredDirection = Vec3{std::sin(0.1f), 0, std::cos(0.1f), 0};
    driver.steerScale = 10.0f;
    control();
    EXPECT_EQ(driver.steer, 1.0f);
    driver.steerScale = -0.5f;
    control();
    EXPECT_NEAR(driver.steer, -0.5f * std::sin(0.1f * driver.steeringGain), 1e-3f);
}

TEST_F(VehicleAIControlTest, PitchIsZeroOnTheGroundAndLevelsForTheLanding) {
    driver.pitchControl = 0.7f;
    control();
    EXPECT_EQ(driver.pitchControl, 0.0f);

    // Nose 0.3 rad up, 5 feet above the ground (inside the 20-foot landing distance).
    vehicle.onGround = false;
    vehicle.position = Vec3{0, 5, 0, 1};
    vehicle.pose = true;
    vehicle.poseZ = Vec3{0, std::sin(0.3f), std::cos(0.3f), 0};
    vehicle.poseY = Vec3{0, std::cos(0.3f), -std::sin(0.3f), 0};
    driver.pitchControl = 0.5f;
    control();
    const float expected = 0.9f * 0.5f - std::sin(0.3f) * driver.pitchGain * driver.pitchBlend;
    EXPECT_NEAR(driver.pitchControl, expected, 1e-4f);
    // A landing pitch angle of 0.3 makes this attitude the one to hold: only the blend remains.
    driver.landingPitchAngle = -0.3f;
    driver.pitchControl = 0.5f;
    control();
    EXPECT_NEAR(driver.pitchControl, 0.45f, 1e-3f);
}

TEST_F(VehicleAIControlTest, HighInTheAirThePitchFollowsTheErrorAndTheRate) {
    vehicle.onGround = false;
    vehicle.position = Vec3{0, 50, 0, 1};
    // Level flight, wanting straight on: no error.
    control();
    EXPECT_NEAR(driver.pitchControl, 0.0f, 1e-6f);
    EXPECT_NEAR(driver.pitchError, 0.0f, 1e-6f);
    // A pitch rate alone: sin(1.5 x rate).
    vehicle.angularRates = Vec3{0.2f, 0, 0, 0};
    control();
    EXPECT_NEAR(driver.pitchControl, std::sin(0.3f), 1e-3f);
    // Nose up with the wanted direction level: w = dd - forward points down, the error is
    // positive, and the control pushes the nose down.
    vehicle.angularRates = Vec3{};
    vehicle.pose = true;
    vehicle.poseZ = Vec3{0, std::sin(0.4f), std::cos(0.4f), 0};
    vehicle.poseY = Vec3{0, std::cos(0.4f), -std::sin(0.4f), 0};
    control();
    EXPECT_GT(driver.pitchError, 0.0f);
    EXPECT_LT(driver.pitchControl, 0.0f);
}

TEST_F(VehicleAIControlTest, InTheAirALargeDriftBendsTheWantedDirection) {
    vehicle.onGround = false;
    vehicle.position = Vec3{0, 50, 0, 1};
    // Moving along z at 40 with 30 sideways (x): 20 beyond the limit of 10 bends it.
    vehicle.velocity = Vec3{30, 0, 40, 0};
    driver.desiredDirection = Vec3{0, 0, 1, 0};
    control();
    const float keep = 1.0f - 10.0f / 30.0f;
    const float len = std::sqrt(40.0f * 40.0f + 30.0f * keep * 30.0f * keep);
    EXPECT_NEAR(driver.desiredDirection.x, 30.0f * keep / len, 1e-5f);
    EXPECT_NEAR(driver.desiredDirection.z, 40.0f / len, 1e-5f);
    // Below the limit, or on the ground, it stays.
    driver.desiredDirection = Vec3{0, 0, 1, 0};
    vehicle.velocity = Vec3{9, 0, 40, 0};
    control();
    EXPECT_EQ(driver.desiredDirection.x, 0.0f);
    vehicle.onGround = true;
    vehicle.velocity = Vec3{30, 0, 40, 0};
    control();
    EXPECT_EQ(driver.desiredDirection.x, 0.0f);
}

TEST_F(VehicleAIControlTest, RollErrorIsTheSignedBankTimesTheGain) {
    // Banked 0.2 rad to the right: up leans toward +x.
    vehicle.pose = true;
    vehicle.poseY = Vec3{std::sin(0.2f), std::cos(0.2f), 0, 0};
    vehicle.poseX = Vec3{std::cos(0.2f), -std::sin(0.2f), 0, 0};
    control();
    EXPECT_NEAR(driver.rollError, 0.2f * driver.steeringGain, 1e-3f);
}

TEST_F(VehicleAIControlTest, LookAheadFromAPointGrowsWithTheDistanceAndIsCapped) {
    vehicle.readState();
    EXPECT_EQ(driver.lookAheadFromPoint(nullptr, nullptr), driver.minLookAhead);
    const Vec3 direction{0, 0, 1, 0};
    const Vec3 near{0, 0, 5, 1};
    EXPECT_NEAR(driver.lookAheadFromPoint(&near, &direction), 10.0f * 3.0f + 20.0f, 1e-4f);
    const Vec3 far{0, 0, 500, 1};
    EXPECT_EQ(driver.lookAheadFromPoint(&far, &direction), driver.maxLookAhead);
}

TEST_F(VehicleAIControlTest, SteeringToAPointTakesTheApproachThenTheLine) {
    vehicle.readState();
    const Vec3 point{0, 0, 100, 1};
    const Vec3 direction{0, 0, 1, 0};
    EXPECT_EQ(driver.steerToPoint(nullptr, &direction, 80, 100, 60, 20), 0);
    // Far before the point: the flag is set and the target lies lookAhead before the
    // vehicle's projection, with the point's speed.
    ASSERT_EQ(driver.steerToPoint(&point, &direction, 80, 100, 60, 20), 1);
    EXPECT_NE(driver.flags & AIFlagPastApproachPoint, 0u);
    EXPECT_NEAR(driver.targetPoint.z, 100.0f - (80.0f - 20.0f), 1e-4f);
    EXPECT_EQ(driver.targetSpeed, 80.0f);
    // Past the point the approach point is the target again, and near the point the speed
    // is lowered by the heading's cosine.
    vehicle.position = Vec3{30, 0, 120, 1};
    vehicle.readState();
    driver.steerToPoint(&point, &direction, 80, 10, 60, 20);
    EXPECT_EQ(driver.flags & AIFlagPastApproachPoint, 0u);
    EXPECT_NEAR(driver.targetPoint.z, 40.0f, 1e-4f);
    const Vec3 d = driver.desiredDirection;
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), 1.0f, 1e-5f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_NEAR(driver.targetSpeed, 40.0f * std::fabs(d.z) + 40.0f, 1e-4f);
}

TEST_F(VehicleAIControlTest, TickReadsControlsAndApplies) {
    driver.flags |= AIFlagVehicleUpdate;
    vehicle.drive = true;
    driver.desiredDirection = Vec3{1, 0, 0, 0};
    EXPECT_EQ(driver.tick(0.02f), 1);
    EXPECT_EQ(vehicle.reads, 1);
    EXPECT_EQ(vehicle.updates, 1);
    EXPECT_EQ(vehicle.applies, 1);
    EXPECT_NEAR(vehicle.lastSteer, 1.0f, 1e-6f);
    EXPECT_EQ(vehicle.lastThrottle, 1.0f);
    // The on-ground bit of the step before is kept in its own flag.
    EXPECT_EQ(driver.flags & AIFlagWasOnGround, 0u);
    driver.tick(0.02f);
    EXPECT_NE(driver.flags & AIFlagWasOnGround, 0u);
}

} // namespace
} // namespace engine
