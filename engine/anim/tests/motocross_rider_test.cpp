// The rider on a vehicle: posed from the block its vehicle writes (seat, limbs, head), its
// camera record, and its wreck: thrown as the ragdoll with the vehicle's velocity when the
// vehicle wrecks, its sound emitter told, seated again when the vehicle is back.
#include "engine/anim/motocross_rider.h"
#include "engine/anim/tests/rider_test_support.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/particle_collision_constraint.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/tests/physics_world_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using anim_test::point;
using engine::Vec3;

constexpr float Step = 1.0f / 30.0f;

// Counts what the rider tells it.
class EmitterProbe : public engine::RiderSoundBinding {
public:
    void bindRider(const Vec3* p, const Vec3* v, const engine::RiderWreckState* w) override {
        position = p;
        velocity = v;
        wreck = w;
    }
    void onWreck(std::int32_t arg) override {
        ++wrecks;
        lastArg = arg;
    }
    const Vec3* position = nullptr;
    const Vec3* velocity = nullptr;
    const engine::RiderWreckState* wreck = nullptr;
    int wrecks = 0;
    std::int32_t lastArg = -1;
};

Vec3 worldOf(engine::VelmiranObject* node) {
    Vec3 p;
    node->getPositionRelativeTo(nullptr, p);
    return p;
}

float gap(const Vec3& a, const Vec3& b) {
    const Vec3 d{a.x - b.x, a.y - b.y, a.z - b.z, 0};
    return engine::length3(d);
}

class RiderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        world.addFiles({{"rider.phy", engine::test::bytesOf(anim_test::riderPhysicsFile())}});
        rider = new engine::MotocrossRider(true);
        ASSERT_NE(rider->setupRider(model.root, "rider.phy", &world.terrain, nullptr, world.zone), 0);
        ASSERT_EQ(rider->partCount(), 15);
        // A seat 10 ft along x, 2 ft up; the pelvis box a little up and back in it.
        block.modelTransforms[0] = engine::IdentityMatrix4;
        block.modelTransforms[0].m[3][0] = 10.0f;
        block.modelTransforms[0].m[3][1] = 2.0f;
        block.modelTransforms[1] = block.modelTransforms[0];
        block.bodyBoxes[0] = &pelvisBox;
        block.bodyBoxes[1] = &pelvisSize;
        block.bodyBoxVectorCount = 2;
        block.vehicleState = &vehicleState;
        block.bodyVelocity = Vec3{0, 0, 40, 0};
        rider->attachToBlock(&block);
    }
    void TearDown() override { rider->release(); }
    // The vehicle writes its block, then the rider ticks.
    void frame() {
        ++block.writeCount;
        rider->tick(Step);
    }

    physics_world::World world{0.0f, 129};
    EmitterProbe emitter;
    anim_test::RiderModel model;
    engine::MotocrossRider* rider = nullptr;
    engine::RiderInterfaceBlock block;
    Vec3 pelvisBox = point(0, 1.0f, -0.5f);
    Vec3 pelvisSize = point(0.6f, 0.4f, 0.6f);
    std::int32_t vehicleState = 0;
};

TEST_F(RiderFixture, ItSitsOnThePelvisBoxAndReachesForTheTargets) {
    engine::VelmiranObject* pelvis = model.root->findByName("Pelvis");
    engine::VelmiranObject* leftHand = model.root->findByName("Hand_L");
    engine::VelmiranObject* rightFoot = model.root->findByName("Foot_R");
    rider->tick(Step);
    EXPECT_EQ(worldOf(pelvis).x, 0.0f) << "nothing written yet: not posed";
    frame();
    const Vec3 seat = worldOf(pelvis);
    EXPECT_NEAR(seat.x, 10.0f, 1e-4f);
    EXPECT_NEAR(seat.y, 3.0f, 1e-4f);
    EXPECT_NEAR(seat.z, -0.5f, 1e-4f);
    // Targets within reach of the seated limbs: a hand forward, a foot forward and down.
    block.targets[engine::RiderInterfaceBlock::LeftHand] = point(9.3f, 3.6f, 1.0f);
    block.targets[engine::RiderInterfaceBlock::RightFoot] = point(10.4f, 1.0f, 1.2f);
    frame();
    EXPECT_LT(gap(worldOf(leftHand), block.targets[engine::RiderInterfaceBlock::LeftHand]), 0.05f);
    EXPECT_LT(gap(worldOf(rightFoot), block.targets[engine::RiderInterfaceBlock::RightFoot]), 0.05f);
    EXPECT_NEAR(worldOf(pelvis).x, 10.0f, 1e-4f) << "the limbs do not move the seat";
    EXPECT_EQ(rider->position.x, worldOf(pelvis).x);
    EXPECT_EQ(rider->velocity.z, 40.0f);
}

