// The pause's ways to another activity: the track's others, its free ride, another track's
// event through the event pages; each asks before the race loads again with it.
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/qv_settings.h"
#include "game/shell/saves/qv_save_flows.h"
#include "game/ui/pause/qv_pause_activity.h"
#include "game/ui/pause/qv_pause_events.h"
#include "game/ui/pause/qv_pause_ghost.h"
#include "game/ui/pause/tests/pause_fixture.h"
#include "game/ui/qv_save_pages.h"

#include <bit>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using Options = QvPagePauseActivityOptions;

class PauseSwitching : public test::PauseMenu {
public:
    // An activity of the race's track (an empty track) or of a listed one.
    QvUIActivityChoice activity(const char* name, int type, const char* track = "", bool unlocked = true,
                                bool takes = true) {
        QvActivitySettings& s = definitions.emplace_back();
        s.laps = 4;
        s.opponentCount = 3;
        s.duration = 180;
        QvUIActivityChoice c;
        c.name = name;
        c.track = track;
        c.displayName = std::string(*track ? track : name) + " shown";
        c.type = type;
        c.unlocked = unlocked;
        c.takesPlayer = takes;
        c.settings = &s;
        c.identity = &s;
        return c;
    }
    // The lap race the player is in, a score event, the free ride.
    void standardTrack() {
        race.activities = {activity("Race", ActivitySupercross),
                           activity("Score", ActivityHighScoreChallenge),
                           activity("FreeRide", ActivityFreeRide)};
        race.own = race.activities[0].identity;
    }
    std::vector<std::string> offeredLines(QvBasicMenuPage* page) const {
        std::vector<std::string> out;
        engine::UIListContainer* list = page->menuList();
        for (int i = 0; i < list->childCount(); ++i) {
            engine::UIComponent* line = list->getChild(i);
            EXPECT_EQ(line->visible, line->selectable) << line->name();
            if (line->selectable) out.emplace_back(line->name());
        }
        return out;
    }
    QvBasicMenuPage* page(const char* name) const {
        return dynamic_cast<QvBasicMenuPage*>(ui.findPage(name));
    }
    std::string rowText(QvBasicMenuPage* p, int row) const {
        auto* text = dynamic_cast<engine::UITextComponent*>(p->menuList()->getChild(row));
        if (!text) return {};
        // A row with an entry is on the screen, one without is not.
        const std::string shown = text->line().text();
        EXPECT_EQ(text->visible != 0 && p->menuList()->visible != 0, !shown.empty()) << row;
        return shown;
    }
    // Accepts the line of the page on top, which must be the page named.
    void acceptLine(const char* pageName, const char* line) {
        ASSERT_EQ(top(), pageName);
        select(page(pageName), line);
        accept(page(pageName));
    }
    void acceptRow(const char* pageName, int row) {
        ASSERT_EQ(top(), pageName);
        page(pageName)->menuList()->setSelectedIndex(row);
        accept(page(pageName));
    }
    std::deque<QvActivitySettings> definitions;
    QvSettings settings;
};

