#include "game/ui/pause/qv_pause_activity.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/qv_settings.h"
#include "game/shell/world/qv_world.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pause/qv_pause_race.h"
#include "game/ui/pause/tests/pause_fixture.h"
#include "game/ui/widgets/qv_ui_small_widgets.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <string>
#include <vector>

namespace game {
namespace {

using Options = QvPagePauseActivityOptions;

TEST(TwoPlayerRelation, SplitsJoinsOrLeavesTheOtherPlayerAsTheActivitiesStand) {
    const int a = 0, b = 0, c = 0;
    struct Case {
        int players;
        const void *pausing, *other, *target;
        int relation;
    };
    const Case cases[] = {
        {1, &a, &a, &b, 4},      {0, nullptr, nullptr, nullptr, 4}, // fewer than two players
        {2, &a, &a, &a, 0},                                         // together, staying
        {2, &a, &a, &b, 1},                                         // together, leaving the other
        {2, &a, &b, &b, 2},                                         // apart, joining the other
        {2, &a, &b, &c, 3},      {2, &a, &b, &a, 3},                // apart, not joining
        {2, &a, nullptr, &b, 3},                                    // the other in no activity
    };
    for (const Case& k : cases)
        EXPECT_EQ(twoPlayerRelation(k.players, k.pausing, k.other, k.target), k.relation)
            << k.players << " " << (k.pausing == k.other) << " " << (k.target == k.other);
}

class PauseActivity : public test::PauseMenu {
public:
    void SetUp() override {
        test::PauseMenu::SetUp();
        race.settings.laps = 3;
        race.settings.opponentCount = 5;
        race.settings.computerSkill = 75;
        race.settings.raceMode = QvActivitySettings::RaceCompetition;
    }
    void open() {
        ASSERT_NO_FATAL_FAILURE(pause());
        select(pauseMain(), Options::PageName);
        accept(pauseMain());
        ASSERT_EQ(top(), Options::PageName);
    }
    Options* options() const { return dynamic_cast<Options*>(ui.findPage(Options::PageName)); }
    template <class T> T* control(const char* name) const {
        return dynamic_cast<T*>(ui.findLayer("PauseActivityOptions")->findComponent(name));
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        engine::UIListContainer* list = options()->menuList();
        for (int i = 0; i < list->childCount(); ++i) {
            engine::UIComponent* row = list->getChild(i);
            EXPECT_EQ(row->visible, row->selectable) << row->name();
            if (!row->selectable) continue;
            float x = 0, y = -1;
            row->getPosition(&x, &y);
            EXPECT_FLOAT_EQ(y, Options::Spacing * float(out.size())) << row->name();
            out.push_back(std::string(row->name()));
        }
        return out;
    }
    QvSettings settings;
};

TEST_F(PauseActivity, TheRowsAreTheOptionsTheActivitysKindHasClosedUp) {
    struct Case {
        const char* name;
        int type;
        bool ghost;
        std::vector<std::string> rows;
        const char* mode;
    };
    const Case cases[] = {
        {"lap race",
         0,
         false,
         {Options::RaceModeRow, Options::OpponentsRow, Options::LapsRow, Options::DifficultyRow},
         "STR_SINGLE_PLAY"},
        {"score",
         13,
         false,
         {Options::RaceModeRow, Options::OpponentsRow, Options::DurationRow, Options::DifficultyRow},
         "STR_SINGLE_PLAY"},
        {"free ride", 17, false, {Options::StartPositionRow}, "STR_SINGLE_PLAY"},
        // A ghost race is raced alone and stays one.
        {"ghost race", 0, true, {Options::RaceModeRow, Options::LapsRow}, "STR_GHOST_RACING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race.type = c.type;
        ASSERT_NO_FATAL_FAILURE(open());
        race.ghost = c.ghost;
        options()->loadSettings();
        EXPECT_EQ(rows(), c.rows);
        auto* mode = control<QvUITextToggle>("Race Modes Value");
        ASSERT_NE(mode, nullptr);
        EXPECT_TRUE(mode->isSelectedText(c.mode));
        race.ghost = false;
        EXPECT_TRUE(pauseKeyWhilePaused(ui));
        ticks(2);
        expectResumed();
    }
}

TEST_F(PauseActivity, YesRestartsWithTheOptionsNoComesBackToThem) {
    for (int reply : {1, 0}) {
        SCOPED_TRACE(reply ? "no" : "yes");
        race.calls.clear();
        ASSERT_NO_FATAL_FAILURE(open());
        auto* laps = control<QvUISpinner>("Number of Laps Value");
        auto* opponents = control<QvUISpinner>("Number of Opponents Value");
        ASSERT_NE(laps, nullptr);
        ASSERT_NE(opponents, nullptr);
        EXPECT_EQ(laps->value, 3);
        // No more opponents than the race has racers for.
        EXPECT_EQ(opponents->max, 5);
        EXPECT_EQ(opponents->value, 5);
        laps->setValue(7, 0);
        options()->onAccept(nullptr);
        ticks(2);
        ASSERT_EQ(top(), "Popup");
        EXPECT_EQ(popup()->messageText(), "Start again from the grid with these options?");
        answer(reply);
        if (reply == 1) {
            EXPECT_EQ(top(), Options::PageName);
            EXPECT_TRUE(race.calls.empty());
            EXPECT_TRUE(pauseKeyWhilePaused(ui));
            ticks(2);
        } else {
            EXPECT_EQ(race.calls, std::vector<std::string>{"restart with options"});
            ASSERT_EQ(race.restartedWith.size(), 1u);
            EXPECT_EQ(race.restartedWith.back().laps, 7);
            EXPECT_EQ(race.restartedWith.back().computerSkill, 75);
        }
        expectResumed();
    }
}

TEST_F(PauseActivity, ARestartThatMakesItsRacersAnewTakesMoreOrFewerOpponents) {
    struct Case {
        const char* name;
        int have, most, offered, chosen;
    };
    const Case cases[] = {
        {"keeps its racers: no more than it has", 2, -1, 2, 0},
        {"makes them anew: up to the spinner's most", 2, 5, 5, 5},
        {"fewer, down to none", 4, 5, 5, 0},
        {"the race's most below the spinner's", 1, 3, 3, 3},
        {"none now, some asked", 0, 5, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race.restartedWith.clear();
        race.settings.opponentCount = c.have;
        race.most = c.most;
        ASSERT_NO_FATAL_FAILURE(open());
        auto* opponents = control<QvUISpinner>("Number of Opponents Value");
        ASSERT_NE(opponents, nullptr);
        EXPECT_EQ(opponents->max, c.offered);
        EXPECT_EQ(opponents->value, c.have);
        opponents->setValue(c.chosen, 0);
        options()->onAccept(nullptr);
        ticks(2);
        answer(0);
        ASSERT_EQ(race.restartedWith.size(), 1u);
        EXPECT_EQ(race.restartedWith.back().opponentCount, c.chosen);
        expectResumed();
    }
}

TEST_F(PauseActivity, TheOptionsShowWholeEveryTimeTheyOpen) {
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_NO_FATAL_FAILURE(open());
        for (const char* part :
             {"Race Modes Setting Label", "Race Modes Value", "Number of Laps Setting Label"})
            EXPECT_TRUE(control<engine::UIComponent>(part)->visible) << part;
        options()->onBack(nullptr);
        ticks(2);
        ASSERT_EQ(top(), pausePage);
        EXPECT_TRUE(pauseKeyWhilePaused(ui));
        ticks(2);
        expectResumed();
    }
}

TEST_F(PauseActivity, BackWithNoPageBeforeItResumesTheRace) {
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "from the pause menu" : "alone");
        ASSERT_NO_FATAL_FAILURE(open());
        if (!before) options()->previousPage.clear();
        options()->onBack(nullptr);
        ticks(2);
        if (before) {
            EXPECT_EQ(top(), pausePage);
            EXPECT_TRUE(ui.paused());
            EXPECT_TRUE(pauseKeyWhilePaused(ui));
            ticks(2);
        }
        expectResumed();
    }
}

// The race of a season's week as the pages see it: a championship's, at the season's stage,
// once its race is collected; and a week booked is never raced again from the grid (its race
// again would be a week not booked): the race is left for the menus instead.
TEST(WorldPauseRace, ASeasonsWeekIsTheChampionshipsAndItsBookedRaceIsNotRunAgain) {
    QvWorld world;
    QvWorldPauseRace race(world, nullptr);
    int restarts = 0;
    race.onRestart = [&restarts] { ++restarts; };
    EXPECT_FALSE(race.championshipCurrent());
    EXPECT_EQ(race.championshipStage(), 0);
    QvSeasons seasons;
    for (QvChampionship* season : {&seasons.nationalCar, &seasons.supercrossMx}) {
        SCOPED_TRACE(season->type);
        season->startSeason();
        season->phase = QvChampionship::Race2;
        race.season = season;
        EXPECT_TRUE(race.championshipCurrent());
        EXPECT_EQ(race.championshipStage(), QvChampionship::Race2);
        EXPECT_EQ(race.supercross(), season->type == QvChampionship::SuperCross);
    }
    race.weekBooked = true;
    race.restartActivity();
    EXPECT_EQ(restarts, 0) << "the booked week's race is not run again";
    EXPECT_EQ(world.racesFinished(), 0) << "the world is not started again";

    // A failed week given up: the race is no longer the season's, and runs again as its week.
    QvChampionship& car = seasons.nationalCar;
    QvChampionship* givenUp = nullptr;
    race.onWeekGivenUp = [&givenUp](QvChampionship& s) { givenUp = &s; };
    race.season = &car;
    race.resetChampionshipWeek();
    EXPECT_EQ(givenUp, nullptr) << "nothing collected, nothing given up";
    EXPECT_TRUE(race.weekBooked);
    ASSERT_TRUE(car.collectWeekRace(5, {}));
    race.season = &car;
    race.resetChampionshipWeek();
    EXPECT_EQ(givenUp, &car);
    EXPECT_FALSE(race.championshipCurrent());
    EXPECT_FALSE(race.weekBooked);
    EXPECT_FALSE(car.weekCollected());
    EXPECT_EQ(car.week, 1);
    race.restartActivity();
    EXPECT_EQ(restarts, 1) << "the week's race again from the grid";
}

} // namespace
} // namespace game