TEST_F(RiderFixture, TheHeadFollowsTheSteeringAndLooksBackReversing) {
    engine::VelmiranObject* head = model.root->findByName("Head");
    const auto headTurn = [&] {
        engine::Matrix4 m;
        head->getLocalMatrix(m);
        return std::atan2(m.m[2][0], m.m[2][2]);
    };
    frame();
    EXPECT_NEAR(headTurn(), 0.0f, 1e-3f);
    block.steering = 1.0f;
    frame();
    EXPECT_NEAR(std::fabs(headTurn()), engine::MotocrossRider::HeadSteerTurn, 1e-2f);
    block.steering = 0.5f;
    block.reverse = 1.0f;
    frame();
    EXPECT_NEAR(std::fabs(headTurn()), engine::MotocrossRider::HeadReverseTurn, 1e-2f);
}

TEST_F(RiderFixture, ItOffersTheRidersCameraRecord) {
    const std::uint32_t bit = engine::interfaceRegistry().getBit("CameraInterface", false);
    auto* camera = dynamic_cast<engine::CameraInterface*>(rider->queryInterface(bit));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->kind, engine::CameraInterface::KindRider);
    EXPECT_EQ(camera->capabilities, 1u);
    rider->subscribedMask |= bit;
    frame();
    EXPECT_NEAR(camera->position.x, 10.0f, 1e-4f);
    EXPECT_EQ(camera->speed, 40.0f);
    EXPECT_EQ(camera->airborne, 0);
}

TEST_F(RiderFixture, AWreckOfItsVehicleThrowsItAsTheRagdollAndTheRespawnSeatsIt) {
    rider->bindSoundEmitter(&emitter);
    EXPECT_EQ(emitter.position, &rider->position);
    EXPECT_EQ(emitter.wreck, &rider->wreckState());
    frame();
    const float seatY = worldOf(model.root->findByName("Pelvis")).y;
    vehicleState = engine::MotocrossRider::VehicleWrecked;
    frame();
    EXPECT_TRUE(!rider->seated());
    EXPECT_EQ(rider->physicsEnabled, 1);
    EXPECT_EQ(emitter.wrecks, 1);
    EXPECT_EQ(emitter.lastArg, 0);
    EXPECT_EQ(rider->wreckState().speed, 40.0f);
    for (int i = 0; i < 20; ++i)
        frame();
    // Thrown forward with the vehicle's speed, falling.
    const Vec3 thrown = worldOf(model.root->findByName("Pelvis"));
    EXPECT_GT(thrown.z, 10.0f);
    EXPECT_LT(thrown.y, seatY);
    EXPECT_EQ(emitter.wrecks, 1) << "told once";
    EXPECT_NEAR(rider->wreckState().time, 21.0f * Step, 1e-4f);
    vehicleState = 0;
    frame();
    EXPECT_TRUE(rider->seated());
    EXPECT_EQ(rider->physicsEnabled, 0);
    EXPECT_NEAR(worldOf(model.root->findByName("Pelvis")).y, seatY, 1e-4f);
}

