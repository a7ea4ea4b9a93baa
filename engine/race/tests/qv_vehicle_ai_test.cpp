#include "engine/race/game/qv_vehicle_ai_class.h"

#include "ai_test_vehicle.h"
#include "engine/race/racer_record.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::AITestActivity;
using test::AITestVehicle;

class QvVehicleAITest : public ::testing::Test {
protected:
    void SetUp() override { platform::seedRandom(17); }
    QvVehicleAIClass& make(std::int32_t type) {
        vehicle.drive = false;
        QvVehicleAIClass* d = vehicle.createAI(type, AIModeRace);
        return *d;
    }
    AITestVehicle vehicle;
};

TEST_F(QvVehicleAITest, TheActivityChoosesTheModeAndItsTuning) {
    QvVehicleAIClass& d = make(AIVehicleBike);
    d.modeFlags = 3;
    AITestActivity race(0);
    d.setActivity(&race);
    EXPECT_EQ(d.activity, &race);
    EXPECT_EQ(d.drivingMode, AIModeRace);
    EXPECT_EQ(d.modeFlags, 0u);
    EXPECT_EQ(d.minLookAhead, 10.0f);
    EXPECT_EQ(d.maxLookAhead, 60.0f);
    EXPECT_EQ(d.maxDriftSize, 10.0f);
    EXPECT_EQ(d.stuntProbability, 10.0f);
    EXPECT_EQ(d.minStuntInterval, 3.0f);
    EXPECT_EQ(d.roamRadius, 0.0f);

    for (std::int32_t type : {4, 5, 10}) {
        AITestActivity waypoints(type);
        d.setActivity(&waypoints);
        EXPECT_EQ(d.drivingMode, AIModeWaypoint) << type;
    }

    AITestActivity score(12);
    d.setActivity(&score);
    EXPECT_EQ(d.drivingMode, AIModeRoam);
    EXPECT_EQ(d.roamRadius, 50.0f);
    EXPECT_EQ(d.modeFlags, 3u);
    EXPECT_EQ(d.stuntProbability, 100.0f);
    EXPECT_EQ(d.minStuntInterval, 0.0f);
    EXPECT_EQ(d.maxDriftSize, 20.0f);
    EXPECT_EQ(d.minLookAhead, 40.0f);
    EXPECT_EQ(d.maxLookAhead, 40.0f);
    EXPECT_NE(d.flags & AIFlagStuntsAnywhere, 0u);

    // Free ride keeps what the driver had.
    AITestActivity ride(17);
    d.setActivity(&ride);
    EXPECT_EQ(d.drivingMode, AIModeRoam);
    EXPECT_EQ(d.roamRadius, 50.0f);
}

TEST_F(QvVehicleAITest, FlagsAreSetAndClearedByMask) {
    QvVehicleAIClass& d = make(AIVehicleBike);
    d.clearFlags(AIFlagRefuseSteepClimbs);
    EXPECT_EQ(d.flags & AIFlagRefuseSteepClimbs, 0u);
    d.setFlags(AIFlagSpeedLimited | AIFlagRefuseSteepClimbs);
    EXPECT_EQ(d.flags & (AIFlagSpeedLimited | AIFlagRefuseSteepClimbs),
              AIFlagSpeedLimited | AIFlagRefuseSteepClimbs);
}

TEST_F(QvVehicleAITest, ARacerThatIsNotRacingGetsNoControls) {
    QvVehicleAIClass& d = make(AIVehicleBuggy);
    RacerRecord racer;
    d.racer = &racer;
    d.steer = d.throttle = d.brake = d.pitchControl = 0.5f;
    d.desiredDirection = Vec3{1, 0, 0, 0};
    vehicle.readState();
    d.updateControls();
    EXPECT_EQ(d.steer, 0.0f);
    EXPECT_EQ(d.throttle, 0.0f);
    EXPECT_EQ(d.brake, 0.0f);
    EXPECT_EQ(d.pitchControl, 0.0f);
    racer.flags |= RacerRecord::FlagRacing;
    d.updateControls();
    EXPECT_NEAR(d.steer, 1.0f, 1e-6f);
    EXPECT_EQ(d.throttle, 1.0f);
}

