// The car base on flat ground: the controls a local player gives it, reverse and the hand
// brake, the recovery of a car on its roof, the model's variant names, the speed class of its
// computer driver and the driver's controls, the rumble, the slope hold and the vehicle pool.
#include "engine/anim/motocross_rider.h"
#include "engine/core/input_event.h"
#include "engine/core/math/quaternion.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/player.h"
#include "engine/race/racer_record.h"
#include "game/vehicles/qv_car_engine_model.h"
#include "game/vehicles/qv_car_tire_model.h"
#include "game/vehicles/qv_vehicle_buggy.h"
#include "game/vehicles/tests/car_world_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace game {
namespace {

using engine::Vec3;
using test::at;

constexpr float Step = 1.0f / 30.0f;

// A buggy standing on flat ground, facing +z.
class CarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world.addCar("Buggy", VehicleBuggy, test::testCarFile());
        car = world.place("QvBuggy", "Buggy", VehicleBuggy, at(0, 0.3f, -100));
        ASSERT_NE(car, nullptr);
        car->effectivePlayerType = car->basePlayerType = QvVehicle::PlayerLocal;
        settle();
    }
    // Steps until the suspension has come to rest.
    void settle(int steps = 45) {
        for (int i = 0; i < steps; ++i)
            frame();
    }
    void frame() {
        world.step(Step);
        car->tick(Step);
    }
    // A step's input with these actions held (the car reads actions as their own entries
    // without a player's bindings).
    void press(std::initializer_list<int> actions, float steer = 0.0f) {
        for (engine::ControlState& c : controls)
            c = engine::ControlState{};
        for (int a : actions)
            controls[static_cast<std::size_t>(a)] = engine::ControlState{1, 1.0f};
        engine::PlayerInput input;
        input.controls = controls.data();
        input.axis[0] = steer;
        car->applyControls(input);
    }

    test::CarWorld world{0.0f, 129};
    QvVehicleCar* car = nullptr;
    std::array<engine::ControlState, engine::Player::ControlCount> controls{};
};

TEST_F(CarFixture, StandingOnItsWheelsItRestsOnAllFour) {
    EXPECT_EQ(car->onGround, 1);
    EXPECT_EQ(car->oneSide, 0);
    for (int i = 0; i < CarTireCount; ++i) {
        EXPECT_EQ(car->tire(i)->inContact, 1) << i;
        EXPECT_GT(car->tire(i)->compression, 0.0f) << i;
        EXPECT_LT(car->tire(i)->compression, car->tire(i)->maxCompression) << i;
    }
    EXPECT_NEAR(car->upAxis.y, 1.0f, 1e-3f);
    EXPECT_EQ(car->crashState, QvVehicle::CrashNone);
}

TEST_F(CarFixture, ItBrakesUntilTheFirstThrottleAndThenOnlyOnTheBrake) {
    press({});
    EXPECT_EQ(car->brakeInput, 1.0f) << "no throttle yet";
    EXPECT_EQ(car->throttleInput, 0.0f);
    settle(30);
    EXPECT_LT(std::fabs(car->speed), 0.2f);
    press({QvVehicleCar::ActionAccelerate});
    EXPECT_EQ(car->brakeInput, 0.0f);
    // Standing, the analog throttle is scaled to its full travel.
    EXPECT_EQ(car->throttleInput, 1.0f);
    press({});
    EXPECT_EQ(car->brakeInput, 0.0f) << "the throttle was pressed once";
    press({QvVehicleCar::ActionBrake});
    EXPECT_EQ(car->brakeInput, 1.0f);
    press({QvVehicleCar::ActionHandBrake, QvVehicleCar::ActionClutch});
    EXPECT_EQ(car->handBrakeButton, 1.0f);
    EXPECT_EQ(car->clutchButton, 1.0f);
}