TEST_F(RiderFixture, AWreckOfKindFifteenIsToldToNobody) {
    rider->bindSoundEmitter(&emitter);
    rider->startWreck(engine::RiderWreckState::KindUntold);
    EXPECT_EQ(emitter.wrecks, 0);
    EXPECT_TRUE(!rider->seated());
    rider->endWreck();
    rider->startWreck(3);
    EXPECT_EQ(emitter.wrecks, 1);
    rider->bindSoundEmitter(nullptr);
    EXPECT_EQ(emitter.position, nullptr);
}

// The ragdoll's parts are something to hit only while it is thrown: seated, or back in the
// seat after a wreck, the spheres of its parts (left where the wreck put them) are no
// obstacle to what passes there.
TEST_F(RiderFixture, ItsPartsAreAnObstacleOnlyWhileItIsThrown) {
    auto* probe = new engine::SphereCollisionObject(true);
    probe->createEmptyResult(engine::CollisionObject::FlagDetects | engine::CollisionObject::FlagCollidable);
    probe->setSphere(engine::ZeroPoint, 0.5f, nullptr);
    probe->addToSearchNode(world.zone, engine::SearchDynamic, true);
    engine::ParticleSystem& parts = *rider->particleSystem();
    const auto partsHitAt = [&](const Vec3& at) {
        int hits = 0;
        for (int c = 0; c < parts.constraintCount(); ++c) {
            if (parts.constraint(c)->kind != engine::ConstraintCollision) continue;
            auto& contact = static_cast<engine::ParticleCollisionConstraint&>(*parts.constraint(c));
            Vec3 place = at;
            if (place.w == 0.0f) place = contact.sphere()->position; // each part's own place
            probe->moveSphere(&place, nullptr);
            probe->updateTransform();
            probe->detectCollisions(0);
            hits += probe->hasFlag(engine::CollisionObject::FlagTouched) ? 1 : 0;
        }
        return hits;
    };
    const Vec3 eachPart{0, 0, 0, 0};
    frame();
    EXPECT_EQ(partsHitAt(eachPart), 0) << "seated";
    vehicleState = engine::MotocrossRider::VehicleWrecked;
    frame();
    EXPECT_EQ(partsHitAt(eachPart), 15) << "thrown";
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(partsHitAt(eachPart), 15) << "thrown, where the parts went";
    vehicleState = 0;
    frame();
    EXPECT_EQ(partsHitAt(eachPart), 0) << "back in the seat: nothing lies where it fell";
    probe->release();
}

// Seated, the ragdoll's parts (each a sphere and a ray) are passed over by every search of
// the zone, whatever the box, so that the cars' gatherings do not walk through six drivers'
// parts to turn each away; thrown, every one is found, and seated again, none.
TEST_F(RiderFixture, ASearchFindsItsPartsOnlyWhileItIsThrown) {
    engine::ParticleSystem& parts = *rider->particleSystem();
    const auto partsFound = [&] {
        int found = 0;
        engine::SearchIterator search;
        search.reset();
        engine::SearchLink zoneLink;
        zoneLink.node = world.zone;
        search.begin(&zoneLink, engine::SearchBothMethods, Vec3{0, 0, 0, 1}, Vec3{1e6f, 1e6f, 1e6f, 1},
                     nullptr, nullptr, 0);
        for (engine::SearchableObject* e = search.next(nullptr, nullptr); e;
             e = search.next(nullptr, nullptr))
            for (int c = 0; c < parts.constraintCount(); ++c) {
                if (parts.constraint(c)->kind != engine::ConstraintCollision) continue;
                auto& contact = static_cast<engine::ParticleCollisionConstraint&>(*parts.constraint(c));
                found += e == contact.sphere() || e == contact.ray() ? 1 : 0;
            }
        search.finish();
        return found;
    };
    frame();
    EXPECT_EQ(partsFound(), 0) << "seated";
    vehicleState = engine::MotocrossRider::VehicleWrecked;
    frame();
    EXPECT_EQ(partsFound(), 30) << "thrown";
    vehicleState = 0;
    frame();
    EXPECT_EQ(partsFound(), 0) << "back in the seat";
}

} // namespace
