#include "engine/physics/physics_particle.h"

#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::PhysicsParticle;
using engine::Vec3;
using physics_test::expectNear;

constexpr float h = 1.0f / 115.0f;

class SetMassRefusal : public ::testing::TestWithParam<float> {};

TEST_P(SetMassRefusal, LeavesMassAndInverseMassAsTheyWere) {
    PhysicsParticle p;
    ASSERT_EQ(p.setMass(4.0f), 1);
    EXPECT_EQ(p.setMass(GetParam()), 0);
    EXPECT_FLOAT_EQ(p.mass, 4.0f);
    EXPECT_FLOAT_EQ(p.inverseMass, 0.25f);
    p.addForce(Vec3{0.0f, 8.0f, 0.0f, 1.0f});
    p.integrate(h);
    EXPECT_TRUE(physics_test::isFinite(p.position));
    EXPECT_NEAR(p.velocity.y, 2.0f * h, 1e-7f);
}

INSTANTIATE_TEST_SUITE_P(NonPositiveOrNotFinite, SetMassRefusal,
                         ::testing::Values(0.0f, -0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity()));

TEST(PhysicsParticle, ZeroInverseMassNeverMovesButRecordsItsPreviousPosition) {
    PhysicsParticle p;
    p.inverseMass = 0.0f;
    p.position = Vec3{1.0f, 2.0f, 3.0f, 1.0f};
    p.velocity = Vec3{5.0f, 5.0f, 5.0f, 1.0f};
    p.addForce(Vec3{100.0f, 0.0f, 0.0f, 1.0f});
    p.integrate(h);
    expectNear(p.position, Vec3{1.0f, 2.0f, 3.0f, 1.0f}, 0.0f);
    expectNear(p.previousPosition, p.position, 0.0f);
}

TEST(PhysicsParticle, LockedAxisLosesVelocityAndDoesNotMove) {
    PhysicsParticle p;
    p.setAxesFree(1, 0, 1);
    p.velocity = Vec3{1.0f, 7.0f, -1.0f, 1.0f};
    for (int i = 0; i < 10; ++i) {
        p.addForce(Vec3{0.0f, -32.2f, 2.0f, 1.0f});
        p.integrate(h);
        p.endSubstep();
        EXPECT_FLOAT_EQ(p.position.y, 0.0f);
        EXPECT_FLOAT_EQ(p.velocity.y, 0.0f);
    }
    EXPECT_NEAR(p.position.x, 10.0f * h, 1e-6f);
    EXPECT_GT(p.velocity.z, -1.0f);
}

TEST(PhysicsParticle, SpeedLimitLeavesExactlyTheLimitAlongTheNewDirection) {
    PhysicsParticle p;
    p.setMaxSpeed(10.0f);
    p.velocity = Vec3{9.0f, 0.0f, 0.0f, 1.0f};
    p.addForce(Vec3{0.0f, 2000.0f, 0.0f, 1.0f});
    p.integrate(h);
    const Vec3 unclamped{9.0f, 2000.0f * h, 0.0f, 1.0f};
    EXPECT_NEAR(engine::length3(p.velocity), 10.0f, 1e-5f);
    Vec3 direction;
    engine::normalize3(direction, unclamped);
    expectNear(p.velocity, Vec3{direction.x * 10.0f, direction.y * 10.0f, 0.0f, 1.0f}, 1e-5f);
}

TEST(PhysicsParticle, AccelerationLimitScalesTheAccelerationDown) {
    PhysicsParticle p;
    p.setMaxAcceleration(5.0f);
    p.addForce(Vec3{30.0f, 40.0f, 0.0f, 1.0f}); // 50 ft/s^2 at mass 1
    p.integrate(h);
    expectNear(p.acceleration, Vec3{3.0f, 4.0f, 0.0f, 1.0f}, 1e-6f);
    expectNear(p.velocity, Vec3{3.0f * h, 4.0f * h, 0.0f, 1.0f}, 1e-7f);
}

