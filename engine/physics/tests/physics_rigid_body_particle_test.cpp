#include "engine/physics/physics_rigid_body_particle.h"

#include "engine/physics/particle_math.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::PhysicsRigidBodyParticle;
using engine::Quaternion;
using engine::Vec3;
using physics_test::expectNear;

constexpr float h = 1.0f / 115.0f;

// World angular momentum R(q) (I w) of a body.
Vec3 worldAngularMomentum(const PhysicsRigidBodyParticle& body) {
    Vec3 bodyMomentum, world;
    engine::multiplyComponents(bodyMomentum, body.angularVelocity, body.inertia);
    engine::rotateByQuaternion(world, body.orientation, bodyMomentum);
    return world;
}

void run(PhysicsRigidBodyParticle& body, int substeps) {
    for (int i = 0; i < substeps; ++i) {
        body.integrate(h);
        body.endSubstep();
    }
}

struct SpinCase {
    Vec3 inertia;
    Vec3 angularVelocity;
};

class FreeSpin : public ::testing::TestWithParam<SpinCase> {};

// Without torque the angular momentum stays put and the body turns |w| t about its axis.
TEST_P(FreeSpin, KeepsAngularMomentumAndTurnsAtItsRate) {
    PhysicsRigidBodyParticle body;
    body.setInertia(GetParam().inertia);
    const Vec3 w = GetParam().angularVelocity;
    body.setInitialOrientation(engine::IdentityQuaternion, w);
    body.reset();
    const Vec3 before = worldAngularMomentum(body);
    run(body, 115);
    expectNear(worldAngularMomentum(body), before, 1e-3f * engine::length3(before));

    // Exact rotation after one second: angle |w| about w.
    const float angle = engine::length3(w);
    Vec3 axis;
    engine::normalize3(axis, w);
    const Quaternion exact{axis.x * std::sin(0.5f * angle), axis.y * std::sin(0.5f * angle),
                           axis.z * std::sin(0.5f * angle), std::cos(0.5f * angle)};
    const float alignment = std::fabs(body.orientation.x * exact.x + body.orientation.y * exact.y +
                                      body.orientation.z * exact.z + body.orientation.w * exact.w);
    EXPECT_NEAR(alignment, 1.0f, 1e-5f);
    EXPECT_NEAR(body.orientation.x * body.orientation.x + body.orientation.y * body.orientation.y +
                    body.orientation.z * body.orientation.z + body.orientation.w * body.orientation.w,
                1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeSpin,
                         ::testing::Values(SpinCase{{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, -2.0f, 0.5f, 1.0f}},
                                           SpinCase{{1.0f, 2.0f, 3.0f, 1.0f}, {0.0f, 3.0f, 0.0f, 1.0f}},
                                           SpinCase{{0.5f, 0.5f, 4.0f, 1.0f}, {0.0f, 0.0f, -6.0f, 1.0f}}));

TEST(PhysicsRigidBodyParticle, TorqueSpinsUpAtTorqueOverInertia) {
    PhysicsRigidBodyParticle body;
    body.setInertia(Vec3{2.0f, 4.0f, 8.0f, 1.0f});
    for (int i = 0; i < 115; ++i) {
        body.addTorque(Vec3{2.0f, 4.0f, 4.0f, 1.0f});
        body.integrate(h);
        body.endSubstep();
    }
    expectNear(body.angularVelocity, Vec3{1.0f, 1.0f, 0.5f, 1.0f}, 1e-4f);
    expectNear(body.lastTorque, Vec3{2.0f, 4.0f, 4.0f, 1.0f}, 0.0f);
}

TEST(PhysicsRigidBodyParticle, ZeroInertiaFreezesAndNegativeInertiaLocksItsAxis) {
    PhysicsRigidBodyParticle frozen;
    frozen.setInertia(Vec3{0.0f, 0.0f, 0.0f, 7.0f});
    frozen.angularVelocity = Vec3{1.0f, 2.0f, 3.0f, 1.0f};
    for (int i = 0; i < 20; ++i) {
        frozen.addTorque(Vec3{5.0f, 5.0f, 5.0f, 1.0f});
        frozen.integrate(h);
        frozen.endSubstep();
    }
    expectNear(frozen.orientation, engine::IdentityQuaternion, 0.0f);
    EXPECT_FLOAT_EQ(frozen.inertia.w, 1.0f);

    PhysicsRigidBodyParticle body;
    body.setInertia(Vec3{-1.0f, 2.0f, 0.5f, 1.0f});
    expectNear(body.inverseInertia, Vec3{0.0f, 0.5f, 2.0f, 1.0f}, 0.0f);
    body.addTorque(Vec3{10.0f, 0.0f, 0.0f, 1.0f});
    body.integrate(h);
    EXPECT_FLOAT_EQ(body.angularVelocity.x, 0.0f);
}

TEST(PhysicsRigidBodyParticle, LockedRotationAxisAndRateLimitsHoldEverySubstep) {
    PhysicsRigidBodyParticle body;
    body.setRotationAxesFree(1, 0, 1);
    body.setAngularRateLimits(Vec3{2.0f, 100.0f, 3.0f, 1.0f});
    body.angularVelocity = Vec3{0.0f, 5.0f, 0.0f, 1.0f};
    for (int i = 0; i < 115; ++i) {
        body.addTorque(Vec3{50.0f, 50.0f, -50.0f, 1.0f});
        body.integrate(h);
        body.endSubstep();
        EXPECT_FLOAT_EQ(body.angularVelocity.y, 0.0f);
        EXPECT_LE(std::fabs(body.angularVelocity.x), 2.0f);
        EXPECT_LE(std::fabs(body.angularVelocity.z), 3.0f);
    }
    EXPECT_FLOAT_EQ(body.angularVelocity.x, 2.0f);
    EXPECT_FLOAT_EQ(body.angularVelocity.z, -3.0f);
}

TEST(PhysicsRigidBodyParticle, MaxAngularAccelerationScalesAlphaDown) {
    PhysicsRigidBodyParticle body;
    body.setMaxAngularAcceleration(5.0f);
    body.addTorque(Vec3{0.0f, 30.0f, 40.0f, 1.0f});
    body.integrate(h);
    expectNear(body.angularAcceleration, Vec3{0.0f, 3.0f, 4.0f, 1.0f}, 1e-6f);
}

TEST(PhysicsRigidBodyParticle, ResetPlacesTheCentreOfGravityFromTheBodyOrigin) {
    PhysicsRigidBodyParticle body;
    body.setInitialPosition(Vec3{5.0f, 0.0f, 0.0f, 1.0f});
    body.setCenterOfGravity(Vec3{0.0f, 1.0f, 0.0f, 1.0f});
    body.reset();
    expectNear(body.position, Vec3{5.0f, 1.0f, 0.0f, 1.0f}, 0.0f);
    expectNear(body.previousPosition, body.position, 0.0f);

    // A quarter turn about z carries the offset (0, 1, 0) to (-1, 0, 0).
    const float s = std::sqrt(0.5f);
    body.setInitialOrientation(Quaternion{0.0f, 0.0f, s, s}, engine::ZeroPoint);
    body.reset();
    expectNear(body.position, Vec3{4.0f, 0.0f, 0.0f, 1.0f}, 1e-6f);
}

TEST(PhysicsRigidBodyParticle, SetCentreOfGravityKeepsTheBodyOriginInPlace) {
    PhysicsRigidBodyParticle body;
    body.position = Vec3{0.0f, 3.0f, 0.0f, 1.0f};
    body.setCenterOfGravity(Vec3{2.0f, 0.0f, 0.0f, 1.0f});
    expectNear(body.position, Vec3{2.0f, 3.0f, 0.0f, 1.0f}, 0.0f);
    body.setCenterOfGravity(Vec3{2.0f, 0.0f, 0.0f, 1.0f});
    expectNear(body.position, Vec3{2.0f, 3.0f, 0.0f, 1.0f}, 0.0f);
    body.setCenterOfGravity(Vec3{0.0f, 0.0f, 0.0f, 1.0f});
    expectNear(body.position, Vec3{0.0f, 3.0f, 0.0f, 1.0f}, 0.0f);
}

TEST(PhysicsRigidBodyParticle, ForcesAndImpulsesOffTheCentreMakeBodyFrameMoments) {
    // Turned a quarter about z: body x is world y.
    const float s = std::sqrt(0.5f);
    PhysicsRigidBodyParticle body;
    body.orientation = Quaternion{0.0f, 0.0f, s, s};
    body.position = Vec3{1.0f, 1.0f, 1.0f, 1.0f};

    // A world force +x at one foot world +y: world moment (0, 0, -1), body (0, 0, -1).
    body.addForceAtWorldPoint(Vec3{1.0f, 0.0f, 0.0f, 1.0f}, Vec3{1.0f, 2.0f, 1.0f, 1.0f}, engine::OneVector);
    expectNear(body.torque, Vec3{0.0f, 0.0f, -1.0f, 1.0f}, 1e-6f);
    expectNear(body.force, Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f);

    // A body force +y (world -x) at body point +x: body moment (0, 0, 1), scaled by 2.
    body.addBodyForceAtBodyPoint(Vec3{0.0f, 1.0f, 0.0f, 1.0f}, Vec3{1.0f, 0.0f, 0.0f, 1.0f},
                                 Vec3{1.0f, 1.0f, 2.0f, 1.0f});
    expectNear(body.torque, Vec3{0.0f, 0.0f, 1.0f, 1.0f}, 1e-6f);
    expectNear(body.force, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 1e-6f);

    body.addWorldTorque(Vec3{0.0f, 3.0f, 0.0f, 1.0f}); // world y is body x
    expectNear(body.torque, Vec3{3.0f, 0.0f, 1.0f, 1.0f}, 1e-6f);

    body.setInertia(Vec3{2.0f, 2.0f, 4.0f, 1.0f});
    body.setMass(2.0f);
    body.applyImpulseAtWorldPoint(Vec3{4.0f, 0.0f, 0.0f, 1.0f}, Vec3{1.0f, 2.0f, 1.0f, 1.0f},
                                  engine::OneVector);
    expectNear(body.velocity, Vec3{2.0f, 0.0f, 0.0f, 1.0f}, 1e-6f);
    expectNear(body.angularVelocity, Vec3{0.0f, 0.0f, -1.0f, 1.0f}, 1e-6f);
    expectNear(body.angularVelocityChange, body.angularVelocity, 0.0f);
}

TEST(ParticleMath, ClampedArcCosineAndQuaternionHelpers) {
    EXPECT_FLOAT_EQ(engine::acosClamped(1.5f), 0.0f);
    EXPECT_NEAR(engine::acosClamped(-2.0f), engine::Pi, 1e-6f);
    Vec3 zero{0.0f, 0.0f, 0.0f, 0.0f};
    engine::normalizeVec4(zero);
    expectNear(zero, Vec3{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
    Vec3 v{0.0f, 3.0f, 0.0f, 4.0f};
    engine::normalizeVec4(v);
    expectNear(v, Vec3{0.0f, 0.6f, 0.0f, 0.0f}, 1e-7f);
    EXPECT_FLOAT_EQ(v.w, 0.8f);

    const float s = std::sqrt(0.5f);
    const Quaternion a{0.0f, 0.0f, s, s}, b{s, 0.0f, 0.0f, s};
    Quaternion ab, back;
    engine::multiplyByConjugate(ab, a, b); // a b*
    engine::multiplyQuaternion(back, ab, b);
    expectNear(back, a, 1e-6f);
    EXPECT_NEAR(back.w, a.w, 1e-6f);
    engine::conjugateMultiply(back, a, a);
    expectNear(back, Vec3{0.0f, 0.0f, 0.0f, 0.0f}, 1e-6f);
    EXPECT_NEAR(back.w, 1.0f, 1e-6f);
}

} // namespace
