// The race's physics step against real time: six vehicles with eight wheel rays each and
// six drivers, the content's ragdoll of 15 parts each, on a 257 by 257 height field at 115
// sub-steps a second, at 1, 2 and 4 constraint passes, the drivers seated on their vehicles
// or thrown onto the ground (lying there, every part against the height field and meeting
// whatever the game's drivers meet: the ground, the vehicles, each other). One iteration is
// one 1/30 s game step; "real_time_x" is the simulated time per second of the process's CPU
// time, the figure to keep at 100 or more at 1 pass and 60 or more at 2.
#include "engine/physics/particle_system.h"
#include "engine/race/race_physics_load.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string riderPhysics() {
    std::ifstream in(std::string(KESTRUN_CONTENT) + "/common/riders/mrider.phy");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void raceLoad(benchmark::State& state) {
    engine::RacePhysicsLoad::Options options;
    options.passes = static_cast<int>(state.range(0));
    options.ridersOnGround = state.range(1) != 0;
    options.riderPhysics = riderPhysics();
    engine::RacePhysicsLoad load(options);
    if (!load.ready()) {
        state.SkipWithError(load.error().c_str());
        return;
    }
    // Two seconds for the riders to settle onto their vehicles and the ground.
    for (int i = 0; i < 60; ++i)
        load.step();
    for (auto _ : state)
        load.step();
    state.counters["real_time_x"] = benchmark::Counter(engine::RacePhysicsLoad::StepSeconds,
                                                       benchmark::Counter::kIsIterationInvariantRate);
}
// A minute of the race after the settling, the same minute in every run: the riders' work
// changes as they come to rest, so a count of steps left to the library would measure
// different stretches of it.
BENCHMARK(raceLoad)
    ->ArgNames({"passes", "on_ground"})
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->Iterations(1800)
    ->Unit(benchmark::kMicrosecond);

// One game step of the drivers on the ground at the bounds a physics file may ask for (64
// passes, 1000 sub-steps a second): what the bounds' comment in particle_system.h quotes.
void raceLoadAtTheBounds(benchmark::State& state) {
    engine::RacePhysicsLoad::Options options;
    options.passes = engine::ParticleSystem::MaxIterations;
    options.subStepsPerSecond = engine::ParticleSystem::MaxSimulationRate;
    options.ridersOnGround = true;
    options.riderPhysics = riderPhysics();
    engine::RacePhysicsLoad load(options);
    if (!load.ready()) {
        state.SkipWithError(load.error().c_str());
        return;
    }
    for (int i = 0; i < 10; ++i)
        load.step();
    for (auto _ : state)
        load.step();
}
BENCHMARK(raceLoadAtTheBounds)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
