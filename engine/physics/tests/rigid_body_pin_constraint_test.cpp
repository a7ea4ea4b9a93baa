#include "engine/physics/rigid_body_pin_constraint.h"

#include "engine/physics/particle_math.h"
#include "engine/physics/particle_system.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::PhysicsRigidBodyParticle;
using engine::Quaternion;
using engine::RigidBodyPinConstraint;
using engine::Vec3;
using physics_test::expectNear;

Vec3 pinPoint(const PhysicsRigidBodyParticle& body, const Vec3& pin) {
    Vec3 p;
    engine::rotateByQuaternion(p, body.orientation, pin);
    engine::add3(p, body.position, p);
    return p;
}

Quaternion aboutAxis(const Vec3& axis, float angle) {
    return Quaternion{axis.x * std::sin(0.5f * angle), axis.y * std::sin(0.5f * angle),
                      axis.z * std::sin(0.5f * angle), std::cos(0.5f * angle)};
}

// The relative rotation qA* qB taken the short way, as the limits see it.
Quaternion relative(const Quaternion& qA, const Quaternion& qB) {
    Quaternion r;
    engine::conjugateMultiply(r, qA, qB);
    if (r.w < 0.0f) engine::negateVec4(r);
    return r;
}

TEST(RigidBodyPinConstraint, TwoEqualBodiesEachMoveHalfTheError) {
    PhysicsRigidBodyParticle a, b;
    a.setInertia(engine::ZeroPoint);
    b.setInertia(engine::ZeroPoint);
    a.position = Vec3{0.0f, 0.0f, 0.0f, 1.0f};
    b.position = Vec3{3.0f, 4.0f, 0.0f, 1.0f};
    a.velocity = Vec3{2.0f, 0.0f, 0.0f, 1.0f};
    RigidBodyPinConstraint pin;
    pin.attachBodies(&a, Vec3{0.5f, 0.0f, 0.0f, 1.0f}, &b, Vec3{-0.5f, 0.0f, 0.0f, 1.0f});
    pin.solve(0.01f, 1);
    // Error (0.5 - 2.5, -4, 0) split evenly.
    expectNear(a.position, Vec3{1.0f, 2.0f, 0.0f, 1.0f}, 1e-6f);
    expectNear(b.position, Vec3{2.0f, 2.0f, 0.0f, 1.0f}, 1e-6f);
    expectNear(pinPoint(a, pin.pinA), pinPoint(b, pin.pinB), 1e-6f);
    // The relative velocity at the pin is removed, the momentum shared.
    expectNear(a.velocity, Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 1e-6f);
    expectNear(b.velocity, Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 1e-6f);
}

TEST(RigidBodyPinConstraint, BodyWithoutInertiaPinnedToAWorldPointMovesTheWholeError) {
    PhysicsRigidBodyParticle body;
    body.setInertia(engine::ZeroPoint);
    body.setMass(3.0f);
    body.velocity = Vec3{0.0f, -5.0f, 0.0f, 1.0f};
    RigidBodyPinConstraint pin;
    pin.attachToWorldPoint(&body, engine::ZeroPoint, Vec3{0.0f, 1.0f, 0.0f, 1.0f});
    pin.solve(0.01f, 1);
    expectNear(body.position, Vec3{0.0f, 1.0f, 0.0f, 1.0f}, 1e-6f);
    expectNear(body.velocity, engine::ZeroPoint, 1e-6f);
}