TEST_F(QvVehicleAITest, AHelicopterFarBelowItsHeightClimbsSlowly) {
    QvVehicleAIClass& d = make(AIVehicleHelicopter);
    vehicle.onGround = false;
    vehicle.position = Vec3{0, -200, 0, 1}; // 300 below the cruise height of 100
    vehicle.ground = [](float, float) { return -1000.0f; };
    vehicle.velocity = Vec3{0, 0, 60, 0};
    d.targetPoint = Vec3{0, 0, 500, 1};
    d.targetSpeed = 80.0f;
    d.flags |= AIFlagSpeedLimited;
    vehicle.readState();
    d.updateControls();
    EXPECT_EQ(d.targetSpeed, d.minSpeed); // 700 / 300, raised to the minimum
    EXPECT_EQ(d.flags & AIFlagSpeedLimited, 0u);
    d.minSpeed = 1.0f;
    d.targetSpeed = 80.0f;
    d.updateControls();
    EXPECT_NEAR(d.targetSpeed, 700.0f / 300.0f, 1e-4f);
    // Far below: the collective goes up.
    EXPECT_EQ(d.throttle, 1.0f);
    EXPECT_EQ(d.brake, 0.0f);
    // Above the height, falling slower than the climb command allows: down.
    vehicle.position = Vec3{0, 150, 0, 1};
    vehicle.readState();
    d.updateControls();
    EXPECT_EQ(d.throttle, 0.0f);
    EXPECT_EQ(d.brake, 1.0f);
    // The desired direction is flattened toward the target.
    EXPECT_EQ(d.desiredDirection.y, 0.0f);
    EXPECT_NEAR(d.desiredDirection.z, 1.0f, 1e-6f);
}

TEST_F(QvVehicleAITest, HelicopterYawAndBankFollowTheHeadingError) {
    QvVehicleAIClass& d = make(AIVehicleHelicopter);
    vehicle.onGround = false;
    vehicle.position = Vec3{0, 100, 0, 1};
    vehicle.ground = [](float, float) { return 0.0f; };
    vehicle.velocity = Vec3{0, 0, 0, 0};
    d.targetPoint = Vec3{100, 100, 0, 1}; // to the right
    vehicle.readState();
    d.updateControls();
    // dd x forward = (1,0,0) x (0,0,1) = (0,-1,0): a quarter turn about -y.
    EXPECT_NEAR(d.yawControl, -1.0f, 1e-6f);
    // The lateral command is the whole target speed, so the bank command saturates and the
    // roll output with it.
    EXPECT_NEAR(d.steer, -1.0f, 1e-6f);
    // Level at the height with nothing to do: no pitch.
    d.targetPoint = Vec3{0, 100, 500, 1};
    d.targetSpeed = 0.0f;
    d.minSpeed = 0.0f;
    d.updateControls();
    EXPECT_NEAR(d.pitchControl, 0.0f, 1e-5f);
    EXPECT_NEAR(d.yawControl, 0.0f, 1e-5f);
}

TEST_F(QvVehicleAITest, ABiplaneNearTheGroundBanksAtATenth) {
    QvVehicleAIClass& d = make(AIVehicleBiplane);
    QvVehicleAIInterface& g = vehicle;
    g.planeRollGain = 1.0f; // keep the roll output unsaturated
    vehicle.onGround = false;
    vehicle.velocity = Vec3{0, 0, 80, 0};
    // A target a little to the right, level with the plane: bank command R.y x 2.
    const float a = 0.1f;
    auto steerAt = [&](float height) {
        vehicle.position = Vec3{0, height, 0, 1};
        vehicle.readState();
        d.targetPoint = Vec3{std::sin(a) * 1000.0f, height, std::cos(a) * 1000.0f, 1};
        g.cruiseAltitude = height;
        d.updateControls();
        return d.steer;
    };
    const float high = steerAt(50.0f);
    const float low = steerAt(3.0f);
    const float command =
        clampFloat(-std::asin(std::sin(a)) * g.planeBankGain, -g.planeMaxBank, g.planeMaxBank);
    EXPECT_NEAR(high, -command, 1e-3f);
    EXPECT_NEAR(low, -0.1f * command, 1e-3f);
    // Throttle and brake keep the target speed within one foot a second.
    d.targetSpeed = 100.0f;
    steerAt(50.0f);
    EXPECT_EQ(d.throttle, 1.0f);
    EXPECT_EQ(d.brake, 0.0f);
    d.targetSpeed = 60.0f;
    steerAt(50.0f);
    EXPECT_EQ(d.throttle, 0.0f);
    EXPECT_EQ(d.brake, 1.0f);
}

