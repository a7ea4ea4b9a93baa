// The pages after a results page in a championship or a challenge, in the race's own
// interface: the challenge's results lead on to the reward or the next week, or ask as the
// race's results do; the failed week runs the race again or asks before leaving; a season's
// week leads on to the next week, the failed week or the season's final standings.
#include "game/ui/pages/qv_pages_after_results.h"
#include "game/ui/pages/qv_pages_results_page.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/race_setup.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_challenges.h"
#include "game/ui/pages/qv_pages_heat_results.h"
#include "game/ui/pages/qv_pages_race_week.h"
#include "game/ui/pages/tests/season_fixture.h"
#include "game/ui/tests/race_interface_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace game {
namespace {

class ChampRace : public QvUIRace {
public:
    int localPlayerCount() const override { return 1; }
    bool ghostMode(int) const override { return false; }
    bool championshipCurrent() const override { return champ; }
    bool challengeCurrent() const override { return challenge; }
    bool networkGame() const override { return false; }
    int networkMode() const override { return 0; }
    int championshipStage() const override { return stage; }
    bool supercross() const override { return false; }
    int splitScreenLayout() const override { return 0; }
    void pauseWorld(bool paused) override { worldPaused = paused; }
    void clearMenuInputReasons() override {}
    void restartActivity() override {
        ++restarts;
        if (onRestart) onRestart();
    }
    void leaveRace() override { ++leaves; }
    void resetChampionshipWeek() override { ++weekResets; }
    bool champ = false;
    bool challenge = true;
    int stage = 0;
    bool worldPaused = false;
    int restarts = 0, leaves = 0, weekResets = 0;
    // What the race does as it starts again (the real one pushes its own pages).
    std::function<void()> onRestart;
};

class AfterResults : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::loadRaceInterface(files, ui));
        ui.setRace(&race);
    }
    void TearDown() override { QvPageRaceResults::setResultsActivity(nullptr); }
    std::string top() const {
        return ui.getTopPage(0) ? std::string(ui.getTopPage(0)->name()) : std::string();
    }
    // A race of two, the human at the place given (1 or 2).
    void raceWithHumanAt(int place) {
        QvResultsRacer a, b;
        a.name = "Ana";
        a.totalTime = 100.0f;
        b.name = "Bo";
        b.totalTime = 110.0f;
        a.finished = b.finished = true;
        (place == 1 ? a : b).localHuman = true;
        activity.racers = {a, b};
        QvPageRaceResults::setResultsActivity(&activity);
    }

    engine::test::FileSystemFixture files;
    QvUIManager ui;
    ChampRace race;
    QvResultsActivity activity;
};

TEST_F(AfterResults, TheChallengesResultsLeadOnByTheWinTheRewardAndTheChampionship) {
    struct Case {
        int place;
        bool reward;
        bool champ;
        const char* next; // empty: the page asks to race again on accept
        bool backAsks;
        int completions;
    } cases[] = {
        {1, true, false, "Challenge Reward", false, 1},
        {1, false, false, "", true, 1},
        {2, true, false, "", true, 0},
        {2, false, true, "Champ Next Week", false, 0},
        {1, true, true, "Challenge Reward", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "place " << c.place << " reward " << c.reward << " champ " << c.champ);
        race.champ = c.champ;
        raceWithHumanAt(c.place);
        QvPageRaceResultsChallenge page(ui);
        int completions = 0;
        page.rewardPending = [&c] { return c.reward; };
        page.markCompleted = [&completions] { ++completions; };
        page.beginShow();
        EXPECT_EQ(completions, c.completions) << "a win marks the challenge completed";
        page.chooseNextPage();
        EXPECT_EQ(page.nextPage, *c.next ? c.next : "Back");
        page.onBack(nullptr);
        ui.tick(1.0f / 30);
        EXPECT_EQ(top() == "Popup", c.backAsks);
        if (top() == "Popup") ui.popPage(0, 0, nullptr);
        ui.tick(1.0f / 30);
        page.onAccept(nullptr);
        ui.tick(1.0f / 30);
        EXPECT_EQ(page.lastQuestion == "STR_RESTART_QUESTION_NO_WARNING", *c.next == '\0')
            << "without a page to go on to, accept asks to race again";
        if (top() == "Popup") ui.popPage(0, 0, nullptr);
        ui.tick(1.0f / 30);
    }
}

