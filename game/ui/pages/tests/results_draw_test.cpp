// The race's results drawn headless through the device over a target that shows the whole
// 640 x 480 interface, a pixel 20 x 15 of its units: the lines of the racers where the
// results layer puts them, and nothing in the lines no racer fills.
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/pages/qv_pages_results_page.h"
#include "game/ui/qv_page_pointer.h"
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
        pages.loadText("[Race Results]\nlayer = \"RaceResults, RaceResults\"\nMainLayer = RaceResults\n");
        ui.loadPages(pages);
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

// The keys are told along the panel's foot, back on the left and accept on the right, and a
// click where each stands is that key; a click elsewhere is none.
TEST_F(ResultsDraw, TheKeysStandAlongTheFootAndAClickWhereEachStandsIsThatKey) {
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
    const auto* page = dynamic_cast<QvPage*>(ui.getTopPage(0));
    ASSERT_NE(page, nullptr);
    engine::UILayer* layer = page->getLayer(0);
    ASSERT_NE(layer, nullptr);
    const struct {
        const char* component;
        const char* text;
        int code;
    } keys[] = {{"Page Back", "Esc: Exit", QvCodeBack}, {"Page Accept", "Enter: Race again", QvCodeAccept}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.component);
        auto* shown = dynamic_cast<engine::UITextComponent*>(layer->findComponent(key.component));
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->line().text(), key.text);
        engine::UIRect box;
        shown->getBounds(&box);
        EXPECT_GT(box.top, 400) << "along the foot";
        EXPECT_LT(box.bottom, 456) << "inside the panel";
        EXPECT_EQ(qvPageKeyAt(*page, float(box.left + box.right) / 2, float(box.top + box.bottom) / 2),
                  key.code);
    }
    EXPECT_EQ(qvPageKeyAt(*page, 320.0f, 440.0f), -1);
    EXPECT_EQ(qvPageKeyAt(*page, 320.0f, 200.0f), -1);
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
