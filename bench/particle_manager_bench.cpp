// The CPU particle step against the 33 ms frame budget, with 20,000 live particles: the
// manager's ageing and motion alone (moving, growing, drag, gravity and the ground every
// second frame), and the steady state of generic emitters that make as many particles
// each step as retire. Reports milliseconds per 1/30 s step.
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/particle_emitter_params.h"
#include "engine/render/tests/particle_test_support.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace engine;

constexpr float Step = 1.0f / 30.0f;

void particleStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    particle_test::World world({}, count);
    // Far below: the particles fall for good and the ground is asked every second frame.
    world.ground.height = -1.0e9f;
    ParticleManager& m = *world.manager;
    for (int i = 0; i < count; ++i) {
        Particle* p = m.freeParticle();
        p->position = Vec3{static_cast<float>(i % 100), 10.0f, static_cast<float>(i / 100), 1.0f};
        p->velocity = Vec3{1.0f, 20.0f, 0.5f, 0.0f};
        p->life = 1.0e12f;
        p->inverseLife = 1.0e-12f;
        p->size = 1.0f;
        p->growthRate = 0.5f;
        p->drag = 0.2f;
        p->gravityMultiplier = 1.0f;
        p->restitution = 0.5f;
        p->flags = ParticleMoves | ParticleGrows | ParticleDrag | ParticleGravity | ParticleTerrain;
        m.addLive();
    }
    for (auto _ : state)
        m.tick(Step);
    state.counters["live"] = static_cast<double>(m.liveCount());
}
BENCHMARK(particleStep)->Arg(20000)->Unit(benchmark::kMillisecond);

void emittersAtSteadyState(benchmark::State& state) {
    // Ten moving emitters of 1000 particles a second living 2 s: 20,000 live particles.
    const std::string dust =
        writeEmitterParameterFile(ParticleEmitterKind::Generic, {{"MinimumEmitRate", "1000"},
                                                                 {"MaximumEmitRate", "1000"},
                                                                 {"MinimumLife", "2000"},
                                                                 {"MaximumLife", "2000"},
                                                                 {"ParticlesToDistanceRatio", "0"},
                                                                 {"HasVelocity", "1"},
                                                                 {"Gravity", "1"},
                                                                 {"GravityMultiplier", "0.2"},
                                                                 {"Grows", "1"},
                                                                 {"HasDrag", "1"},
                                                                 {"Drag", "0.5"},
                                                                 {"GroundLevel", "0"},
                                                                 {"MaximumEmitPointExtent", "2, 1, 2"},
                                                                 {"MinimumVelocityNoise", "-3, 0, -3"},
                                                                 {"MaximumVelocityNoise", "3, 6, 3"},
                                                                 {"UseViewDependentCull", "0"}});
    particle_test::World world(particle_test::Files{{"dust.txt", dust}}, 21000);
    std::vector<GenericParticleEmitter*> emitters;
    for (int i = 0; i < 10; ++i) {
        auto* e = new GenericParticleEmitter(true);
        e->init(world.manager, "dust.txt", nullptr, nullptr, 0, -1, 1, 1, nullptr, 0);
        e->start();
        emitters.push_back(e);
    }
    Vec3 at{0, 0, 0, 1};
    auto frame = [&] {
        at.x += 0.5f;
        for (std::size_t i = 0; i < emitters.size(); ++i) {
            const Vec3 here{at.x, 0.0f, 20.0f * static_cast<float>(i), 1.0f};
            emitters[i]->setPosition(&here);
            emitters[i]->tick(Step);
        }
        world.manager->tick(Step);
    };
    for (int i = 0; i < 90; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.counters["live"] = static_cast<double>(world.manager->liveCount());
    for (GenericParticleEmitter* e : emitters)
        e->release();
}
BENCHMARK(emittersAtSteadyState)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