// Race again from the results: the page leaves the stack, also when the race starting again
// pushes a page of its own at once (its pop must not be taken for that push), and does not
// come back over the new race.
TEST_F(AfterResults, RacingAgainTakesTheResultsAwayWhateverTheNewRacePushes) {
    for (const bool pushes : {false, true}) {
        SCOPED_TRACE(pushes ? "the restart pushes a page" : "the restart pushes nothing");
        race.challenge = false;
        race.restarts = 0;
        race.onRestart = [this, pushes] {
            if (pushes) ui.pushPage(QvChampFailed::PageName, 0);
        };
        raceWithHumanAt(1);
        auto* page = dynamic_cast<QvPageRaceResults*>(ui.findPage(QvPageRaceResults::PageName));
        ASSERT_NE(page, nullptr);
        ui.pushPage(QvPageRaceResults::PageName, 0);
        ui.tick(1.0f / 30);
        ASSERT_EQ(top(), QvPageRaceResults::PageName);
        page->onAccept(nullptr);
        ui.tick(1.0f / 30);
        ASSERT_EQ(top(), "Popup") << "accept asks to race again";
        page->onPopupResult(dynamic_cast<QvPagePopup*>(ui.findPage("Popup")), QvResultsRestartCode);
        for (int frame = 0; frame < 3; ++frame)
            ui.tick(1.0f / 30);
        EXPECT_EQ(race.restarts, 1);
        EXPECT_FALSE(ui.isPageOnStack(page, 0)) << "the results stay up over the race run again";
        EXPECT_EQ(top(), pushes ? QvChampFailed::PageName : "");
        ui.popAllPages(0, 0);
        ui.tick(1.0f / 30);
    }
}

TEST_F(AfterResults, TheFailedWeekRunsTheRaceAgainOrAsksBeforeLeaving) {
    race.champ = true;
    auto* page = dynamic_cast<QvChampFailed*>(ui.findPage(QvChampFailed::PageName));
    ASSERT_NE(page, nullptr) << "made by the race's page table";
    ui.pushPage(QvChampFailed::PageName, 0);
    ui.tick(1.0f / 30);
    engine::Localization* texts = ui.findTextTable("INGAME");
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(std::string(texts->getText("STR_DYN_PAGE_TITLE")),
              texts->getText("STR_CHAMP_PAGE_FAILED_TITLE"));
    page->chooseNextPage();
    EXPECT_EQ(page->nextPage, "Track Name");
    page->onStartButton(nullptr);
    EXPECT_EQ(top(), QvChampFailed::PageName) << "start resumes nothing";

    // Quit, then No: the page stays, nothing left.
    page->runLine("Quit");
    ui.tick(1.0f / 30);
    ASSERT_EQ(top(), "Popup");
    page->onPopupResult(dynamic_cast<QvPagePopup*>(ui.findPage("Popup")), 0);
    ui.tick(1.0f / 30);
    EXPECT_EQ(top(), QvChampFailed::PageName);
    EXPECT_EQ(race.leaves, 0);
    EXPECT_EQ(page->inputEnabled, 1);
    // Quit, then Yes: the race stands still and is left.
    page->runLine("Quit");
    ui.tick(1.0f / 30);
    page->onPopupResult(dynamic_cast<QvPagePopup*>(ui.findPage("Popup")), 1);
    ui.tick(1.0f / 30);
    EXPECT_EQ(race.leaves, 1);
    EXPECT_TRUE(race.worldPaused);
    EXPECT_EQ(race.weekResets, 1) << "the failed week left is given up, not booked";
    // Restart: the week's results go, the page goes, the race runs again from the grid.
    page->runLine("Restart");
    ui.tick(1.0f / 30);
    EXPECT_EQ(race.restarts, 1);
    EXPECT_EQ(race.weekResets, 2);
    EXPECT_FALSE(race.worldPaused);
    EXPECT_NE(top(), QvChampFailed::PageName);
}

