// The aircraft's controls: the biplane's input reader, control step and pitch autopilot on a
// biplane without a body, and the helicopter's flight controller on the built-in helicopter.
#include "engine/core/input_event.h"
#include "engine/race/player.h"
#include "engine/race/track_type.h"
#include "game/vehicles/aircraft_factory.h"
#include "game/vehicles/car_physics_file.h"
#include "game/vehicles/tests/aircraft_test_rig.h"

#include <cmath>
#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vec3;

// A biplane's controls with plausible parameters.
class BiplaneControls : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        BiplanePhysicsParameters& p = plane.params;
        p.models[0].maxElevator = 0.35f;
        p.models[0].maxAileron = 0.3f;
        p.models[0].maxRudder = 0.35f;
        p.elevatorRampOffRollAngle = 50.0f * DegreesToRadians;
        p.elevatorOffRollAngle = 80.0f * DegreesToRadians;
        p.minElevator = 0.35f;
        p.aileronDeadZone = 0.25f;
        p.maxPitchRate = 0.8f;
        p.maxRollAngle = 60.0f * DegreesToRadians;
        p.pitchRateFeedForwardScale = 1.0f;
        p.pitchRateGain = 6.0f;
        p.pitchRateIntegratorGain = 6.0f;
        p.throttleIncrement = 0.5f;
        p.reverseThrottle = -0.3f;
        p.aileronControlRateLimit = 1.5f;
        p.elevatorControlRateLimit = 3.0f;
        p.rudderControlRateLimit = 1.5f;
    }
    QvVehicleBiplane plane;
};

TEST_F(BiplaneControls, BothThrottleInputsOnTheGroundSelectReverseAndReleaseTheBrake) {
    plane.onGround = 1;
    plane.throttleUpInput = plane.throttleDownInput = 1.0f;
    plane.updateControls(0.1f);
    EXPECT_EQ(plane.throttle, -0.3f);
    EXPECT_EQ(plane.brake, 0.0f);
    // Held on, it stays in reverse.
    plane.updateControls(0.1f);
    EXPECT_EQ(plane.throttle, -0.3f);
    // A positive throttle is not thrown into reverse.
    plane.throttle = 0.4f;
    plane.updateControls(0.1f);
    EXPECT_EQ(plane.throttle, 0.4f);
    // In the air the same inputs only add the increment, from no less than zero.
    plane.onGround = 0;
    plane.throttle = -0.3f;
    plane.updateControls(0.1f);
    EXPECT_NEAR(plane.throttle, 0.05f, 1e-6f);
    EXPECT_EQ(plane.brake, 1.0f);
    plane.throttleUpInput = 0.0f;
    plane.updateControls(0.2f);
    EXPECT_NEAR(plane.throttle, -0.05f, 1e-6f);
    plane.updateControls(10.0f);
    EXPECT_EQ(plane.throttle, -0.3f) << "never below the reverse throttle";
    plane.throttleDownInput = 0.0f;
    plane.throttleUpInput = 1.0f;
    plane.updateControls(10.0f);
    EXPECT_EQ(plane.throttle, 1.0f);
}

TEST_F(BiplaneControls, TheElevatorLosesAuthorityInASteepBankUnlessTheNoseIsSteep) {
    struct Case {
        float bankDegrees, climbSine, authority;
    };
    const float half = (1.0f + 0.35f) / 2.0f;
    for (const Case& c :
         {Case{0, 0, 1}, Case{50, 0, 1}, Case{65, 0.3f, half}, Case{-80, 0, 0.35f}, Case{95, 0, 0.35f},
          Case{180 - 65, 0, half}, Case{-175, 0, 1}, Case{80, 0.8f, 1}, Case{80, -0.85f, 1}}) {
        plane.bankAngle = c.bankDegrees * DegreesToRadians;
        plane.climbSine = c.climbSine;
        EXPECT_NEAR(plane.elevatorAuthority(), c.authority, 1e-3f) << c.bankDegrees << " " << c.climbSine;
    }
    plane.bankAngle = 85.0f * DegreesToRadians;
    plane.climbSine = 0.0f;
    plane.pitchCommand = 1.0f;
    plane.updateControls(1.0f);
    EXPECT_NEAR(plane.elevatorCommand, 0.35f, 1e-5f);
}

