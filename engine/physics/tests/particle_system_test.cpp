#include "engine/physics/particle_system.h"

#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::ParticleConstraint;
using engine::ParticleForce;
using engine::ParticleSystem;
using engine::PhysicsParticle;
using engine::Vec3;
using physics_test::Gravity;

using Log = std::vector<std::string>;

std::string event(const char* what, float value) {
    return std::string(what) + " " + std::to_string(value);
}

class LoggingParticle : public PhysicsParticle {
public:
    LoggingParticle(Log& log, std::string name, bool* destroyed = nullptr)
        : log_(log), name_(std::move(name)), destroyed_(destroyed) {}
    ~LoggingParticle() override {
        if (destroyed_) *destroyed_ = true;
    }
    void integrate(float h) override {
        log_.push_back(event(("integrate " + name_).c_str(), h));
        PhysicsParticle::integrate(h);
    }
    void endSubstep() override {
        log_.push_back("end " + name_);
        PhysicsParticle::endSubstep();
    }
    void reset() override {
        log_.push_back("reset " + name_);
        PhysicsParticle::reset();
    }

private:
    Log& log_;
    std::string name_;
    bool* destroyed_;
};

class LoggingForce : public ParticleForce {
public:
    LoggingForce(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void apply(float h) override { log_.push_back(event(("force " + name_).c_str(), h)); }

private:
    Log& log_;
    std::string name_;
};

class LoggingConstraint : public ParticleConstraint {
public:
    LoggingConstraint(Log& log, std::string name)
        : ParticleConstraint(engine::ConstraintPin), log_(log), name_(std::move(name)) {}
    void solve(float h, std::int32_t firstPass) override {
        log_.push_back("solve " + name_ + " first=" + std::to_string(firstPass) + " " + std::to_string(h));
    }

private:
    Log& log_;
    std::string name_;
};

class LoggingListener : public engine::PreProcessListener, public engine::PostProcessListener {
public:
    explicit LoggingListener(Log& log) : log_(log) {}
    void preProcess(float dt) override { log_.push_back(event("pre", dt)); }
    void postProcess(float dt) override { log_.push_back(event("post", dt)); }

private:
    Log& log_;
};

struct SubstepCase {
    float dt;
    float rate;
    int substeps;
};

class SubstepCount : public ::testing::TestWithParam<SubstepCase> {};

TEST_P(SubstepCount, IsTruncatedProductPlusOne) {
    auto system = physics_test::makeSystem();
    system.simulationRate = GetParam().rate;
    EXPECT_EQ(system.substepCount(GetParam().dt), GetParam().substeps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubstepCount,
    ::testing::Values(SubstepCase{1.0f / 30.0f, 55.0f, 2},  // the default rate at the game step
                      SubstepCase{1.0f / 30.0f, 115.0f, 4}, // the race's rate
                      SubstepCase{1.0f / 30.0f, 120.0f, 5}, SubstepCase{0.0f, 55.0f, 1},
                      SubstepCase{0.5f, 100.0f, 51}, // an exact integer product gives one more
                      SubstepCase{1.5f, 1.0f, 2}, SubstepCase{-0.5f, 1.0f, 1}, SubstepCase{-1.0f, 1.0f, 0},
                      SubstepCase{-3.0f, 1.0f, 0},
                      SubstepCase{std::numeric_limits<float>::quiet_NaN(), 55.0f, 0},
                      SubstepCase{std::numeric_limits<float>::infinity(), 55.0f, 0},
                      SubstepCase{1e30f, 55.0f, 0}));

TEST(ParticleSystemStep, RunsListenersForcesParticlesAndPassesInFixedOrder) {
    Log log;
    auto system = physics_test::makeSystem();
    system.simulationRate = 1.0f;
    system.iterations = 3;
    LoggingListener listener(log);
    system.addPreProcessListener(&listener);
    system.addPostProcessListener(&listener);
    system.addParticle(new LoggingParticle(log, "a"));
    auto* off = new LoggingParticle(log, "off");
    off->enabled = 0;
    system.addParticle(off);
    system.addParticle(new LoggingParticle(log, "b"));
    system.addForce(new LoggingForce(log, "f"));
    system.addForce(new LoggingForce(log, "g"));
    system.addConstraint(new LoggingConstraint(log, "c"));
    system.addConstraint(new LoggingConstraint(log, "d"));

    system.step(1.5f); // two sub-steps of 0.75

    const std::string h = std::to_string(0.75f);
    Log substep = {"force f " + h, "force g " + h, "integrate a " + h, "end a", "integrate b " + h, "end b"};
    for (int pass = 0; pass < 3; ++pass) {
        const std::string first = pass == 0 ? "1" : "0";
        substep.push_back("solve c first=" + first + " " + h);
        substep.push_back("solve d first=" + first + " " + h);
    }
    Log expected = {event("pre", 1.5f)};
    for (int s = 0; s < 2; ++s)
        expected.insert(expected.end(), substep.begin(), substep.end());
    expected.push_back(event("post", 1.5f));
    EXPECT_EQ(log, expected);
}

TEST(ParticleSystemStep, ZeroFrameTimeRunsOneSubstepOfLengthZero) {
    Log log;
    auto system = physics_test::makeSystem();
    system.addParticle(new LoggingParticle(log, "a"));
    system.addForce(new LoggingForce(log, "f"));
    system.addConstraint(new LoggingConstraint(log, "c"));
    system.step(0.0f);
    const std::string zero = std::to_string(0.0f);
    EXPECT_EQ(log, (Log{"force f " + zero, "integrate a " + zero, "end a", "solve c first=1 " + zero}));
}

TEST(ParticleSystemStep, DoesNothingWithoutAnActiveParticleButListenersRunWithoutSubsteps) {
    Log log;
    auto system = physics_test::makeSystem();
    LoggingListener listener(log);
    system.addPreProcessListener(&listener);
    system.addPostProcessListener(&listener);
    system.addForce(new LoggingForce(log, "f"));
    system.addConstraint(new LoggingConstraint(log, "c"));
    auto* p = new LoggingParticle(log, "a");
    system.addParticle(p);
    system.deactivateParticle(p);
    system.step(1.0f / 30.0f);
    EXPECT_TRUE(log.empty());

    // A frame time that gives no sub-step still calls both listeners.
    system.activateParticle(p);
    system.simulationRate = 1.0f;
    system.step(-2.0f);
    EXPECT_EQ(log, (Log{event("pre", -2.0f), event("post", -2.0f)}));
}

TEST(ParticleSystemMembers, AddingTwiceKeepsOneEntryAndTheFirstIndex) {
    Log log;
    auto system = physics_test::makeSystem();
    auto* a = new LoggingParticle(log, "a");
    auto* b = new LoggingParticle(log, "b");
    EXPECT_EQ(system.addParticle(a), 1);
    EXPECT_EQ(system.addParticle(b), 1);
    EXPECT_EQ(system.addParticle(a), 0);
    EXPECT_EQ(system.particleCount(), 2);
    EXPECT_EQ(system.activeParticles().size(), 2u);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);

    auto* f = new LoggingForce(log, "f");
    EXPECT_EQ(system.addForce(f), 1);
    EXPECT_EQ(system.addForce(f), 0);
    EXPECT_EQ(system.forceCount(), 1);
    EXPECT_EQ(system.activeForces().size(), 1u);
    EXPECT_EQ(system.addParticle(nullptr), 0);
}

TEST(ParticleSystemMembers, RemovingAParticleMovesTheLastIntoItsSlotAndItsIndexFollows) {
    Log log;
    auto system = physics_test::makeSystem();
    PhysicsParticle* p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = new LoggingParticle(log, std::to_string(i));
        system.addParticle(p[i]);
    }
    std::unique_ptr<PhysicsParticle> removed = system.removeParticle(p[1]);
    ASSERT_EQ(removed.get(), p[1]);
    EXPECT_EQ(removed->index, -1);
    ASSERT_EQ(system.particleCount(), 3);
    EXPECT_EQ(system.particle(1), p[3]);
    for (int i = 0; i < system.particleCount(); ++i)
        EXPECT_EQ(system.particle(i)->index, i);
    EXPECT_EQ(system.activeParticles().size(), 3u);
    EXPECT_EQ(system.removeParticle(p[1]), nullptr);