TEST_F(AfterResults, TheRewardIsToldThenUnlockedAndTheWayOnFollowsTheChampionship) {
    struct Case {
        bool locked, everyDone, trackLocked, champ;
        std::vector<const char*> lines;
        const char* next; // empty: the page's own setting, none here (it goes)
    } cases[] = {
        {true, false, false, false, {"STR_CHALLENGE_WON", "the gold jersey"}, ""},
        {false,
         true,
         true,
         false,
         {"STR_CHALLENGE_WON", "STR_UNLOCKED_50CC", "STR_PLAYER_RESULTS_UNLOCKED"},
         ""},
        {true,
         false,
         true,
         true,
         {"STR_CHALLENGE_WON", "the gold jersey", "STR_PLAYER_RESULTS_UNLOCKED"},
         "Champ Next Week"},
    };
    engine::ParamFile pages;
    pages.loadText("[Challenge Reward]\nlayer = \"PauseMain, PauseMain\"\nMainLayer = PauseMain\n");
    ui.loadPages(pages);
    auto* reward = dynamic_cast<QvPageChallengeReward*>(ui.findPage(QvPageChallengeReward::PageName));
    ASSERT_NE(reward, nullptr) << "made by the race's page table";
    QvPageChallengeReward& page = *reward;
    engine::Localization* texts = ui.findTextTable("INGAME");
    ASSERT_NE(texts, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locked << c.everyDone << c.trackLocked << c.champ);
        race.champ = c.champ;
        int unlocks = 0, tracks = 0, clears = 0;
        page.challenge = [&c] {
            return QvPageChallengeReward::Challenge{"Dune run", "the gold jersey", c.locked, c.everyDone,
                                                    c.trackLocked};
        };
        page.completeAndUnlock = [&unlocks] { ++unlocks; };
        page.unlockTrack = [&tracks] { ++tracks; };
        page.clearChallenge = [&clears] { ++clears; };
        page.beginShow();
        std::string want;
        for (const char* line : c.lines) {
            const std::string text = texts->indexOf(line) >= 0 ? texts->getText(line) : line;
            ASSERT_FALSE(text.empty()) << line;
            want += (want.empty() ? "" : "\n") + text;
        }
        EXPECT_EQ(page.description, want);
        EXPECT_EQ(std::string(texts->getText("STR_DYN_PAGE_TITLE")), "DUNE RUN");
        EXPECT_EQ(unlocks, 1);
        EXPECT_EQ(tracks, c.trackLocked ? 1 : 0);
        page.chooseNextPage();
        EXPECT_EQ(page.nextPage, c.next);
        EXPECT_EQ(clears, c.champ ? 0 : 1) << "outside a championship the challenge is over";
    }
}

