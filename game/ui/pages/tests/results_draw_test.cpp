// The race's results drawn headless through the device over a target that shows the whole
// 640 x 480 interface, a pixel 20 x 15 of its units: the lines of the racers where the
// results layer puts them, and nothing in the lines no racer fills.
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_results_page.h"
#include "game/ui/tests/interface_draw_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

class ResultsDraw : public test::InterfaceDraw {
protected:
    void SetUp() override {
        InterfaceDraw::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadContent());
        ASSERT_NO_FATAL_FAILURE(
            loadInterface(QvUIModeRace, "Loc\\ingame.lst", "InGame", {"Fonts", "InGame"}));
        // The page over the race's results layer, as a race interface lists it.
        engine::ParamFile pages;
        pages.loadText("[Race Results]\nlayer = \"RaceResults, RaceResults\"\n"
                       "layer = \"InGameNavigation, InGameNavigation\"\nMainLayer = RaceResults\n");
        ui.loadPages(pages);
        // The pages made clear the interface's bar, which its layers made before them set.
        qvUIGlobals().navigationBar = dynamic_cast<QvBaseNavigationLayer*>(ui.findLayer("InGameNavigation"));
        loadAndRegister();
    }
    void TearDown() override {
        QvPageRaceResults::setResultsActivity(nullptr);
        ui.unloadAll();
        InterfaceDraw::TearDown();
    }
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

// The keys are told by the race's bar of hints below the panel, the way out rightmost, and a
// click on each hint is its key; a click elsewhere is none.
TEST_F(ResultsDraw, TheKeysStandAlongTheFootAndAClickWhereEachStandsIsThatKey) {
    QvBaseNavigationLayer::bindingName = [](int action) { return action == 5 ? "Esc" : "Enter"; };
    QvResultsActivity race;
    QvResultsRacer r;
    r.name = "Ana Ashworth";
    r.totalTime = 120.0f;
    r.finished = true;
    r.localHuman = true;
    race.racers.push_back(r);
    QvPageRaceResults::setResultsActivity(&race);
    ui.pushPage(QvPageRaceResults::PageName, 0);
    frames(3);
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->visibleCount(), 2);
    const struct {
        const char* key;
        const char* hint;
        int code;
    } keys[] = {{"Esc", "Exit", QvCodeBack}, {"Enter", "Race again", QvCodeAccept}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(keys[i].hint);
        EXPECT_EQ(bar->keyText(i), keys[i].key);
        EXPECT_EQ(bar->hintText(i), keys[i].hint);
        const auto* hint = dynamic_cast<const engine::UITextComponent*>(
            bar->findComponent(("Button Text " + std::to_string(i + 1)).c_str()));
        ASSERT_NE(hint, nullptr);
        engine::UIRect box;
        hint->getBounds(&box);
        EXPECT_GE(box.top, 446) << "below the panel's last row";
        EXPECT_LE(box.bottom, 474) << "on the screen";
        EXPECT_GT(box.right - box.left, 20) << "drawn in its font";
        EXPECT_EQ(
            bar->clickCode(bar->buttonAt(float(box.left + box.right) / 2, float(box.top + box.bottom) / 2)),
            keys[i].code);
    }
    EXPECT_LT(bar->keyX(1), bar->hintX(0)) << "the race again left of the way out";
    EXPECT_EQ(bar->buttonAt(100.0f, 460.0f), -1);
    EXPECT_EQ(bar->buttonAt(320.0f, 200.0f), -1);
    QvBaseNavigationLayer::bindingName = nullptr;
}

// A name too wide for its column is cut to it in the column's own font, and the player's line
// takes the highlight colour while the others stay plain.
TEST_F(ResultsDraw, AWideNameIsCutToItsColumnAndThePlayersLineIsHighlighted) {
    QvResultsActivity race;
    const std::string wide = "Maximilian Featherstonehaugh-Worthington of the Long Valley";
    for (const std::string& name : {wide, std::string("You")}) {
        QvResultsRacer r;
        r.name = name;
        r.totalTime = 120.0f + float(race.racers.size());
        r.finished = true;
        r.localHuman = name == "You";
        race.racers.push_back(r);
    }
    QvPageRaceResults::setResultsActivity(&race);
    ui.pushPage(QvPageRaceResults::PageName, 0);
    frames(2);
    engine::Localization* texts = ui.findTextTable(QvPageRaceResults::Table);
    ASSERT_NE(texts, nullptr);
    const std::string shown = texts->getText("STR_DYN_STANDINGS_LINE_1_NAME");
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), wide.size());
    EXPECT_EQ(wide.compare(0, shown.size(), shown), 0) << shown;
    engine::UILayer* layer = ui.findLayer("RaceResults");
    ASSERT_NE(layer, nullptr);
    auto* name = dynamic_cast<engine::UITextComponent*>(layer->findComponent("Line1Name"));
    ASSERT_TRUE(name && name->line().font);
    EXPECT_LE(name->line().font->getTextWidth(shown), QvResultsTable::NameWidth);
    EXPECT_GT(name->line().font->getTextWidth(wide), QvResultsTable::NameWidth);
    const auto colour = [layer](const char* component) {
        auto* c = dynamic_cast<engine::UITextComponent*>(layer->findComponent(component));
        return c ? c->line().color : 0u;
    };
    const std::uint32_t highlight = ui.styleSheet()->findColorStyle("Standings Human Highlight Color")->color;
    const std::uint32_t plain = ui.styleSheet()->findColorStyle("Standings Unselected")->color;
    ASSERT_NE(highlight, plain);
    for (const char* c : {"Line2Place", "Line2Name", "Line2Stat1", "Line2Stat3"})
        EXPECT_EQ(colour(c), highlight) << c;
    for (const char* c : {"Line1Place", "Line1Name", "Line1Stat2"})
        EXPECT_EQ(colour(c), plain) << c;
}

} // namespace
} // namespace game
