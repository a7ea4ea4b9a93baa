// The results page and the standings page in the race's own interface: their rows written
// into the race's text table, the quit question asked through "Popup" and its answer leaving
// the race, the congratulation popup once, the standings' sort by the Y button.
#include "game/ui/pages/qv_pages_results_page.h"

#include "game/ui/pages/qv_pages_announcements.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_profile.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/tests/season_fixture.h"
#include "game/ui/tests/race_interface_fixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace game {
namespace {

class FakeRace : public QvUIRace {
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
    void pauseWorld(bool paused) override { worldPaused = paused; }
    void clearMenuInputReasons() override {}
    void restartActivity() override { ++restarts; }
    void leaveRace() override { ++leaves; }
    bool worldPaused = false;
    int restarts = 0, leaves = 0;
};

class ResultsPage : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::loadRaceInterface(files, ui));
        ui.setRace(&race);
        ui.pushPage("Activity Race", 0);
        ui.tick(1.0f / 30);
    }
    void TearDown() override { QvPageRaceResults::setResultsActivity(nullptr); }
    std::string text(const char* id) {
        engine::Localization* t = ui.findTextTable("INGAME");
        return t && t->indexOf(id) >= 0 ? t->getText(id) : "(none)";
    }
    std::string top() const {
        return ui.getTopPage(0) ? std::string(ui.getTopPage(0)->name()) : std::string();
    }

    engine::test::FileSystemFixture files;
    QvUIManager ui;
    FakeRace race;
};

QvResultsRacer racer(const char* name, float time, bool human) {
    QvResultsRacer r;
    r.name = name;
    r.totalTime = time;
    r.bestLap = time / 3;
    r.finished = true;
    r.localHuman = human;
    return r;
}

TEST_F(ResultsPage, TheRowsGoIntoTheRaceTextsInTheTablesWords) {
    QvResultsActivity race3;
    race3.type = 3;
    race3.racers = {racer("Ana", 120.0f, false), racer("Bo", 121.0f, true)};
    QvPageRaceResults::setResultsActivity(&race3);
    QvPageRaceResults page(ui);
    page.beginShow();
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_1_NAME"), "Ana");
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_2_POS"), "2nd");
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_2_STAT_2"), "00:01.00");
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_3_NAME"), "");
    EXPECT_EQ(text("STR_DYN_STANDINGS_HEADER_STAT_1"), text("STR_TRT"));
    EXPECT_NE(text("STR_TRT"), "STR_TRT") << "headers are the table's words, never their ids";
    EXPECT_FALSE(text("STR_TRT").empty());
    EXPECT_EQ(text("STR_DYN_STORE_POINTS"), "no");
    EXPECT_EQ(QvPageRaceResults::table().highlighted, 1);

    QvResultsActivity ftl;
    ftl.type = QvResultsActivity::FollowTheLeader;
    QvPageRaceResults::setResultsActivity(&ftl);
    EXPECT_EQ(QvPageRaceResults::resultsActivity(), &race3)
        << "follow the leader's scores come by their own message";
}

TEST_F(ResultsPage, BackAsksToQuitAndYesLeavesTheRace) {
    QvResultsActivity race3;
    race3.racers = {racer("Ana", 120.0f, true)};
    QvPageRaceResults::setResultsActivity(&race3);
    QvPageRaceResults page(ui);
    page.beginShow();
    page.onBack(nullptr);
    ui.tick(1.0f / 30);
    ASSERT_EQ(top(), "Popup");
    EXPECT_EQ(page.lastQuestion, "STR_QUIT_QUESTION_NO_WARNING");
    EXPECT_EQ(page.inputEnabled, 0) << "the page waits for the answer";
    page.onPopupResult(dynamic_cast<QvPagePopup*>(ui.findPage("Popup")), QvResultsQuitCode);
    ui.tick(1.0f / 30);
    EXPECT_EQ(race.leaves, 1);
    EXPECT_TRUE(race.worldPaused);
    EXPECT_EQ(page.inputEnabled, 1);
    EXPECT_NE(top(), "Popup");

    page.onAccept(nullptr);
    ui.tick(1.0f / 30);
    ASSERT_EQ(top(), "Popup");
    EXPECT_EQ(page.lastQuestion, "STR_RESTART_QUESTION_NO_WARNING");
    page.onPopupResult(dynamic_cast<QvPagePopup*>(ui.findPage("Popup")), 0);
    ui.tick(1.0f / 30);
    EXPECT_EQ(race.restarts, 0) << "no: nothing more";
    EXPECT_EQ(race.leaves, 1);
}

