// The stand-in front end as the player sees it: the built-in splash and main menu drawn
// headless through the device over a target that shows the whole 640 x 480 interface, a
// pixel 20 x 15 of its units: the texts of its pages where their layouts put them.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/ui/ui_layer.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/tests/menu_source_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace game {
namespace {

using platform::test::Bgra;

class FrontEndDraw : public pc::test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        ASSERT_GE(content->files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        content->add({{"shaders\\default.xpu", {0, 0, 0, 0}}});
        // The front end's materials registered before the interface loads, as the game does.
        ASSERT_GT(content->tables.materials.load("MST\\UI_FrontEnd.mst"), 0);
        ui.setMenuSource(&menu);
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_GT(ui.loadTextTables("Loc\\frontend.lst", 0), 0);
        ASSERT_EQ(ui.loadUI("FrontEnd"), 1);
        // The groups in the game's order: the fonts, the pages' own, the network's.
        for (const char* group : {"Fonts", "Main", "Network"})
            ASSERT_EQ(ui.loadGroup(group), 1) << group;
        ui.pushPage(QvPageSplash::PageName, 0);
        ui.tick(0);
        loadAndRegister();
    }
    void TearDown() override {
        ui.unloadAll();
        SceneDraw::TearDown();
    }
    void drawn() {
        ASSERT_EQ(target->beginScene(), 1);
        ui.render3D();
        ASSERT_EQ(target->renderQueue(), 1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ui.tick(1.0f / 30);
            drawn();
        }
    }
    // The brightest channel sum within the pixels' box.
    int brightest(int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Bgra p = pixel(x, y);
                best = std::max(best, int(p.b) + int(p.g) + int(p.r));
            }
        return best;
    }

    // The target as text, for the messages: "#" bright, "+" mid, "." dim.
    std::string grid() {
        std::string out = "\n";
        for (int y = 0; y < int(kSize); ++y) {
            for (int x = 0; x < int(kSize); ++x) {
                const Bgra p = pixel(x, y);
                const int v = int(p.r) + p.g + p.b;
                out += v > 500 ? '#' : v > 200 ? '+' : v > 60 ? '.' : ' ';
            }
            out += "|\n";
        }
        return out;
    }

    test::ListMenuSource menu;
    QvUIManager ui;
    pc::test::TraceCollector quiet{"Shader"};
};

TEST_F(FrontEndDraw, TheSplashShowsItsTitleThenTheMenuItsRowsValuesAndHint) {
    frames(2);
    // The title stands white in the middle of the splash; the corners stay dark.
    EXPECT_GT(brightest(11, 10, 20, 14), 450) << "the title";
    EXPECT_LT(brightest(0, 0, 5, 5), 100);
    EXPECT_LT(brightest(26, 26, 31, 31), 100);

    auto* splash = dynamic_cast<QvPageSplash*>(ui.findPage(QvPageSplash::PageName));
    ASSERT_NE(splash, nullptr);
    splash->goOn();
    frames(40);
    ASSERT_EQ(ui.getTopPage(0)->name(), QvPageMainMenu::PageName);
    const std::string shown = grid();
    EXPECT_LT(brightest(15, 10, 20, 14), 100) << "the splash is gone" << shown;
    // The title at the top left (y 36 to 68: pixels 2 to 4), the rows' names below it from
    // y 130 (pixel 8.7) and the track's name beside the first (x 200: pixel 10); the hint
    // along the bottom; the vehicle's stand on the right is empty.
    EXPECT_GT(brightest(1, 2, 9, 5), 450) << "the title" << shown;
    EXPECT_GT(brightest(3, 8, 8, 22), 300) << "the rows' names" << shown;
    EXPECT_GT(brightest(10, 8, 14, 10), 300) << "the track's name" << shown;
    EXPECT_GT(brightest(6, 29, 24, 31), 200) << "the hint" << shown;
    EXPECT_LT(brightest(20, 5, 31, 25), 100) << "the stand" << shown;
}

} // namespace
} // namespace game
