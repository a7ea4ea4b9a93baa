// The next heat on the same track: the racers made again by the world that keeps its track,
// against the whole race loaded anew, headless, on the valley and the arena.
#include "engine/core/data/pak_file_system.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "game/shell/world/qv_world.h"
#include "platform/os/random.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace {

struct Data {
    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};

    Data() {
        engine::buildMathTables();
        platform::seedRandom(1);
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive);
    }
};

game::RaceSetup heatSetup(const benchmark::State& state) {
    game::RaceSetup setup;
    setup.track = state.range(0) ? "Arena" : "Valley";
    setup.computerDrivesPlayer = true;
    setup.races = 1;
    return setup;
}

void release(game::QvWorld*& world) {
    if (!world) return;
    world->detach();
    world->release();
    world = nullptr;
}

void BM_HeatByWholeLoad(benchmark::State& state) {
    platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
    Data data;
    const game::RaceSetup setup = heatSetup(state);
    std::string error;
    for (auto _ : state) {
        auto* world = new game::QvWorld();
        if (!world->load(setup, &data.root, nullptr, nullptr, nullptr, error)) {
            release(world);
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();
        release(world);
        state.ResumeTiming();
    }
    state.SetLabel(setup.track);
}
BENCHMARK(BM_HeatByWholeLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_HeatByReloadedRacers(benchmark::State& state) {
    platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
    Data data;
    const game::RaceSetup setup = heatSetup(state);
    std::string error;
    auto* world = new game::QvWorld();
    if (!world->load(setup, &data.root, nullptr, nullptr, nullptr, error)) {
        release(world);
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        if (!world->reloadRacers(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    release(world);
    state.SetLabel(setup.track);
}
BENCHMARK(BM_HeatByReloadedRacers)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