TEST_F(QvVehicleAITest, ABiplaneClimbsAtAnAngleLimitedBySpeed) {
    QvVehicleAIClass& d = make(AIVehicleBiplane);
    QvVehicleAIInterface& g = vehicle;
    g.planePitchGain = 1.0f;
    g.planePitchRateGain = 0.0f;
    vehicle.onGround = false;
    vehicle.position = Vec3{0, 50, 0, 1};
    vehicle.velocity = Vec3{0, 0, 2, 0}; // slow: the climb is limited to 3 x 0.1
    d.targetPoint = Vec3{0, 50, 1000, 1};
    g.cruiseAltitude = 1000.0f;
    vehicle.readState();
    d.updateControls();
    EXPECT_NEAR(d.pitchControl, 0.3f, 1e-3f);
    // Fast: the angle of the height error, asin(e / sqrt(e^2 + 100^2)) for e = 0.8 x 50.
    vehicle.velocity = Vec3{0, 0, 100, 0};
    g.cruiseAltitude = 100.0f;
    vehicle.readState();
    d.updateControls();
    EXPECT_NEAR(d.pitchControl, std::asin(40.0f / std::sqrt(1600.0f + 10000.0f)), 1e-3f);
    // Descents are not limited.
    vehicle.velocity = Vec3{0, 0, 2, 0};
    g.cruiseAltitude = 0.0f;
    vehicle.ground = [](float, float) { return -100.0f; };
    vehicle.readState();
    d.updateControls();
    EXPECT_NEAR(d.pitchControl, std::asin(-40.0f / std::sqrt(1600.0f + 10000.0f)), 1e-3f);
}

// The biplane's pilot as the game flies it, holding the flight path rather than the nose.
class FlightPathPilot : public QvVehicleAITest {
protected:
    QvVehicleAIClass& makePlane() {
        QvVehicleAIClass& d = make(AIVehicleBiplane);
        vehicle.planeHoldsFlightPath = true;
        vehicle.onGround = false;
        return d;
    }
    // Level at the height, the target straight ahead at that height.
    void flyAt(QvVehicleAIClass& d, float height, float speed) {
        vehicle.position = Vec3{0, height, 0, 1};
        vehicle.velocity = Vec3{0, 0, speed, 0};
        vehicle.readState();
        d.targetPoint = Vec3{0, height, 1000, 1};
    }
};

TEST_F(FlightPathPilot, ItBanksByTheGroundUnderItNotByTheGroundAhead) {
    QvVehicleAIClass& d = makePlane();
    QvVehicleAIInterface& g = vehicle;
    g.planeRollGain = 1.0f;
    g.planeLowAltitude = 10.0f;
    g.cruiseAltitude = 50.0f;
    const float a = 0.1f; // the target a little to the right
    const float command =
        clampFloat(-std::asin(std::sin(a)) * g.planeBankGain, -g.planeMaxBank, g.planeMaxBank);
    auto steer = [&](float below, float riseAhead) {
        vehicle.ground = [below](float, float) { return below; };
        vehicle.groundRiseAhead = riseAhead;
        flyAt(d, 50.0f, 100.0f);
        d.targetPoint = Vec3{std::sin(a) * 1000.0f, 50, std::cos(a) * 1000.0f, 1};
        d.updateControls();
        return d.steer;
    };
    EXPECT_NEAR(steer(0.0f, 0.0f), -command, 1e-3f);
    // Rising ground ahead, 5 ft under the plane: it still turns, for the track and away from it.
    EXPECT_NEAR(steer(0.0f, 45.0f), -command, 1e-3f);
    // 5 ft over the ground under it: the wings stay nearly level.
    EXPECT_NEAR(steer(45.0f, 0.0f), -0.1f * command, 1e-3f);
}