TEST(RigidBodyPinConstraint, PinWithNoEffectiveMassMakesNoCorrection) {
    PhysicsRigidBodyParticle a, b;
    for (PhysicsRigidBodyParticle* body : {&a, &b}) {
        body->inverseMass = 0.0f;
        body->setInertia(engine::ZeroPoint);
    }
    b.position = Vec3{2.0f, 0.0f, 0.0f, 1.0f};
    RigidBodyPinConstraint pin;
    pin.attachBodies(&a, engine::ZeroPoint, &b, engine::ZeroPoint);
    pin.solve(0.01f, 1);
    expectNear(a.position, engine::ZeroPoint, 0.0f);
    expectNear(b.position, Vec3{2.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    EXPECT_TRUE(physics_test::isFinite(a.orientation));
    EXPECT_TRUE(physics_test::isFinite(b.velocity));

    RigidBodyPinConstraint world;
    world.attachToWorldPoint(&a, engine::ZeroPoint, Vec3{0.0f, 5.0f, 0.0f, 1.0f});
    world.solve(0.01f, 1);
    expectNear(a.position, engine::ZeroPoint, 0.0f);
}

TEST(RigidBodyPinConstraint, ZeroErrorLeavesBodiesUntouched) {
    PhysicsRigidBodyParticle body;
    body.position = Vec3{0.0f, -1.0f, 0.0f, 1.0f};
    body.orientation = aboutAxis(Vec3{0.0f, 0.0f, 1.0f, 1.0f}, 0.3f);
    const Quaternion before = body.orientation;
    RigidBodyPinConstraint pin;
    Vec3 offset;
    engine::rotateByQuaternion(offset, body.orientation, Vec3{0.0f, 1.0f, 0.0f, 1.0f});
    pin.attachToWorldPoint(&body, Vec3{0.0f, 1.0f, 0.0f, 1.0f}, pinPoint(body, Vec3{0.0f, 1.0f, 0.0f, 1.0f}));
    pin.solve(0.01f, 1);
    expectNear(body.orientation, before, 0.0f);
    EXPECT_EQ(body.orientation.w, before.w);
}

TEST(RigidBodyPinConstraint, RejectedAngleLimitsChangeNothing) {
    PhysicsRigidBodyParticle a, b;
    RigidBodyPinConstraint pin;
    pin.attachBodies(&a, engine::ZeroPoint, &b, engine::ZeroPoint);
    const Vec3 low{0.2f, 0.0f, 0.0f, 1.0f}, high{0.1f, 1.0f, 1.0f, 1.0f}; // x's minimum above its maximum
    EXPECT_EQ(pin.setAngleLimits(low, high, 1, 1, 1), 0);
    EXPECT_EQ(pin.constrainAngles, 0);

    // A loader that switches limiting on after a rejected set must not clamp every axis.
    pin.constrainAngles = 1;
    b.orientation = aboutAxis(Vec3{0.0f, 1.0f, 0.0f, 1.0f}, 1.2f);
    const Quaternion before = b.orientation;
    pin.solve(0.01f, 1);
    expectNear(pin.limitHit, engine::ZeroPoint, 0.0f);
    expectNear(b.orientation, before, 1e-6f);

    // After a valid set, a rejected one keeps it and keeps limiting on.
    pin.constrainAngles = 0;
    ASSERT_EQ(pin.setAngleLimits(Vec3{-0.5f, -0.5f, -0.5f, 1.0f}, Vec3{0.5f, 0.5f, 0.5f, 1.0f}, 1, 1, 1), 1);
    EXPECT_EQ(pin.constrainAngles, 1);
    const Vec3 minimum = pin.minLimit, maximum = pin.maxLimit;
    EXPECT_EQ(pin.setAngleLimits(low, high, 1, 1, 1), 0);
    EXPECT_EQ(pin.constrainAngles, 1);
    expectNear(pin.minLimit, minimum, 0.0f);
    expectNear(pin.maxLimit, maximum, 0.0f);
}

TEST(RigidBodyPinConstraint, LimitOnOneAxisClampsOnlyThatAxisAndRecordsTheHit) {
    PhysicsRigidBodyParticle a, b;
    RigidBodyPinConstraint pin;
    pin.attachBodies(&a, engine::ZeroPoint, &b, engine::ZeroPoint);
    pin.setAngleLimits(Vec3{-0.2f, -0.2f, -0.2f, 1.0f}, Vec3{0.4f, 0.2f, 0.2f, 1.0f}, 1, 0, 0);
    EXPECT_FLOAT_EQ(pin.maxLimit.y, engine::FltMax);
    EXPECT_FLOAT_EQ(pin.minLimit.z, -engine::FltMax);

    // 1 rad about y is free; 0.8 rad about x is over its 0.4 limit.
    b.orientation = aboutAxis(Vec3{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f);
    pin.solve(0.01f, 1);
    expectNear(pin.limitHit, engine::ZeroPoint, 0.0f);

    b.orientation = aboutAxis(Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 0.8f);
    b.angularVelocity = Vec3{2.0f, 0.0f, 0.0f, 1.0f};
    pin.solve(0.01f, 1);
    expectNear(pin.limitHit, Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    expectNear(pin.lastLimitHit, Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    const Quaternion r = relative(a.orientation, b.orientation);
    EXPECT_NEAR(r.x, std::sin(0.2f), 2e-3f);
    // The relative spin past the limit is shared out; equal bodies take half each.
    EXPECT_NEAR(b.angularVelocity.x, 1.0f, 1e-3f);
    EXPECT_NEAR(a.angularVelocity.x, 1.0f, 1e-3f);

    // A later solve inside the limits clears limitHit and keeps lastLimitHit.
    a.orientation = b.orientation = engine::IdentityQuaternion;
    pin.solve(0.01f, 1);
    expectNear(pin.limitHit, engine::ZeroPoint, 0.0f);
    expectNear(pin.lastLimitHit, Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
}

TEST(RigidBodyPinConstraint, LockedAxisAlwaysLosesRelativeSpin) {
    PhysicsRigidBodyParticle a, b;
    RigidBodyPinConstraint pin;
    pin.attachBodies(&a, engine::ZeroPoint, &b, engine::ZeroPoint);
    // A hinge about x: y and z locked at zero.
    pin.setAngleLimits(Vec3{-1.0f, 0.0f, 0.0f, 1.0f}, Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 1, 1, 1);
    b.orientation = aboutAxis(Vec3{0.0f, 0.0f, 1.0f, 1.0f}, 0.1f);
    b.angularVelocity = Vec3{0.5f, 0.0f, -3.0f, 1.0f}; // the z spin even points back inside
    pin.solve(0.01f, 1);
    EXPECT_NEAR(b.angularVelocity.z - a.angularVelocity.z, 0.0f, 1e-4f);
    EXPECT_NEAR(b.angularVelocity.x - a.angularVelocity.x, 0.5f, 1e-4f); // the free axis keeps it
}

TEST(RigidBodyPinConstraint, RotationPastHalfATurnIsTakenTheShortWay) {
    PhysicsRigidBodyParticle a, b;
    RigidBodyPinConstraint pin;
    pin.attachBodies(&a, engine::ZeroPoint, &b, engine::ZeroPoint);
    pin.setAngleLimits(Vec3{-0.5f, -0.5f, -0.5f, 1.0f}, Vec3{0.5f, 0.5f, 0.5f, 1.0f}, 1, 1, 1);
    // -0.3 rad about z written with w < 0: the same small rotation, inside the limits.
    Quaternion q = aboutAxis(Vec3{0.0f, 0.0f, 1.0f, 1.0f}, -0.3f);
    engine::negateVec4(q);
    b.orientation = q;
    pin.solve(0.01f, 1);
    expectNear(pin.limitHit, engine::ZeroPoint, 0.0f);
}

TEST(RigidBodyPinConstraint, OneBodyLimitsHoldRelativeToTheInitialOrientation) {
    PhysicsRigidBodyParticle body;
    RigidBodyPinConstraint pin;
    pin.attachToWorldPoint(&body, engine::ZeroPoint, engine::ZeroPoint);
    pin.setAngleLimits(Vec3{-0.4f, -0.4f, -0.4f, 1.0f}, Vec3{0.4f, 0.4f, 0.4f, 1.0f}, 1, 1, 1);
    body.orientation = aboutAxis(Vec3{0.0f, 0.0f, 1.0f, 1.0f}, -1.0f);
    body.angularVelocity = Vec3{0.0f, 1.0f, -2.0f, 1.0f};
    pin.solve(0.01f, 1);
    EXPECT_FLOAT_EQ(pin.limitHit.z, -1.0f);
    EXPECT_NEAR(body.orientation.z, -std::sin(0.2f), 1e-3f);
    EXPECT_FLOAT_EQ(body.angularVelocity.z, 0.0f); // it was driving further past the limit
    EXPECT_FLOAT_EQ(body.angularVelocity.y, 1.0f);
}

TEST(RigidBodyPinConstraint, MovingTargetFollowsItsSources) {
    PhysicsRigidBodyParticle body;
    body.setInertia(engine::ZeroPoint);
    Vec3 target{1.0f, 2.0f, 3.0f, 1.0f}, targetVelocity{0.0f, 0.0f, 4.0f, 1.0f};
    RigidBodyPinConstraint pin;
    pin.attachToMovingPoint(&body, engine::ZeroPoint, &target, &targetVelocity);
    pin.solve(0.01f, 1);
    expectNear(body.position, target, 1e-6f);
    expectNear(body.velocity, targetVelocity, 1e-6f);
    target.x = -1.0f;
    pin.solve(0.01f, 1);
    expectNear(body.position, target, 1e-6f);
}

TEST(RigidBodyPinConstraint, JointTorqueDampingFollowsBodyBInertia) {
    PhysicsRigidBodyParticle a, b;
    b.setInertia(Vec3{2.0f, 1.0f, 0.5f, 1.0f});
    RigidBodyPinConstraint pin;
    pin.attachBodies(&a, engine::ZeroPoint, &b, engine::ZeroPoint);
    pin.setJointTorque(Vec3{8.0f, -1.0f, 2.0f, 1.0f}, Vec3{1.0f, 1.0f, 0.5f, 1.0f}, 0.7f);
    expectNear(pin.jointTorqueDamping, Vec3{8.0f, 0.0f, 1.0f, 1.0f}, 1e-6f);
    EXPECT_FLOAT_EQ(pin.maxJointTorqueAngle, 0.7f);

    // Pinned to the world there is no body B: the one body's inertia sets the scale.
    PhysicsRigidBodyParticle alone;
    alone.setInertia(Vec3{4.0f, 4.0f, 4.0f, 1.0f});
    RigidBodyPinConstraint world;
    world.attachToWorldPoint(&alone, engine::ZeroPoint, engine::ZeroPoint);
    world.setJointTorque(Vec3{1.0f, 1.0f, 1.0f, 1.0f}, Vec3{1.0f, 0.0f, 1.0f, 1.0f}, 0.0f);
    expectNear(world.jointTorqueDamping, Vec3{4.0f, 0.0f, 4.0f, 1.0f}, 1e-6f);
}

// A slender bar hung from a pin at its top end swings with 2 pi sqrt((I + m L^2) / (m g L)).
TEST(RigidBodyPinConstraint, PendulumOnAPinSwingsWithItsPhysicalPeriod) {
    constexpr float mass = 2.0f, length = 3.0f, inertiaZ = 0.5f;
    auto system = physics_test::makeSystem();
    system.simulationRate = 115.0f;
    system.iterations = 4;
    auto* bar = new PhysicsRigidBodyParticle;
    bar->setMass(mass);
    bar->setInertia(Vec3{inertiaZ, inertiaZ, inertiaZ, 1.0f});
    // Hanging 0.1 rad out from straight down under the pin at the origin.
    const float start = 0.1f;
    bar->setInitialPosition(Vec3{length * std::sin(start), -length * std::cos(start), 0.0f, 1.0f});
    bar->setInitialOrientation(aboutAxis(Vec3{0.0f, 0.0f, 1.0f, 1.0f}, start), engine::ZeroPoint);
    bar->reset();
    system.addParticle(bar);
    physics_test::GravityListener gravity(system);
    auto* force = new engine::ParticleCallbackForce;
    force->setListener(&gravity);
    system.addForce(force);
    auto* pin = new RigidBodyPinConstraint;
    pin->attachToWorldPoint(bar, Vec3{0.0f, length, 0.0f, 1.0f}, engine::ZeroPoint);
    system.addConstraint(pin);

    std::vector<double> crossings;
    double t = 0.0;
    const float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 300; ++frame) {
        const float before = bar->position.x;
        system.step(dt);
        const float after = bar->position.x;
        if (before > 0.0f && after <= 0.0f) crossings.push_back(t + dt * before / (before - after));
        t += dt;
        ASSERT_NEAR(engine::length3(pinPoint(*bar, pin->pinA)), 0.0f, 1e-3f);
    }
    ASSERT_GE(crossings.size(), 3u);
    const double period = (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
    const double expected =
        2.0 * engine::Pi *
        std::sqrt((inertiaZ + mass * length * length) / (mass * physics_test::Gravity * length));
    EXPECT_NEAR(period, expected, 0.01 * expected);
}

// Five bodies hung in a chain from a world pin, each joint limited to +-0.5 rad per axis,
// dropped sideways from a bent pose: ten seconds later every joint is still within its
// limits, every pin holds and nothing has blown up.
TEST(RigidBodyPinConstraint, RagdollChainStaysWithinItsLimits) {
    constexpr int links = 5;
    constexpr float halfLength = 0.75f;
    constexpr float limit = 0.5f;
    auto system = engine::ParticleSystem(nullptr, links, 2, 1, 2, links, 2, 4, 2);
    system.simulationRate = 115.0f;
    // A chain converges one joint per pass at best; ragdoll files ask for several passes.
    system.iterations = 10;
    std::vector<PhysicsRigidBodyParticle*> bodies;
    std::vector<RigidBodyPinConstraint*> joints;
    const Vec3 up{0.0f, halfLength, 0.0f, 1.0f}, down{0.0f, -halfLength, 0.0f, 1.0f};
    for (int i = 0; i < links; ++i) {
        auto* body = new PhysicsRigidBodyParticle;
        body->setMass(0.5f + 0.25f * static_cast<float>(i));
        body->setInertia(Vec3{0.1f, 0.02f, 0.1f, 1.0f});
        body->setAngularRateDamping(Vec3{0.995f, 0.995f, 0.995f, 1.0f});
        // Laid out horizontally along +x, so the fall swings every joint hard.
        body->setInitialPosition(Vec3{(2.0f * static_cast<float>(i) + 1.0f) * halfLength, 0.0f, 0.0f, 1.0f});
        body->setInitialOrientation(aboutAxis(Vec3{0.0f, 0.0f, 1.0f, 1.0f}, 0.5f * engine::Pi),
                                    Vec3{0.3f, 0.0f, 0.0f, 1.0f});
        body->reset();
        system.addParticle(body);
        bodies.push_back(body);
    }
    physics_test::GravityListener gravity(system);
    auto* force = new engine::ParticleCallbackForce;
    force->setListener(&gravity);
    system.addForce(force);

    auto* top = new RigidBodyPinConstraint;
    Vec3 anchor;
    engine::rotateByQuaternion(anchor, bodies[0]->orientation, up);
    engine::add3(anchor, bodies[0]->position, anchor);
    top->attachToWorldPoint(bodies[0], up, anchor);
    system.addConstraint(top);
    for (int i = 1; i < links; ++i) {
        auto* joint = new RigidBodyPinConstraint;
        joint->attachBodies(bodies[i - 1], down, bodies[i], up);
        system.addConstraint(joint);
        joint->setAngleLimits(Vec3{-limit, -limit, -limit, 1.0f}, Vec3{limit, limit, limit, 1.0f}, 1, 1, 1);
        joints.push_back(joint);
    }

    const float bound = std::sin(0.5f * limit);
    float worstPin = 0.0f, worstAngle = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        system.step(1.0f / 30.0f);
        for (const PhysicsRigidBodyParticle* body : bodies) {
            ASSERT_TRUE(physics_test::isFinite(body->position));
            ASSERT_TRUE(physics_test::isFinite(body->orientation));
            ASSERT_LT(engine::length3(body->velocity), 100.0f);
        }
        for (const RigidBodyPinConstraint* joint : joints) {
            Vec3 gap;
            engine::sub3(gap, pinPoint(*joint->bodyA, joint->pinA), pinPoint(*joint->bodyB, joint->pinB));
            worstPin = std::max(worstPin, engine::length3(gap));
            const Quaternion r = relative(joint->bodyA->orientation, joint->bodyB->orientation);
            for (float c : {r.x, r.y, r.z})
                worstAngle = std::max(worstAngle, std::fabs(c) - bound);
        }
    }
    EXPECT_LT(worstPin, 0.1f);    // of 1.5 ft links
    EXPECT_LT(worstAngle, 0.01f); // about 0.02 rad past a limit at worst
    // The chain ends hanging below its anchor.
    EXPECT_LT(bodies.back()->position.y, anchor.y - 3.0f);
}

} // namespace
