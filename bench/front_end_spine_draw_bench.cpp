// The front end's frame with the UI spine's layers, drawn at 1024 x 768 on the device (the
// software renderer where that is the machine's driver): the built-in main menu's layer under
// a menu page of the bench's own that also shows the navigation bar (four buttons in the
// content's fonts, refilled each frame as pages do) and the background slide show
// cross-fading between picture sets of six tiles (their pictures are loaded, but the tiles'
// blit draws nothing yet: the layers' work is in the frame, the pictures' fill is not); each
// frame ticked, drawn and waited for until the driver has made it (the time). Goal: under
// 3 ms a frame.
//   SDL_VIDEODRIVER=offscreen build/dev/game/ui/front_end_spine_draw_bench
#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_page.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/layers/qv_ui_layers.h"
#include "game/ui/tests/menu_drawing.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int Width = 1024, Height = 768;
constexpr float Step = 1.0f / 30.0f;
constexpr const char* PageName = "Spine Menu";

std::vector<std::uint8_t> layerFile(const std::vector<engine::UIFileSection>& sections) {
    std::string text;
    engine::writeUIFile(sections, text);
    return {text.begin(), text.end()};
}

// An uncompressed true-colour picture of 128 x 128 in one colour.
std::vector<std::uint8_t> picture(std::uint8_t shade) {
    std::vector<std::uint8_t> t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 128, 0, 24, 0x20};
    t.resize(t.size() + 128 * 128 * 3, shade);
    return t;
}

// The bar's four buttons and the slide show's two pictures of six tiles, each set of the
// three categories a bundle of its own.
void addSpineFiles(engine::test::FileSystemFixture& files) {
    std::vector<engine::UIFileSection> bar{{"General", {{"NumButtons", "4"}}},
                                           {"Root", {{"Type", "UIContainer"}}}};
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        bar[1].add("component", "Button " + n);
        bar.push_back({"Button " + n,
                       {{"Type", "UIContainer"},
                        {"component", "Button Key Text " + n},
                        {"component", "Button Text " + n}}});
        // The hints end where their keys begin: the bar is laid out leftwards.
        for (const char* part : {"Button Key Text ", "Button Text "})
            bar.push_back({part + n,
                           {{"Type", "UITextComponent"},
                            {"Font", "style:MenuFont"},
                            {"GameText", "FrontEndText"},
                            {"TextID", "STR_SELECT"},
                            {"Color", "style:Plain"},
                            {"Horizontal_Justification", part[7] == 'T' ? "Right" : "Left"}}});
    }
    std::vector<engine::UIFileSection> backdrop{
        {"Root", {{"Type", "UIContainer"}, {"component", "Picture 1"}, {"component", "Picture 2"}}},
        {"Picture 1", {{"Type", "UIContainer"}}},
        {"Picture 2", {{"Type", "UIContainer"}}}};
    for (int p = 1; p <= 2; ++p)
        for (int t = 0; t < game::QvBackgroundLayer::Tiles; ++t) {
            const std::string tile = "Tile " + std::to_string(p) + char('a' + t);
            backdrop[std::size_t(p)].add("component", tile);
            backdrop.push_back({tile, {{"Type", "UIBltComponent"}}});
        }
    engine::PakWriter pak;
    pak.add("data\\UI\\QvFrontEndNavigation.lyr", layerFile(bar));
    pak.add("data\\UI\\QvBackground.lyr", layerFile(backdrop));
    for (int category = 0; category < game::QvBackgroundLayer::Categories; ++category)
        for (int number = 1; number <= 2; ++number) {
            const std::string set = game::QvBackgroundLayer::setName(category, number);
            engine::BundleWriter bundle;
            for (char c = 'a'; c <= 'f'; ++c)
                bundle.add("UI\\Tex\\" + set + c + ".tga",
                           picture(std::uint8_t(40 * category + 20 * number)));
            pak.add("data\\" + game::pictureSetBundle(set), bundle.build({}));
        }
    files.addPak(pak, "spine.pak");
}

struct Spine : game::test::MenuDrawing {
    Spine() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        source.activities.assign(2, {"Lap race", "Ghost race", "Free ride"});
        if (!open("front end spine bench", Width, Height).empty()) return;
        addSpineFiles(files);
        game::QvUIManager& ui = *this->ui->manager();
        engine::ParamFile pages;
        pages.loadText(
            "[Layers]\nlayer = \"QvBackground, QvBackground\"\n"
            "layer = \"QvFrontEndNavigation, QvFrontEndNavigation\"\n"
            "[Spine Menu]\nType = QvBasicMenuPage\nlayer = \"QvBackground, QvBackground\"\n"
            "layer = \"MainMenu, MainMenu\"\nlayer = \"QvFrontEndNavigation, QvFrontEndNavigation\"\n"
            "MainLayer = MainMenu\nMenuName = MenuItems\n");
        ui.loadPages(pages);
        engine::ParamFile groups;
        groups.loadText("[Spine]\nlayer = QvBackground\nlayer = QvFrontEndNavigation\n");
        ui.loadResourceGroups(groups);
        ui.loadGroup("Spine");
        ui.popAllPages(0, 0);
        ui.pushPage(PageName, 0);
        for (int i = 0; i < 30; ++i)
            frame();
        background = game::qvUIGlobals().background;
        bar = game::qvUIGlobals().navigationBar;
        ready = background && bar && ui.getTopPage(0) && ui.getTopPage(0)->name() == PageName;
    }
    double frame() {
        const auto start = std::chrono::steady_clock::now();
        root.tick(Step);
        if (auto* page = dynamic_cast<game::QvPage*>(ui->manager()->getTopPage(0)))
            page->updateNavigationBar();
        // A page shown about every two seconds starts the next picture.
        if (background && background->crossFadeDone()) background->refresh();
        ui->drawFrame();
        device->finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    game::QvBackgroundLayer* background = nullptr;
    game::QvBaseNavigationLayer* bar = nullptr;
    bool ready = false;
};

Spine& theSpine() {
    static Spine* spine = new Spine();
    return *spine;
}

void BM_FrontEndSpineDrawnAt1024x768(benchmark::State& state) {
    Spine& s = theSpine();
    if (!s.ready) {
        state.SkipWithError("the spine's page could not be drawn: build the content first");
        return;
    }
    double slowest = 0;
    // Each picture started loads the set after it.
    const std::size_t setsBefore = s.background->setsLoaded().size();
    for (auto _ : state) {
        const double t = s.frame();
        state.SetIterationTime(t);
        slowest = std::max(slowest, t * 1000);
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["pictures_started"] = double(s.background->setsLoaded().size() - setsBefore);
    state.counters["bar_buttons"] = s.bar->visibleCount();
}
BENCHMARK(BM_FrontEndSpineDrawnAt1024x768)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