    // A particle added afterwards takes the next free slot without clashing.
    auto* late = new LoggingParticle(log, "late");
    system.addParticle(late);
    EXPECT_EQ(late->index, 3);
    EXPECT_EQ(system.particle(3), late);
}

TEST(ParticleSystemMembers, DestructionDeletesOwnedParticlesAndResetReachesInactiveOnes) {
    Log log;
    bool destroyed = false;
    {
        auto system = physics_test::makeSystem();
        auto* p = new LoggingParticle(log, "a", &destroyed);
        system.addParticle(p);
        system.deactivateParticle(p);
        EXPECT_EQ(system.deactivateParticle(p), 0);
        system.resetParticles();
        EXPECT_EQ(log, (Log{"reset a"}));
    }
    EXPECT_TRUE(destroyed);
}

TEST(ParticleSystemMembers, DeactivatedForceIsNotAppliedAndRemovedForceIsHandedBack) {
    Log log;
    auto system = physics_test::makeSystem();
    system.addParticle(new LoggingParticle(log, "a"));
    auto* f = new LoggingForce(log, "f");
    system.addForce(f);
    system.deactivateForce(f);
    system.step(0.0f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "force f " + std::to_string(0.0f)), 0);
    system.activateForce(f);
    std::unique_ptr<ParticleForce> removed = system.removeForce(f);
    EXPECT_EQ(removed.get(), f);
    EXPECT_EQ(system.forceCount(), 0);
    EXPECT_TRUE(system.activeForces().empty());
}