TEST_F(CarFixture, DigitalButtonsSteerAndLeanAtFullDeflection) {
    press({QvVehicleCar::ActionSteerLeft, QvVehicleCar::ActionLeanBack}, 0.3f);
    EXPECT_EQ(car->steeringInput, -1.0f);
    EXPECT_EQ(car->digitalSteering, 1);
    EXPECT_EQ(car->leanInput, 1.0f);
    press({QvVehicleCar::ActionSteerRight, QvVehicleCar::ActionLeanForward});
    EXPECT_EQ(car->steeringInput, 1.0f);
    EXPECT_EQ(car->leanInput, -1.0f);
    // The stick takes over again once it points right.
    press({}, 0.5f);
    EXPECT_EQ(car->steeringInput, 0.5f);
    EXPECT_EQ(car->digitalSteering, 0);
    // Only a local player's controls count.
    car->effectivePlayerType = QvVehicle::PlayerRemote;
    press({QvVehicleCar::ActionSteerLeft}, 0.0f);
    EXPECT_EQ(car->steeringInput, 0.5f);
}

TEST_F(CarFixture, ThrottleWithBrakeReversesAtPointFourAndLettingGoReturnsToFirstGear) {
    car->throttleInput = 1.0f;
    car->brakeInput = 1.0f;
    car->updateControls(Step);
    EXPECT_EQ(car->engineModel()->reverse, 1);
    EXPECT_EQ(car->throttleInput, QvVehicleCar::ReverseThrottle);
    EXPECT_EQ(car->frontBrake, 0.0f);
    EXPECT_EQ(car->rearBrake, 0.0f);
    for (int i = 0; i < 60; ++i) {
        car->throttleInput = car->brakeInput = 1.0f;
        frame();
    }
    EXPECT_LT(car->localVelocity.z, -1.0f) << "it backs away";
    car->throttleInput = 1.0f;
    car->brakeInput = 0.0f;
    car->updateControls(Step);
    EXPECT_EQ(car->engineModel()->reverse, 0);
    EXPECT_EQ(car->engineModel()->gear, 1);
}

TEST_F(CarFixture, TheHandBrakeHoldsTheRearWheelsFullyStandingAndByItsScaleWhenMoving) {
    const CarMassParameters& m = car->params.mass;
    car->speed = 0.0f;
    car->handBrakeButton = 1.0f;
    car->updateControls(Step);
    EXPECT_EQ(car->rearBrake, 1.0f);
    EXPECT_EQ(car->tire(RearLeftTire)->frictionScale, m.handBrakeFrictionScale);
    EXPECT_EQ(car->yawLimit, m.handBrakeYawRateLimit);
    car->speed = 10.0f;
    car->updateControls(Step);
    EXPECT_FLOAT_EQ(car->rearBrake, m.handBrakeBrakeScale);
    car->speed = 40.0f;
    car->updateControls(Step);
    EXPECT_FLOAT_EQ(car->rearBrake, m.handBrakeBrakeScale);
    // Let go, the rear grip comes back over the fade time.
    car->handBrakeButton = 0.0f;
    car->updateControls(Step);
    EXPECT_FLOAT_EQ(car->tire(RearRightTire)->frictionScale, m.handBrakeFrictionScale);
    for (int i = 0; i < 20; ++i)
        car->updateControls(Step);
    EXPECT_EQ(car->tire(RearRightTire)->frictionScale, 1.0f);
    EXPECT_EQ(car->yawLimit, m.yawRateLimit);
}

TEST_F(CarFixture, HeldBrakesStopTheControlsUntilThrottleReleasesThem) {
    car->setBrakeHold(1);
    EXPECT_EQ(car->controlsEnabled, 0);
    car->throttleInput = 1.0f;
    car->updateControls(Step);
    EXPECT_EQ(car->throttle, 0.0f);
    EXPECT_EQ(car->frontBrake, 1.0f);
    EXPECT_EQ(car->rearBrake, 1.0f);
    // The next frame's physics switch lets the controls run: the throttle ends the hold.
    car->enablePhysics();
    car->throttleInput = 1.0f;
    car->brakeInput = 0.0f;
    car->updateControls(Step);
    EXPECT_EQ(car->brakeHold, 0);
    EXPECT_GT(car->throttle, 0.0f);
}

