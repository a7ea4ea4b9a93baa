#include "engine/physics/collision_force.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "physics_world_support.h"

#include <gtest/gtest.h>

namespace {

using engine::CollisionForce;
using engine::PhysicsRigidBodyParticle;
using physics_world::v;

struct Ball {
    explicit Ball(float y) {
        engine::buildMathTables();
        particle.setMass(1.0f);
        particle.setInertia(v(1, 1, 1));
        particle.setRadius(0.5f);
        particle.position = v(3, y, 3);
        force.attach(&particle, world.zone, &world.terrain);
        force.setParameters(0.5f, 400.0f, 0.5f, 0.0f, -1, -1, -1, -1, 0.8f, -1);
    }
    physics_world::World world{0.0f};
    PhysicsRigidBodyParticle particle;
    CollisionForce force;
};

TEST(CollisionForce, PushesAPenetratingParticleOutOfTheGround) {
    Ball ball(0.4f); // 0.1 ft into the ground
    ball.force.apply(1.0f / 115.0f);
    ASSERT_EQ(ball.force.model->contactCount(), 1);
    EXPECT_GT(ball.particle.force.y, 0.0f);

    Ball above(0.6f);
    above.force.apply(1.0f / 115.0f);
    EXPECT_EQ(above.force.model->contactCount(), 0);
    EXPECT_EQ(above.particle.force.y, 0.0f);
}

TEST(CollisionForce, DoesNothingWhileItOrItsParticleIsDisabled) {
    Ball off(0.4f);
    off.force.setEnabled(0);
    off.force.apply(1.0f / 115.0f);
    EXPECT_EQ(off.force.model->contactCount(), 0);

    Ball parked(0.4f);
    parked.particle.enabled = 0;
    parked.force.apply(1.0f / 115.0f);
    EXPECT_EQ(parked.force.model->contactCount(), 0);
    EXPECT_EQ(parked.particle.force.y, 0.0f);
}

TEST(CollisionForce, ReadsItsKeysAndBodyValuesFallBackToTheOthers) {
    Ball ball(2.0f);
    engine::ParamFile file;
    ASSERT_EQ(file.loadText("[Force]\nMaxCompression=0.25\nSpring=300\nDamping=0.7\nFriction=0.9\n"
                            "BodySpring=150\n"),
              1);
    ASSERT_EQ(file.selectSection("Force"), 1);
    ball.force.readParameters(&file);
    const engine::SphereCollisionModel& m = *ball.force.model;
    EXPECT_FLOAT_EQ(m.maxPenetration, 0.25f);
    EXPECT_FLOAT_EQ(m.stiffness, 300.0f);
    EXPECT_FLOAT_EQ(m.bodyMaxPenetration, 0.25f); // -1 takes the non-body value
    EXPECT_FLOAT_EQ(m.bodyStiffness, 150.0f);
    EXPECT_FLOAT_EQ(m.friction, 0.9f);
    EXPECT_FLOAT_EQ(m.bodyFriction, 0.9f);
    for (float zone : m.frictionZones)
        EXPECT_FLOAT_EQ(zone, 0.9f);
}

} // namespace