TEST_F(FlightPathPilot, TheThrottleKeepsTheEnergyOfHeightAndSpeed) {
    QvVehicleAIClass& d = makePlane();
    QvVehicleAIInterface& g = vehicle;
    g.planeEnergyBand = 10.0f;
    struct Case {
        float above;  // ft over its height
        float faster; // ft/s over its speed
        float throttle, brake;
    };
    // At its speed and high it throttles back, and a plane held at its speed while it climbed
    // on; low or slow it opens up; fast it throttles back; but never while it is slow.
    const Case cases[] = {
        {50.0f, 0.0f, 0.0f, 1.0f}, {-50.0f, 0.0f, 1.0f, 0.0f},   {0.0f, -30.0f, 1.0f, 0.0f},
        {0.0f, 20.0f, 0.0f, 1.0f}, {200.0f, -30.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
        {8.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        g.cruiseAltitude = 100.0f;
        d.targetSpeed = 0.0f;
        d.minSpeed = 100.0f;
        flyAt(d, 100.0f + c.above, 100.0f + c.faster);
        d.updateControls();
        EXPECT_EQ(d.throttle, c.throttle) << c.above << " ft high, " << c.faster << " ft/s fast";
        EXPECT_EQ(d.brake, c.brake) << c.above << " ft high, " << c.faster << " ft/s fast";
    }
}

TEST_F(FlightPathPilot, ItDampsItsPitchAboutTheRateOfALevelTurn) {
    QvVehicleAIClass& d = makePlane();
    QvVehicleAIInterface& g = vehicle;
    g.planePitchGain = 0.0f;
    g.planeTurnPitchGain = 0.0f;
    g.planePitchRateGain = 1.0f;
    g.cruiseAltitude = 100.0f;
    for (const float bank : {0.0f, 0.5f, -0.8f}) {
        SCOPED_TRACE(bank);
        // Banked about the heading: the right axis tilted by the bank.
        vehicle.pose = true;
        vehicle.poseX = Vec3{std::cos(bank), std::sin(bank), 0, 0};
        vehicle.poseY = Vec3{-std::sin(bank), std::cos(bank), 0, 0};
        vehicle.poseZ = Vec3{0, 0, 1, 0};
        const float turnRate = 32.2f * std::tan(bank) * std::sin(bank) / 100.0f;
        // Nose up at the level turn's rate: nothing to damp.
        vehicle.angularRates = Vec3{-turnRate, 0, 0, 0};
        flyAt(d, 100.0f, 100.0f);
        d.updateControls();
        EXPECT_NEAR(d.pitchControl, 0.0f, 1e-4f);
        // Not yet turning: the pull the turn lacks.
        vehicle.angularRates = Vec3{0, 0, 0, 0};
        flyAt(d, 100.0f, 100.0f);
        d.updateControls();
        EXPECT_NEAR(d.pitchControl, turnRate, 1e-4f);
    }
}

TEST_F(FlightPathPilot, OnItsWheelsItLiftsTheNoseToTheClimbInsteadOfPullingForIt) {
    QvVehicleAIClass& d = makePlane();
    QvVehicleAIInterface& g = vehicle;
    g.planePitchGain = 1.0f;
    g.planePitchRateGain = 0.0f;
    g.cruiseAltitude = 150.0f;
    // Standing on its tail wheel, the nose 0.16 up, rolling level.
    const float nose = 0.16f;
    vehicle.pose = true;
    vehicle.poseX = Vec3{1, 0, 0, 0};
    vehicle.poseY = Vec3{0, std::cos(nose), -std::sin(nose), 0};
    vehicle.poseZ = Vec3{0, std::sin(nose), std::cos(nose), 0};
    auto pull = [&](bool wheels) {
        vehicle.onGround = wheels;
        flyAt(d, 0.0f, 60.0f);
        d.updateControls();
        return d.pitchControl;
    };
    const float airborne = pull(false), rolling = pull(true);
    // The same climb asked; on the ground less the nose already up.
    EXPECT_GT(airborne, 0.1f);
    EXPECT_NEAR(rolling, airborne - nose, 1e-3f);
}

} // namespace
} // namespace engine
