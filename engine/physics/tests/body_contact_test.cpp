// A ball that carries its own sphere model against a physics body whose collision mesh
// others collide with: the ball's contacts are mirrored into the body's model and both
// bodies take the response.
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_force.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/world/velmiran_object.h"
#include "physics_world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using engine::CollisionContact;
using engine::PhysicsManager;
using engine::PhysicsObject;
using engine::PhysicsRigidBodyParticle;
using engine::Vec3;
using engine::VelmiranObject;
using physics_world::v;

constexpr float Step = 1.0f / 30.0f;

// The closed surface of a box of half sizes (hx, hy, hz) about the origin, faces outwards.
std::vector<std::uint8_t> boxMesh(float hx, float hy, float hz) {
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(v((i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? hz : -hz));
    // Two triangles per side, wound counter-clockwise seen from outside.
    const std::vector<std::uint16_t> triangles = {
        0, 4, 6, 0, 6, 2, // -x
        1, 3, 7, 1, 7, 5, // +x
        0, 1, 5, 0, 5, 4, // -y
        2, 6, 7, 2, 7, 3, // +y
        0, 2, 3, 0, 3, 1, // -z
        4, 5, 7, 4, 7, 6, // +z
    };
    return engine::writeCollisionMesh(engine::buildCollisionMeshSource(corners, triangles), 2, false);
}

// A floating slab (no weight of its own, 8 by 1 by 8 ft, top at y = 3.5) as a physics body
// with only the mesh that others collide with (it never comes to rest), and a ball of
// radius 0.5 and 1 slug above it.
struct SlabAndBall : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        world.addFiles({{"Col\\slabf.col", boxMesh(4.0f, 0.5f, 4.0f)}});
        manager = std::make_unique<PhysicsManager>(true, 32, 32);
        manager->particleSystem.simulationRate = 115.0f;
        node = new VelmiranObject(true);
        node->setOwnBounds(v(0, 0, 0), v(4.0f, 0.5f, 4.0f), 5.7f);
        node->setLocalPosition(0, 3, 0);
        slab = std::make_unique<PhysicsObject>(true);
        ASSERT_EQ(slab->createWithObject(node, &world.terrain, 0, "slab.xsm", nullptr, world.zone,
                                         manager.get(), nullptr, nullptr),
                  slab.get());
        ASSERT_NE(slab->plane(), nullptr);
        engine::ParamFile file;
        ASSERT_EQ(
            file.loadText("[Slab]\nWeight = 322\nGravityScale = 0\nSpeedThreshold = 0\nSpringDamping = 0\n"),
            1);
        ASSERT_EQ(file.selectSection("Slab"), 1);
        slab->readParameters(&file);
        // Enabled first, the slab resolves its contacts before the ball's force gathers in a
        // sub-step: a mirror is answered from the next sub-step on.
        slab->activate();
        ASSERT_EQ(slab->body()->enabled, 1);

        ball = new PhysicsRigidBodyParticle();
        ball->setMass(1.0f);
        ball->setInertia(v(0.1f, 0.1f, 0.1f));
        ball->setRadius(0.5f);
        manager->particleSystem.addParticle(ball);
        ballForce = new engine::CollisionForce();
        ballForce->attach(ball, world.zone, &world.terrain);
        ballForce->setParameters(0.5f, 400.0f, 0.0f, 0.0f, -1, -1, -1, -1, 0.0f, -1);
        manager->particleSystem.addForce(ballForce);
    }
    void TearDown() override {
        slab.reset();
        node->release();
        manager.reset();
    }
    void placeBall(const Vec3& at, const Vec3& velocity) {
        ball->setInitialPosition(at);
        ball->setInitialVelocity(velocity);
        ball->reset();
    }

    physics_world::World world;
    std::unique_ptr<PhysicsManager> manager;
    VelmiranObject* node = nullptr;
    std::unique_ptr<PhysicsObject> slab;
    PhysicsRigidBodyParticle* ball = nullptr;    // owned by the system
    engine::CollisionForce* ballForce = nullptr; // likewise
};