TEST_F(BiplaneControls, SurfacesMoveTowardTheCommandsAtTheirRates) {
    plane.rollCommand = 1.0f;
    plane.yawCommand = -1.0f;
    plane.pitchCommand = 1.0f;
    plane.updateControls(0.1f);
    EXPECT_NEAR(plane.aileron, 0.15f, 1e-6f);
    EXPECT_NEAR(plane.rudder, -0.15f, 1e-6f);
    EXPECT_NEAR(plane.tailWheelSteer, -0.15f, 1e-6f);
    EXPECT_NEAR(plane.elevatorCommand, 0.3f, 1e-6f);
    plane.updateControls(1.0f);
    EXPECT_NEAR(plane.aileron, 0.3f, 1e-6f) << "no further than the command";
    EXPECT_NEAR(plane.tailWheelSteer, -1.0f, 1e-6f);
    // Rate limits of 0 freeze the surfaces where they are.
    plane.params.aileronControlRateLimit = plane.params.rudderControlRateLimit = 0.0f;
    plane.params.elevatorControlRateLimit = 0.0f;
    plane.rollCommand = plane.yawCommand = plane.pitchCommand = 0.0f;
    plane.updateControls(1.0f);
    EXPECT_NEAR(plane.aileron, 0.3f, 1e-6f);
    EXPECT_NEAR(plane.elevatorCommand, 1.0f, 1e-6f);
    // Disabled controls put everything at rest, brakes on.
    plane.controlsEnabled = 0;
    plane.throttle = 0.7f;
    plane.updateControls(0.1f);
    EXPECT_EQ(plane.aileron, 0.0f);
    EXPECT_EQ(plane.elevatorCommand, 0.0f);
    EXPECT_EQ(plane.throttle, 0.0f);
    EXPECT_EQ(plane.brake, 1.0f);
}

TEST_F(BiplaneControls, TheAutopilotTurnsTheStickIntoAPitchRate) {
    plane.forwardSpeed = 120.0f;
    plane.elevatorCommand = 0.5f;
    plane.bodyRate = Vec3{0.1f, 0, 0, 0};
    plane.pitchAutopilot(0.01f);
    const float error = 0.8f * 0.5f - 0.1f;
    EXPECT_NEAR(plane.pitchIntegrator, error * 6.0f * 0.01f, 1e-6f);
    EXPECT_NEAR(plane.elevator, engine::clampFloat(error * 6.0f + plane.pitchIntegrator, -0.35f, 0.35f),
                1e-6f);
    // Banked, the level turn's pitch rate is asked for (nose up: negative).
    plane.pitchIntegrator = 0.0f;
    plane.elevatorCommand = 0.0f;
    plane.bodyRate = Vec3{};
    plane.bankAngle = 0.5f;
    plane.params.pitchRateGain = 0.5f;
    plane.params.pitchRateIntegratorGain = 0.0f;
    plane.pitchAutopilot(0.01f);
    const float turn = -std::tan(0.5f) * (std::sin(0.5f) / 120.0f * 32.2f);
    EXPECT_NEAR(plane.elevator, 0.5f * turn, 1e-3f);
    // A bank past the limit counts as the limit; with the nose steep there is no turn term.
    plane.bankAngle = 1.2f;
    plane.pitchAutopilot(0.01f);
    EXPECT_NEAR(plane.elevator, 0.5f * -std::tan(1.0472f) * (std::sin(1.0472f) / 120.0f * 32.2f), 2e-3f);
    plane.climbSine = 0.75f;
    plane.pitchAutopilot(0.01f);
    EXPECT_EQ(plane.elevator, 0.0f);
}

TEST_F(BiplaneControls, AStandingPlaneGetsAFiniteElevatorFromTheAutopilot) {
    for (float speed : {0.0f, -0.0f, 1e-30f, -0.5f}) {
        plane.forwardSpeed = speed;
        plane.bankAngle = 0.6f;
        plane.pitchIntegrator = 0.0f;
        plane.pitchAutopilot(0.02f);
        EXPECT_TRUE(std::isfinite(plane.elevator)) << speed;
        EXPECT_TRUE(std::isfinite(plane.pitchIntegrator)) << speed;
        EXPECT_EQ(plane.elevator, 0.0f) << "no turn term, no demand";
    }
}

TEST_F(BiplaneControls, ARollAtTheDeadZoneFliesTheElevatorDirectlyAndKeepsTheIntegrator) {
    plane.forwardSpeed = 100.0f;
    plane.pitchIntegrator = 0.12f;
    plane.elevatorCommand = 0.5f;
    plane.rollCommand = -0.25f;
    plane.bodyRate = Vec3{1, 0, 0, 0};
    plane.pitchAutopilot(0.1f);
    EXPECT_NEAR(plane.elevator, 0.35f * 0.5f, 1e-6f);
    EXPECT_EQ(plane.pitchIntegrator, 0.12f);
}