TEST_F(CarFixture, SteeringFollowsTheStickAtItsRateAndShrinksWithSpeed) {
    car->forwardSpeed = 0.0f;
    car->steeringInput = 1.0f;
    car->updateControls(Step);
    EXPECT_NEAR(car->filteredSteering, 4.0f * Step, 1e-5f) << "the stick's rate limit";
    for (int i = 0; i < 20; ++i)
        car->updateControls(Step);
    EXPECT_EQ(car->filteredSteering, 1.0f);
    EXPECT_NEAR(car->frontSteering, 1.0f, 1e-5f) << "standing: full steering";
    car->forwardSpeed = 70.0f * MphToFeetPerSecond;
    car->updateControls(Step);
    EXPECT_NEAR(car->frontSteering, 0.35f, 1e-5f);
    car->forwardSpeed = 30.0f * MphToFeetPerSecond;
    car->updateControls(Step);
    EXPECT_NEAR(car->frontSteering, 0.6f, 1e-5f);
    EXPECT_EQ(car->rearSteering, 0.0f);
    // A half push squares to a quarter.
    car->steeringInput = 0.5f;
    for (int i = 0; i < 30; ++i)
        car->updateControls(Step);
    EXPECT_NEAR(car->filteredSteering, 0.25f, 1e-5f);
}

TEST_F(CarFixture, UnderThrottleItDrivesOffStraight) {
    for (int i = 0; i < 90; ++i) {
        car->throttleInput = 1.0f;
        car->brakeInput = 0.0f;
        frame();
    }
    EXPECT_GT(car->localVelocity.z, 25.0f);
    EXPECT_GT(car->worldPosition.z, -80.0f);
    EXPECT_LT(std::fabs(car->worldPosition.x), 1.0f);
    EXPECT_EQ(car->onGround, 1);
    EXPECT_GT(car->wheelSpeed, 20.0f);
    EXPECT_LT(std::fabs(car->driftAngle), 0.05f);
}

TEST_F(CarFixture, UpsideDownAndSlowItIsStuckAndRespawnsTwoSecondsLater) {
    car->setStartPose(at(0, 8.0f, 0), Vec3{0, 0, 1, 0}, Vec3{0, -1, 0, 0});
    car->resetPhysics();
    float entered = -1.0f, respawned = -1.0f;
    for (int i = 0; i < 200 && respawned < 0.0f; ++i) {
        frame();
        const float t = static_cast<float>(i + 1) * Step;
        if (entered < 0.0f && car->crashState == QvVehicle::CrashStuck) entered = t;
        if (entered >= 0.0f && car->crashState == QvVehicle::CrashNone) respawned = t;
    }
    ASSERT_GE(entered, 0.0f) << "on its roof and still, it is stuck";
    ASSERT_GE(respawned, 0.0f);
    EXPECT_NEAR(respawned - entered, 2.0f, 1.5f * Step);
    EXPECT_EQ(car->respawned, 1);
    // Back on its start pose (which was the roof): the respawn puts it where it starts.
    EXPECT_NEAR(car->body()->velocity.y, 0.0f, 1e-4f);
}

// A stuck car righted before its put-back (by the slope, a knock) is no longer stuck: it
// drives on from where it stands, its engine on, and is not put back where it stuck (a racer
// of six bajas on the valley coasted a minute with its engine off, then lost a lap so).
TEST_F(CarFixture, StuckButBackOnItsWheelsItDrivesOnFromWhereItStands) {
    car->setStartPose(at(0, 8.0f, 0), Vec3{0, 0, 1, 0}, Vec3{0, -1, 0, 0});
    car->resetPhysics();
    int i = 0;
    for (; i < 200 && car->crashState != QvVehicle::CrashStuck; ++i)
        frame();
    ASSERT_EQ(car->crashState, QvVehicle::CrashStuck);
    const int respawns = car->respawnCount;
    // Upright where it lies, a little above the ground.
    engine::PhysicsRigidBodyParticle& b = *car->body();
    b.orientation = b.previousOrientation = engine::IdentityQuaternion;
    b.position.x = b.previousPosition.x = 30.0f;
    b.position.y = b.previousPosition.y = b.position.y + 1.0f;
    b.stop();
    for (int k = 0; k < 30 && car->crashState != QvVehicle::CrashNone; ++k)
        frame();
    EXPECT_EQ(car->crashState, QvVehicle::CrashNone) << "on its wheels again within a second";
    EXPECT_EQ(car->respawnCount, respawns) << "not put back";
    EXPECT_NEAR(car->worldPosition.x, 30.0f, 3.0f) << "where it stands";
    const float z = car->worldPosition.z;
    for (int k = 0; k < 90; ++k) {
        car->throttleInput = 1.0f;
        car->brakeInput = 0.0f;
        frame();
    }
    EXPECT_EQ(car->crashState, QvVehicle::CrashNone);
    EXPECT_GT(std::fabs(car->worldPosition.z - z), 20.0f) << "its engine drives it";
}

