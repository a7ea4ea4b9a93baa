#include "engine/physics/body_torsion_spring.h"
#include "engine/physics/particle_force.h"

#include "engine/core/data/param_file.h"
#include "engine/physics/particle_math.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::BodyTorsionSpring;
using engine::PhysicsRigidBodyParticle;
using engine::Quaternion;
using engine::Vec3;
using physics_test::expectNear;

TEST(ParticleConstantForce, SourceIsReadAtEverySubstep) {
    auto system = physics_test::makeSystem();
    system.simulationRate = 1.0f;
    auto* p = new engine::PhysicsParticle;
    system.addParticle(p);
    Vec3 source{1.0f, 0.0f, 0.0f, 1.0f};
    auto* force = new engine::ParticleConstantForce;
    force->attach(&source, p);
    system.addForce(force);

    struct Changer : engine::PostProcessListener {
        Vec3* source;
        void postProcess(float) override { source->x = 3.0f; }
    } changer;
    changer.source = &source;
    system.addPostProcessListener(&changer);

    system.step(0.5f); // one sub-step with 1
    EXPECT_FLOAT_EQ(p->lastForce.x, 1.0f);
    system.step(0.5f); // the change acts from the next sub-step
    EXPECT_FLOAT_EQ(p->lastForce.x, 3.0f);

    force->attach(nullptr, p);
    force->vector = Vec3{0.0f, -2.0f, 0.0f, 1.0f};
    system.step(0.5f);
    expectNear(p->lastForce, Vec3{0.0f, -2.0f, 0.0f, 1.0f}, 0.0f);
    force->setEnabled(0);
    system.step(0.5f);
    expectNear(p->lastForce, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
    force->setEnabled(1);
    p->setEnabled(0);
    force->apply(0.5f);
    expectNear(p->force, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
}

TEST(ParticleCallbackForce, CallsItsListenerWithTheSubstepOrNothingWithoutOne) {
    struct Recorder : engine::ForceListener {
        std::vector<float> steps;
        void applyForces(float h) override { steps.push_back(h); }
    } recorder;
    engine::ParticleCallbackForce force;
    force.apply(0.25f);
    force.setListener(&recorder);
    force.setEnabled(0); // the listener's owner decides, not the flag
    force.apply(0.5f);
    EXPECT_EQ(recorder.steps, (std::vector<float>{0.5f}));
}

TEST(BodyTorsionSpring, StiffnessAndDampingScaleWithInertia) {
    PhysicsRigidBodyParticle body;
    body.setInertia(Vec3{2.0f, 1.0f, 1.0f, 1.0f});
    BodyTorsionSpring spring;
    spring.body = &body;
    spring.setParameters(Vec3{4.0f, 0.0f, 9.0f, 1.0f}, Vec3{1.0f, 0.0f, 0.5f, 1.0f});
    expectNear(spring.spring, Vec3{8.0f, 0.0f, 9.0f, 1.0f}, 0.0f);
    expectNear(spring.damping, Vec3{8.0f, 0.0f, 3.0f, 1.0f}, 1e-6f); // 2 sqrt(2 x 8) x 1
}

TEST(BodyTorsionSpring, ReadsItsVectorsFromTheSelectedSection) {
    PhysicsRigidBodyParticle body;
    body.setInertia(Vec3{2.0f, 1.0f, 1.0f, 1.0f});
    BodyTorsionSpring spring;
    spring.body = &body;
    engine::ParamFile file;
    ASSERT_EQ(file.loadText("[Force1]\nSpring = 4, 0, 1\nDamping = 1, 0, 0\n[Force2]\nSpring = 1, 1, 1\n"),
              1);
    ASSERT_EQ(file.selectSection("Force1"), 1);
    spring.readParameters(&file);
    expectNear(spring.spring, Vec3{8.0f, 0.0f, 1.0f, 1.0f}, 0.0f);
    expectNear(spring.damping, Vec3{8.0f, 0.0f, 0.0f, 1.0f}, 1e-6f);
    ASSERT_EQ(file.selectSection("Force2"), 1);
    spring.readParameters(&file); // no damping key: none
    expectNear(spring.damping, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f);
}

TEST(BodyTorsionSpring, AtRestOnlyDampsSpinAboutBodyX) {
    PhysicsRigidBodyParticle body;
    body.setInertia(Vec3{2.0f, 1.0f, 1.0f, 1.0f});
    BodyTorsionSpring spring;
    spring.body = &body;
    spring.setParameters(Vec3{4.0f, 4.0f, 4.0f, 1.0f}, Vec3{1.0f, 1.0f, 1.0f, 1.0f});
    body.angularVelocity = Vec3{0.5f, 3.0f, 3.0f, 1.0f};
    spring.apply(0.01f);
    expectNear(body.torque, Vec3{-spring.damping.x * 0.5f, 0.0f, 0.0f, 1.0f}, 1e-5f);
    body.torque = engine::ZeroPoint;
    body.setEnabled(0);
    spring.apply(0.01f);
    expectNear(body.torque, engine::ZeroPoint, 0.0f);
}

// Undamped, the spring swings the body about its rest orientation at sqrt(stiffness).
TEST(BodyTorsionSpring, SwingsWithTheNaturalPeriodOfItsStiffness) {
    auto system = physics_test::makeSystem();
    system.simulationRate = 115.0f;
    auto* body = new PhysicsRigidBodyParticle;
    body->setInertia(Vec3{1.0f, 1.0f, 3.0f, 1.0f});
    body->setInitialOrientation(engine::IdentityQuaternion, Vec3{0.0f, 0.0f, 0.3f, 1.0f});
    body->reset();
    system.addParticle(body);
    auto* spring = new BodyTorsionSpring;
    spring->body = body;
    const float stiffness = 16.0f; // period 2 pi / 4
    spring->setParameters(Vec3{0.0f, 0.0f, stiffness, 1.0f}, engine::ZeroPoint);
    system.addForce(spring);

    // The spin about z changes sign every half period.
    std::vector<double> reversals;
    double t = 0.0;
    const float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 120; ++frame) {
        const float before = body->angularVelocity.z;
        system.step(dt);
        const float after = body->angularVelocity.z;
        if ((before > 0.0f) != (after > 0.0f)) reversals.push_back(t + dt * before / (before - after));
        t += dt;
    }
    ASSERT_GE(reversals.size(), 4u);
    const double halfPeriod =
        (reversals.back() - reversals.front()) / static_cast<double>(reversals.size() - 1);
    EXPECT_NEAR(2.0 * halfPeriod, 2.0 * engine::Pi / std::sqrt(stiffness), 0.02);
    // Amplitude w0 / sqrt(k): 0.075 rad about z; nothing about x or y.
    EXPECT_NEAR(std::fabs(body->orientation.x), 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(body->orientation.y), 0.0f, 1e-4f);
    EXPECT_LE(std::fabs(body->orientation.z), std::sin(0.5f * 0.075f) * 1.1f);
}

} // namespace
