// One car's physics sub-step of its own models, against a budget of 5 us at 115 sub-steps a
// second: the four tires' contact search, suspension, brakes and tire forces, the engine and
// its gearbox, and the body's integration, for a car driving circles under throttle on
// level ground and over bumps. Reports microseconds per sub-step.
#include "game/vehicles/tests/car_test_rig.h"

#include <benchmark/benchmark.h>

namespace {

using namespace game;

template <class Ground> void carSubstep(benchmark::State& state) {
    Ground ground;
    engine::Vec3 under{0, 0, 0, 1};
    ground.getHeight(under, nullptr, 0, nullptr);
    test::CarTestRig rig(&ground, test::sampleCar(), under.y);
    const engine::Vec3 start = rig.body.position;
    rig.throttle = 0.7f;
    rig.frontSteer = 0.4f;
    const float dt = 1.0f / 115.0f;
    int steps = 0;
    for (auto _ : state) {
        rig.step(dt);
        // Back to the start now and then, so that the car never leaves its circle for long.
        if (++steps == 4000) {
            steps = 0;
            rig.body.position = start;
            rig.body.velocity = engine::ZeroPoint;
            rig.body.angularVelocity = engine::ZeroPoint;
            rig.body.orientation = engine::IdentityQuaternion;
        }
        benchmark::DoNotOptimize(rig.body.position);
    }
    state.SetItemsProcessed(state.iterations());
}

void levelGround(benchmark::State& state) {
    carSubstep<test::FlatGround>(state);
}
void bumpyGround(benchmark::State& state) {
    carSubstep<test::RoughGround>(state);
}

BENCHMARK(levelGround)->Unit(benchmark::kMicrosecond);
BENCHMARK(bumpyGround)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
