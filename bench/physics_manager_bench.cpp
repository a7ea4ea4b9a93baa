// One race physics step against the 33 ms frame budget: eight bodies of 50 rays each
// sliding and bouncing on a 257 by 257 height field, stepped by the physics manager at 115
// sub-steps per second (4 sub-steps per 1/30 s step). Reports milliseconds per step.
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/world/velmiran_object.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace engine;
using physics_world::v;

void raceStep(benchmark::State& state) {
    buildMathTables();
    const int bodies = static_cast<int>(state.range(0));
    physics_world::World world(0.0f, 257);
    world.addFiles({{"Col\\crate50m.col", physics_world::boxRaySet(1.0f, 0.5f, 2.0f, 50)}});
    PhysicsManager manager(true, 32, 32);
    manager.particleSystem.simulationRate = 115.0f;

    ParamFile file;
    // Never at rest and never reset, so every step does the full work.
    file.loadText("[Crate]\nWeight = 386.4\nSpeedThreshold = 0\nResetOffEdgeOfWorld = 0\n");
    file.selectSection("Crate");
    std::vector<VelmiranObject*> nodes;
    std::vector<std::unique_ptr<PhysicsObject>> objects;
    for (int i = 0; i < bodies; ++i) {
        auto* node = new VelmiranObject(true);
        node->setOwnBounds(v(0, 0, 0), v(1.0f, 0.5f, 2.0f), 2.3f);
        node->setLocalPosition(-200.0f + 50.0f * static_cast<float>(i), 0.6f, 0.0f);
        auto body = std::make_unique<PhysicsObject>(true);
        body->createWithObject(node, &world.terrain, 0, "crate50", nullptr, world.zone, &manager, nullptr,
                               nullptr);
        body->readParameters(&file);
        body->activate();
        body->body()->velocity = v(3.0f, 0.0f, 20.0f);
        nodes.push_back(node);
        objects.push_back(std::move(body));
    }
    for (auto _ : state) {
        manager.tick(1.0f / 30.0f);
        // Keep them moving without leaving the ground.
        for (auto& o : objects) {
            PhysicsRigidBodyParticle& p = *o->body();
            if (p.position.z > 400.0f || p.position.z < -400.0f) p.velocity.z = -p.velocity.z;
        }
    }
    objects.clear();
    for (VelmiranObject* n : nodes)
        n->release();
}
BENCHMARK(raceStep)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