// A positive roll command rolls to the left, where the bank is negative: held, it rolls freely
// up to the limit, holds there and rolls back from beyond it, the short way round from far over
// the other side.
TEST_F(BiplaneControls, AHeldRollStopsAtTheBankLimit) {
    plane.stickLimitsBank = true;
    const float limit = plane.stickBankLimit();
    EXPECT_NEAR(limit, 45.0f * DegreesToRadians, 1e-6f) << "steeper than the plane holds on cruise power";
    struct Case {
        float roll, bankDegrees, rollRate, lowest, highest;
    };
    for (const Case& c :
         {Case{1, 0, 0, 1, 1}, Case{1, 30, 0, 1, 1}, Case{1, -30, 0, 0.99f, 1},
          Case{1, -45, 0, -0.01f, 0.01f}, Case{1, -40, 2, -1, -0.5f}, Case{1, -60, 0, -1, -0.9f},
          Case{1, -170, 0, -1, -0.99f}, Case{1, 170, 0, -1, -0.99f}, Case{1, 120, 0, 1, 1},
          Case{0.2f, -20, 0, 0.2f, 0.2f}, Case{0.2f, -45, 0, -0.01f, 0.01f}, Case{-1, 0, 0, -1, -1},
          Case{-1, 45, 0, -0.01f, 0.01f}, Case{-1, 60, 0, 0.9f, 1}, Case{-1, 40, -2, 0.5f, 1},
          Case{0, -60, 0, 0, 0}}) {
        plane.rollCommand = c.roll;
        plane.bankAngle = c.bankDegrees * DegreesToRadians;
        plane.bodyRate = Vec3{0, 0, c.rollRate, 0};
        const float held = plane.bankLimitedRoll();
        EXPECT_GE(held, c.lowest) << c.roll << " at " << c.bankDegrees;
        EXPECT_LE(held, c.highest) << c.roll << " at " << c.bankDegrees;
    }
    // The ailerons follow the held command, not the stick.
    plane.rollCommand = 1.0f;
    plane.bankAngle = -60.0f * DegreesToRadians;
    plane.bodyRate = Vec3{};
    plane.updateControls(1.0f);
    EXPECT_LT(plane.aileron, -0.25f);
    // The computer pilot keeps its own limit.
    plane.stickLimitsBank = false;
    EXPECT_EQ(plane.bankLimitedRoll(), 1.0f);
    plane.stickLimitsBank = true;
    // A file's smaller limit is kept.
    plane.params.maxRollAngle = 30.0f * DegreesToRadians;
    EXPECT_NEAR(plane.stickBankLimit(), plane.params.maxRollAngle, 1e-6f);
}

// While the stick rolls the plane the elevator is flown directly; held at the limit the
// autopilot flies it, with the level turn's pull and the nose held level.
TEST_F(BiplaneControls, AtTheBankLimitTheAutopilotTakesTheElevatorBack) {
    plane.stickLimitsBank = true;
    plane.forwardSpeed = 110.0f;
    plane.elevatorCommand = 0.5f;
    plane.rollCommand = 1.0f;
    plane.pitchIntegrator = 0.0f;
    plane.bankAngle = -10.0f * DegreesToRadians;
    plane.pitchAutopilot(0.01f);
    EXPECT_NEAR(plane.elevator, 0.35f * 0.5f, 1e-6f) << "rolling: direct";
    EXPECT_EQ(plane.pitchIntegrator, 0.0f);
    plane.elevatorCommand = 0.0f;
    plane.bankAngle = -45.0f * DegreesToRadians;
    plane.params.pitchRateIntegratorGain = 0.0f;
    plane.params.pitchRateGain = 0.5f;
    plane.pitchAutopilot(0.01f);
    const float bank = -45.0f * DegreesToRadians;
    const float turn = -std::tan(bank) * (std::sin(bank) / 110.0f * 32.2f);
    EXPECT_NEAR(plane.elevator, 0.5f * turn, 1e-3f) << "held: the level turn's pull";
    // Nose up, it pushes.
    plane.climbSine = 0.1f;
    plane.pitchAutopilot(0.01f);
    EXPECT_NEAR(plane.elevator, 0.5f * (turn + 0.1f * QvVehicleBiplane::BankHoldClimbGain), 1e-3f);
}

// An input record of the player's buttons and axes.
struct Input {
    engine::ControlState controls[engine::Player::ControlCount];
    engine::PlayerInput record;
    Input() { record.controls = controls; }
    void press(int action, float value = 1.0f) { controls[action].value = value; }
};

TEST_F(BiplaneControls, TheInputReaderCubesTheStickAndTakesTheButtons) {
    engine::Player player(true);
    Input in;
    in.record.axis[0] = 0.5f;
    in.record.axis[1] = -0.5f;
    in.press(QvVehicleBiplane::ActionThrottleUp, 0.8f);
    in.press(QvVehicleBiplane::ActionYawLeft, 0.6f);
    plane.applyControls(in.record);
    EXPECT_EQ(plane.throttleUpInput, 0.0f) << "no local player: nothing is read";
    plane.setPlayer(&player, QvVehicle::PlayerLocal, QvVehicle::PlayerLocal);
    plane.applyControls(in.record);
    EXPECT_EQ(plane.throttleUpInput, 0.8f);
    EXPECT_NEAR(plane.rollCommand, -0.125f, 1e-6f);
    EXPECT_TRUE(plane.stickLimitsBank) << "the player's stick stops at the bank limit";
    EXPECT_NEAR(plane.pitchCommand, 0.125f, 1e-6f);
    EXPECT_NEAR(plane.yawCommand, -0.6f, 1e-6f);
    in.press(QvVehicleBiplane::ActionYawLeft, 0.0f);
    in.press(QvVehicleBiplane::ActionYawRight, 0.4f);
    in.press(engine::Player::ActionSteerRight);
    in.press(engine::Player::ActionLeanForward);
    plane.applyControls(in.record);
    EXPECT_NEAR(plane.yawCommand, 0.4f, 1e-6f);
    EXPECT_EQ(plane.rollCommand, -1.0f);
    EXPECT_EQ(plane.pitchCommand, 1.0f);
    plane.setPlayer(nullptr, 0, 0);
}

