#include "engine/physics/particle_box_constraint.h"
#include "engine/physics/particle_pin_constraint.h"
#include "engine/physics/particle_terrain_constraint.h"

#include "engine/core/math/matrix4.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Matrix4;
using engine::ParticleTerrainConstraint;
using engine::PhysicsParticle;
using engine::Vec3;
using physics_test::expectNear;

TEST(ParticlePinConstraint, HoldsThePositionAndLeavesTheVelocity) {
    PhysicsParticle p;
    p.position = Vec3{5.0f, 5.0f, 5.0f, 1.0f};
    p.velocity = Vec3{1.0f, 2.0f, 3.0f, 1.0f};
    engine::ParticlePinConstraint pin;
    pin.attach(Vec3{0.0f, 1.0f, 0.0f, 1.0f}, &p);
    EXPECT_EQ(pin.kind, engine::ConstraintPin);
    pin.solve(0.01f, 1);
    pin.solve(0.01f, 0);
    expectNear(p.position, Vec3{0.0f, 1.0f, 0.0f, 1.0f}, 0.0f);
    expectNear(p.velocity, Vec3{1.0f, 2.0f, 3.0f, 1.0f}, 0.0f);
    p.setEnabled(0);
    p.position.x = 9.0f;
    pin.solve(0.01f, 1);
    EXPECT_FLOAT_EQ(p.position.x, 9.0f);
}

struct BoxCase {
    Vec3 position; // frame coordinates
    Vec3 velocity;
    Vec3 expectedPosition;
    Vec3 expectedVelocity;
};

class ParticleBoxConstraintCases : public ::testing::TestWithParam<BoxCase> {};