// A season's week after its race, as the front end's season races it (one race, the second
// moto simulated): the moto's points, the week's totals by points with the player among them,
// then the player's week, whose accept hands the week to the menus; without them the page
// that follows is the one its place and week lead to. The week stays the week raced throughout.
TEST_F(AfterResults, ASeasonsWeekShowsItsMotoItsTotalsAndThePlayersWeekThenLeadsOnByItsOutcome) {
    engine::Localization* texts = ui.findTextTable("INGAME");
    ASSERT_NE(texts, nullptr);
    const auto say = [&](const std::string& id) { return std::string(texts->getText(id.c_str())); };
    // The hint the race's bar of hints shows by the key of an icon, empty without it.
    const auto hint = [](int icon) {
        const QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
        for (int i = 0; bar && i < bar->visibleCount(); ++i)
            if (bar->getButton(i)->icon == icon) return bar->hintText(i);
        return std::string();
    };
    const auto line = [&](int n, const char* field) {
        return say("STR_DYN_STANDINGS_LINE_" + std::to_string(n) + "_" + field);
    };
    struct Case {
        int week;
        int place; // the player's in the race, 0 first
    } cases[] = {{1, 0},
                 {2, 3},
                 {3, 5},
                 {4, 3},
                 {5, 4},
                 {6, 2},
                 {7, 3},
                 {8, 4},
                 {QvChampionship::Weeks, 3},
                 {QvChampionship::Weeks, 5}};
    race.champ = true;
    race.challenge = false;
    int failures = 0, advances = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "week " << c.week << " place " << c.place);
        QvSeasons seasons;
        QvChampionship& car = seasons.nationalCar;
        car.startSeason();
        for (int w = 1; w < c.week; ++w)
            ASSERT_TRUE(car.bookWeekRace(w % QvChampionship::Seats));
        // The race's own times by place.
        std::vector<float> times;
        for (int p = 0; p < QvChampionship::Seats; ++p)
            times.push_back(200.25f + 3.0f * float(p));
        ASSERT_TRUE(car.collectWeekRace(c.place, times));
        QvChampionship::setCurrentChampionship(&car);
        race.stage = car.phase;
        // The race's six by place, each the season's rider of that place in the moto raced.
        activity.racers.clear();
        for (int p = 0; p < QvChampionship::Seats; ++p) {
            QvResultsRacer r;
            r.name = "Racer " + std::to_string(p);
            r.totalTime = 100.0f + float(p);
            r.finished = true;
            r.localHuman = p == c.place;
            for (int k = 0; k < car.riderCount(); ++k)
                if (car.rider(k).rounds[std::size_t(c.week - 1)].moto2Position == p) r.rider = &car.rider(k);
            activity.racers.push_back(r);
        }
        QvPageRaceResults::setResultsActivity(&activity);
        QvUIActivityRecord record;
        ui.finishedActivity = &record;
        ui.popAllPages(0, 0);
        ui.showResults();
        ui.tick(1.0f / 30);
        ASSERT_EQ(top(), QvPageRaceResultsNationalHeat::PageName)
            << "the season's results, not the plain ones";
        EXPECT_TRUE(race.worldPaused);
        EXPECT_EQ(say("STR_DYN_PAGE_TITLE"), say("STR_EVENT_NATIONALS") + " " + say("STR_RESULTS"));

        // The moto's points by place: the best first, the week still the week raced.
        // Every racer's points of the moto raced: the points table once over the six.
        const auto points = [](const std::string& cell) {
            const std::size_t digit = cell.find_first_of("0123456789");
            return digit == std::string::npos ? -1 : std::stoi(cell.substr(digit));
        };
        int moto = 0;
        for (int n = 1; n <= QvChampionship::Seats; ++n)
            moto += points(line(n, "STAT_3"));
        EXPECT_EQ(moto, 40);
        EXPECT_EQ(line(QvChampionship::Seats + 1, "NAME"), "") << "six riders in a national";
        EXPECT_EQ(hint(0), say("STR_PROCEED"));
        dynamic_cast<QvPage*>(ui.getTopPage(0))->onAccept(nullptr);
        ui.tick(1.0f / 30);
        ASSERT_EQ(top(), QvPageRaceResultsNationalsTotal::PageName);
        EXPECT_EQ(say("STR_DYN_PAGE_TITLE"), say("STR_EVENT_NATIONALS") + " " + say("STR_RESULTS"))
            << "the season's, whatever the track's event";
        // Both motos' points and the week's, the most first; the player's among them.
        int playerLine = 0;
        for (int n = 1; n <= QvChampionship::Seats; ++n) {
            SCOPED_TRACE(n);
            const int total = std::stoi(line(n, "STAT_3"));
            EXPECT_EQ(std::stoi(line(n, "STAT_1")) + std::stoi(line(n, "STAT_2")), total);
            if (n > 1) {
                EXPECT_GE(std::stoi(line(n - 1, "STAT_3")), total);
            }
            if (line(n, "NAME") == car.displayName(*car.player())) playerLine = n;
        }
        ASSERT_GT(playerLine, 0);
        EXPECT_EQ(hint(1), say("STR_BACK"));
        dynamic_cast<QvPage*>(ui.getTopPage(0))->onAccept(nullptr);
        ui.tick(1.0f / 30);
        ASSERT_EQ(top(), QvPlayerResultsChamp::PageName);
        auto* week = dynamic_cast<QvPlayerResultsChamp*>(ui.getTopPage(0));
        ASSERT_NE(week, nullptr);
        const auto* lines = dynamic_cast<const engine::UIMultiLineTextComponent*>(
            ui.findLayer("ChampWeek")->findComponent("Reward Text"));
        ASSERT_NE(lines, nullptr);
        std::string shown;
        for (int i = 0; i < lines->linesUsed(); ++i)
            shown += std::string(lines->lineAt(i).text()) + "\n";
        EXPECT_EQ(shown.find(say("STR_PLAYER_RESULTS_YOU_PLACED")), 0u) << shown;
        // The winning times are the week's: the first moto's winner's (simulated) and the
        // race's first, never the week before's record nor "did not start".
        const TextLookup lookup = [&say](const char* id) { return say(id); };
        float moto1 = -1.0f;
        for (int k = 0; k < car.riderCount(); ++k)
            if (const QvChampionshipRound& rr = car.rider(k).rounds[std::size_t(c.week - 1)];
                car.rider(k).participantId >= 0 && rr.moto1Position == 0)
                moto1 = rr.heatTime;
        ASSERT_GT(moto1, 3.0f) << "the first moto's winner has a time of its race";
        EXPECT_NEAR(moto1, times[2], 8.0f) << "the simulated moto at the pace of the race ridden";
        char first[32], second[32];
        formatRoundTime(first, sizeof first, moto1, lookup);
        formatRoundTime(second, sizeof second, times[0], lookup);
        const std::string& text = week->week.text;
        EXPECT_NE(
            text.find(say("STR_PLAYER_RESULTS_NAT_TIME") + " " + first + " " + say("STR_AND") + " " + second),
            std::string::npos)
            << text;
        EXPECT_EQ(text.find(say("STR_DNS")), std::string::npos) << text;
        // The lines read as sentences: no blank before a stop (as "3rd ; the winning times").
        for (const char* stray : {" ;", " ,", " .", " :"})
            EXPECT_EQ(text.find(stray), std::string::npos) << stray << " in " << text;
        EXPECT_NE(shown.find(say("STR_PLAYER_RESULTS_STUNT_POINTS")), std::string::npos) << shown;
        // The week's place is the player's line of the totals: fourth advances but in the last
        // week, fifth and sixth fail.
        EXPECT_EQ(week->week.place + 1, playerLine);
        const bool failed = week->week.place >= 4,
                   advanced = week->week.place == 3 && c.week < QvChampionship::Weeks;
        EXPECT_EQ(shown.find(say("STR_PLAYER_RESULTS_FAILED")) != std::string::npos, failed) << shown;
        EXPECT_EQ(shown.find(say("STR_PLAYER_RESULTS_ADVANCED")) != std::string::npos, advanced) << shown;
        failures += failed;
        advances += advanced;
        EXPECT_EQ(car.week, c.week);
        week->chooseNextPage();
        EXPECT_EQ(week->nextPage, failed                            ? "Champ Failed"
                                  : c.week == QvChampionship::Weeks ? "Final Champ Week"
                                                                    : "Champ Next Week");

        // Accept leads there: no week ends on the player's week alone.
        const std::string next = week->nextPage;
        week->onAccept(nullptr);
        for (int i = 0; i < 10; ++i)
            ui.tick(1.0f / 30);
        ASSERT_EQ(top(), next);
        if (failed) {
            EXPECT_EQ(say("STR_DYN_PAGE_TITLE"), say("STR_CHAMP_PAGE_FAILED_TITLE"));
            EXPECT_EQ(car.week, c.week) << "the failed week is still to race";
        } else if (c.week == QvChampionship::Weeks) {
            // The last week closed once, the season's final standings, and its end handed on.
            EXPECT_EQ(car.week, QvChampionship::Weeks + 1);
            EXPECT_FALSE(car.weekCollected());
            EXPECT_EQ(line(1, "NAME").empty(), false) << "the standings' first line";
            auto* last = dynamic_cast<QvPageChampFinalResults*>(ui.getTopPage(0));
            ASSERT_NE(last, nullptr);
            int ended = 0;
            last->seasonDone = [&ended] { ++ended; };
            last->onBack(nullptr);
            last->onAccept(nullptr);
            EXPECT_EQ(ended, 1);
            EXPECT_EQ(car.week, QvChampionship::Weeks + 1);
        } else {
            // The week's lines, each asked again with "No" lit first; "No" goes back.
            EXPECT_EQ(say("STR_DYN_PAGE_TITLE"), say("STR_CHAMP_NEXT_WEEK_TITLE"));
            auto* lines = dynamic_cast<QvChampNextWeek*>(ui.getTopPage(0));
            ASSERT_NE(lines, nullptr);
            auto* confirm =
                dynamic_cast<QvChampNextWeekConfirm*>(ui.findPage(QvChampNextWeekConfirm::PageName));
            ASSERT_NE(confirm, nullptr);
            std::vector<bool> handed;
            confirm->weekDone = [&handed](bool quit) { handed.push_back(quit); };
            // Start resumes nothing: the race behind the pages is over.
            lines->onStartButton(nullptr);
            EXPECT_TRUE(race.worldPaused);
            for (const char* chosen : {"Advance", "Quit"}) {
                SCOPED_TRACE(chosen);
                lines->menuList()->selectByName(chosen);
                ASSERT_EQ(lines->getSelectedItemName(), chosen);
                lines->onAccept(nullptr);
                for (int i = 0; i < 10; ++i)
                    ui.tick(1.0f / 30);
                ASSERT_EQ(top(), QvChampNextWeekConfirm::PageName);
                const auto* description = dynamic_cast<const engine::UITextComponent*>(
                    ui.findLayer("ChampNextWeekConfirm")->findComponent("Description"));
                ASSERT_NE(description, nullptr);
                const bool quit = std::string(chosen) == "Quit";
                EXPECT_EQ(std::string(description->line().text()),
                          say(quit ? "STR_QUIT_QUESTION_CHAMP" : "STR_CONFIRM_NEXT_WEEK"));
                EXPECT_EQ(confirm->getSelectedIndex(), 1);
                confirm->onAccept(nullptr);
                for (int i = 0; i < 10; ++i)
                    ui.tick(1.0f / 30);
                EXPECT_EQ(top(), QvChampNextWeek::PageName) << "no is back";
                EXPECT_TRUE(handed.empty());
                lines->onAccept(nullptr);
                for (int i = 0; i < 10; ++i)
                    ui.tick(1.0f / 30);
                confirm->menuList()->setSelectedIndex(0);
                confirm->onAccept(nullptr);
                ASSERT_EQ(handed.size(), 1u);
                EXPECT_EQ(handed[0], quit);
                handed.clear();
                confirm->inputEnabled = 1;
                ui.popPage(0, 0, nullptr);
                ui.tick(1.0f / 30);
            }
            EXPECT_EQ(car.week, c.week) << "the pages leave the week to the game";
            confirm->weekDone = nullptr;
        }
        ui.finishedActivity = nullptr;
        QvChampionship::setCurrentChampionship(nullptr);
    }
    EXPECT_GT(failures, 0) << "the cases reach a failed week";
    EXPECT_GT(advances, 0) << "and a fourth place that advances";
}