// The built-in helicopter in the air over the valley (or on its floor).
class HelicopterController : public test::AircraftRig {
protected:
    QvVehicleHelicopter* heliAt(float above) {
        QvVehicleHelicopter* heli = makeHelicopter(placementAt(1600, 1600, 0, 1, above));
        heli->updateFlightState();
        return heli;
    }
    void fly(QvVehicleHelicopter& heli, const Vec3& velocity) {
        heli.body()->velocity = velocity;
        heli.updateFlightState();
    }
};

// The built-in biplane on the valley's floor.
class BiplaneOnTheValley : public test::AircraftRig {};

TEST_F(HelicopterController, ReleasingTheStickCapturesTheGroundSpeed) {
    QvVehicleHelicopter* heli = heliAt(300.0f);
    fly(*heli, Vec3{0, 0, 40, 0});
    heli->pitchCommand = 1.0f;
    heli->flightController(0.1f);
    EXPECT_NEAR(heli->speedCommand, 0.1f * 20.0f * MphToFeetPerSecond, 1e-4f);
    heli->pitchCommand = 0.0f;
    heli->flightController(0.1f);
    EXPECT_NEAR(heli->speedCommand, 40.0f, 1e-4f) << "the speed of the moment is held";
    heli->flightController(0.1f);
    EXPECT_NEAR(heli->speedCommand, 40.0f, 1e-4f);
    // Flying backward the ground speed is negative.
    fly(*heli, Vec3{0, 0, -12, 0});
    heli->pitchCommand = -0.5f;
    heli->flightController(0.1f);
    heli->pitchCommand = 0.0f;
    heli->flightController(0.1f);
    EXPECT_NEAR(heli->speedCommand, -12.0f, 1e-4f);
}

TEST_F(HelicopterController, TheSpeedCommandNeverGoesBelowMinusThirty) {
    QvVehicleHelicopter* heli = heliAt(300.0f);
    heli->pitchCommand = -1.0f;
    for (int i = 0; i < 200; ++i) {
        heli->flightController(0.1f);
        ASSERT_GE(heli->speedCommand, QvVehicleHelicopter::MinSpeedCommandLimit);
    }
    EXPECT_EQ(heli->speedCommand, -30.0f);
    // Let go far behind: the captured speed is kept within the limit too.
    fly(*heli, Vec3{0, 0, -80, 0});
    heli->pitchCommand = 0.0f;
    heli->flightController(0.1f);
    EXPECT_EQ(heli->speedCommand, -30.0f);
}

TEST_F(HelicopterController, BelowTheMinimumSpeedCommandItBrakesToAHover) {
    QvVehicleHelicopter* heli = heliAt(300.0f);
    fly(*heli, Vec3{0, 0, 5, 0});
    heli->speedCommand = 3.0f; // below MinSpeedCommand (5 mph)
    heli->lastPitchCommand = 0.0f;
    heli->flightController(0.01f);
    // The pitch target asks to slow down: nose up, a negative pitch rate.
    const HelicopterFlightControllerParameters& f = heli->params.controller;
    const float target = engine::clampFloat(-5.0f * f.speedGain, -f.maxPitchCommand, f.maxPitchCommand);
    EXPECT_GT(target, 0.0f);
    const float rate = engine::clampFloat((target - heli->pitchAngle) * f.pitchGain, -f.maxRateCommand.x,
                                          f.maxRateCommand.x);
    EXPECT_NEAR(heli->longitudinalCyclic,
                engine::clampFloat((rate - heli->bodyRate.x) * f.longitudinalCyclicGain, -1.0f, 1.0f), 1e-5f);
    EXPECT_LT(heli->longitudinalCyclic, 0.0f);
}

TEST_F(HelicopterController, TheEngineLoadTendsToItsTargetWithAOneSecondTimeConstant) {
    QvVehicleHelicopter* heli = heliAt(300.0f);
    EXPECT_EQ(heli->engineLoad.value(), 0.5f);
    struct Case {
        float up, down, target;
    };
    for (const Case& c : {Case{1, 0, 1.0f}, Case{0, 1, 0.0f}, Case{0, 0, 0.5f}}) {
        heli->collectiveUpInput = c.up;
        heli->collectiveDownInput = c.down;
        float before = heli->engineLoad.value();
        heli->flightController(0.1f);
        EXPECT_NEAR(heli->engineLoad.value(), before + (c.target - before) * 0.1f, 1e-5f);
        // After several time constants it is there.
        for (int i = 0; i < 100; ++i)
            heli->flightController(0.1f);
        EXPECT_NEAR(heli->engineLoad.value(), c.target, 1e-3f);
        // A step as long as the time constant lands on it at once.
        heli->engineLoad = engine::ScalarFilter(0.2f, 1.0f, engine::FltMax);
        heli->flightController(1.5f);
        EXPECT_NEAR(heli->engineLoad.value(), c.target, 1e-6f);
    }
}