TEST_F(ResultsPage, AnUnlockIsCongratulatedOnceOnTheThirdUpdate) {
    QvResultsActivity race3;
    race3.racers = {racer("Ana", 120.0f, true)};
    std::vector<QvUnlockTrack> tracks = {{"Nat Hills", false, {{1}}}};
    QvRaceUnlocks unlocks;
    unlocks.tracks = &tracks;
    unlocks.currentTrack = unlocks.currentActivity = 0;
    unlocks.computerRiders = 5;
    unlocks.pickGear = [](int place) {
        return std::vector<std::string>{"Gold boots " + std::to_string(place)};
    };
    QvPageRaceResults::setResultsActivity(&race3);
    QvPageRaceResults page(ui);
    page.unlocks = &unlocks;
    page.beginShow();
    EXPECT_EQ(tracks[0].activities[0].bestPodium, 1);
    EXPECT_NE(text("STR_DYN_UNLOCKED_GEAR").find("Gold boots 1"), std::string::npos);
    for (int i = 0; i < 2; ++i)
        page.update(1.0f / 30);
    ui.tick(1.0f / 30);
    EXPECT_NE(top(), "Popup");
    page.update(1.0f / 30);
    ui.tick(1.0f / 30);
    EXPECT_EQ(top(), "Popup");
    ui.popPage(0, 0, nullptr);
    page.update(1.0f / 30);
    ui.tick(1.0f / 30);
    EXPECT_NE(top(), "Popup") << "once";
}

TEST_F(ResultsPage, TheStandingsPageSortsWithY) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    test::raceRound(c, 0);
    test::raceRound(c, 3);
    QvChampStandingsNationals page(ui);
    page.season = &c;
    page.trackName = [](int week) { return "Week " + std::to_string(week + 1); };
    page.beginShow();
    EXPECT_TRUE(page.standings.inRace);
    EXPECT_EQ(page.standings.spinner, 2);
    EXPECT_EQ(text("STR_DYN_STANDINGS_TRACK"), "Week 2");
    EXPECT_EQ(text("STR_DYN_STANDINGS_TITLE"), text("STR_STANDINGS_TITLE_NAT"));
    page.onButtonY(nullptr);
    EXPECT_EQ(page.standings.sortColumn, 1);
    page.onLeftRight(nullptr, 1);
    EXPECT_EQ(page.standings.spinner, 1);
    EXPECT_EQ(text("STR_DYN_STANDINGS_TRACK"), "Week 1");
}

} // namespace
} // namespace game

namespace game {
namespace {

// The front end's standings write the front end's table and open on the first week.
TEST(FrontEndStandings, TheFrontEndTableAndTheFirstWeek) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
        << "build the content first: FrontEnd.pak";
    QvUIManager ui;
    ui.uiMode = QvUIModeFrontEnd;
    ASSERT_EQ(ui.init(1), 1);
    ASSERT_GT(ui.loadTextTables("Loc\\frontend.lst", 0), 0);
    engine::Localization* table = ui.findTextTable("FRONTEND");
    ASSERT_NE(table, nullptr);
    QvSeasons seasons;
    QvChampionship& c = seasons.supercrossMx;
    c.startSeason();
    c.startRound();
    for (int w = 0; w < 3; ++w)
        test::raceRound(c, 0);
    QvChampStandingsSupercross page(ui);
    page.season = &c;
    page.beginShow();
    EXPECT_FALSE(page.standings.inRace);
    EXPECT_EQ(page.standings.spinner, 1);
    const std::string title = table->getText("STR_DYN_STANDINGS_TITLE");
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, table->getText("STR_STANDINGS_TITLE_SX"));
    EXPECT_EQ(std::string(table->getText("STR_DYN_STANDINGS_LINE_1_POS")), "1st");
    EXPECT_EQ(std::string(table->getText("STR_DYN_STANDINGS_LINE_1_PTS")), "30") << "three won main events";
    for (int i = 0; i < 6; ++i)
        page.onUpDown(nullptr, 0);
    EXPECT_EQ(std::string(table->getText("STR_DYN_STANDINGS_LINE_6_POS")), "12th");
}

} // namespace
} // namespace game