TEST_F(SlabAndBall, ABallPressingOnTheSlabPushesBothApart) {
    placeBall(v(1.5f, 3.9f, -1.0f), v(0, 0, 0)); // 0.1 ft into the top face
    manager->tick(Step);

    // The ball touched the slab's mesh; the slab holds the mirrors, pointing into itself.
    const engine::CollisionModel& ballModel = *ballForce->model;
    EXPECT_EQ(ballModel.lastContactObject, slab->plane());
    const engine::CollisionModel& slabModel = *slab->collisionModel();
    EXPECT_EQ(slabModel.collidedWithModel, 1);
    ASSERT_GE(slabModel.contactCount(), 1);
    const CollisionContact& mirror = slabModel.contact(0);
    EXPECT_EQ(mirror.kind, CollisionContact::Mirror);
    EXPECT_EQ(mirror.otherModel, &ballModel);
    EXPECT_NEAR(mirror.normal.y, -1.0f, 1e-4f);
    EXPECT_NEAR(mirror.surfacePoint.y, 3.5f, 1e-4f);

    // The springs push the two apart along the same line.
    EXPECT_GT(ball->velocity.y, 0.0f);
    EXPECT_LT(slab->body()->velocity.y, 0.0f);
    EXPECT_GT(ball->position.y, 3.9f);
}

TEST_F(SlabAndBall, EachSubStepOfTheBallReplacesItsMirrorInTheSlab) {
    // A ball that cannot move presses 0.1 ft into the top face for the whole step.
    ball->inverseMass = 0.0f;
    ball->setInertia(v(0, 0, 0));
    placeBall(v(1.5f, 3.9f, -1.0f), v(0, 0, 0));
    ASSERT_EQ(manager->particleSystem.substepCount(Step), 4);
    manager->tick(Step);
    // The ball's force gathers in every sub-step; the slab, cleared once per step, holds
    // one mirror for the ball's one contact, not one per sub-step.
    EXPECT_EQ(ballForce->model->contactCount(), 1);
    EXPECT_EQ(slab->collisionModel()->contactCount(), 1);
    // So it takes one spring per sub-step, in the three after the first mirror came:
    // k = 10 slugs x 10 x 32.2 per ft, 0.1 ft deep, a tenth for the ball's share of mass.
    const float spring = 10.0f * 10.0f * engine::Gravity * 0.1f * 0.1f;
    EXPECT_NEAR(slab->body()->velocity.y, -3.0f * spring / 10.0f * (Step / 4.0f), 2e-3f);
}

TEST_F(SlabAndBall, AFastBallSharesOneImpulseWithTheSlab) {
    placeBall(v(1.5f, 3.95f, -1.0f), v(0, -20, 0));
    // One sub-step: the ball's own contact takes the impulse, for both bodies at once.
    const float h = 0.005f;
    ASSERT_EQ(manager->particleSystem.substepCount(h), 1);
    manager->tick(h);
    const float ballChange = ball->velocity.y + 20.0f;
    const float slabChange = slab->body()->velocity.y;
    EXPECT_GT(ballChange, 0.0f);
    EXPECT_LT(slabChange, 0.0f);
    EXPECT_NEAR(ball->mass * ballChange + slab->body()->mass * slabChange, 0.0f, 1e-3f);
}

TEST_F(SlabAndBall, TwoFixedBodiesTakeNoImpulse) {
    for (engine::CollisionModel* model :
         {static_cast<engine::CollisionModel*>(ballForce->model), slab->collisionModel()}) {
        model->particle->inverseMass = 0.0f;
        model->particle->setInertia(v(0, 0, 0));
        model->inverseCollisionMass = 0.0f;
        model->inverseCollisionInertia = engine::ZeroPoint;
    }
    placeBall(v(1.5f, 3.95f, -1.0f), v(0, -20, 0));
    manager->tick(0.005f);
    EXPECT_EQ(ballForce->model->lastContactObject, slab->plane());
    EXPECT_EQ(ball->velocity.y, -20.0f);
    EXPECT_EQ(slab->body()->velocity.y, 0.0f);
    EXPECT_TRUE(std::isfinite(slab->body()->angularVelocity.x));
}

} // namespace
