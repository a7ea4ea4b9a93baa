#include "game/vehicles/qv_vehicle.h"

#include "engine/core/bit_field_registry.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/race/racer_record.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/vehicle_type.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

// Hears every message of the vehicles' group.
class Listener : public engine::VNObject {
public:
    struct Heard {
        std::int32_t kind;
        std::int32_t type;
        void* data;
        VehicleEventRecord record;
    };
    Listener() : VNObject(0) {}
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& m) override {
        Heard h{m.kind, m.type, m.data, {}};
        if (m.type != QvVehicle::MessageStatus && m.data)
            h.record = *static_cast<VehicleEventRecord*>(m.data);
        heard.push_back(h);
        return 1;
    }
    // The messages of a type.
    std::vector<Heard> of(std::int32_t type) const {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.type == type) out.push_back(h);
        return out;
    }
    std::vector<Heard> heard;
};

// A buggy on level ground at 2 ft, with its body in a physics system.
class VehicleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        world.terrain.height = 2.0f;
        bus.subscribeMask(&listener, QvVehicle::MessageGroup, engine::VNConnectMessages);
        vehicle = new QvVehicle(true, "QvBuggy", 4);
        node = new engine::VelmiranObject(true);
        node->setOwnBounds(Vec3{0, 1, 0, 1}, Vec3{3, 1.5f, 5, 1}, 6.0f);
        ASSERT_NE(vehicle->createWithObject(node, &world.terrain, 0, "buggy", nullptr, nullptr, &manager,
                                            nullptr, nullptr),
                  nullptr);
        VehiclePlacement placement;
        placement.vehicleType = VehicleBuggy;
        placement.baseName = "Buggy";
        placement.position = Vec3{10, 2, -5, 1};
        placement.forward = Vec3{1, 0, 0, 0};
        placement.terrain = &world.terrain;
        placement.networkId = 7;
        ASSERT_EQ(vehicle->createFromPlacement(placement), 1);
        engine::ParamFile file;
        file.loadText("[Mass Properties]\nWeight = 1400\nCofG = 0, 1.5, 0\n[Wrecks]\nMaxWreckTime = 4\n");
        vehicle->readParameters(&file);
        vehicle->readCameraParameters(file);
        vehicle->resetPhysics();
    }
    void TearDown() override {
        vehicle->release();
        node->release();
    }

    physics_world::World world;
    engine::VirtualNetwork bus{true};
    Listener listener;
    engine::PhysicsManager manager{true, 8, 8};
    engine::VelmiranObject* node = nullptr;
    QvVehicle* vehicle = nullptr;
};

TEST_F(VehicleFixture, TheActorOffersItsPartsByName) {
    const auto bitOf = [](const char* name) { return engine::interfaceRegistry().getBit(name, false); };
    EXPECT_EQ(vehicle->queryInterface(bitOf("CameraInterface")), &vehicle->cameraRecord());
    EXPECT_EQ(vehicle->queryInterface(bitOf("FirstPersonCameraInterface")), &vehicle->firstPersonRecord());
    EXPECT_EQ(vehicle->queryInterface(bitOf("QvVehicleAIInterface")), &vehicle->ai());
    EXPECT_EQ(engine::RaceStatusVehicleActorInterface::find(*vehicle), &vehicle->raceStatus());
    EXPECT_EQ(static_cast<engine::Actor*>(vehicle)->priority, 4);
    const engine::CameraInterface& camera = vehicle->cameraRecord();
    EXPECT_EQ(camera.kind, engine::CameraInterface::KindVehicle);
    EXPECT_EQ(camera.capabilities, engine::CameraInterface::AllCapabilities);
    EXPECT_EQ(camera.referenceSpeed, 117.3328f);
    EXPECT_EQ(camera.cameraOffset.y, 3.0f);
    EXPECT_EQ(camera.cameraOffset.z, -3.0f);
}