// A stuck car that slides on its roof is put back once it has slid a while, however fast.
TEST_F(CarFixture, StuckAndSlidingOnItsRoofItIsPutBackAfterAWhile) {
    car->setStartPose(at(0, 8.0f, 0), Vec3{0, 0, 1, 0}, Vec3{0, -1, 0, 0});
    car->resetPhysics();
    float entered = -1.0f, putBack = -1.0f;
    const int respawns = car->respawnCount;
    for (int i = 0; i < 600 && putBack < 0.0f; ++i) {
        if (entered >= 0.0f) car->body()->velocity = Vec3{0, 0, 25, 0};
        frame();
        const float t = static_cast<float>(i + 1) * Step;
        if (entered < 0.0f && car->crashState == QvVehicle::CrashStuck) entered = t;
        if (entered >= 0.0f && car->respawnCount != respawns) putBack = t;
    }
    ASSERT_GE(entered, 0.0f);
    ASSERT_GE(putBack, 0.0f) << "never put back while it slides";
    EXPECT_NEAR(putBack - entered, 7.0f, 2.0f * Step);
}

TEST_F(CarFixture, OnItsRoofButFastItIsNotStuck) {
    car->setStartPose(at(0, 8.0f, 0), Vec3{0, 0, 1, 0}, Vec3{0, -1, 0, 0});
    car->resetPhysics();
    car->body()->velocity = Vec3{0, 0, 20, 0};
    bool stuck = false;
    for (int i = 0; i < 8; ++i) {
        frame();
        stuck = stuck || car->crashState == QvVehicle::CrashStuck;
    }
    EXPECT_FALSE(stuck);
}

TEST_F(CarFixture, BrakedOnASlopeItHolds) {
    // The same car on a 15 degree slope up +z, its brakes held.
    class Slope : public engine::TerrainSurface {
    public:
        void getHeight(Vec3& p, Vec3* n, std::int32_t, std::uint8_t* m) override {
            p.y = p.z * 0.26795f;
            if (n) *n = Vec3{0, 0.96593f, -0.25882f, 0};
            if (m) *m = 2;
        }
        void sampleSurface(engine::TerrainSurfaceQuery& q) override {
            q.position.y = q.position.z * 0.26795f;
            q.normal = Vec3{0, 0.96593f, -0.25882f, 0};
        }
        Vec3 boundsMinimum() const override { return at(-1000, -1000, -1000); }
        Vec3 boundsMaximum() const override { return at(1000, 1000, 1000); }
    } slope;
    test::CarWorld hill;
    hill.terrain = &slope;
    hill.addCar("Buggy", VehicleBuggy, test::testCarFile());
    // Across the slope: it would slide sideways downhill but for the hold.
    QvVehicleCar* c = hill.place("QvBuggy", "Buggy", VehicleBuggy, at(0, 0.5f, 0), Vec3{1, 0, 0, 0});
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 30; ++i) {
        c->brakeInput = 1.0f;
        hill.step(Step);
    }
    const Vec3 settled = c->worldPosition;
    for (int i = 0; i < 90; ++i) {
        c->brakeInput = 1.0f;
        hill.step(Step);
    }
    EXPECT_EQ(c->onGround, 1);
    EXPECT_LT(std::fabs(c->worldPosition.z - settled.z), 0.3f);
    EXPECT_LT(std::fabs(c->worldPosition.x - settled.x), 0.3f);
}