// After an odd week the season's challenge is offered when the season picked one: the week's
// page asks for it only then. The offer tells what brought it, the race and its reward while
// that is locked, and asks; "Accept" takes it up once, "Decline" goes on to the week's lines.
TEST_F(AfterResults, AnOddWeeksChallengeIsOfferedThenTakenUpOrDeclined) {
    engine::Localization* texts = ui.findTextTable("INGAME");
    ASSERT_NE(texts, nullptr);
    const auto say = [&](const char* id) { return std::string(texts->getText(id)); };
    race.champ = true;
    race.challenge = false;
    QvSeasons seasons;
    QvChampionship& car = seasons.nationalCar;
    car.startSeason();
    auto* week = dynamic_cast<QvPlayerResultsChamp*>(ui.findPage(QvPlayerResultsChamp::PageName));
    ASSERT_NE(week, nullptr);
    week->season = &car;
    struct Case {
        int week, place;
        bool picked;
        const char* next;
        int asked;
    } cases[] = {{1, 0, true, "Champ Challenge", 1},
                 {1, 3, false, "Champ Next Week", 1},
                 {2, 0, true, "Champ Next Week", 0},
                 {3, 4, true, "Champ Failed", 0},
                 {5, 2, true, "Champ Challenge", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "week " << c.week << " place " << c.place);
        car.week = c.week;
        week->week.place = c.place;
        int asked = 0;
        week->challengeOffered = [&asked, &c] {
            ++asked;
            return c.picked;
        };
        week->chooseNextPage();
        EXPECT_EQ(week->nextPage, c.next);
        EXPECT_EQ(asked, c.asked) << "the season picks only after an odd week it goes on from";
    }

    auto* page = dynamic_cast<QvChampChallenge*>(ui.findPage(QvChampChallenge::PageName));
    ASSERT_NE(page, nullptr) << "made by the race's page table";
    int taken = 0;
    page->take = [&taken] { ++taken; };
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        page->offer = [locked] {
            return QvChallengeOffer{"Valley Sprint", "Week 1 raced!", "Two laps", ", for the sand rail",
                                    locked};
        };
        ui.popAllPages(0, 0);
        ui.pushPage(QvChampChallenge::PageName, 0);
        for (int i = 0; i < 10; ++i)
            ui.tick(1.0f / 30);
        ASSERT_EQ(top(), QvChampChallenge::PageName);
        const engine::UILayer* layer = ui.findLayer("ChampChallenge");
        ASSERT_NE(layer, nullptr);
        const auto* description =
            dynamic_cast<const engine::UIMultiLineTextComponent*>(layer->findComponent("Description"));
        ASSERT_NE(description, nullptr);
        const std::string want = std::string("Week 1 raced!  Two laps") +
                                 (locked ? ", for the sand rail" : "") + ".  " +
                                 say("STR_CHALLENGE_DO_YOU_ACCEPT");
        EXPECT_EQ(page->description, want);
        std::string shown;
        for (int i = 0; i < description->linesUsed(); ++i)
            shown += (shown.empty() ? "" : " ") + std::string(description->lineAt(i).text());
        EXPECT_EQ(shown, want) << "wrapped to the panel, every word shown";
        EXPECT_EQ(say("STR_DYN_PAGE_TITLE"), "VALLEY SPRINT");
        const auto* title = dynamic_cast<const engine::UITextComponent*>(layer->findComponent("Title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(std::string(title->line().text()), "VALLEY SPRINT") << "the title drawn, not the results'";
        ASSERT_EQ(page->menuList()->childCount(), 2);
        page->menuList()->selectByName("Decline");
        page->onAccept(nullptr);
        for (int i = 0; i < 10; ++i)
            ui.tick(1.0f / 30);
        EXPECT_FALSE(page->accepted);
        EXPECT_EQ(taken, 0);
        EXPECT_EQ(top(), QvChampNextWeek::PageName) << "declined: on to the week's lines";
    }
    ui.popAllPages(0, 0);
    ui.pushPage(QvChampChallenge::PageName, 0);
    for (int i = 0; i < 10; ++i)
        ui.tick(1.0f / 30);
    page->menuList()->selectByName("Accept");
    page->onAccept(nullptr);
    page->onAccept(nullptr);
    EXPECT_TRUE(page->accepted);
    EXPECT_EQ(taken, 1) << "taken up once: the page takes no key after";
    page->inputEnabled = 1;
}

// Our content: the cars' season's first week brings its trigger, which picks the valley sprint,
// a race the game runs (the buggy on the valley against one driver), its words in the race's
// texts; the pick goes once the challenge is won.
TEST_F(AfterResults, OurCarsSeasonOffersARaceableChallengeAfterItsFirstWeekWithItsWords) {
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak"), 0);
    QvSettings settings;
    QvAssetLibrary library{&settings};
    library.load(false);
    QvSeasons seasons;
    ASSERT_NO_FATAL_FAILURE(test::readContentSeasons(seasons));
    QvChampionship& car = seasons.nationalCar;
    car.startSeason();
    ASSERT_EQ(car.week, 1);
    car.checkTriggers(&library);
    QvChampionshipTrigger* trigger = car.pendingTrigger();
    ASSERT_NE(trigger, nullptr) << "the first week brings a challenge";
    QvAssetChallenge* pick = library.pickChallenge(trigger->challengeTier, car.bikeClass, car.vehicleType);
    ASSERT_NE(pick, nullptr);
    EXPECT_STREQ(pick->getEntry()->name, "Valley Sprint");
    RaceSetup race;
    ASSERT_TRUE(pick->raceOf(race));
    EXPECT_EQ(race.track, "Valley");
    EXPECT_EQ(race.vehicle, "buggy");
    EXPECT_EQ(race.opponents, 1);
    EXPECT_EQ(race.laps, 2);

    engine::Localization* texts = ui.findTextTable("INGAME");
    ASSERT_NE(texts, nullptr);
    const TextLookup lookup = tableLookup(ui, "INGAME");
    for (const std::string* word :
         {&pick->title, &pick->description, &pick->assetString, &pick->winDescription}) {
        SCOPED_TRACE(*word);
        EXPECT_EQ(word->rfind("STR_", 0), 0u) << "the catalogue's words are the text tables'";
        const std::string text = QvChallengeList::textOf(*word, lookup);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("STR_"), std::string::npos);
    }
    char said[256] = {};
    car.triggerText(*trigger, said, sizeof said, lookup, tableWriter(ui, "INGAME"));
    EXPECT_NE(std::string(said).find("Week 1 "), std::string::npos) << said;
    EXPECT_EQ(std::string(said).find("STR_"), std::string::npos) << said;

    // Won: the prize is had; the same pick is not offered again.
    ASSERT_TRUE(pick->hasLockedReward());
    pick->completeWithRewards();
    EXPECT_FALSE(pick->prize->isLocked());
    EXPECT_FALSE(pick->hasLockedReward());
    pick->getEntry()->setLocked(false);
    EXPECT_NE(library.pickChallenge(trigger->challengeTier, car.bikeClass, car.vehicleType), pick);
}

} // namespace
} // namespace game

