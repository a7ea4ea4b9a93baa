// Race status for a ten-racer lap race on a 2,000-node track path that forks into two
// branches in each of its twenty sections: one iteration is one 1/60 s logic step of the
// race (locating every racer, progress, laps, indicators, steering targets from the path
// for half of them, the order and the gaps). The figure to keep is under 50 us a step.
#include "engine/race/tests/branching_course.h"

#include <benchmark/benchmark.h>

namespace {

void raceStatusStep(benchmark::State& state) {
    race_test::BranchingRace run(static_cast<int>(state.range(0)));
    if (!run.loaded) {
        state.SkipWithError("the course did not load");
        return;
    }
    for (auto _ : state)
        run.step(1.0f / 60.0f);
}
BENCHMARK(raceStatusStep)->ArgName("racers")->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