TEST_F(CarFixture, ItsDriverSitsInItAndAWreckThrowsTheDriverOut) {
    anim_test::RiderModel model;
    auto* rider = new engine::MotocrossRider(true);
    ASSERT_NE(rider->setupRider(model.root, "rider.phy", &world.world.terrain, nullptr, world.world.zone), 0);
    car->seatRider(rider);
    EXPECT_NE(car->presentationMask & engine::RiderInterfaceBlock::RiderPresentationBit, 0u);
    auto* buggy = dynamic_cast<QvVehicleBuggy*>(car);
    ASSERT_NE(buggy, nullptr);
    buggy->pelvisBoxPosition = at(0, 1.6f, -0.4f);
    frame();
    // The car ticks its rider: the pelvis sits on the pelvis box in the car's frame.
    Vec3 pelvis, seat;
    model.root->findByName("Pelvis")->getPositionRelativeTo(nullptr, pelvis);
    engine::transformPoint(seat, at(0, 1.6f, -0.4f), car->modelRoot()->worldMatrix());
    EXPECT_NEAR(pelvis.x, seat.x, 1e-3f);
    EXPECT_NEAR(pelvis.y, seat.y, 1e-3f);
    EXPECT_NEAR(pelvis.z, seat.z, 1e-3f);
    car->enterCrashState(QvVehicle::CrashWrecked);
    frame();
    EXPECT_FALSE(rider->seated());
    car->respawn();
    frame();
    EXPECT_TRUE(rider->seated());
    // The car owns its rider now; the model goes after it.
    car->seatRider(nullptr);
}

TEST(CarVariants, ModelNamesByVariant) {
    const std::pair<int, const char*> cases[] = {
        {1, "Buggy"},     {2, "Buggy2"},    {6, "Buggy6"},      {7, "Buggy_ss"},
        {8, "Buggy8_ss"}, {9, "Buggy9_ss"}, {12, "Buggy12_ss"},
    };
    for (const auto& [variant, name] : cases) {
        std::string out = "untouched";
        QvVehicleCar::variantName(out, "Buggy", variant);
        EXPECT_EQ(out, name) << variant;
    }
    for (int variant : {0, 13, -1}) {
        std::string out = "untouched";
        QvVehicleCar::variantName(out, "Buggy", variant);
        EXPECT_EQ(out, "untouched") << variant;
    }
}

TEST(CarRumble, AJoltAboveFiveRumblesAtLeast125AndFullAt55) {
    EXPECT_EQ(QvVehicleCar::rumbleStrength(0.0f), 0);
    EXPECT_EQ(QvVehicleCar::rumbleStrength(5.0f), 0);
    EXPECT_EQ(QvVehicleCar::rumbleStrength(5.01f), 125);
    EXPECT_EQ(QvVehicleCar::rumbleStrength(20.0f), 125);
    EXPECT_EQ(QvVehicleCar::rumbleStrength(40.0f), 185);
    EXPECT_EQ(QvVehicleCar::rumbleStrength(55.0f), 255);
    // The device clamps beyond.
    EXPECT_GT(QvVehicleCar::rumbleStrength(80.0f), 255);
}

TEST(CarPool, MakesEachCarByItsNameAndNothingElse) {
    for (const test::CarKind& kind : test::carKinds) {
        QvVehicle* v = QvVehiclePool::AllocVehicle(kind.factory);
        ASSERT_NE(dynamic_cast<QvVehicleCar*>(v), nullptr) << kind.factory;
        EXPECT_EQ(QvVehiclePool::find(kind.factory)->vehicleType, kind.type);
        v->release();
    }
    for (const char* aircraft : {"QvPlane", "QvHeli"}) {
        QvVehicle* v = QvVehiclePool::AllocVehicle(aircraft);
        EXPECT_NE(v, nullptr) << aircraft;
        EXPECT_EQ(dynamic_cast<QvVehicleCar*>(v), nullptr);
        if (v) v->release();
    }
    QvVehicle* lower = QvVehiclePool::AllocVehicle("qvgolfcart");
    EXPECT_NE(lower, nullptr);
    if (lower) lower->release();
    EXPECT_EQ(QvVehiclePool::AllocVehicle("QvTractor"), nullptr);
    EXPECT_EQ(QvVehiclePool::AllocVehicle(nullptr), nullptr);
}