TEST_F(HelicopterController, TheHoldAltitudeFollowsForTwoSecondsThenHolds) {
    QvVehicleHelicopter* heli = heliAt(300.0f);
    heli->collectiveUpInput = 1.0f;
    heli->flightController(0.1f);
    EXPECT_EQ(heli->holdTimer, 2.0f);
    // Reset to 0.3, then integrated once: 15 ft/s short by the gain over the step.
    EXPECT_NEAR(heli->collectiveIntegrator, 0.3f + 15.0f * 0.05f * 0.1f, 1e-5f);
    heli->collectiveUpInput = 0.0f;
    engine::PhysicsRigidBodyParticle& b = *heli->body();
    const float start = b.position.y;
    for (int i = 1; i <= 30; ++i) {
        b.position.y = start + static_cast<float>(i);
        heli->flightController(0.1f);
        if (i <= 20) {
            EXPECT_EQ(heli->holdAltitude, b.position.y) << i;
        }
    }
    EXPECT_EQ(heli->holdAltitude, start + 20.0f);
    // Below the hold height the climb target is positive.
    b.position.y = start + 10.0f;
    b.velocity = Vec3{};
    heli->collectiveIntegrator = 0.3f;
    heli->flightController(0.01f);
    EXPECT_GT(heli->collective, 0.3f);
}

TEST_F(HelicopterController, AboveTheMaximumAltitudeTheUpInputOnlyHolds) {
    QvVehicleHelicopter* heli = heliAt(300.0f);
    heli->params.controller.maxAltitude = heli->body()->position.y - 50.0f;
    heli->collectiveUpInput = 1.0f;
    heli->holdTimer = 0.0f;
    heli->holdAltitude = heli->body()->position.y;
    heli->flightController(0.1f);
    EXPECT_EQ(heli->holdTimer, 0.0f) << "not a climb";
    EXPECT_NEAR(heli->engineLoad.value(), 0.5f, 1e-6f);
}

TEST_F(HelicopterController, DisabledControlsZeroTheRotorInputs) {
    QvVehicleHelicopter* heli = heliAt(300.0f);
    heli->collectiveUpInput = 1.0f;
    heli->rollCommand = 1.0f;
    heli->flightController(0.1f);
    EXPECT_NE(heli->collective, 0.0f);
    heli->controlsEnabled = 0;
    heli->flightController(0.1f);
    EXPECT_EQ(heli->collective, 0.0f);
    EXPECT_EQ(heli->lateralCyclic, 0.0f);
    EXPECT_EQ(heli->pedal, 0.0f);
}

TEST_F(HelicopterController, WithoutARunningRaceTheRotorAndFuselageApplyNoForce) {
    QvVehicleHelicopter* heli = heliAt(300.0f);
    heli->collectiveUpInput = 1.0f;
    race.flags &= ~engine::RaceStatusClass::FlagRunning;
    const float y = heli->body()->velocity.y;
    step(30);
    EXPECT_GT(heli->collective, 0.0f) << "the controller still runs";
    EXPECT_LT(heli->body()->velocity.y, y - 10.0f) << "falling";
    race.flags |= engine::RaceStatusClass::FlagRunning;
    step(60);
    EXPECT_GT(heli->body()->velocity.y, 0.0f);
}

TEST_F(HelicopterController, ARotorTipInTheGroundWrecksItAndItComesBack) {
    QvVehicleHelicopter* heli = heliAt(2.0f);
    step(60);
    EXPECT_EQ(heli->crashState, QvVehicle::CrashNone);
    // Rolled over on its side: a tip strikes the ground.
    engine::PhysicsRigidBodyParticle& b = *heli->body();
    engine::quaternionFromAxisAngle(b.orientation, 1.2f, engine::UnitZ);
    b.previousOrientation = b.orientation;
    step(1);
    EXPECT_EQ(heli->crashState, QvAircraft::CrashCrashed);
    step(static_cast<int>((heli->maxWreckTime + 0.5f) * 60.0f));
    EXPECT_EQ(heli->crashState, QvVehicle::CrashNone);
    EXPECT_EQ(heli->collectiveUpInput, 0.0f);
}

