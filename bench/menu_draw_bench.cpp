// The main menu's picture as the game draws it, at 1024 x 768 on the device (on the software
// renderer where that is the machine's driver): the built-in front end loaded by the game's UI
// object over the data folder's archives, the rows in and the buggy turning on its stand; each
// frame ticked and drawn, waited for until the driver has made it, uncapped (the time), then
// presented and waited for again (present_ms). The counters give the device's work a frame:
// draws, primitives, clears, program changes.
// Goal: under 5 ms a frame. The game paces the menu at 30 frames a second (menu_figures.py
// measures the rate the game keeps). Argument 0 leaves the stand empty: the rest of the menu.
// BM_PageFrameAt1024x768 draws each page the menu's rows and hubs open, on top of the menu
// (goal: under 5 ms); BM_PageChangeByAKey counts the frames from Accept on the Options row,
// and from Back there, to the frame whose top page is the new one (goal: the next frame).
//   SDL_VIDEODRIVER=offscreen build/dev/game/ui/menu_draw_bench
#include "engine/core/data/pak_file_system.h"
#include "engine/core/game_object.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_page.h"
#include "game/shell/race_setup.h"
#include "game/ui/qv_ui.h"
#include "game/ui/tests/menu_drawing.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iterator>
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

// The pages the main menu's rows and their hubs open, each drawn over the menu as it stands
// once it has slid in.
constexpr const char* Pages[] = {"Options",       "Extras",        "Quick Race",     "Store",
                                 "Game Settings", "Video options", "Audio Options",  "Championships",
                                 "Profile",       "Credits",       "Game Statistics"};

// A key as the top page takes it from the interface's input.
void press(game::QvUI& ui, int code) {
    engine::UIInputEvent event;
    event.addCode(code, engine::UIInputPressed);
    if (auto* listener = dynamic_cast<engine::UIInputEventListener*>(ui.manager()->getTopPage(0)))
        listener->onInputPressed(&event);
}

std::string topPage(game::QvUI& ui) {
    const engine::UIPage* page = ui.manager()->getTopPage(0);
    return page ? page->name() : "";
}

// Frames until the page is on top, at most a limit.
int framesUntil(Menu& m, const std::string& page, int limit = 300) {
    int n = 0;
    while (topPage(*m.ui) != page && n < limit) {
        m.frame();
        ++n;
    }
    return n;
}

// A page's frame: the page on top of the menu, drawn as the menu is.
void BM_PageFrameAt1024x768(benchmark::State& state) {
    Menu& m = theMenu();
    if (!m.ready) {
        state.SkipWithError("the menu could not be drawn: build the content first");
        return;
    }
    const char* name = Pages[state.range(0)];
    state.SetLabel(name);
    m.onStand(true);
    m.ui->manager()->pushPage(name, 0);
    if (framesUntil(m, name) >= 300) {
        state.SkipWithError("the page did not come");
        return;
    }
    for (int i = 0; i < 60; ++i)
        m.frame();
    double slowest = 0;
    for (auto _ : state) {
        const double drawing = m.frame().first;
        state.SetIterationTime(drawing);
        slowest = std::max(slowest, drawing * 1000);
    }
    state.counters["slowest_ms"] = slowest;
    // Back to the menu for the next page.
    press(*m.ui, engine::UICodeBack);
    framesUntil(m, game::QvPageMainMenu::PageName);
    for (int i = 0; i < 30; ++i)
        m.frame();
}
BENCHMARK(BM_PageFrameAt1024x768)
    ->DenseRange(0, int(std::size(Pages)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A page change by a key: Accept on the main menu's Options row, and Back there: the frames
// from the key to the frame with the new page on top (1: the next frame), and their time.
void BM_PageChangeByAKey(benchmark::State& state) {
    Menu& m = theMenu();
    if (!m.ready) {
        state.SkipWithError("the menu could not be drawn: build the content first");
        return;
    }
    auto* menu = dynamic_cast<game::QvPageMainMenu*>(m.ui->manager()->getTopPage(0));
    if (!menu) {
        state.SkipWithError("the main menu is not up");
        return;
    }
    menu->selectRow(game::QvPageMainMenu::RowOptions);
    // From the frame the key came in: the press lands between two frames.
    double forward = 0, back = 0;
    std::int64_t changes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        press(*m.ui, engine::UICodeAccept);
        forward += framesUntil(m, game::QvPageMainMenu::OptionsPage);
        // The page in, as a player waits for it before the next key.
        for (int i = 0; i < 30; ++i)
            m.frame();
        press(*m.ui, engine::UICodeBack);
        back += framesUntil(m, game::QvPageMainMenu::PageName);
        for (int i = 0; i < 30; ++i)
            m.frame();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++changes;
    }
    if (changes == 0) return;
    state.counters["accept_frames"] = forward / double(changes);
    state.counters["back_frames"] = back / double(changes);
}
BENCHMARK(BM_PageChangeByAKey)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
