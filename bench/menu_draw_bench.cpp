// The main menu's picture as the game draws it, at 1024 x 768 on the device (on the software
// renderer where that is the machine's driver): the built-in front end loaded by the game's UI
// object over the data folder's archives, the rows in and the buggy turning on its stand; each
// frame ticked and drawn, waited for until the driver has made it, uncapped (the time), then
// presented and waited for again (present_ms). The counters give the device's work a frame:
// draws, primitives, clears, program changes.
// Goal: under 5 ms a frame. The game paces the menu at 30 frames a second (menu_figures.py
// measures the rate the game keeps). Argument 0 leaves the stand empty: the rest of the menu.
//   SDL_VIDEODRIVER=offscreen build/dev/game/ui/menu_draw_bench
#include "engine/core/data/pak_file_system.h"
#include "engine/core/game_object.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "game/shell/race_setup.h"
#include "game/ui/qv_ui.h"
#include "game/ui/tests/menu_drawing.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Width = 1024, Height = 768;
constexpr float Step = 1.0f / 30.0f;

double residentMiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The menu on its device, made once: the driver's threads outlive static destructors.
// Both tracks with three activities each, and every vehicle kind, on its stand or not.
struct Menu : game::test::MenuDrawing {
    Menu() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        source.activities.assign(2, {"Lap race", "Ghost race", "Free ride"});
        source.vehicles.clear();
        for (const game::QvVehicleKind& kind : game::QvVehicleKinds)
            source.vehicles.push_back(kind.model);
        onStand(true);
        if (!open("menu bench", Width, Height).empty()) return;
        // The rows slid in, the stand's shaders built.
        for (int i = 0; i < 60; ++i)
            frame();
        ready = true;
    }
    // The frame's tick and drawing, waited for; then its present, waited for: their times.
    std::pair<double, double> frame() {
        const auto start = std::chrono::steady_clock::now();
        root.tick(Step);
        ui->drawFrame();
        device->finish();
        const auto drawn = std::chrono::steady_clock::now();
        device->present();
        device->finish();
        const auto shown = std::chrono::steady_clock::now();
        return {std::chrono::duration<double>(drawn - start).count(),
                std::chrono::duration<double>(shown - drawn).count()};
    }

    void onStand(bool shown) { source.models = shown ? source.vehicles : std::vector<std::string>(); }

    bool ready = false;
};

Menu& theMenu() {
    static Menu* menu = new Menu();
    return *menu;
}

// Argument 1: with the vehicle on its stand; 0: the stand empty, the rest of the menu alone.
void BM_MenuFrameAt1024x768(benchmark::State& state) {
    Menu& m = theMenu();
    if (!m.ready) {
        state.SkipWithError("the menu could not be drawn: build the content first");
        return;
    }
    m.onStand(state.range(0) != 0);
    auto* menu = dynamic_cast<game::QvPageMainMenu*>(m.ui->manager()->getTopPage(0));
    if (!menu) {
        state.SkipWithError("the main menu is not up");
        return;
    }
    menu->step(game::QvPageMainMenu::RowVehicle, 0);
    for (int i = 0; i < 10; ++i)
        m.frame();
    double slowest = 0, present = 0;
    platform::DeviceCounts sent;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const platform::DeviceCounts before = m.device->counts();
        const auto [drawing, shown] = m.frame();
        state.SetIterationTime(drawing);
        slowest = std::max(slowest, drawing * 1000);
        present += shown * 1000;
        const platform::DeviceCounts frame = m.device->counts() - before;
        sent.draws += frame.draws;
        sent.primitives += frame.primitives;
        sent.clears += frame.clears;
        sent.programChanges += frame.programChanges;
        ++frames;
    }
    if (frames == 0) return;
    state.counters["slowest_ms"] = slowest;
    state.counters["present_ms"] = present / double(frames);
    state.counters["draws"] = double(sent.draws) / double(frames);
    state.counters["primitives"] = double(sent.primitives) / double(frames);
    state.counters["clears"] = double(sent.clears) / double(frames);
    state.counters["program_changes"] = double(sent.programChanges) / double(frames);
    // The menu's memory: the resident set now and at most, and what the device's resources
    // hold (the driver's storage as their formats size it, and the copies kept beside it).
    constexpr double MiB = 1024.0 * 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const platform::DeviceMemory held = m.device->memory();
    state.counters["resident_MiB"] = residentMiB();
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["textures_MiB"] = double(held.textureBytes) / MiB;
    state.counters["texture_copies_MiB"] = double(held.textureCopyBytes) / MiB;
    state.counters["buffers_MiB"] = double(held.bufferBytes) / MiB;
}
BENCHMARK(BM_MenuFrameAt1024x768)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