TEST_F(BiplaneOnTheValley, ADriversPlaneRespawnsOnThePathAtItsHeightAndSpeed) {
    QvVehicleBiplane* plane = makeBiplane(placementAt(1600, 1600, 0, 1, 1.0f));
    engine::TrackNode a, b;
    a.centre = Vec3{1500, 0, 1500, 1};
    b.centre = Vec3{1500, 0, 1600, 1};
    a.length = 100.0f;
    a.next = &b;
    b.prev = &a;
    // Heights the pilot flies at, over the valley's floor.
    a.valueF = 300;
    b.valueF = 400;
    a.speed = engine::TrackNode::NoSpeed;
    b.speed = 250.0f;
    engine::TrackSegment segment;
    segment.firstNode = &a;
    segment.lastNode = &b;
    engine::TrackPosition at;
    EXPECT_EQ(plane->followPathResetPose(at, true), 0) << "no place on the path";
    at.segment = &segment;
    at.node = &a;
    at.fraction = 0.25f;
    ASSERT_EQ(plane->followPathResetPose(at, true), 1);
    EXPECT_NEAR(plane->startPosition.z, 1525.0f, 1e-3f);
    const float ground = groundUnder(Vec3{1500, 0, 1525, 1});
    ASSERT_LT(ground + QvAircraft::RespawnClearance, 300.0f);
    EXPECT_NEAR(plane->startPosition.y, 325.0f, 1e-2f) << "the height the pilot flies at, not above it";
    EXPECT_NEAR(plane->startForward.z, 1.0f, 1e-5f);
    EXPECT_NEAR(plane->startSpeed, 150.0f + 0.25f * 100.0f, 1e-3f);
    plane->respawn();
    EXPECT_NEAR(plane->body()->velocity.z, plane->startSpeed, 1e-3f) << "it comes back flying";
    // Heights at or under the ground, or none (the cruising height, under the valley's
    // floor here), and the cars' slow speeds: it comes back clear of the ground and fast
    // enough to fly.
    struct Case {
        std::uint32_t a, b;
        float speed;
    };
    const auto under = static_cast<std::uint32_t>(ground - 20.0f);
    for (const Case c : {Case{0, 0, 30.0f}, Case{5, 5, 20.0f}, Case{under, under, 40.0f}}) {
        SCOPED_TRACE(c.a);
        a.valueF = c.a;
        b.valueF = c.b;
        a.speed = b.speed = c.speed;
        ASSERT_EQ(plane->followPathResetPose(at, true), 1);
        EXPECT_GE(plane->startPosition.y, ground + QvAircraft::RespawnClearance - 1e-2f);
        EXPECT_EQ(plane->startSpeed, QvVehicleBiplane::AIFlyingSpeed);
    }
    // The race's reset stands it still.
    plane->placeForRace(Vec3{1600, 90, 1600, 1}, Vec3{0, 0, 1, 0}, 0);
    EXPECT_EQ(plane->startSpeed, 0.0f);
    EXPECT_EQ(plane->body()->velocity.z, 0.0f);
    EXPECT_NEAR(plane->restorePosition.y, 93.1f, 1e-3f);
    EXPECT_EQ(plane->brake, 1.0f);
    EXPECT_EQ(plane->throttleDownInput, 1.0f);
}

// The computer pilot moves the stick over its whole travel, as a player does: the control
// step, not the pilot, gives each surface its travel.
TEST_F(BiplaneOnTheValley, ThePilotsFullStickGivesTheSurfacesTheirFullTravel) {
    QvVehicleBiplane* plane = makeBiplane(placementAt(1600, 1600, 0, 1, 300.0f));
    ASSERT_NE(plane->ai().createAI(engine::AIVehicleBiplane, 2), nullptr);
    engine::RacerRecord racer;
    racer.flags |= engine::RacerRecord::FlagRacing;
    plane->raceStatus().racer = &racer;
    plane->effectivePlayerType = QvVehicle::PlayerComputer;
    engine::VehicleAIRecord& r = *plane->ai().driverRecord;
    r.pitchControl = 1.0f;
    r.steer = -1.0f;
    r.yawControl = 1.0f;
    plane->stickLimitsBank = true;
    ASSERT_EQ(plane->applyAIControls(1.0f / 60.0f), 1);
    EXPECT_FALSE(plane->stickLimitsBank) << "the computer pilot keeps its own bank limit";
    EXPECT_EQ(plane->pitchCommand, -1.0f);
    EXPECT_EQ(plane->rollCommand, 1.0f);
    EXPECT_EQ(plane->yawCommand, -1.0f);
    // Held for a second, the rate limits let every surface reach its stop.
    for (int i = 0; i < 60; ++i)
        plane->updateControls(1.0f / 60.0f);
    const BiplaneModelValues& m = plane->model();
    EXPECT_NEAR(plane->aileron, m.maxAileron, 1e-5f);
    EXPECT_NEAR(plane->rudder, -m.maxRudder, 1e-5f);
    plane->raceStatus().racer = nullptr;
}

// Flown off the ground's edge, the physics stops the body and puts it at its start pose; a
// respawn there flies again.
class AircraftOffTheEdge : public test::AircraftRig {
protected:
    VehiclePlacement nearTheEdge() {
        return placementAt(content().terrain.boundsMax.x - 30.0f, 1600, 1, 0, 200.0f);
    }
    void flyOffAndBack(QvAircraft& a) {
        engine::PhysicsRigidBodyParticle& body = *a.body();
        body.velocity = Vec3{120, 0, 0, 0};
        step(60);
        ASSERT_EQ(body.enabled, 0) << "the physics stops it past the edge";
        a.setStartPose(Vec3{1600, groundUnder(Vec3{1600, 0, 1600, 1}) + 300.0f, 1600, 1}, Vec3{0, 0, 1, 0},
                       engine::UnitY);
        a.startSpeed = 120.0f;
        a.respawn();
        const Vec3 from = a.worldPosition;
        step(30);
        EXPECT_EQ(body.enabled, 1);
        EXPECT_GT(a.worldPosition.z - from.z, 30.0f) << "it flies on";
    }
};

