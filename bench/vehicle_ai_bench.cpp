// The computer drivers' step: ten racers on a round track, each reading its vehicle,
// following the path, avoiding the others and working out its controls.
#include "engine/race/tests/ai_test_track.h"
#include "platform/os/random.h"

#include <benchmark/benchmark.h>

namespace {

using namespace engine;

void BM_TenDriversStep(benchmark::State& state) {
    platform::seedRandom(31);
    test::AITestRace race(test::ringTrack(300.0f, 64, 25.0f, 70.0f));
    for (int i = 0; i < 10; ++i)
        race.addRacer(Vec3{300.0f + 10.0f * (i % 3) - 10.0f, 0, -15.0f - 12.0f * static_cast<float>(i), 1},
                      0.0f);
    race.start();
    const float dt = 1.0f / 60.0f;
    // Spread out a little first.
    for (int i = 0; i < 600; ++i)
        race.step(dt);
    for (auto _ : state) {
        state.PauseTiming();
        race.race.tick(dt);
        state.ResumeTiming();
        for (QvVehicleAIClass* d : race.drivers)
            d->tick(dt);
    }
    state.SetLabel("10 drivers per iteration");
}
BENCHMARK(BM_TenDriversStep)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
