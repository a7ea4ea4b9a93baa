// The stand-in front end's costs on the built-in content of the data folder: loading the
// front end as the game does (its text tables, the interface, its three groups, the splash
// pushed), and a frame of the main menu with its rows in (the manager's tick and draw, CPU
// side, no device), with a key press every 30 frames.
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/input_event.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/tests/menu_source_fixture.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Both tracks with three activities each, and seven vehicles without models.
struct Choices : game::test::ListMenuSource {
    Choices() {
        activities.assign(2, {"Lap race", "Ghost race", "Free ride"});
        vehiclesOf(std::vector<std::string>(7));
    }
};

struct Identity : engine::UIInputSource {
    int buttonForAction(int action, int slot) const override { return slot == 0 ? action : -1; }
    bool hasDevice(int slot) const override { return slot == 0; }
    bool isConnected(int slot) const override { return slot == 0; }
    bool isButtonHeld(int, int) const override { return false; }
};

// The data folder's FrontEnd.pak served as the game serves it.
struct Data {
    Data() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        ok = paks.addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak") >= 0;
    }
    engine::PakFileSystem paks;
    engine::DataAccess data;
    bool ok = false;
};

bool loadFrontEnd(game::QvUIManager& ui) {
    if (ui.init(1) != 1 || ui.loadTextTables("Loc\\frontend.lst", 0) <= 0 || ui.loadUI("FrontEnd") != 1)
        return false;
    for (const char* group : {"Fonts", "Main", "Network"})
        if (ui.loadGroup(group) != 1) return false;
    ui.pushPage(game::QvPageSplash::PageName, 0);
    ui.tick(0);
    return true;
}

void BM_LoadFrontEnd(benchmark::State& state) {
    Data data;
    if (!data.ok) {
        state.SkipWithError("build the content first: FrontEnd.pak");
        return;
    }
    for (auto _ : state) {
        auto ui = std::make_unique<game::QvUIManager>();
        if (!loadFrontEnd(*ui)) {
            state.SkipWithError("the front end does not load");
            return;
        }
        ui->render3D();
        benchmark::DoNotOptimize(ui.get());
    }
}
BENCHMARK(BM_LoadFrontEnd)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
    Data data;
    Choices choices;
    Identity input;
    game::QvUIManager ui;
    ui.setMenuSource(&choices);
    if (!data.ok || !loadFrontEnd(ui)) {
        state.SkipWithError("build the content first: FrontEnd.pak");
        return;
    }
    ui.setInputSource(&input);
    engine::UIUser* user = ui.getUser(0);
    user->active = 1;
    user->addControllerMask(1);
    user->update(0);
    dynamic_cast<game::QvPageSplash*>(ui.findPage(game::QvPageSplash::PageName))->goOn();
    for (int i = 0; i < 40; ++i) {
        ui.tick(1.0f / 30);
        ui.render3D();
    }
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) {
            engine::InputEvent e;
            e.code = frame % 60 ? engine::UICodeDown : engine::UICodeRight;
            e.kind = engine::InputKindController;
            e.state = 1;
            ui.keyDown(e, nullptr);
            e.state = 0;
            ui.keyUp(e, nullptr);
        }
        ui.tick(1.0f / 30);
        ui.render3D();
    }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
