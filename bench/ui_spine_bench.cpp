// The game UI's spine in the front end, on the processor alone: a menu page over the
// navigation bar (four buttons refilled as pages do) and the background's slide show
// cross-fading, each frame the manager's tick and the layers' updates; a page pushed and
// popped until the stack has applied it (frames_to_top); the pause key until the pause page
// is on top (frames_to_pause). Goals: the frame well inside the 3 ms of the front end's draw
// budget (the drawing itself is menu_draw_bench's), and both counts 1.
//   build/dev/game/ui/ui_spine_bench
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_page.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_ui_layers.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float Step = 1.0f / 30.0f;

class NullRace : public game::QvUIRace {
public:
    int localPlayerCount() const override { return 1; }
    bool ghostMode(int) const override { return false; }
    bool championshipCurrent() const override { return false; }
    bool challengeCurrent() const override { return false; }
    bool networkGame() const override { return false; }
    int networkMode() const override { return 0; }
    int championshipStage() const override { return 0; }
    bool supercross() const override { return false; }
    int splitScreenLayout() const override { return 0; }
    void pauseWorld(bool) override {}
    void clearMenuInputReasons() override {}
};

std::string layerText(const std::vector<engine::UIFileSection>& sections) {
    std::string text;
    engine::writeUIFile(sections, text);
    return text;
}

template <class L>
std::unique_ptr<L> layer(const char* name, const std::vector<engine::UIFileSection>& sections) {
    auto l = std::make_unique<L>();
    engine::ParamFile cfg;
    cfg.loadText(layerText(sections));
    l->load(name, cfg);
    return l;
}

struct Spine {
    Spine() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        ui.init(1);
        ui.uiMode = game::QvUIModeFrontEnd;
        ui.setRace(&race);
        engine::ParamFile cfg;
        cfg.loadText("[Main Menu Spine]\nType = QvBasicMenuPage\n[Options]\nType = QvBasicMenuPage\n"
                     "[Pause Main Activity]\nType = QvBasicMenuPage\n");
        ui.loadPages(cfg);
        std::vector<engine::UIFileSection> nav{{"General", {{"NumButtons", "4"}}},
                                               {"Root", {{"Type", "UIContainer"}}}};
        for (int i = 1; i <= 4; ++i) {
            const std::string n = std::to_string(i);
            nav[1].add("component", "Button " + n);
            nav.push_back({"Button " + n,
                           {{"Type", "UIContainer"},
                            {"component", "Button Key Text " + n},
                            {"component", "Button Text " + n}}});
            nav.push_back({"Button Key Text " + n, {{"Type", "UITextComponent"}}});
            nav.push_back({"Button Text " + n, {{"Type", "UITextComponent"}}});
        }
        bar = layer<game::QvBaseNavigationLayer>("QvFrontEndNavigation", nav);
        std::vector<engine::UIFileSection> bg{
            {"Root", {{"Type", "UIContainer"}, {"component", "Picture 1"}, {"component", "Picture 2"}}},
            {"Picture 1", {{"Type", "UIContainer"}}},
            {"Picture 2", {{"Type", "UIContainer"}}}};
        for (int p = 1; p <= 2; ++p)
            for (int t = 0; t < 6; ++t) {
                const std::string tile = "Tile " + std::to_string(p) + char('a' + t);
                bg[std::size_t(p)].add("component", tile);
                bg.push_back({tile, {{"Type", "UITextComponent"}}});
            }
        background = layer<game::QvBackgroundLayer>("QvBackground", bg);
        background->onPageActivated();
        ui.pushPage("Main Menu Spine", 0);
        ui.tick(0);
    }
    void frame() {
        ui.tick(Step);
        if (auto* page = dynamic_cast<game::QvPage*>(ui.getTopPage(0))) page->updateNavigationBar();
        bar->update(Step);
        background->update(Step);
        // A page shown about every two seconds starts the next picture.
        if (background->crossFadeDone()) background->refresh();
    }

    NullRace race;
    game::QvUIManager ui;
    std::unique_ptr<game::QvBaseNavigationLayer> bar;
    std::unique_ptr<game::QvBackgroundLayer> background;
};

Spine& theSpine() {
    static Spine* spine = new Spine();
    return *spine;
}

void BM_FrontEndSpineFrame(benchmark::State& state) {
    Spine& s = theSpine();
    for (auto _ : state)
        s.frame();
}
BENCHMARK(BM_FrontEndSpineFrame)->Unit(benchmark::kMicrosecond);

// Frames from a push (or a pop) until the page is on top (or gone).
void BM_PagePushAndPop(benchmark::State& state) {
    Spine& s = theSpine();
    int worst = 0;
    for (auto _ : state) {
        s.ui.pushPage("Options", 0);
        int frames = 0;
        while (s.ui.getTopPage(0)->name() != "Options" && frames < 10) {
            s.frame();
            ++frames;
        }
        s.ui.popPage(0, 0, nullptr);
        int back = 0;
        while (s.ui.getTopPage(0)->name() == "Options" && back < 10) {
            s.frame();
            ++back;
        }
        worst = std::max({worst, frames, back});
    }
    state.counters["frames_to_top"] = worst;
}
BENCHMARK(BM_PagePushAndPop)->Unit(benchmark::kMicrosecond);

// Frames from the pause key until the pause page is on top, then the resume.
void BM_PauseKeyToPausePage(benchmark::State& state) {
    Spine& s = theSpine();
    s.ui.uiMode = game::QvUIModeRace;
    int worst = 0;
    for (auto _ : state) {
        s.ui.setPaused(1, 1, 0);
        int frames = 0;
        while (s.ui.getTopPage(0)->name() != "Pause Main Activity" && frames < 10) {
            s.frame();
            ++frames;
        }
        s.ui.setPaused(0, 0, 0);
        s.frame();
        worst = std::max(worst, frames);
    }
    s.ui.uiMode = game::QvUIModeFrontEnd;
    state.counters["frames_to_pause"] = worst;
}
BENCHMARK(BM_PauseKeyToPausePage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
