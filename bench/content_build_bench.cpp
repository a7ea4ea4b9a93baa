// How long the content build takes for each unit of content/, as the build runs it.
#include "tools/content_build/content_build.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BuildUnit(benchmark::State& state, const char* unit) {
    for (auto _ : state) {
        content::ContentArchive archive;
        std::vector<std::uint8_t> image;
        std::string error;
        if (!content::buildUnit(KESTRUN_CONTENT, unit, archive, &error) ||
            !content::archiveImage(archive, image, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(image.data());
        state.counters["bytes"] = static_cast<double>(image.size());
    }
}

BENCHMARK_CAPTURE(BM_BuildUnit, Common, "Common")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildUnit, Sound, "Sound")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildUnit, Arena, "Arena")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildUnit, Valley, "Valley")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