TEST_F(PauseSwitching, TheMainPageOffersOnlyTheSwitchesTheRaceHas) {
    struct Case {
        const char* name;
        int type;
        std::vector<QvUIActivityChoice> activities;
        int own;
        bool listed, otherActivity, freeRide;
    };
    const Case cases[] = {
        {"a lap race with a free ride and a score event",
         ActivitySupercross,
         {activity("Race", ActivitySupercross), activity("Score", ActivityHighScoreChallenge),
          activity("FreeRide", ActivityFreeRide)},
         0,
         true,
         true,
         true},
        // Its own free ride is no other one to go to.
        {"the free ride",
         ActivityFreeRide,
         {activity("Race", ActivitySupercross), activity("FreeRide", ActivityFreeRide)},
         1,
         true,
         true,
         false},
        {"the track's only activity, no track list",
         ActivitySupercross,
         {activity("Race", ActivitySupercross)},
         0,
         false,
         false,
         false},
        {"the others locked or barring the vehicle",
         ActivitySupercross,
         {activity("Race", ActivitySupercross), activity("Locked", ActivityNational, "", false),
          activity("FreeRide", ActivityFreeRide, "", true, false)},
         0,
         true,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race.type = c.type;
        race.activities = c.activities;
        race.own = c.activities[std::size_t(c.own)].identity;
        race.listed.clear();
        if (c.listed) race.listed = {activity("Far", ActivitySupercross, "Arena")};
        pause();
        engine::UIListContainer* list = pauseMain()->menuList();
        EXPECT_EQ(list->findComponent("Pause Choose Activity")->selectable, c.otherActivity ? 1 : 0);
        EXPECT_EQ(list->findComponent("Quit Activity")->selectable, c.freeRide ? 1 : 0);
        EXPECT_EQ(list->findComponent("Event Type")->selectable, c.listed ? 1 : 0);
        for (const char* always : {"Resume", "Restart", "Pause Activity Options", "Pause Options", "Quit"})
            EXPECT_EQ(list->findComponent(always)->selectable, 1) << always;
        EXPECT_TRUE(pauseMain()->isSelectedItem("Resume"));
        EXPECT_TRUE(pauseKeyWhilePaused(ui));
        ticks(2);
        expectResumed();
    }
}

TEST_F(PauseSwitching, TheOfferedActivitiesLeaveOutTheOwnTheLockedTheBarredAndInAGhostRaceTheGhostless) {
    race.activities = {activity("Race", ActivitySupercross),
                       activity("Other", ActivityNational),
                       activity("Locked", ActivityShortTrack, "", false),
                       activity("Barred", ActivitySupermoto, "", true, false),
                       activity("Score", ActivityHighScoreChallenge),
                       activity("FreeRide", ActivityFreeRide)};
    race.own = race.activities[0].identity;
    const auto names = [&] {
        std::vector<std::string> out;
        for (const QvUIActivityChoice& a : buildChoosableActivities(ui))
            out.push_back(a.name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Other", "Score", "FreeRide"}));
    race.ghost = true;
    EXPECT_EQ(names(), (std::vector<std::string>{"Other", "FreeRide"}));
    ui.setRace(nullptr);
    EXPECT_TRUE(names().empty());
}

TEST_F(PauseSwitching, AChosenActivityTakesItsOwnOptionsAndIsSwitchedToAfterTheQuestion) {
    standardTrack();
    pause();
    acceptLine(pausePage.c_str(), "Pause Choose Activity");
    ASSERT_EQ(top(), QvPagePauseChooseActivity::PageName);
    QvBasicMenuPage* chooser = page(QvPagePauseChooseActivity::PageName);
    // The other two, by their names in capitals; the rows past them empty.
    EXPECT_EQ(rowText(chooser, 0), "SCORE SHOWN");
    EXPECT_EQ(rowText(chooser, 1), "FREERIDE SHOWN");
    EXPECT_EQ(rowText(chooser, 2), "");
    acceptRow(QvPagePauseChooseActivity::PageName, 0);
    ASSERT_EQ(top(), Options::PageName);
    auto* options = dynamic_cast<Options*>(ui.findPage(Options::PageName));
    EXPECT_EQ(options->pendingAction, Options::SwitchActivity);
    EXPECT_EQ(offeredLines(options),
              (std::vector<std::string>{Options::RaceModeRow, Options::OpponentsRow, Options::DurationRow,
                                        Options::DifficultyRow}));
    for (int reply : {1, 0}) {
        options->onAccept(nullptr);
        ticks(2);
        ASSERT_EQ(top(), "Popup");
        EXPECT_EQ(popup()->messageText(), "Leave this activity for the one chosen?");
        answer(reply);
        if (reply == 1) {
            EXPECT_EQ(top(), Options::PageName);
            EXPECT_TRUE(race.calls.empty());
        }
    }
    EXPECT_EQ(race.calls, std::vector<std::string>{"switch to Score"});
    ASSERT_EQ(race.switchedWith.size(), 1u);
    EXPECT_EQ(race.switchedWith.back().opponentCount, 3) << "the definition's own";
    expectResumed();
}

TEST_F(PauseSwitching, AGhostRaceAsksAtOnceAndNoComesBackToTheList) {
    standardTrack();
    race.ghost = true;
    race.activities[0].type = ActivitySupercross;
    pause();
    // From the ghost race's own pause page.
    acceptLine("Pause Main Ghost", "Pause Choose Activity");
    ASSERT_EQ(top(), QvPagePauseChooseActivity::PageName);
    // The score event has no ghost race: the free ride alone is offered.
    QvBasicMenuPage* chooser = page(QvPagePauseChooseActivity::PageName);
    EXPECT_EQ(rowText(chooser, 0), "FREERIDE SHOWN");
    EXPECT_EQ(rowText(chooser, 1), "");
    for (int reply : {1, 0}) {
        acceptRow(QvPagePauseChooseActivity::PageName, 0);
        ASSERT_EQ(top(), "Popup");
        EXPECT_EQ(popup()->messageText(), "Leave this activity for the one chosen?");
        answer(reply);
    }
    EXPECT_EQ(race.calls, std::vector<std::string>{"switch to FreeRide"});
    ASSERT_EQ(race.switchedWith.size(), 1u);
    EXPECT_EQ(race.switchedWith.back().raceMode, QvActivitySettings::RaceGhost);
    expectResumed();
}

TEST_F(PauseSwitching, AGhostRaceWithNoOtherGhostActivityCannotChooseOne) {
    race.ghost = true;
    race.activities = {activity("Race", ActivitySupercross), activity("Score", ActivityHighScoreChallenge)};
    race.own = race.activities[0].identity;
    pause();
    EXPECT_EQ(pauseMain()->menuList()->findComponent("Pause Choose Activity")->selectable, 0);
    EXPECT_TRUE(pauseKeyWhilePaused(ui));
    ticks(2);
    expectResumed();
}

TEST_F(PauseSwitching, QuitActivityGoesToTheFreeRideFromItsStartAfterTheQuestion) {
    standardTrack();
    for (int reply : {1, 0}) {
        SCOPED_TRACE(reply ? "no" : "yes");
        pause();
        acceptLine(pausePage.c_str(), "Quit Activity");
        ASSERT_EQ(top(), "Popup");
        EXPECT_EQ(popup()->messageText(), "Leave this activity for the free ride?");
        answer(reply);
        if (reply == 1) {
            EXPECT_EQ(top(), pausePage);
            EXPECT_TRUE(pauseMain()->isSelectedItem("Quit Activity"));
            EXPECT_TRUE(race.calls.empty());
            EXPECT_TRUE(pauseKeyWhilePaused(ui));
            ticks(2);
        }
        expectResumed();
    }
    EXPECT_EQ(race.calls, std::vector<std::string>{"switch to FreeRide"});
    ASSERT_EQ(race.switchedWith.size(), 1u);
    EXPECT_EQ(race.switchedWith.back().startPointChoice, 1);
}

TEST_F(PauseSwitching, TheEventPagesLeadToAnotherTracksEventWhichLoadsAfterTheQuestion) {
    standardTrack();
    race.listed = {activity("Waypoint", ActivityOpenClassWaypoint, "Arena"),
                   activity("Sx", ActivitySupercross, "Arena"),
                   activity("ArenaRide", ActivityFreeRide, "Arena"),
                   activity("Sx2", ActivitySupercross, "Dunes"),
                   activity("Climb", ActivityHillClimb, "Dunes", true, false),
                   activity("Locked", ActivitySupermoto, "Dunes", false),
                   activity("Combo", ActivityComboChallenge, "Cliffs")};
    pause();
    acceptLine(pausePage.c_str(), "Event Type");
    ASSERT_EQ(top(), QvPagePauseEventType::PageName);
    EXPECT_EQ(offeredLines(page(QvPagePauseEventType::PageName)),
              (std::vector<std::string>{"Racing Selection", "Freestyle Selection", "Track Selection"}));
    acceptLine(QvPagePauseEventType::PageName, "Racing Selection");
    // Open class stands for its waypoint type; the barred hill climb and the locked supermoto
    // are left out; the lines close up 25 apart from the first one's place.
    QvBasicMenuPage* racing = page("Racing Selection");
    ASSERT_EQ(top(), "Racing Selection");
    EXPECT_EQ(offeredLines(racing), (std::vector<std::string>{"supercross", "open class"}));
    float x = 0, first = 0, second = 0;
    racing->menuList()->findComponent("supercross")->getPosition(&x, &first);
    racing->menuList()->findComponent("open class")->getPosition(&x, &second);
    EXPECT_FLOAT_EQ(second - first, QvPagePauseEventSelection::Spacing);
    acceptLine("Racing Selection", "supercross");
    ASSERT_EQ(top(), QvPagePauseTrackSelection::PageName);
    QvBasicMenuPage* tracks = page(QvPagePauseTrackSelection::PageName);
    EXPECT_EQ(rowText(tracks, 0), "ARENA SHOWN");
    EXPECT_EQ(rowText(tracks, 1), "DUNES SHOWN");
    EXPECT_EQ(rowText(tracks, 2), "");
    acceptRow(QvPagePauseTrackSelection::PageName, 1);
    acceptLine(QvPagePauseEventOptions::PageName, Options::PageName);
    ASSERT_EQ(top(), Options::PageName);
    auto* options = dynamic_cast<Options*>(ui.findPage(Options::PageName));
    EXPECT_EQ(options->pendingAction, Options::LoadOtherTrack);
    options->onAccept(nullptr);
    ticks(2);
    EXPECT_EQ(popup()->messageText(), "Load the track of the activity chosen?");
    answer(0);
    EXPECT_EQ(race.calls, std::vector<std::string>{"switch to Sx2 of Dunes"});
    expectResumed();

    // The free ride straight from the event type page: every track with one.
    race.calls.clear();
    race.listed.push_back(activity("DunesRide", ActivityFreeRide, "Dunes"));
    pause();
    acceptLine(pausePage.c_str(), "Event Type");
    acceptLine(QvPagePauseEventType::PageName, "Track Selection");
    ASSERT_EQ(top(), QvPagePauseTrackSelection::PageName);
    EXPECT_EQ(rowText(tracks, 0), "ARENA SHOWN");
    EXPECT_EQ(rowText(tracks, 1), "DUNES SHOWN");
    EXPECT_EQ(dynamic_cast<QvPagePauseTrackSelection*>(tracks)->activityType(), ActivityFreeRide);
    EXPECT_TRUE(pauseKeyWhilePaused(ui));
    ticks(2);
    expectResumed();
}

TEST_F(PauseSwitching, AKindOfEventNoListedTrackOffersIsLeftOut) {
    standardTrack();
    race.listed = {activity("Combo", ActivityComboChallenge, "Cliffs"),
                   activity("Sx", ActivitySupercross, "Arena", true, false)};
    pause();
    acceptLine(pausePage.c_str(), "Event Type");
    EXPECT_EQ(offeredLines(page(QvPagePauseEventType::PageName)),
              std::vector<std::string>{"Freestyle Selection"});
    EXPECT_EQ(QvPagePauseEventSelection::typesOfLine("machine challenge"),
              (std::vector<int>{ActivityMachineChallenge, ActivityMachineChallengeAB}));
    for (const char* none : {"dash for cash", "gaps", "free ride", "no such event"})
        EXPECT_TRUE(QvPagePauseEventSelection::typesOfLine(none).empty()) << none;
    EXPECT_TRUE(pauseKeyWhilePaused(ui));
    ticks(2);
    expectResumed();
}

} // namespace
} // namespace game

namespace game {
namespace {

using test::PauseMenu;

TEST_F(PauseMenu, EachGhostChartListsOnItsOwnPageUnderItsOwnTitle) {
    pause();
    QvUISavePages pages{ui};
    QvGhostHeaderList ghosts;
    ghosts.push_back(std::make_unique<QvGhostHeader>());
    ghosts.back()->name = "Mine";
    std::int32_t chosen = -1;
    struct Case {
        std::int32_t chart;
        const char* page;
        const char* title;
        const char* shown;
    };
    // Load, delete, load again: the two lists share their layer, each shows its own title.
    for (const Case& c :
         {Case{ChartLoadGhost, QvPagePauseLoadGhost::PageName, "STR_LOAD_GHOST_TITLE", "Load ghost"},
          Case{ChartDeleteGhost, QvPagePauseDeleteGhost::PageName, "STR_DELETE_GHOST_TITLE", "Delete ghost"},
          Case{ChartLoadGhost, QvPagePauseLoadGhost::PageName, "STR_LOAD_GHOST_TITLE", "Load ghost"}}) {
        SCOPED_TRACE(c.page);
        TRCDisplayGhostElement show(&pages, &ghosts, &chosen, c.chart);
        show.run();
        ticks(2);
        ASSERT_EQ(top(), c.page);
        auto* list = dynamic_cast<QvPagePauseLoadGhost*>(ui.getTopPage(0));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->titleId(), c.title);
        const auto* title = dynamic_cast<const engine::UITextComponent*>(
            ui.findLayer("PauseLoadGhost")->findComponent("Title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(std::string(title->line().text()), c.shown);
        ui.popPage(0, 0, nullptr);
        ticks(2);
    }
}

TEST_F(PauseMenu, TheChosenGhostsTrackEventVehicleAndLapShowBelowTheList) {
    pause();
    QvUISavePages pages{ui};
    struct Case {
        const char* name;
        int activityType, vehicleType;
        float lap;
        bool damaged;
        const char* event;
        const char* vehicle;
        const char* time;
    };
    const Case cases[] = {
        {"Climb", ActivityHillClimbWaypoint, 4, 83.25f, false, "Hill climb", "Buggy", "1:23.25"},
        {"Lap", ActivitySupercross, 0, 59.0f, false, "Supercross", "Bike", "0:59.00"},
        {"Open", ActivityMachineChallengeAB, 8, 600.5f, false, "Open class racing", "Sand rail", "10:00.50"},
        // Saved before ghosts kept their event; a time that is no lap.
        {"Old", -1, 5, std::numeric_limits<float>::quiet_NaN(), false, "", "Monster truck", ""},
        {"Broken", ActivitySupercross, 0, 61.0f, true, "", "", ""},
    };
    QvGhostHeaderList ghosts;
    for (const Case& c : cases) {
        auto& h = *ghosts.emplace_back(std::make_unique<QvGhostHeader>());
        h.name = c.name;
        h.trackName = "Valley";
        h.activityType = c.activityType;
        h.vehicleType = std::uint8_t(c.vehicleType);
        h.recordingValue = std::bit_cast<std::uint32_t>(c.lap);
        if (c.damaged) h.markDamaged();
    }
    std::int32_t chosen = -1;
    TRCDisplayGhostElement show(&pages, &ghosts, &chosen, ChartLoadGhost);
    show.run();
    ticks(2);
    ASSERT_EQ(top(), QvPagePauseLoadGhost::PageName);
    auto* list = dynamic_cast<QvPagePauseLoadGhost*>(ui.getTopPage(0));
    ASSERT_NE(list, nullptr);
    const auto shown = [&](const char* component) {
        const auto* text = dynamic_cast<const engine::UITextComponent*>(
            ui.findLayer("PauseLoadGhost")->findComponent(component));
        return text ? std::string(text->line().text()) : std::string("(none)");
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        list->showDetails(i);
        ticks(1);
        EXPECT_EQ(shown("Ghost Track"), c.damaged ? "" : "Valley");
        EXPECT_EQ(shown("Ghost Event"), c.event);
        EXPECT_EQ(shown("Ghost Vehicle"), c.vehicle);
        EXPECT_EQ(shown("Ghost Time"), c.time);
    }
    ui.popPage(0, 0, nullptr);
    ticks(2);
}

} // namespace
} // namespace game
