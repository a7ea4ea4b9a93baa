// The race's results drawn headless through the device over a target that shows the whole
// 640 x 480 interface, a pixel 20 x 15 of its units: the lines of the racers where the
// results layer puts them, and nothing in the lines no racer fills.
#include "engine/core/data/param_file.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_results_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace game {
namespace {

using platform::test::Bgra;

class ResultsDraw : public pc::test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        ASSERT_GE(content->files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        content->add({{"shaders\\default.xpu", {0, 0, 0, 0}}});
        ASSERT_GT(content->tables.materials.load("MST\\UI_FrontEnd.mst"), 0);
        ui.uiMode = QvUIModeRace;
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_GT(ui.loadTextTables("Loc\\ingame.lst", 0), 0);
        ASSERT_EQ(ui.loadUI("InGame"), 1);
        for (const char* group : {"Fonts", "InGame"})
            ASSERT_EQ(ui.loadGroup(group), 1) << group;
        // The page over the race's results layer, as a race interface lists it.
        engine::ParamFile pages;
        pages.loadText("[Race Results]\nlayer = \"RaceResults, RaceResults\"\nMainLayer = RaceResults\n");
        ui.loadPages(pages);
        loadAndRegister();
    }
    void TearDown() override {
        QvPageRaceResults::setResultsActivity(nullptr);
        ui.unloadAll();
        SceneDraw::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ui.tick(1.0f / 30);
            ASSERT_EQ(target->beginScene(), 1);
            ui.render3D();
            ASSERT_EQ(target->renderQueue(), 1);
        }
    }
    int brightest(int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Bgra p = pixel(x, y);
                best = std::max(best, int(p.b) + int(p.g) + int(p.r));
            }
        return best;
    }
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

    QvUIManager ui;
    pc::test::TraceCollector quiet{"Shader"};
};

TEST_F(ResultsDraw, TheRacersLinesShowAndTheEmptyLinesStayDark) {
    QvResultsActivity race;
    for (const char* name : {"Ana Ashworth", "Bo Birchley"}) {
        QvResultsRacer r;
        r.name = name;
        r.totalTime = 120.0f + float(race.racers.size());
        r.finished = true;
        race.racers.push_back(r);
    }
    QvPageRaceResults::setResultsActivity(&race);
    ASSERT_NE(ui.findPage(QvPageRaceResults::PageName), nullptr);
    ui.pushPage(QvPageRaceResults::PageName, 0);
    frames(3);
    ASSERT_EQ(std::string(ui.getTopPage(0)->name()), QvPageRaceResults::PageName);
    const std::string shown = grid();
    // The first two lines (y 100 and 136: pixels 6.7 and 9) show place, name and times from
    // the left; the lines of the third to eighth (y 172 to 352: pixels 11.5 to 23.5) stay dark.
    EXPECT_GT(brightest(2, 6, 10, 8), 300) << "the first line" << shown;
    EXPECT_GT(brightest(2, 9, 10, 10), 300) << "the second line" << shown;
    EXPECT_GT(brightest(16, 6, 31, 10), 300) << "the times" << shown;
    EXPECT_LT(brightest(0, 12, 31, 25), 100) << "the empty lines" << shown;
}

} // namespace
} // namespace game