// Stopped there and flown by a player, it respawns by itself; left to nobody it waits.
TEST_F(AircraftOffTheEdge, FlownByAPlayerItRespawnsByItself) {
    QvVehicleBiplane& plane = *makeBiplane(nearTheEdge());
    plane.body()->velocity = Vec3{120, 0, 0, 0};
    step(60);
    ASSERT_EQ(plane.body()->enabled, 0);
    const std::int32_t respawns = plane.respawnCount;
    plane.tick(1.0f / 60.0f);
    EXPECT_EQ(plane.respawnCount, respawns) << "nobody flies it";
    plane.effectivePlayerType = QvVehicle::PlayerLocal;
    plane.tick(1.0f / 60.0f);
    EXPECT_EQ(plane.respawnCount, respawns + 1);
    EXPECT_EQ(plane.body()->enabled, 1);
}

TEST_F(AircraftOffTheEdge, TheBiplaneFliesAgainOnceItRespawns) {
    flyOffAndBack(*makeBiplane(nearTheEdge()));
}

TEST_F(AircraftOffTheEdge, TheHelicopterFliesAgainOnceItRespawns) {
    flyOffAndBack(*makeHelicopter(nearTheEdge()));
}

TEST_F(HelicopterController, TheVariantPicksTheModelName) {
    struct Case {
        int variant;
        bool biplane;
        const char* name;
        std::int32_t modelOne;
    };
    for (const Case& c :
         {Case{1, false, "Heli", 1}, Case{2, false, "Heli2", 1}, Case{4, false, "Heli4", 0},
          Case{7, false, "Heli_ss", 1}, Case{8, false, "Heli8_ss", 1}, Case{11, false, "Heli11_ss", 0},
          Case{8, true, "Heli8", 1}, Case{9, true, "Heli9_ss", 0}}) {
        std::string name;
        std::int32_t one = -1;
        ASSERT_TRUE(QvAircraft::modelName("Heli", c.variant, c.biplane, name, one)) << c.variant;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(one, c.modelOne) << c.variant;
    }
    std::string name = "kept";
    std::int32_t one = 1;
    EXPECT_FALSE(QvAircraft::modelName("Heli", 0, false, name, one));
    EXPECT_FALSE(QvAircraft::modelName("Heli", 13, true, name, one));
    EXPECT_EQ(name, "kept");
}

TEST_F(HelicopterController, TheRaceResetPutsItAboveThePointAndKeepsTheRestorePose) {
    QvVehicleHelicopter* heli = heliAt(2.0f);
    heli->collectiveUpInput = 1.0f;
    heli->rollCommand = 0.5f;
    const Vec3 point{1500, 90, 1500, 1};
    heli->placeForRace(point, Vec3{1, 0, 0, 0}, 0);
    EXPECT_EQ(heli->collectiveUpInput, 0.0f);
    EXPECT_EQ(heli->rollCommand, 0.0f);
    EXPECT_NEAR(heli->restorePosition.y, 97.0f, 1e-4f);
    EXPECT_NEAR(heli->restoreForward.y, -0.08f / std::sqrt(1.0f + 0.0064f), 1e-4f);
    Vec3 where;
    EXPECT_EQ(heli->onRaceVehicleEvent(1, &where, 0, 0), 1);
    EXPECT_NEAR(where.x, 1500.0f, 1e-2f);
}

TEST(AircraftFactory, ThePoolsNamesMakeTheAircraft) {
    QvVehicle* plane = createAircraft("QvPlane");
    QvVehicle* heli = createAircraft("QvHeli");
    ASSERT_NE(dynamic_cast<QvVehicleBiplane*>(plane), nullptr);
    ASSERT_NE(dynamic_cast<QvVehicleHelicopter*>(heli), nullptr);
    EXPECT_EQ(plane->vehicleType, VehicleBiplane);
    EXPECT_EQ(heli->vehicleType, VehicleHelicopter);
    EXPECT_EQ(static_cast<engine::Actor*>(plane)->priority, 3);
    EXPECT_EQ(createAircraft("QvBuggy"), nullptr);
    EXPECT_EQ(createAircraft("qvplane"), nullptr);
    plane->release();
    heli->release();
}

