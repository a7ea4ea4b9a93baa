// The default outdoor track as the game shows it, at 1024 x 768 on whatever device the
// machine has (the software renderer here): loading the track from the data folder the
// build made, and frames as the game draws them (the track through the render queue, then
// presented), each waited for until the driver has made its picture: a driver that queues
// frames would otherwise be timed on sending commands alone. The process's peak memory is
// reported with the frames.
#include "bench/game_bench_support.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/game_object.h"
#include "engine/pc/render_device.h"
#include "game/shell/qv_game.h"
#include "game/shell/world/track_view.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Game = bench::WindowedGame;

Game& theGame() {
    return bench::windowedGame("track bench", false);
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One frame drawn and presented: an empty message when the picture has the back buffer's
// size and its top rows (the sky) differ from its bottom rows (the ground).
std::string checkedFrame(Game& g, platform::Device& device) {
    g.game->render();
    device.finish();
    std::vector<std::uint8_t> bgra;
    if (!device.readPresented(bgra)) return "the presented picture cannot be read";
    const platform::PresentParameters params = device.presentParameters();
    if (params.backBufferWidth != 1024 || params.backBufferHeight != 768 ||
        bgra.size() != std::size_t(1024) * 768 * 4)
        return "the frame is not 1024x768";
    const std::size_t top = 4 * 1024 * 8, bottom = bgra.size() - 4 * 1024 * 8;
    if (std::equal(bgra.begin() + top, bgra.begin() + top + 3, bgra.begin() + bottom))
        return "the frame shows no ground under the sky";
    return {};
}

void BM_ValleyFramesAt1024x768(benchmark::State& state) {
    Game& g = theGame();
    platform::Device* device = pc::renderDevice();
    if (!g.ready || !g.game->trackView() || !device) {
        state.SkipWithError("the game could not start on the track");
        return;
    }
    if (const std::string problem = checkedFrame(g, *device); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    for (auto _ : state) {
        g.game->render();
        device->finish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_ValleyFramesAt1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// After the frames: the engine draws one level at a time, and a second one loaded and gone
// leaves the game's own view without its camera and scene (it draws only the clear colour).
void BM_LoadValley(benchmark::State& state) {
    Game& g = theGame();
    if (!g.ready) {
        state.SkipWithError("the game could not start on the track");
        return;
    }
    for (auto _ : state) {
        auto view = std::make_unique<game::TrackView>();
        std::string error;
        auto* parent = new engine::GameObject(true);
        const bool loaded = view->load(game::TrackView::DefaultTrack, parent, g.game->renderTarget(),
                                       pc::renderDevice(), error);
        state.PauseTiming();
        view.reset();
        parent->release();
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_LoadValley)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
