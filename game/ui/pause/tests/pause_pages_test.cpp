#include "game/ui/pause/qv_pause_pages.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pause/tests/pause_fixture.h"

#include <string>
#include <vector>

namespace game {
namespace {

using test::FakeRace;
using test::PauseMenu;

TEST_F(PauseMenu, ThePauseOpensOnResumeAndASecondPauseChangesNothing) {
    pause();
    EXPECT_TRUE(ui.paused());
    EXPECT_EQ(depth(), baseDepth + 1);
    EXPECT_TRUE(pauseMain()->isSelectedItem("Resume"));
    EXPECT_EQ(race.worldPauses, std::vector<bool>{true});
    EXPECT_EQ(requestPause(ui), QvPauseRequest::AlreadyPaused);
    ticks(2);
    EXPECT_EQ(depth(), baseDepth + 1);
    EXPECT_EQ(race.worldPauses, std::vector<bool>{true});
}

TEST_F(PauseMenu, BackStartAndResumeEachLetTheRaceGoOn) {
    struct Way {
        const char* name;
        void (*act)(PauseMenu&);
    };
    const Way ways[] = {
        {"back", [](PauseMenu& t) { t.pauseMain()->onBack(nullptr); }},
        {"start button", [](PauseMenu& t) { EXPECT_TRUE(pauseKeyWhilePaused(t.ui)); }},
        {"accept on Resume", [](PauseMenu& t) { t.pauseMain()->onAccept(nullptr); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        pause();
        way.act(*this);
        ticks(2);
        expectResumed();
        EXPECT_EQ(race.restarts + race.leaves, 0);
    }
    // The page comes back on Resume whatever was chosen the time before.
    pause();
    select(pauseMain(), "Quit");
    pauseMain()->onBack(nullptr);
    ticks(2);
    pause();
    EXPECT_TRUE(pauseMain()->isSelectedItem("Resume"));
}

TEST_F(PauseMenu, NoReturnsToThePausePageWithItsLine) {
    for (const char* line : {"Restart", "Quit"}) {
        SCOPED_TRACE(line);
        pause();
        select(pauseMain(), line);
        accept(pauseMain());
        EXPECT_EQ(popup()->titleText(), "Warning");
        answer(1);
        EXPECT_EQ(top(), pausePage);
        EXPECT_TRUE(ui.paused());
        EXPECT_TRUE(pauseMain()->isSelectedItem(line));
        EXPECT_EQ(race.restarts + race.leaves + race.stops, 0);
        EXPECT_TRUE(pauseKeyWhilePaused(ui));
        ticks(2);
        expectResumed();
    }
}

TEST_F(PauseMenu, RestartRunsTheRaceAgainWithTheWorldResumed) {
    pause();
    select(pauseMain(), "Restart");
    accept(pauseMain());
    EXPECT_EQ(popup()->messageText(), "Start the race again from the grid?");
    answer(0);
    EXPECT_EQ(race.restarts, 1);
    expectResumed();
}

TEST_F(PauseMenu, QuitLeavesForTheMenuOrTheLobby) {
    struct Case {
        int netMode;
        bool host;
        const char* question;
        const char* afterRace;
        int stops;
    };
    const Case cases[] = {
        {0, false, "Leave the race for the menu?", "", 1},
        {1, true, "Leave the race for the lobby?", "Network Lobby Host", 0},
        {2, false, "Leave the race for the lobby?", "Network Lobby Client", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netMode);
        race = FakeRace();
        race.netMode = c.netMode;
        race.host = c.host;
        pause();
        select(pauseMain(), "Quit");
        accept(pauseMain());
        EXPECT_EQ(popup()->messageText(), c.question);
        answer(0);
        EXPECT_EQ(race.leaves, 1);
        EXPECT_EQ(race.stops, c.stops);
        EXPECT_EQ(race.afterRace, c.afterRace);
        // The world stays stopped until the race is gone.
        EXPECT_TRUE(race.worldPaused());
        ui.setPaused(0, 0, 0);
        ticks(2);
    }
}

// Requests in states where they could go wrong, each ending in a defined state.
TEST_F(PauseMenu, EveryRequestEndsInADefinedState) {
    struct Case {
        const char* name;
        void (*act)(PauseMenu&);
        bool paused;
        int extraDepth;
        int leaves;
        int restarts;
    };
    const Case cases[] = {
        {"pause while paused",
         [](PauseMenu& t) {
             t.pause();
             EXPECT_EQ(requestPause(t.ui), QvPauseRequest::AlreadyPaused);
         },
         true, 1, 0, 0},
        {"resume with no page", [](PauseMenu& t) { resumePausedRace(t.ui); }, false, 0, 0, 0},
        {"pause key with no pause", [](PauseMenu& t) { EXPECT_FALSE(pauseKeyWhilePaused(t.ui)); }, false, 0,
         0, 0},
        {"pause key on a question",
         [](PauseMenu& t) {
             t.pause();
             t.select(t.pauseMain(), "Quit");
             t.accept(t.pauseMain());
             EXPECT_FALSE(pauseKeyWhilePaused(t.ui));
         },
         true, 1, 0, 0},
        {"quit during the countdown",
         [](PauseMenu& t) {
             t.pause();
             quitRaceToFrontEnd(t.ui);
         },
         true, 1, 1, 0},
        {"restart twice",
         [](PauseMenu& t) {
             t.pause();
             restartPausedActivity(t.ui);
             restartPausedActivity(t.ui);
         },
         false, 0, 0, 2},
        {"resume twice",
         [](PauseMenu& t) {
             t.pause();
             resumePausedRace(t.ui);
             t.ticks(1);
             resumePausedRace(t.ui);
         },
         false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race = FakeRace();
        c.act(*this);
        ticks(2);
        EXPECT_EQ(ui.paused(), c.paused);
        EXPECT_EQ(depth(), baseDepth + c.extraDepth);
        EXPECT_EQ(race.leaves, c.leaves);
        EXPECT_EQ(race.restarts, c.restarts);
        EXPECT_EQ(race.worldPaused(), c.paused);
        // Back to the race for the next case.
        ui.setPaused(0, 0, 0);
        ticks(2);
        ASSERT_EQ(depth(), baseDepth);
    }
}

TEST_F(PauseMenu, WithoutARaceOrItsPageNothingPauses) {
    ui.setRace(nullptr);
    EXPECT_EQ(requestPause(ui), QvPauseRequest::NotAllowed);
    EXPECT_FALSE(ui.paused());
    EXPECT_EQ(depth(), baseDepth);
    // A two-player race's page is not in this interface: the race goes on rather than stand
    // still with nothing to resume it.
    struct TwoPlayerRace : FakeRace {
        int localPlayerCount() const override { return 2; }
    } two;
    ui.setRace(&two);
    EXPECT_EQ(requestPause(ui), QvPauseRequest::NotAllowed);
    ticks(2);
    EXPECT_FALSE(ui.paused());
    EXPECT_EQ(depth(), baseDepth);
    EXPECT_TRUE(two.worldPauses.empty());
}

TEST_F(PauseMenu, AGhostRacePausesOnItsPageAndRestartsWithoutItsGhostOnlyWhenAsked) {
    race.ghost = true;
    struct Case {
        const char* line;
        int answer; // 0 yes, 1 no
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Clear Ghost Restart", 0, {"clear ghost", "restart"}},
        {"Clear Ghost Restart", 1, {}},
        {"Restart", 0, {"restart"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.answer ? " no" : " yes"));
        race.calls.clear();
        pause();
        ASSERT_NE(dynamic_cast<QvPagePauseMainGhost*>(pauseMain()), nullptr);
        select(pauseMain(), c.line);
        accept(pauseMain());
        EXPECT_EQ(popup()->messageText(), c.line == std::string("Restart")
                                              ? "Start the race again from the grid?"
                                              : "Start again from the grid without the ghost?");
        answer(c.answer);
        EXPECT_EQ(race.calls, c.calls);
        if (c.answer == 1) {
            EXPECT_EQ(top(), pausePage);
            EXPECT_TRUE(pauseMain()->isSelectedItem(c.line));
            EXPECT_TRUE(pauseKeyWhilePaused(ui));
            ticks(2);
        }
        expectResumed();
    }
}

TEST_F(PauseMenu, AGhostFreeRideOffersNeitherGhostLine) {
    race.ghost = true;
    for (int type : {0, int(QvPagePauseMainActivity::FreeRide)}) {
        SCOPED_TRACE(type);
        race.type = type;
        pause();
        engine::UIListContainer* list = pauseMain()->menuList();
        const engine::UIComponent* clear = list->findComponent("Clear Ghost Restart");
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->selectable, type == QvPagePauseMainActivity::FreeRide ? 0 : 1);
        EXPECT_TRUE(pauseMain()->isSelectedItem("Resume"));
        EXPECT_TRUE(pauseKeyWhilePaused(ui));
        ticks(2);
        expectResumed();
    }
}

TEST_F(PauseMenu, EveryQuestionIsDrawnWhole) {
    struct Case {
        bool ghost;
        const char* line;
    };
    for (const Case& c : {Case{false, "Restart"}, Case{false, "Quit"}, Case{true, "Clear Ghost Restart"}}) {
        SCOPED_TRACE(c.line);
        race.ghost = c.ghost;
        pause();
        select(pauseMain(), c.line);
        accept(pauseMain());
        ASSERT_EQ(top(), "Popup");
        const auto* message =
            dynamic_cast<const engine::UITextComponent*>(ui.findLayer("Popup")->findComponent("Message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->line().text(), popup()->messageText());
        answer(1);
        EXPECT_TRUE(pauseKeyWhilePaused(ui));
        ticks(2);
        expectResumed();
    }
}

TEST_F(PauseMenu, ALineThatCannotBeChosenIsDrawnUnlikeTheOthers) {
    // Every line and value of the pause pages has a look of its own for when it cannot be chosen.
    for (const char* name :
         {"PauseMain", "PauseMainGhost", "PauseOptions", "PauseOverlays", "PauseControls", "PauseJukebox",
          "PauseAudio", "PauseGhostOptions", "PauseActivityOptions", "PauseChooseActivity", "PauseEventType",
          "PauseRacingSelection", "PauseFreestyleSelection", "PauseTrackSelection", "PauseEventOptions",
          "PauseLoadGhost"}) {
        SCOPED_TRACE(name);
        const engine::UILayer* layer = ui.findLayer(name);
        ASSERT_NE(layer, nullptr);
        int lines = 0;
        for (int i = 0; i < layer->componentCount(); ++i)
            if (const auto* line =
                    dynamic_cast<const engine::UIMultiStateTextComponent*>(layer->componentAt(i))) {
                ++lines;
                EXPECT_NE(line->colors[engine::UILookUnselectable], line->colors[engine::UILookNormal])
                    << line->name();
            }
        EXPECT_GT(lines, 0);
    }
    // On the screen: the free ride cannot quit to itself, its line dimmer than one that can be chosen.
    for (const bool ghost : {false, true}) {
        SCOPED_TRACE(ghost ? "ghost" : "race");
        race.ghost = ghost;
        race.type = QvPagePauseMainActivity::FreeRide;
        pause();
        engine::UIListContainer* list = pauseMain()->menuList();
        const char* barred = ghost ? "Clear Ghost Restart" : "Quit Activity";
        const auto* off = dynamic_cast<const engine::UIMultiStateTextComponent*>(list->findComponent(barred));
        const auto* on = dynamic_cast<const engine::UIMultiStateTextComponent*>(list->findComponent("Quit"));
        ASSERT_TRUE(off && on);
        ASSERT_EQ(off->selectable, 0);
        EXPECT_EQ(off->getColor(), off->colors[engine::UILookUnselectable]);
        EXPECT_EQ(on->getColor(), on->colors[engine::UILookNormal]);
        EXPECT_NE(off->getColor(), on->getColor());
        EXPECT_TRUE(pauseKeyWhilePaused(ui));
        ticks(2);
        expectResumed();
    }
}

} // namespace
} // namespace game