namespace game {
namespace {

// A supercross week whose heats are in: the player fourth in the first heat.
void sxHeats(QvChampionship& c) {
    c.startSeason();
    c.startRound();
    c.phase = QvChampionship::Race1;
    int others = 0;
    for (int i = 0; i < c.riderCount(); ++i) {
        QvChampionshipRound& r = c.rider(i).rounds[std::size_t(c.week - 1)];
        const int slot = c.rider(i).isPlayer() ? 3 : (others < 3 ? others++ : ++others);
        r.heat1 = slot < 6 ? 1 : 0;
        r.heatPosition = std::uint8_t(slot % 6);
        r.heatTime = 60.0f + float(slot % 6);
    }
}

TEST_F(ResultsPage, TheSupercrossHeatPageShowsTheHeatAndFlipsToTheOther) {
    QvSeasons seasons;
    QvChampionship& c = seasons.supercrossMx;
    sxHeats(c);
    QvPageRaceResultsSXHeat page(ui);
    page.season = &c;
    page.beginShow();
    EXPECT_TRUE(page.heat1);
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_4_NAME"), c.displayName(*c.player()));
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_1_POS"), "1ST");
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_4_STAT_3"), text("STR_LCQ"));
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_6_STAT_3"), text("STR_FAIL"));
    EXPECT_FALSE(text("STR_LCQ").empty());
    EXPECT_EQ(page.description, "STR_CHAMP_ADVANCE_LCQ");
    page.chooseNextPage();
    EXPECT_EQ(page.nextPage, "Gate Selection");
    page.onButtonX(nullptr);
    EXPECT_FALSE(page.heat1);
    EXPECT_EQ(page.view.highlighted, QvResultsTable::NoHighlight) << "the player raced the other heat";
    page.chooseNextPage();
    EXPECT_EQ(page.nextPage, "Gate Selection") << "the player's own heat decides";
}

TEST_F(ResultsPage, TheFinalStandingsCloseTheSeasonAndWriteTheTotals) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    for (int w = 0; w < 15; ++w)
        test::raceRound(c, 0);
    QvPageChampFinalResults page(ui);
    page.season = &c;
    page.beginShow();
    EXPECT_EQ(c.week, 17);
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_1_NAME"), c.displayName(*c.player()));
    EXPECT_EQ(text("STR_DYN_STANDINGS_HEADER_STAT_1"), text("STR_POINTS"));
    EXPECT_EQ(text("STR_DYN_STANDINGS_LINE_1_STAT_1"), "300 " + text("STR_PTS")) << "fifteen won weeks";
    EXPECT_EQ(QvPageRaceResults::table().highlighted, 0);
    const int depth = ui.getPageStack(0)->count();
    page.onBack(nullptr);
    ui.tick(1.0f / 30);
    EXPECT_EQ(ui.getPageStack(0)->count(), depth) << "back leads nowhere";
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST_F(ResultsPage, TheHillClimbPageSaysHowTheClimbWentAndGoesOnOrAgain) {
    QvPageHillClimbRestart page(ui);
    for (int outcome : {0, 1, 2}) {
        SCOPED_TRACE(outcome);
        page.outcome = outcome;
        page.beginShow();
        const QvHillClimbTexts want = hillClimbTexts(outcome);
        EXPECT_EQ(text("STR_DYN_HILL_CLIMB_CONGRATULATIONS_TITLE"), text(want.title));
        EXPECT_EQ(text("STR_DYN_HILL_CLIMB_CONGRATULATIONS_DESC"), text(want.description));
        EXPECT_FALSE(text(want.description).empty());
    }
    int advanced = 0;
    page.advanceToNextHillClimb = [&advanced] { ++advanced; };
    page.runChoice("Continue");
    EXPECT_EQ(advanced, 1);
    EXPECT_EQ(race.restarts, 0);
    page.runChoice("Restart");
    EXPECT_EQ(race.restarts, 1);
    page.advanceToNextHillClimb = nullptr;
    page.runChoice("Continue");
    EXPECT_EQ(race.restarts, 2) << "without a next climb the climb starts again";
}

// The activity's end carries the player's score to the interface's own results page: half
// of it goes to the profile once a race, a new race's countdown lets the next one count, and a
// user track, a broken score or a full purse adds nothing beyond the bound.
TEST_F(ResultsPage, TheRacesScoreEarnsHalfOnceARaceAndNoneOnAUserTrack) {
    auto* page = dynamic_cast<QvPageRaceResults*>(ui.findPage(QvPageRaceResults::PageName));
    ASSERT_NE(page, nullptr);
    QvProfile profile;
    qvPagesServices().profile = &profile;
    std::vector<int> told;
    page->onStorePoints = [&told](int points) { told.push_back(points); };
    QvUIRaceMessage message;
    message.kind = 1;
    const auto raceEnds = [&](float score) {
        message.type = 16;
        ui.onRaceMessage(message);
        message.type = 4;
        message.raceScore = score;
        ui.onRaceMessage(message);
        page->beginShow();
    };
    struct Case {
        const char* what;
        float score;
        std::uint32_t userTrack;
        std::int32_t before, after;
        const char* shown;
    };
    const Case cases[] = {
        {"half, fraction dropped", 901.0f, 0, 10, 460, "450"},
        {"on a user track", 901.0f, 77, 10, 10, "no"},
        {"no score", 0.0f, 0, 10, 10, "no"},
        {"a negative score", -50.0f, 0, 10, 10, "no"},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0, 10, 10, "no"},
        {"infinite", std::numeric_limits<float>::infinity(), 0, 10, 10, "no"},
        {"up to the most a profile keeps", 1000.0f, 0, QvProfile::MaxStorePoints - 9,
         QvProfile::MaxStorePoints, "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QvResultsActivity race3;
        race3.racers = {racer("Ana", 120.0f, true)};
        race3.userTrackChecksum = c.userTrack;
        QvPageRaceResults::setResultsActivity(&race3);
        profile.storePoints = c.before;
        told.clear();
        raceEnds(c.score);
        EXPECT_EQ(profile.storePoints, c.after);
        EXPECT_EQ(text("STR_DYN_STORE_POINTS"), c.shown);
        EXPECT_EQ(told, c.after != c.before ? std::vector<int>{c.after} : std::vector<int>{});
    }

    QvResultsActivity race3;
    race3.racers = {racer("Ana", 120.0f, true)};
    QvPageRaceResults::setResultsActivity(&race3);
    profile.storePoints = 0;
    raceEnds(300.0f);
    message.type = 4;
    message.raceScore = 300.0f;
    ui.onRaceMessage(message);
    EXPECT_EQ(profile.storePoints, 150) << "a second end of the same race counts nothing";
    raceEnds(300.0f);
    EXPECT_EQ(profile.storePoints, 300) << "the race run again earns again";
    qvPagesServices().profile = nullptr;
}

// The race's bar of hints tells the page's keys by what each does on it: the way out
// rightmost, then the race again (or on, after a hill climb), each on the key its icon shows.
TEST_F(ResultsPage, TheBarOfHintsTellsTheKeysByWhatTheyDo) {
    QvBaseNavigationLayer::bindingName = [](int action) { return "Key" + std::to_string(action); };
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    ASSERT_NE(bar, nullptr) << "the race's content has its bar";
    const struct {
        int type;
        const char* accept;
    } cases[] = {{3, "STR_RESULTS_RESTART"}, {QvResultsActivity::HillClimb, "STR_PROCEED"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        QvResultsActivity race3;
        race3.type = c.type;
        race3.racers = {racer("Ana", 120.0f, true)};
        QvPageRaceResults::setResultsActivity(&race3);
        QvPageRaceResults page(ui);
        // A page made clears the interface's bar, as the interface's own pages do before its
        // layers are made.
        qvUIGlobals().navigationBar = bar;
        page.beginShow();
        page.updateNavigationBar();
        ASSERT_EQ(bar->visibleCount(), 2);
        EXPECT_EQ(bar->hintText(0), text("STR_EXIT"));
        EXPECT_EQ(bar->hintText(1), text(c.accept));
        // Back's key, then accept's: the menus' second and first actions.
        EXPECT_EQ(bar->keyText(0), "Key5");
        EXPECT_EQ(bar->keyText(1), "Key4");
        EXPECT_EQ(bar->clickCode(0), QvCodeBack);
        EXPECT_EQ(bar->clickCode(1), QvCodeAccept);
        for (const char* id : {"STR_EXIT", c.accept})
            EXPECT_FALSE(text(id).empty() || text(id) == "(none)") << id;
    }
    QvBaseNavigationLayer::bindingName = nullptr;
}

TEST_F(ResultsPage, AHillClimbsResultsGiveTheirOutcomeToTheRestartPage) {
    engine::ParamFile pages;
    pages.loadText("[Hill Climb Restart]\nlayer = \"PauseMain, PauseMain\"\nMainLayer = PauseMain\n");
    ui.loadPages(pages);
    auto* restart = dynamic_cast<QvPageHillClimbRestart*>(ui.findPage(QvPageHillClimbRestart::PageName));
    ASSERT_NE(restart, nullptr);
    QvResultsActivity climb;
    climb.type = QvResultsActivity::HillClimb;
    QvResultsRacer r = racer("Ana", 40.0f, true);
    r.finished = false;
    r.didNotFinish = true;
    r.progress = 9.0f;
    climb.racers = {racer("Bo", 30.0f, false), r};
    QvPageRaceResults::setResultsActivity(&climb);
    QvPageRaceResults page(ui);
    page.beginShow();
    EXPECT_EQ(restart->outcome, 0) << "failed short of 15";
    page.chooseNextPage();
    EXPECT_EQ(page.nextPage, "Hill Climb Restart");
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST_F(ResultsPage, TheNationalsTotalAndThePlayersWeek) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    test::startFirstRound(c, [&c](int i, QvChampionshipRound& r) {
        const int slot = c.rider(i).isPlayer() ? 3 : (i < 4 ? i - (i > 0 && c.rider(0).isPlayer()) : i);
        r.roundPoints = std::uint8_t(40 - slot * 4);
        r.moto1Points = std::uint8_t(20 - slot * 2);
        r.moto2Points = std::uint8_t(20 - slot * 2);
    });
    c.phase = QvChampionship::Race2;
    QvPageRaceResultsNationalsTotal total(ui);
    total.season = &c;
    total.beginShow();
    EXPECT_EQ(text("STR_DYN_STANDINGS_HEADER_STAT_1"), text("STR_MOTO1"));
    EXPECT_EQ(text("STR_DYN_STANDINGS_HEADER_STAT_3"), text("STR_POINTS"));
    const QvResultsTable& t = QvPageRaceResults::table();
    ASSERT_NO_FATAL_FAILURE(test::expectTotalSortedWithThePlayerLit(t, c));
    total.chooseNextPage();
    EXPECT_EQ(total.nextPage, "Player Results Champ");

    QvPlayerResultsChamp week(ui);
    week.season = &c;
    int unlocked = 0;
    week.trackLocked = [] { return true; };
    week.unlockTrack = [&unlocked] { ++unlocked; };
    week.challengeOffered = [] { return true; };
    week.beginShow();
    EXPECT_EQ(week.week.place, t.highlighted);
    EXPECT_EQ(unlocked, week.week.place <= 2 ? 1 : 0);
    EXPECT_EQ(week.week.text.find("STR_"), std::string::npos)
        << "the table's words, never ids: " << week.week.text;
    week.chooseNextPage();
    EXPECT_EQ(week.nextPage, week.week.place >= 4 ? "Champ Failed" : "Champ Challenge")
        << "after the first week";
}

} // namespace
} // namespace game
