// Cost of one particle-system sub-step for many rigid bodies joined by rigid-body pins, to
// budget vehicle and rider counts against the 1/30 s frame. Reports the time per particle.
#include "engine/physics/particle_force.h"
#include "engine/physics/particle_system.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/rigid_body_pin_constraint.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace engine;

class Gravity : public ForceListener {
public:
    explicit Gravity(ParticleSystem& system) : system_(system) {}
    void applyForces(float) override {
        for (int i = 0; i < system_.particleCount(); ++i) {
            PhysicsParticle* p = system_.particle(i);
            p->force.y -= p->mass * 32.2f;
        }
    }

private:
    ParticleSystem& system_;
};

// Chains of ten links, each link pinned to the one before it with angle limits and the first
// of each chain pinned to the world: one pin per body.
void substep(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    ParticleSystem system(nullptr, bodies, 2, 1, 2, bodies, 2, 4, 2);
    system.simulationRate = 115.0f;
    system.iterations = static_cast<int>(state.range(1));
    Gravity gravity(system);
    auto* force = new ParticleCallbackForce;
    force->setListener(&gravity);
    system.addForce(force);
    const Vec3 up{0.0f, 0.5f, 0.0f, 1.0f}, down{0.0f, -0.5f, 0.0f, 1.0f};
    PhysicsRigidBodyParticle* previous = nullptr;
    for (int i = 0; i < bodies; ++i) {
        auto* body = new PhysicsRigidBodyParticle;
        body->setMass(1.0f);
        body->setInertia(Vec3{0.1f, 0.05f, 0.1f, 1.0f});
        const int link = i % 10;
        body->setInitialPosition(
            Vec3{static_cast<float>(i / 10) * 3.0f, -static_cast<float>(link), 0.0f, 1.0f});
        body->setInitialOrientation(Quaternion{0.0f, 0.0f, 0.0f, 1.0f}, Vec3{0.2f, 0.1f, 0.3f, 1.0f});
        body->reset();
        system.addParticle(body);
        auto* pin = new RigidBodyPinConstraint;
        if (link == 0) {
            pin->attachToWorldPoint(body, up, Vec3{body->position.x, 0.5f, 0.0f, 1.0f});
        } else {
            pin->attachBodies(previous, down, body, up);
            pin->setAngleLimits(Vec3{-0.5f, -0.5f, -0.5f, 1.0f}, Vec3{0.5f, 0.5f, 0.5f, 1.0f}, 1, 1, 1);
        }
        system.addConstraint(pin);
        previous = body;
    }
    // A frame time that makes exactly one sub-step at 115 per second.
    const float dt = 0.5f / system.simulationRate;
    for (int warm = 0; warm < 115; ++warm)
        system.step(dt);
    for (auto _ : state) {
        system.step(dt);
        benchmark::ClobberMemory();
    }
    // Seconds per particle and sub-step.
    state.counters["per_particle"] =
        benchmark::Counter(static_cast<double>(bodies),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * bodies);
}

BENCHMARK(substep)
    ->ArgNames({"bodies", "iterations"})
    ->Args({1000, 1})
    ->Args({1000, 4})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