namespace game {
namespace {

// Every text that tells a place in words reads as a sentence in our texts: a place's ordinal
// is never left standing before a stop ("3rd ; the winning times"), whatever the place, the
// week or the series.
TEST_F(AfterResults, EveryTextOfAPlaceReadsAsASentence) {
    engine::Localization* texts = ui.findTextTable("INGAME");
    ASSERT_NE(texts, nullptr);
    const TextLookup lookup = [texts](const char* id) {
        return texts->indexOf(id) >= 0 ? std::string(texts->getText(id)) : std::string("STR_") + id;
    };
    const auto reads = [](const std::string& text, const std::string& what) {
        SCOPED_TRACE(what + ": " + text);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find("STR_"), std::string::npos) << "a text id shown raw";
        for (const char* stray : {" ;", " ,", " .", " :", " !", " ?", ";;", "..", " \n", "\n "})
            EXPECT_EQ(text.find(stray), std::string::npos) << "'" << stray << "'";
        EXPECT_NE(text.back(), ' ');
    };
    // The player's week, by series, week and place (supercross: the main event's place, -1 not
    // in it).
    for (const bool sx : {false, true})
        for (int week = 1; week <= QvChampionship::Weeks; ++week)
            for (int place = sx ? -1 : 0; place < (sx ? 12 : QvChampionship::Seats); ++place) {
                QvSeasons seasons;
                QvChampionship& c = sx ? seasons.supercrossMx : seasons.nationalMx;
                c.startSeason();
                c.startRound();
                c.week = week;
                int others = 0;
                for (int i = 0; i < c.riderCount(); ++i) {
                    QvChampionshipRider& r = c.rider(i);
                    QvChampionshipRound& round = r.rounds[std::size_t(week - 1)];
                    int slot = std::max(place, 0);
                    if (!r.isPlayer()) slot = others < slot ? others++ : ++others;
                    round.roundPoints = std::uint8_t(60 - slot * 5);
                    round.finalPosition = std::int8_t(r.isPlayer() ? place : slot);
                    round.moto1Position = round.moto2Position = std::uint8_t(slot);
                    round.heatTime = 60.0f + float(slot);
                    r.lapTime = 70.0f + float(slot);
                }
                const QvPlayerWeek shown = playerWeekResults(c, place % 2 == 0, lookup, "");
                reads(shown.text, std::string(sx ? "supercross" : "nationals") + " week " +
                                      std::to_string(week) + " place " + std::to_string(place));
                char ordinal[24];
                formatOrdinal(ordinal, sizeof ordinal, shown.place, false);
                EXPECT_NE(shown.text.find(lookup("STR_PLAYER_RESULTS_YOU_PLACED") + " " + ordinal + " "),
                          std::string::npos)
                    << shown.text;
            }
    // The start gate's words, by the place the player starts from, and the qualifier's.
    for (int place = 0; place <= 7; ++place) {
        const std::string text = gateDescription(place, false, lookup);
        reads(text.substr(0, text.find_last_not_of(' ') + 1), "the gate from place " + std::to_string(place));
        EXPECT_EQ(text.find(lookup("STR_CHAMP_GATE_SELECT_DESC_QUAL_GATE")) != std::string::npos, place != 0);
    }
    reads(gateDescription(3, true, lookup), "the qualifier's gate");
}

} // namespace
} // namespace game