// The box frame is turned a quarter about y and moved; positions and velocities are given
// in frame coordinates and checked there.
TEST_P(ParticleBoxConstraintCases, ClampsInTheFrameAndStopsClampedAxes) {
    Matrix4 frame = engine::IdentityMatrix4;
    frame.m[0][0] = 0.0f;
    frame.m[0][2] = -1.0f;
    frame.m[2][0] = 1.0f;
    frame.m[2][2] = 0.0f;
    frame.m[3][0] = 10.0f;
    frame.m[3][1] = 2.0f;
    const Vec3 centre{0.0f, 0.0f, 0.0f, 1.0f}, extents{1.0f, 1.0f, 1.0f, 1.0f},
        reference{0.0f, 0.0f, 7.0f, 1.0f};
    PhysicsParticle p;
    engine::transformPoint(p.position, GetParam().position, frame);
    Vec3 v;
    engine::transformVector3(v, GetParam().velocity, frame);
    engine::add3(p.velocity, v, reference);
    engine::ParticleBoxConstraint box;
    box.attach(&frame, &centre, &extents, &reference, &p);
    box.solve(0.01f, 1);

    Vec3 local, localVelocity;
    engine::inverseTransformPoint(local, p.position, frame);
    engine::sub3(v, p.velocity, reference);
    engine::inverseTransformVector3(localVelocity, v, frame);
    expectNear(local, GetParam().expectedPosition, 1e-5f);
    expectNear(localVelocity, GetParam().expectedVelocity, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleBoxConstraintCases,
                         ::testing::Values(BoxCase{{2.0f, 0.5f, -3.0f, 1.0f},
                                                   {5.0f, 5.0f, 5.0f, 1.0f},
                                                   {1.0f, 0.5f, -1.0f, 1.0f},
                                                   {0.0f, 5.0f, 0.0f, 1.0f}},
                                           BoxCase{{0.2f, -0.3f, 0.4f, 1.0f},
                                                   {1.0f, 2.0f, 3.0f, 1.0f},
                                                   {0.2f, -0.3f, 0.4f, 1.0f},
                                                   {1.0f, 2.0f, 3.0f, 1.0f}},
                                           BoxCase{{0.0f, -4.0f, 1.0f, 1.0f},
                                                   {0.0f, -1.0f, 2.0f, 1.0f},
                                                   {0.0f, -1.0f, 1.0f, 1.0f},
                                                   {0.0f, 0.0f, 2.0f, 1.0f}}));

struct TerrainCase {
    const char* name;
    Vec3 position;
    Vec3 velocity;
    float restitution;
    float friction;
    Vec3 expectedPosition;
    Vec3 expectedVelocity;
};

class ParticleTerrainConstraintCases : public ::testing::TestWithParam<TerrainCase> {};

// Flat ground at y = 2 and a particle of radius 0.5.
TEST_P(ParticleTerrainConstraintCases, LiftsOntoTheGroundAndReflectsApproachOnly) {
    const TerrainCase& c = GetParam();
    physics_test::PlaneTerrain ground(2.0f);
    PhysicsParticle p;
    p.setRadius(0.5f);
    p.position = c.position;
    p.velocity = c.velocity;
    ParticleTerrainConstraint constraint;
    constraint.attach(&ground, &p, nullptr);
    constraint.restitution = c.restitution;
    constraint.tangentialFactor = c.friction;
    constraint.solve(0.01f, 1);
    expectNear(p.position, c.expectedPosition, 1e-6f);
    expectNear(p.velocity, c.expectedVelocity, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleTerrainConstraintCases,
    ::testing::Values(
        // Falling straight with no restitution and full friction: stops vertically, keeps sliding.
        TerrainCase{"landing",
                    {1.0f, 2.2f, 1.0f, 1.0f},
                    {4.0f, -10.0f, 0.0f, 1.0f},
                    0.0f,
                    1.0f,
                    {1.0f, 2.5f, 1.0f, 1.0f},
                    {4.0f, 0.0f, 0.0f, 1.0f}},
        TerrainCase{"bounce",
                    {0.0f, 1.0f, 0.0f, 1.0f},
                    {2.0f, -3.0f, 0.0f, 1.0f},
                    0.5f,
                    0.7f,
                    {0.0f, 2.5f, 0.0f, 1.0f},
                    {1.4f, 1.5f, 0.0f, 1.0f}},
        // Exactly one radius above the ground: not touched.
        TerrainCase{"touching",
                    {0.0f, 2.5f, 0.0f, 1.0f},
                    {2.0f, -3.0f, 0.0f, 1.0f},
                    0.5f,
                    0.7f,
                    {0.0f, 2.5f, 0.0f, 1.0f},
                    {2.0f, -3.0f, 0.0f, 1.0f}},
        // Below the ground but already leaving: lifted, its upward speed kept.
        TerrainCase{"separating",
                    {0.0f, 2.3f, 0.0f, 1.0f},
                    {0.0f, 3.0f, 2.0f, 1.0f},
                    0.5f,
                    0.5f,
                    {0.0f, 2.5f, 0.0f, 1.0f},
                    {0.0f, 3.0f, 1.0f, 1.0f}}),
    [](const ::testing::TestParamInfo<TerrainCase>& info) { return std::string(info.param.name); });

TEST(ParticleTerrainConstraint, SlopeSplitsTheVelocityAlongItsNormal) {
    physics_test::PlaneTerrain slope(0.0f, 1.0f, 0.0f); // y = x, normal (-1, 1, 0) / sqrt 2
    PhysicsParticle p;
    p.position = Vec3{1.0f, 0.5f, 0.0f, 1.0f};
    p.velocity = Vec3{0.0f, -2.0f, 0.0f, 1.0f};
    ParticleTerrainConstraint constraint;
    constraint.attach(&slope, &p, nullptr);
    constraint.restitution = 1.0f;
    constraint.tangentialFactor = 1.0f;
    constraint.solve(0.01f, 1);
    // Only the height is corrected; the velocity is mirrored in the slope.
    expectNear(p.position, Vec3{1.0f, 1.0f, 0.0f, 1.0f}, 1e-6f);
    expectNear(p.velocity, Vec3{-2.0f, 0.0f, 0.0f, 1.0f}, 1e-5f);
}

TEST(ParticleTerrainConstraint, WithoutAParticleKeepsEveryEnabledParticleOfTheSystemAboveGround) {
    physics_test::PlaneTerrain ground(0.0f);
    auto system = physics_test::makeSystem();
    PhysicsParticle* p[3];
    for (auto*& particle : p) {
        particle = new PhysicsParticle;
        particle->position = Vec3{0.0f, -1.0f, 0.0f, 1.0f};
        system.addParticle(particle);
    }
    system.deactivateParticle(p[1]); // registered but inactive: still kept up
    p[2]->setEnabled(0);
    ParticleTerrainConstraint constraint;
    constraint.attach(&ground, nullptr, &system);
    constraint.solve(0.01f, 1);
    EXPECT_FLOAT_EQ(p[0]->position.y, 0.0f);
    EXPECT_FLOAT_EQ(p[1]->position.y, 0.0f);
    EXPECT_FLOAT_EQ(p[2]->position.y, -1.0f);
    constraint.setEnabled(0);
    p[0]->position.y = -1.0f;
    constraint.solve(0.01f, 1);
    EXPECT_FLOAT_EQ(p[0]->position.y, -1.0f);
}

// A particle dropped on the ground under gravity comes to rest one radius above it.
TEST(ParticleTerrainConstraint, DroppedParticleSettlesOnTheGround) {
    physics_test::PlaneTerrain ground(1.0f);
    auto system = physics_test::makeSystem();
    system.simulationRate = 115.0f;
    auto* p = new PhysicsParticle;
    p->setRadius(0.25f);
    p->setInitialPosition(Vec3{0.0f, 6.0f, 0.0f, 1.0f});
    p->reset();
    system.addParticle(p);
    physics_test::GravityListener gravity(system);
    auto* force = new engine::ParticleCallbackForce;
    force->setListener(&gravity);
    system.addForce(force);
    auto* constraint = new ParticleTerrainConstraint;
    constraint->attach(&ground, nullptr, &system);
    constraint->restitution = 0.3f;
    system.addConstraint(constraint);
    for (int frame = 0; frame < 90; ++frame) {
        system.step(1.0f / 30.0f);
        ASSERT_GE(p->position.y, 1.25f - 1e-5f);
    }
    EXPECT_NEAR(p->position.y, 1.25f, 0.01f);
    EXPECT_LT(std::fabs(p->velocity.y), 0.5f);
}

} // namespace