TEST(CarLoading, AModelWithoutATireOrAFileWithoutItsPhysicsIsRefused) {
    test::CarWorld world;
    std::vector<test::ModelNode> nodes = test::carNodes(VehicleBuggy);
    std::erase_if(nodes, [](const test::ModelNode& n) { return n.name == "RearRight_Tire"; });
    world.world.addFiles(
        {{"Wheelless.dxg", engine::writeGeometryFile(test::carModel("Wheelless", nodes))},
         {"Veh\\Wheelless.phy", engine::test::bytesOf(test::testCarFile())},
         {"Nophysics.dxg",
          engine::writeGeometryFile(test::carModel("Nophysics", test::carNodes(VehicleBuggy)))},
         {"Veh\\Damaged.phy", engine::test::bytesOf("[FrontLeftTire]\nNumberOfSurfaces = 99\n")},
         {"Damaged.dxg",
          engine::writeGeometryFile(test::carModel("Damaged", test::carNodes(VehicleBuggy)))}});
    const std::pair<const char*, const char*> cases[] = {
        {"Wheelless", "RearRight_Tire"},
        {"Nophysics", "missing"},
        {"Damaged", "Damaged.phy: [FrontLeftTire"},
        {"Nomodel", "cannot be loaded"},
    };
    for (const auto& [model, reason] : cases) {
        QvVehicle* made = QvVehiclePool::AllocVehicle("QvBuggy");
        auto* car = static_cast<QvVehicleCar*>(made);
        VehiclePlacement placement;
        placement.vehicleType = VehicleBuggy;
        placement.vehicleClass = test::TestVehicleClass;
        placement.baseName = model;
        placement.position = at(0, 1, 0);
        placement.terrain = &world.world.terrain;
        placement.searchNode = world.world.zone;
        placement.physicsManager = &world.manager;
        EXPECT_EQ(car->createFromPlacement(placement), 0) << model;
        EXPECT_NE(car->loadError.find(reason), std::string::npos) << model << ": " << car->loadError;
        car->release();
    }
}

// A stock car (class 0) whose file differs from the stock data is not a damaged car: the
// player is told the file was changed and the game ends, for every car.
TEST(CarLoadingDeathTest, AChangedStockFileEndsTheGameWithTheIntegrityMessage) {
    for (const test::CarKind& kind : test::carKinds) {
        SCOPED_TRACE(kind.model);
        EXPECT_EXIT(
            {
                test::CarWorld world;
                world.addCar(kind.model, kind.type, test::testCarFile());
                world.place(kind.factory, kind.model, kind.type, at(0, 1, 0), Vec3{0, 0, 1, 0}, 0);
                std::exit(2);
            },
            ::testing::ExitedWithCode(1), "PHYSICS data has been modified or is corrupted!");
    }
}

// A car whose computer driver is attached, for the driver's side.
class CarDriverFixture : public CarFixture {
protected:
    void SetUp() override {
        CarFixture::SetUp();
        driver = car->ai().createAI(engine::AIVehicleBuggy, 2);
        ASSERT_NE(driver, nullptr);
        car->raceStatus().racer = &racer;
        car->effectivePlayerType = QvVehicle::PlayerComputer;
    }
    engine::QvVehicleAIClass* driver = nullptr;
    engine::RacerRecord racer;
};

TEST_F(CarDriverFixture, TheDriverBrakesOutsideARaceAndDrivesInOne) {
    engine::VehicleAIRecord& r = *car->ai().driverRecord;
    r.throttle = 0.8f;
    r.brake = 0.0f;
    r.steer = -0.4f;
    r.pitchControl = 0.2f;
    r.flags |= engine::AIFlagOnGround;
    EXPECT_EQ(car->applyAIControls(Step), 1);
    EXPECT_EQ(car->brakeInput, 1.0f);
    EXPECT_EQ(car->throttleInput, 0.0f);
    EXPECT_EQ(car->steeringInput, 0.0f);
    racer.flags |= engine::RacerRecord::FlagRacing;
    EXPECT_EQ(car->applyAIControls(Step), 1);
    EXPECT_EQ(car->throttleInput, 0.8f);
    EXPECT_EQ(car->brakeInput, 0.0f);
    EXPECT_EQ(car->steeringInput, -0.4f);
    EXPECT_EQ(car->leanInput, 0.2f);
    // A steer the vehicle replaces wins while it lasts.
    car->steerReplaced = 1;
    car->steerReplacement = 0.7f;
    car->applyAIControls(Step);
    EXPECT_EQ(car->steeringInput, 0.7f);
    // Asked to back up: the engine goes into reverse, throttle and brake both on.
    car->reverseRequest = 1;
    car->applyAIControls(Step);
    EXPECT_EQ(car->engineModel()->reverse, 1);
    EXPECT_EQ(car->throttleInput, 1.0f);
    EXPECT_EQ(car->brakeInput, 1.0f);
    car->reverseRequest = 0;
    car->applyAIControls(Step);
    EXPECT_EQ(car->engineModel()->reverse, 0);
    // Without a record of its racer there is nothing to drive.
    car->raceStatus().racer = nullptr;
    EXPECT_EQ(car->applyAIControls(Step), 0);
}