// One second of sub-steps under gravity: constant acceleration integrates exactly.
TEST(ParticleSystemMotion, FreeFallOverOneSecondMatchesClosedForm) {
    auto system = physics_test::makeSystem();
    system.simulationRate = 115.0f;
    auto* p = new PhysicsParticle;
    p->setMass(2.0f);
    p->setInitialPosition(Vec3{0.0f, 100.0f, 0.0f, 1.0f});
    p->setInitialVelocity(Vec3{3.0f, 0.0f, 0.0f, 1.0f});
    p->reset();
    system.addParticle(p);
    physics_test::GravityListener gravity(system);
    auto* force = new engine::ParticleCallbackForce;
    force->setListener(&gravity);
    system.addForce(force);

    for (int frame = 0; frame < 30; ++frame)
        system.step(1.0f / 30.0f);

    physics_test::expectNear(p->position, Vec3{3.0f, 100.0f - 0.5f * Gravity, 0.0f, 1.0f}, 2e-3f);
    physics_test::expectNear(p->velocity, Vec3{3.0f, -Gravity, 0.0f, 1.0f}, 2e-3f);
    EXPECT_NEAR(p->lastForce.y, -2.0f * Gravity, 1e-4f);
    EXPECT_FLOAT_EQ(p->force.y, 0.0f);
}

class LinearSpring : public engine::ForceListener {
public:
    LinearSpring(PhysicsParticle& p, float k) : p_(p), k_(k) {}
    void applyForces(float) override { p_.addForce(Vec3{-k_ * p_.position.x, 0.0f, 0.0f, 1.0f}); }

private:
    PhysicsParticle& p_;
    float k_;
};

TEST(ParticleSystemMotion, SpringMassOscillatesWithItsNaturalPeriod) {
    constexpr float mass = 0.5f;
    constexpr float period = 0.8f;
    const float k = mass * 4.0f * engine::Pi * engine::Pi / (period * period);
    auto system = physics_test::makeSystem();
    system.simulationRate = 115.0f;
    auto* p = new PhysicsParticle;
    p->setMass(mass);
    p->setInitialPosition(Vec3{1.0f, 0.0f, 0.0f, 1.0f});
    p->reset();
    system.addParticle(p);
    LinearSpring spring(*p, k);
    auto* force = new engine::ParticleCallbackForce;
    force->setListener(&spring);
    system.addForce(force);

    // Times of the downward zero crossings of x, interpolated within a frame.
    std::vector<double> crossings;
    double t = 0.0;
    constexpr float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 150; ++frame) {
        const float before = p->position.x;
        system.step(dt);
        const float after = p->position.x;
        if (before > 0.0f && after <= 0.0f) crossings.push_back(t + dt * before / (before - after));
        t += dt;
    }
    ASSERT_GE(crossings.size(), 5u);
    const double measured =
        (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
    EXPECT_NEAR(measured, period, 0.005 * period);
    // The first crossing comes a quarter period in.
    EXPECT_NEAR(crossings.front(), 0.25 * period, 0.01 * period);
    EXPECT_NEAR(std::fabs(p->position.x), std::fabs(std::cos(2.0 * engine::Pi * t / period)), 0.05);
}

} // namespace
