// One physics sub-step of each aircraft's own models: the biplane's aero, engine and three
// wheels (rolling on bumps, so that the struts work) and the helicopter's rotor and fuselage
// in forward flight, with the body's integration. Reports microseconds per sub-step.
#include "engine/core/data/param_file.h"
#include "game/vehicles/tests/aircraft_model_rig.h"
#include "game/vehicles/tests/car_test_rig.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>

namespace {

using namespace game;

template <class Params, class Read> Params builtIn(const char* name, Read read) {
    std::ifstream in(std::string(KESTRUN_CONTENT) + "/common/vehicles/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    engine::ParamFile file;
    file.loadText(text.str());
    Params p;
    read(file, p, nullptr);
    return p;
}

void biplaneSubstep(benchmark::State& state) {
    test::RoughGround ground;
    test::BiplaneModelRig rig(&ground, builtIn<BiplanePhysicsParameters>("biplane.phy", readBiplanePhysics));
    engine::Vec3 under{0, 0, 0, 1};
    ground.getHeight(under, nullptr, 0, nullptr);
    rig.throttle = 0.5f;
    int steps = 0;
    for (auto _ : state) {
        if (steps++ % 2000 == 0) {
            rig.body.position = engine::Vec3{0, under.y + 1.0f, 0, 1};
            rig.body.velocity = engine::Vec3{0, 0, 20, 0};
            rig.body.orientation = engine::IdentityQuaternion;
            rig.body.angularVelocity = engine::ZeroPoint;
        }
        rig.step(1.0f / 60.0f);
        benchmark::DoNotOptimize(rig.body.position);
    }
    state.SetItemsProcessed(state.iterations());
}

void helicopterSubstep(benchmark::State& state) {
    test::HelicopterModelRig rig(builtIn<HelicopterPhysicsParameters>("chopper.phy", readHelicopterPhysics));
    rig.collective = 0.3f;
    rig.longitudinalCyclic = 0.05f;
    int steps = 0;
    for (auto _ : state) {
        if (steps++ % 2000 == 0) {
            rig.body.position = engine::Vec3{0, 500, 0, 1};
            rig.body.velocity = engine::Vec3{0, 0, 60, 0};
            rig.body.orientation = engine::IdentityQuaternion;
            rig.body.angularVelocity = engine::ZeroPoint;
        }
        rig.step(1.0f / 60.0f);
        benchmark::DoNotOptimize(rig.body.position);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(biplaneSubstep)->Unit(benchmark::kMicrosecond);
BENCHMARK(helicopterSubstep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