TEST_F(CarDriverFixture, SpeedClassesGiveThePresetsAndBlendBetweenThem) {
    CarAISpeedPresets& p = car->aiPresets;
    for (int i = 0; i < CarAISpeedPresets::CarValues; ++i) {
        p.car[0][i] = 10.0f + i;
        p.car[1][i] = 20.0f + i;
        p.car[2][i] = 40.0f + i;
    }
    const float driver70[4] = {30, 0.2f, 0.3f, 70}, driver100[4] = {60, 0.6f, 0.9f, 100};
    for (int i = 0; i < 4; ++i) {
        p.driver[0][i] = driver70[i];
        p.driver[1][i] = driver100[i];
    }
    p.fifth[0] = 35.0f;
    p.fifth[1] = 55.0f;
    engine::VehicleAIRecord& r = *car->ai().driverRecord;
    const auto expectDriver = [&](const float* v, float fifth) {
        EXPECT_FLOAT_EQ(r.alodWindow, v[0]);
        EXPECT_FLOAT_EQ(r.alodUpperLimit, v[1]);
        EXPECT_FLOAT_EQ(r.alodLowerLimit, v[2]);
        EXPECT_FLOAT_EQ(r.alodSpeed, v[3] * 1.4666667f);
        EXPECT_FLOAT_EQ(r.alodLeadWindow, fifth);
    };
    car->setAISpeedClass(70.0f);
    expectDriver(driver70, 35.0f);
    EXPECT_NE(r.flags & engine::AIFlagSpeedLimited, 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(car->aiCarValues[i], 10.0f + i);
    car->setAISpeedClass(100.0f);
    expectDriver(driver100, 55.0f);
    EXPECT_EQ(r.flags & engine::AIFlagSpeedLimited, 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(car->aiCarValues[i], 20.0f + i);
    car->setAISpeedClass(125.0f);
    expectDriver(driver100, 55.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(car->aiCarValues[i], 40.0f + i);
    // Beyond the fastest preset the car values go on; the driver's stay at 100 mph.
    car->setAISpeedClass(150.0f);
    expectDriver(driver100, 55.0f);
    EXPECT_FLOAT_EQ(car->aiCarValues[0], 60.0f);
    // Half-way between 70 and 100.
    car->setAISpeedClass(85.0f);
    EXPECT_FLOAT_EQ(r.alodWindow, 45.0f);
    EXPECT_FLOAT_EQ(car->aiCarValues[0], 15.0f);
    // Overrides that are positive replace the driver's values.
    const float overrides[4] = {99.0f, 0.0f, -1.0f, 80.0f};
    car->setAISpeedClass(70.0f, overrides, 12.0f);
    EXPECT_EQ(r.alodWindow, 99.0f);
    EXPECT_FLOAT_EQ(r.alodUpperLimit, 0.2f);
    EXPECT_FLOAT_EQ(r.alodLowerLimit, 0.3f);
    EXPECT_FLOAT_EQ(r.alodSpeed, 80.0f * 1.4666667f);
    EXPECT_EQ(r.alodLeadWindow, 12.0f);
    // With the game's speed setting off, every class is the 100 mph class.
    car->aiSpeedSettingOn = 0;
    car->setAISpeedClass(70.0f);
    expectDriver(driver100, 55.0f);
    EXPECT_EQ(r.flags & engine::AIFlagSpeedLimited, 0u);
}

TEST_F(CarDriverFixture, ABlockedDriverIsAnsweredByReason) {
    Vec3 direction{0, 0, 1, 0};
    float target = 33.0f;
    EXPECT_EQ(car->onAIBlocked(engine::AIBlockSteepClimb, direction, target, direction, 0.0f), 150.0f);
    car->ai().driverRecord->flags = 0;
    EXPECT_EQ(car->onAIBlocked(engine::AIBlockObject, direction, target, direction, 0.0f), 33.0f);
    EXPECT_NE(car->ai().driverRecord->flags & engine::AIFlagBlockedResponse, 0u);
    EXPECT_TRUE(car->blockedSide == 1.0f || car->blockedSide == -1.0f);
}

} // namespace
} // namespace game