TEST(PhysicsParticle, UndampedWithoutForceAdvancesByVelocityTimesStep) {
    PhysicsParticle p;
    p.velocity = Vec3{2.0f, -3.0f, 4.0f, 1.0f};
    p.integrate(h);
    expectNear(p.position, Vec3{2.0f * h, -3.0f * h, 4.0f * h, 1.0f}, 1e-7f);
    p.setVelocityDamping(Vec3{0.5f, 1.0f, 0.0f, 1.0f});
    p.integrate(h);
    expectNear(p.velocity, Vec3{1.0f, -3.0f, 0.0f, 1.0f}, 1e-7f);
}

TEST(PhysicsParticle, VelocityChangePeakKeepsTheLargestMagnitudeWithItsSign) {
    PhysicsParticle p;
    p.addVelocity(Vec3{-3.0f, 1.0f, 0.0f, 1.0f});
    p.endSubstep();
    p.addVelocity(Vec3{1.0f, 1.0f, 0.0f, 1.0f});
    p.addVelocity(Vec3{1.0f, 1.0f, 0.5f, 1.0f});
    p.endSubstep();
    expectNear(p.peakVelocityChange, Vec3{-3.0f, 2.0f, 0.5f, 1.0f}, 0.0f);
    expectNear(p.velocityChange, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    p.reset();
    expectNear(p.peakVelocityChange, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
}

TEST(PhysicsParticle, ImpulseChangesVelocityByInverseMass) {
    PhysicsParticle p;
    p.setMass(4.0f);
    p.applyImpulse(Vec3{8.0f, 0.0f, -4.0f, 1.0f});
    expectNear(p.velocity, Vec3{2.0f, 0.0f, -1.0f, 1.0f}, 0.0f);
    expectNear(p.velocityChange, p.velocity, 0.0f);
}

TEST(PhysicsParticle, ResetRestoresInitialStateAndStopClearsMotion) {
    PhysicsParticle p;
    p.setInitialPosition(Vec3{1.0f, 2.0f, 3.0f, 1.0f});
    p.setInitialVelocity(Vec3{0.0f, 5.0f, 0.0f, 1.0f});
    p.position = Vec3{9.0f, 9.0f, 9.0f, 1.0f};
    p.addForce(Vec3{1.0f, 1.0f, 1.0f, 1.0f});
    p.reset();
    expectNear(p.position, Vec3{1.0f, 2.0f, 3.0f, 1.0f}, 0.0f);
    expectNear(p.previousPosition, p.position, 0.0f);
    expectNear(p.velocity, Vec3{0.0f, 5.0f, 0.0f, 1.0f}, 0.0f);
    expectNear(p.force, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    p.addForce(Vec3{1.0f, 1.0f, 1.0f, 1.0f});
    p.stop();
    expectNear(p.velocity, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    expectNear(p.force, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    p.setRadius(-1.5f);
    EXPECT_FLOAT_EQ(p.radius, 1.5f);
}

class CountingListener : public engine::ParticleListener {
public:
    void onForce(PhysicsParticle&, const Vec3& f) override { forces += f.x; }
    void onVelocityChange(PhysicsParticle&, const Vec3& dv) override { changes += dv.x; }
    float forces = 0.0f;
    float changes = 0.0f;
};

TEST(PhysicsParticle, ListenersHearForcesAndVelocityChangesUntilRemoved) {
    PhysicsParticle p;
    CountingListener listener;
    EXPECT_EQ(p.addListener(&listener), 1);
    EXPECT_EQ(p.addListener(&listener), 0);
    p.addForce(Vec3{2.0f, 0.0f, 0.0f, 1.0f});
    p.applyImpulse(Vec3{3.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(listener.forces, 2.0f); // told once, not twice
    EXPECT_FLOAT_EQ(listener.changes, 3.0f);
    EXPECT_EQ(p.removeListener(&listener), 1);
    p.addForce(Vec3{2.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(listener.forces, 2.0f);
    EXPECT_EQ(p.removeListener(&listener), 0);
}

} // namespace