TEST_F(VehicleFixture, ThePlacementAndTheParametersMakeTheBody) {
    EXPECT_EQ(vehicle->vehicleType, VehicleBuggy);
    EXPECT_EQ(vehicle->baseName, "Buggy");
    EXPECT_EQ(vehicle->networkId, 7);
    const engine::PhysicsRigidBodyParticle& body = *vehicle->body();
    EXPECT_NEAR(body.mass, 1400.0f / 32.2f, 1e-3f);
    // The body origin at the placement, the centre of gravity above it, facing +x.
    EXPECT_NEAR(body.position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(body.position.y, 3.5f, 1e-5f);
    Vec3 forward;
    engine::rotateByQuaternion(forward, body.orientation, engine::UnitZ);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_EQ(vehicle->maxWreckTime, 4.0f);
    EXPECT_EQ(vehicle->wreckGravity, 3.0f);
    EXPECT_EQ(vehicle->wreckDamping, 1.0f);
    // Without "[FirstPerson]" the offsets keep their defaults.
    EXPECT_EQ(vehicle->firstPersonOffset.y, 4.0f);
    engine::ParamFile eye;
    eye.loadText("[FirstPerson]\nCameraOffset = 0, 3.2, 0.7\nLeftShoulderOffset = -1, 3, 0\n");
    vehicle->readCameraParameters(eye);
    EXPECT_EQ(vehicle->firstPersonOffset.y, 3.2f);
    EXPECT_EQ(vehicle->leftShoulderOffset.x, -1.0f);
    EXPECT_EQ(vehicle->rightShoulderOffset.x, 0.8f);
}

TEST_F(VehicleFixture, HeldAtTheStartTheThrottleStaysShut) {
    engine::RacerRecord racer;
    vehicle->raceStatus().racer = &racer;
    racer.timer = 1.5f;
    vehicle->throttleInput = 1.0f;
    vehicle->updateControls(0.01f);
    EXPECT_EQ(vehicle->throttleInput, 0.0f);
    racer.timer = 0.0f;
    vehicle->throttleInput = 1.0f;
    vehicle->updateControls(0.01f);
    EXPECT_EQ(vehicle->throttleInput, 1.0f);

    vehicle->setBrakeHold(1);
    EXPECT_EQ(vehicle->brakeHold, 1);
    EXPECT_EQ(vehicle->brakeInput, 1.0f);
    vehicle->setBrakeHold(0);
    EXPECT_EQ(vehicle->brakeHold, 0);
    EXPECT_EQ(vehicle->brakeInput, 0.0f);
}

TEST_F(VehicleFixture, AWreckIsToldAndTheRespawnPutsTheVehicleBack) {
    vehicle->effectivePlayerType = QvVehicle::PlayerLocal;
    engine::PhysicsRigidBodyParticle& body = *vehicle->body();
    body.position = Vec3{50, 20, 50, 1};
    body.velocity = Vec3{5, 5, 5, 0};
    vehicle->enterCrashState(QvVehicle::CrashStuck);
    EXPECT_EQ(vehicle->crashState, QvVehicle::CrashStuck);
    EXPECT_EQ(vehicle->crashTimer, 0.0f);
    ASSERT_EQ(listener.of(QvVehicle::MessageWreckStarted).size(), 1u);
    EXPECT_EQ(listener.of(QvVehicle::MessageWreckStarted)[0].kind, 8);

    vehicle->respawn();
    EXPECT_EQ(vehicle->crashState, QvVehicle::CrashNone);
    EXPECT_EQ(vehicle->respawned, 1);
    EXPECT_EQ(listener.of(QvVehicle::MessageWreckEnded).size(), 1u);
    EXPECT_NEAR(body.position.x, 10.0f, 1e-5f);
    EXPECT_EQ(body.velocity.y, 0.0f);

    // A remote vehicle is where the network puts it.
    vehicle->effectivePlayerType = QvVehicle::PlayerRemote;
    body.position = Vec3{50, 20, 50, 1};
    vehicle->enterCrashState(QvVehicle::CrashWrecked);
    vehicle->respawn();
    EXPECT_EQ(body.position.x, 50.0f);
    EXPECT_EQ(vehicle->crashState, QvVehicle::CrashNone);
}

TEST_F(VehicleFixture, AFlaggedSurfaceResetsTheVehicleAfterItsDelay) {
    EXPECT_EQ(vehicle->checkSurfaceReset(0.5f, 1.0f, 1), 0);
    EXPECT_EQ(vehicle->checkSurfaceReset(0.4f, 1.0f, 1), 0);
    // Leaving the surface starts the count again.
    EXPECT_EQ(vehicle->checkSurfaceReset(0.4f, 1.0f, 0), 0);
    EXPECT_EQ(vehicle->checkSurfaceReset(0.6f, 1.0f, 1), 0);
    EXPECT_EQ(vehicle->checkSurfaceReset(0.6f, 1.0f, 1), 1);
    EXPECT_EQ(vehicle->respawnCount, 1);
    // A delay below 0 resets at once.
    EXPECT_EQ(vehicle->checkSurfaceReset(0.01f, -1.0f, 1), 1);
}

TEST_F(VehicleFixture, TheAICharacterFollowsTheSkill) {
    const auto picks = [this](float skill) {
        std::set<int> seen;
        for (int i = 0; i < 400; ++i)
            seen.insert(vehicle->chooseAICharacter(skill));
        return seen;
    };
    EXPECT_EQ(picks(100.0f), (std::set<int>{1}));
    EXPECT_EQ(picks(95.0f), (std::set<int>{2, 3, 4}));
    EXPECT_EQ(picks(80.0f), (std::set<int>{5, 6, 7}));
    EXPECT_EQ(picks(50.0f), (std::set<int>{6, 7, 8, 9, 10}));
    vehicle->fixedAICharacter = 3;
    EXPECT_EQ(picks(50.0f), (std::set<int>{3}));
    // The driver is made for the vehicle's type.
    vehicle->fixedAICharacter = 1;
    vehicle->loadAIParameters();
    EXPECT_EQ(vehicle->ai().vehicleType, VehicleBuggy);
    EXPECT_EQ(vehicle->ai().characterIndex, 1);
}

TEST_F(VehicleFixture, TheRaceSideFillsTheRacerAndTellsItsEvents) {
    engine::RacerRecord racer, other;
    vehicle->body()->velocity = Vec3{0, 0, 30, 0};
    vehicle->postProcess(0.01f);
    vehicle->onGround = 1;
    EXPECT_EQ(vehicle->raceStatus().update(&racer), 1);
    EXPECT_NEAR(racer.worldPosition.x, 10.0f, 1e-5f);
    EXPECT_EQ(racer.speed, 30.0f);
    EXPECT_NEAR(racer.forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(racer.heightAboveGround, 0.0f, 1e-5f);
    EXPECT_TRUE(racer.has(engine::RacerRecord::FlagOnGround));
    vehicle->onGround = 0;
    vehicle->raceStatus().update(&racer);
    EXPECT_FALSE(racer.has(engine::RacerRecord::FlagOnGround));

    vehicle->raceStatus().onPositionChanged(nullptr, &racer, &other, 1);
    ASSERT_EQ(listener.of(QvVehicle::MessagePlaceChanged).size(), 1u);
    const VehicleEventRecord place = listener.of(QvVehicle::MessagePlaceChanged)[0].record;
    EXPECT_EQ(place.racer, &racer);
    EXPECT_EQ(place.otherRacer, &other);
    EXPECT_EQ(place.flag, 1);
    engine::TrickRecord trick;
    vehicle->raceStatus().onTrickStarted(&racer, &trick);
    vehicle->raceStatus().onTrickFinished(&racer, 1, 1.0f, &trick);
    ASSERT_EQ(listener.of(QvVehicle::MessageStuntEnded).size(), 1u);
    EXPECT_EQ(listener.of(QvVehicle::MessageStuntStarted)[0].record.trick, &trick);
    const VehicleEventRecord ended = listener.of(QvVehicle::MessageStuntEnded)[0].record;
    EXPECT_EQ(ended.flag, 1);
    EXPECT_EQ(ended.otherRacer, nullptr) << "the record is cleared before each message";

    // Placed for a race on the ground, facing along the level direction.
    EXPECT_EQ(vehicle->raceStatus().placeAt(Vec3{-20, 50, 4, 1}, Vec3{0, 0.5f, -1, 0}, 1), 1);
    EXPECT_EQ(listener.of(QvVehicle::MessagePlaced).size(), 1u);
    EXPECT_NEAR(vehicle->body()->position.y, 3.5f, 1e-5f);
    EXPECT_NEAR(vehicle->startForward.z, -1.0f, 1e-6f);
    EXPECT_EQ(vehicle->raceStatus().onAiReset(nullptr, &racer), 1);
}

TEST_F(VehicleFixture, EveryTickPublishesTheStatusAndFeedsAFollowingCamera) {
    vehicle->tick(0.01f);
    const auto status = listener.of(QvVehicle::MessageStatus);
    ASSERT_EQ(status.size(), 1u);
    const auto* record = static_cast<const VehicleStatusRecord*>(status[0].data);
    EXPECT_EQ(record->vehicle, vehicle);
    EXPECT_EQ(record->speed, &vehicle->speed);

    // Nobody follows yet: the record is left alone.
    vehicle->body()->velocity = Vec3{0, 10, 20, 0};
    vehicle->postProcess(0.01f);
    vehicle->tick(0.01f);
    EXPECT_EQ(vehicle->cameraRecord().speed, 0.0f);
    engine::Actor camera("Camera", 0);
    vehicle->subscribe(vehicle->cameraRecord().bit, &camera);
    vehicle->onGround = 0;
    vehicle->tick(0.01f);
    const engine::CameraInterface& c = vehicle->cameraRecord();
    EXPECT_NEAR(c.speed, std::sqrt(500.0f), 1e-4f);
    EXPECT_EQ(c.airborne, 1);
    EXPECT_EQ(c.takeoffVelocity.y, 10.0f);
    EXPECT_NEAR(c.localVelocity.z, 0.0f, 1e-5f) << "facing +x, the body moves along its own x";
    // The take-off is kept while in the air.
    vehicle->body()->velocity = Vec3{0, 0, 20, 0};
    vehicle->tick(0.01f);
    EXPECT_EQ(c.takeoffVelocity.y, 10.0f);
    vehicle->unsubscribeAll();
}

TEST_F(VehicleFixture, TheIntegrityTestComparesWithTheStockOfItsType) {
    const VehicleStockData* stock = vehicle->stockData();
    ASSERT_NE(stock, nullptr);
    EXPECT_NE(vehicle->checkStockData(StockCheck::GearCount, 0, static_cast<float>(stock->gearCount)), 0);
    EXPECT_EQ(vehicle->checkStockData(StockCheck::GearCount, 0, static_cast<float>(stock->gearCount + 1)), 0);
    vehicle->vehicleClass = 5;
    EXPECT_EQ(vehicle->checkStockData(StockCheck::GearCount, 0, static_cast<float>(stock->gearCount)), 0);
}

TEST_F(VehicleFixture, AnArmedWreckTestThrowsTheBodyOnAHardHit) {
    engine::PhysicsRigidBodyParticle& body = *vehicle->body();
    vehicle->lastStep = 0.01f;
    body.peakVelocityChange = Vec3{0, 0, -2.0f, 0}; // 200 ft/s^2
    EXPECT_EQ(vehicle->checkLaunch(), 0) << "not armed";
    vehicle->launchArmed = 1;
    body.peakVelocityChange = Vec3{0, 0, -1.0f, 0};
    EXPECT_EQ(vehicle->checkLaunch(), 0) << "too soft";
    body.peakVelocityChange = Vec3{0, 0, -2.0f, 0};
    const float before = body.velocity.y;
    EXPECT_EQ(vehicle->checkLaunch(), 1);
    EXPECT_EQ(body.velocity.y, before + vehicle->launchSpeed);
    EXPECT_LE(std::fabs(body.angularVelocity.x), vehicle->launchSpin);
    EXPECT_EQ(vehicle->checkLaunch(), 0) << "once";
}

TEST_F(VehicleFixture, AReceivedStatePlacesTheBody) {
    VehicleNetworkState state;
    state.position = Vec3{1, 2, 3, 1};
    state.velocity = Vec3{4, 0, 0, 0};
    vehicle->receiveNetworkState(state);
    vehicle->applyReceivedState(0.01f);
    const engine::PhysicsRigidBodyParticle& body = *vehicle->body();
    EXPECT_NEAR(body.position.y, 3.5f, 1e-5f);
    EXPECT_EQ(body.velocity.x, 4.0f);
    EXPECT_EQ(vehicle->speed, 4.0f);
}

} // namespace
} // namespace game