TEST_F(BiplaneOnTheValley, TheSurfacesShowThePilotsCommandsAndThePropellerTurns) {
    engine::VelmiranObject* flap = modelNode("RearLeftFlap", Vec3{-1.7f, 3.2f, -12.1f, 1});
    engine::VelmiranObject* aileron = modelNode("TopLeftFlap", Vec3{-7.45f, 6.0f, 0.2f, 1});
    engine::VelmiranObject* rudder = modelNode("Rudder", Vec3{0, 4.5f, -12.4f, 1});
    engine::VelmiranObject* prop = modelNode("PropDummy", Vec3{0, 3.0f, 6.3f, 1});
    QvVehicleBiplane* plane = makeBiplane(placementAt(1600, 1600, 0, 1, 1.0f));
    ASSERT_EQ(plane->surfaces[QvVehicleBiplane::RearLeftFlap], flap);
    ASSERT_EQ(plane->propeller, prop);
    plane->elevatorCommand = 0.5f;
    plane->elevator = -0.2f; // the autopilot's, not shown
    plane->aileron = 0.1f;
    plane->rudder = 0.2f;
    plane->animateControlSurfaces(0.0f);
    engine::Matrix4 m;
    flap->getLocalMatrix(m);
    // Turned about x by -(MaxElevator x command): the flap's forward axis tips up.
    const float angle = -(plane->model().maxElevator * 0.5f);
    EXPECT_NEAR(m.m[2][1], -std::sin(angle), 1e-3f);
    EXPECT_NEAR(m.m[3][2], -12.1f, 1e-5f) << "hinged in place";
    aileron->getLocalMatrix(m);
    EXPECT_NEAR(std::fabs(m.m[2][1]), std::sin(0.1f), 1e-3f);
    rudder->getLocalMatrix(m);
    EXPECT_NEAR(std::fabs(m.m[2][0]), std::sin(0.2f), 1e-3f);
    // The engine turns the propeller about the nose.
    plane->throttle = 1.0f;
    step(10);
    prop->getLocalMatrix(m);
    EXPECT_NEAR(m.m[2][2], 1.0f, 1e-5f);
    EXPECT_NEAR(std::atan2(m.m[0][1], m.m[0][0]), wrapTurn(plane->engineModel->propellerAngle), 1e-2f);
}

TEST_F(BiplaneOnTheValley, HittingTheGroundFastOrLyingUpsideDownWrecksIt) {
    QvVehicleBiplane* plane = makeBiplane(placementAt(1600, 1600, 0, 1, 1.0f));
    step(60);
    ASSERT_EQ(plane->crashState, QvVehicle::CrashNone);
    // Nose first into the ground at 60 ft/s.
    engine::PhysicsRigidBodyParticle& b = *plane->body();
    b.velocity = Vec3{0, -60, 10, 0};
    step(30);
    EXPECT_EQ(plane->crashState, QvAircraft::CrashCrashed);
    EXPECT_EQ(plane->throttle, 0.0f);
    step(static_cast<int>((plane->maxWreckTime + 0.5f) * 60.0f));
    EXPECT_EQ(plane->crashState, QvVehicle::CrashNone) << "it came back";
    // Slowly on its back: a wreck too.
    step(60);
    engine::quaternionFromAxisAngle(b.orientation, engine::Pi, engine::UnitZ);
    b.previousOrientation = b.orientation;
    b.position.y += 4.0f;
    b.velocity = Vec3{};
    b.angularVelocity = Vec3{};
    for (int i = 0; i < 120 && plane->crashState == QvVehicle::CrashNone; ++i)
        step();
    EXPECT_EQ(plane->crashState, QvAircraft::CrashCrashed);
}

} // namespace
} // namespace game

namespace game {
namespace {

class AircraftMeetingTheGround : public test::AircraftRig {};

// The wreck check weighs the speed the aircraft came down with, not the little the impact
// left: faster than MinWreckSpeed it wrecks, slower it lands, for both aircraft.
TEST_F(AircraftMeetingTheGround, ItWrecksByTheSpeedItCameDownWith) {
    for (const bool helicopter : {true, false}) {
        for (const float share : {1.4f, 0.5f}) {
            SCOPED_TRACE(std::string(helicopter ? "helicopter" : "biplane") + " at " + std::to_string(share) +
                         " x MinWreckSpeed");
            if (vehicle) vehicle->release();
            vehicle = nullptr;
            const VehiclePlacement at = placementAt(1600, 1600, 0, 1, 3.0f);
            QvAircraft* aircraft =
                helicopter ? static_cast<QvAircraft*>(makeHelicopter(at)) : makeBiplane(at);
            ASSERT_GT(aircraft->minWreckSpeed, 0.0f);
            engine::PhysicsRigidBodyParticle& b = *aircraft->body();
            if (!helicopter) {
                // Nose first, past its wheels.
                engine::quaternionFromAxisAngle(b.orientation, 1.3f, engine::UnitX);
                b.previousOrientation = b.orientation;
                b.position.y += 3.0f;
            }
            b.velocity = Vec3{0, -share * aircraft->minWreckSpeed, 0, 0};
            bool touched = false;
            for (int i = 0; i < 20 && aircraft->crashState == QvVehicle::CrashNone; ++i) {
                step();
                touched = touched || aircraft->inCollisionContact();
            }
            EXPECT_TRUE(touched);
            EXPECT_EQ(aircraft->crashState, share > 1.0f ? QvAircraft::CrashCrashed : QvVehicle::CrashNone);
        }
    }
}

} // namespace
} // namespace game
