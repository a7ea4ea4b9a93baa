// The game object's frame states driven through whole cycles with a host that records what
// it is asked to do: the front end, the race, leaving it and racing again, restarting and
// quitting, with the loading screens shown; the loads that fail; the front end that is not
// there.
#include "game/shell/qv_frame_states.h"
#include "game/shell/qv_game_ui.h"
#include "game/shell/qv_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

using States = QvFrameStates;

class RecordingUI : public QvGameUI {
public:
    bool loadUI(int mode, const std::string& first, const std::string& second,
                const std::string& group) override {
        log.push_back("loadUI " + std::to_string(mode) + " " + first + "/" + second + " " + group);
        loaded = hasFrontEnd;
        return hasFrontEnd;
    }
    void unloadUI() override {
        log.push_back("unloadUI");
        loaded = false;
    }
    void showLoadingScreen(int kind) override {
        EXPECT_EQ(screen, 0) << "a loading screen over another";
        screen = kind;
        log.push_back("screen " + std::to_string(kind));
    }
    void hideLoadingScreen() override { screen = 0; }
    bool loadingScreenShown() const override { return screen != 0; }

    std::string loadError() const override { return error; }

    bool hasFrontEnd = true;
    // Why the front end that is there cannot be shown.
    std::string error;
    bool loaded = false;
    int screen = 0;
    std::vector<std::string> log;
};

class RecordingHost : public States::Host {
public:
    explicit RecordingHost(RecordingUI& u) : ui(u) {}
    bool loadRaceWorld(std::string& error) override {
        // The race loads under its own loading screen, with the UI not acting.
        EXPECT_EQ(ui.screen, QvGameUI::LoadingRace);
        EXPECT_FALSE(ui.ready);
        EXPECT_FALSE(ui.loaded) << "the race loads with the front end gone";
        ++raceLoads;
        world = !failRace;
        if (failRace) error = "The track Nowhere is damaged.";
        return !failRace;
    }
    void unloadWorld() override {
        if (world) ++worldUnloads;
        world = false;
    }
    bool loadFrontEnd() override {
        EXPECT_EQ(ui.screen, QvGameUI::LoadingFrontEnd);
        EXPECT_FALSE(world);
        ++frontEndLoads;
        return ui.loadUI(1, states->firstPage(), states->secondPage(), "FrontEnd");
    }
    void unloadFrontEnd() override { ui.unloadUI(); }
    void startControllerPoll() override { polling = true; }
    void stopControllerPoll() override { polling = false; }
    std::uint32_t milliseconds() const override { return now; }
    std::string takeAfterRacePage() override { return std::exchange(afterRace, std::string()); }

    RecordingUI& ui;
    std::string afterRace;
    const States* states = nullptr;
    bool world = false;
    bool failRace = false;
    bool polling = false;
    int raceLoads = 0, worldUnloads = 0, frontEndLoads = 0;
    std::uint32_t now = 1000;
};

class FrameStates : public ::testing::Test {
protected:
    void SetUp() override { host.states = &states; }
    void start(int first = States::StateLoadFrontEnd) { states.requestState(first); }
    // Turns until the state is 0 (at most n turns); the turns taken.
    int settle(int n = 10) {
        for (int i = 0; i < n; ++i) {
            if (states.state() == States::StateRun) return i;
            EXPECT_TRUE(states.turn());
        }
        return n;
    }
    RecordingUI ui;
    RecordingHost host{ui};
    QvSettings settings;
    States states{host, &ui, &settings};
};

TEST_F(FrameStates, AWholeCycleFrontEndRaceLeaveRaceAgainAndQuit) {
    states.frontEndHold = 0;
    start();
    EXPECT_FALSE(states.frameDone());
    EXPECT_EQ(settle(), 1);
    EXPECT_TRUE(ui.loaded);
    EXPECT_TRUE(ui.ready);
    EXPECT_TRUE(host.polling) << "the pads are watched while the menus run";
    EXPECT_TRUE(states.frameDone());
    ASSERT_EQ(ui.log.size(), 2u);
    EXPECT_EQ(ui.log[0], "screen 1");
    EXPECT_EQ(ui.log[1], "loadUI 1 Main/ZUV Splash FrontEnd");

    for (int race = 0; race < 2; ++race) {
        SCOPED_TRACE(race);
        states.requestState(States::StateFrontEndToRace);
        EXPECT_FALSE(ui.ready);
        // The front end draws twice more before it goes.
        EXPECT_TRUE(states.turn());
        EXPECT_TRUE(states.turn());
        EXPECT_TRUE(ui.loaded);
        EXPECT_FALSE(host.polling);
        EXPECT_EQ(states.state(), States::StateFrontEndToRace);
        EXPECT_TRUE(states.turn());
        EXPECT_FALSE(ui.loaded);
        EXPECT_EQ(states.state(), States::StateLoadRace);
        EXPECT_TRUE(states.turn());
        EXPECT_EQ(states.state(), States::StateRun);
        EXPECT_TRUE(host.world);
        EXPECT_TRUE(ui.ready);
        EXPECT_EQ(ui.screen, 0) << "the loading screen is hidden";

        states.requestState(States::StateLeaveRace);
        EXPECT_TRUE(states.turn());
        EXPECT_FALSE(host.world);
        EXPECT_EQ(states.state(), States::StateLoadFrontEnd);
        EXPECT_EQ(states.secondPage(), "Main Menu");
        EXPECT_EQ(settle(), 1);
        EXPECT_TRUE(ui.loaded);
    }
    EXPECT_EQ(host.raceLoads, 2);
    EXPECT_EQ(host.worldUnloads, 2);
    EXPECT_EQ(host.frontEndLoads, 3);
    EXPECT_EQ(ui.log[ui.log.size() - 1], "loadUI 1 Main/Main Menu FrontEnd");

    states.requestState(States::StateQuit);
    EXPECT_FALSE(states.turn());
    EXPECT_FALSE(states.failed());
}

TEST_F(FrameStates, TheFrontEndsLoadingScreenStaysItsTimeWhileTheTurnsGoOn) {
    start();
    EXPECT_TRUE(states.turn());
    EXPECT_EQ(ui.screen, QvGameUI::LoadingFrontEnd);
    for (std::uint32_t t = 0; t < States::FrontEndHoldMs; t += 500) {
        EXPECT_EQ(states.state(), States::StateLoadFrontEnd);
        EXPECT_FALSE(ui.ready);
        EXPECT_FALSE(states.frameDone());
        EXPECT_TRUE(states.turn());
        host.now += 500;
    }
    EXPECT_TRUE(states.turn());
    EXPECT_EQ(states.state(), States::StateRun);
    EXPECT_EQ(ui.screen, 0);
    EXPECT_TRUE(ui.ready);
    EXPECT_EQ(host.frontEndLoads, 1);
}

TEST_F(FrameStates, WithoutAFrontEndTheGameGoesStraightIntoTheRace) {
    ui.hasFrontEnd = false;
    start();
    EXPECT_EQ(settle(), 2);
    EXPECT_TRUE(host.world);
    EXPECT_EQ(ui.screen, 0);
    // Leaving the race comes back to it.
    states.requestState(States::StateLeaveRace);
    EXPECT_EQ(settle(), 3);
    EXPECT_TRUE(host.world);
    EXPECT_EQ(host.raceLoads, 2);
}

// A front end that is there but cannot show a page to choose from ends the game with the
// file to blame, at the first start and when coming back from a race alike: no race, no
// screen left up.
TEST_F(FrameStates, AFrontEndThatCannotShowAWorkingPageEndsTheGameWithItsFile) {
    for (const bool fromRace : {false, true}) {
        SCOPED_TRACE(fromRace);
        RecordingUI u;
        RecordingHost h{u};
        States s{h, &u, &settings};
        h.states = &s;
        s.frontEndHold = 0;
        if (fromRace) {
            s.requestState(States::StateLoadRace);
            EXPECT_TRUE(s.turn());
            s.requestState(States::StateLeaveRace);
            EXPECT_TRUE(s.turn());
        } else {
            s.requestState(States::StateLoadFrontEnd);
        }
        u.hasFrontEnd = false;
        u.error = "UI\\FrontEnd.pag: there is no page \"ZUV Splash\" to open";
        EXPECT_FALSE(s.turn());
        EXPECT_TRUE(s.failed());
        EXPECT_EQ(s.failure(), u.error);
        EXPECT_EQ(h.raceLoads, fromRace ? 1 : 0);
        EXPECT_FALSE(h.world);
        EXPECT_EQ(u.screen, 0);
    }
}

TEST_F(FrameStates, ARaceThatFailsToLoadGoesBackToTheFrontEndOrEndsTheGame) {
    states.frontEndHold = 0;
    host.failRace = true;
    start(States::StateLoadRace);
    EXPECT_TRUE(states.turn());
    EXPECT_EQ(states.state(), States::StateLoadFrontEnd);
    EXPECT_EQ(states.lastLoadError(), "The track Nowhere is damaged.");
    EXPECT_EQ(settle(), 1);
    EXPECT_TRUE(ui.loaded);
    EXPECT_EQ(ui.screen, 0);

    // Asked for at start, the race that cannot be had ends the game with its reason.
    states.raceOnly = true;
    states.requestState(States::StateFrontEndToRace);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(states.turn());
    EXPECT_FALSE(states.turn());
    EXPECT_TRUE(states.failed());
    EXPECT_EQ(states.failure(), "The track Nowhere is damaged.");
    EXPECT_FALSE(host.world);
    EXPECT_EQ(ui.screen, 0);
}

TEST_F(FrameStates, ARestartWaitsForTheActingUserThenLoadsTheRaceAgain) {
    ui.hasFrontEnd = false;
    start(States::StateLoadRace);
    EXPECT_TRUE(states.turn());
    states.requestState(States::StateRestart);
    ui.actingUser = 0;
    EXPECT_TRUE(states.turn());
    EXPECT_TRUE(host.world) << "a page still acts";
    ui.actingUser = -1;
    EXPECT_TRUE(states.turn());
    EXPECT_FALSE(host.world);
    EXPECT_EQ(states.state(), States::StateLoadRace);
    EXPECT_TRUE(states.turn());
    EXPECT_TRUE(host.world);
    EXPECT_EQ(host.raceLoads, 2);
    EXPECT_EQ(host.worldUnloads, 1);
}

TEST_F(FrameStates, LeavingTheRaceOpensThePageOfTheNetworkModeOrTheRacesOwnOnce) {
    struct Case {
        int mode;
        const char* afterRace;
        const char* page;
        int modeAfter;
    };
    for (const Case c : {Case{0, "", "Main Menu", 0}, Case{3, "", "Multiplayer Type", 0},
                         Case{4, "", "Popup Network Friend Search", 4}, Case{1, "", "ZUV Splash", 1},
                         // A network race's lobby, whatever the mode says.
                         Case{0, "Network Lobby Host", "Network Lobby Host", 0},
                         Case{2, "Network Lobby Client", "Network Lobby Client", 2}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.afterRace);
        QvFrameStates fresh(host, &ui, &settings);
        settings.networkMode = c.mode;
        host.afterRace = c.afterRace;
        fresh.requestState(States::StateLeaveRace);
        EXPECT_TRUE(fresh.turn());
        EXPECT_EQ(fresh.secondPage(), c.page);
        EXPECT_EQ(fresh.firstPage(), "Main");
        EXPECT_EQ(settings.networkMode, c.modeAfter);
        EXPECT_EQ(host.afterRace, "") << "taken once, by the leave";
    }
}

TEST_F(FrameStates, QuitEndsTheLoopFromAnyStateAndUnknownStatesAreIgnored) {
    for (int s = 0; s <= 5; ++s) {
        SCOPED_TRACE(s);
        QvFrameStates fresh(host, &ui, &settings);
        fresh.requestState(s);
        fresh.requestState(States::StateQuit);
        EXPECT_FALSE(fresh.turn());
        EXPECT_EQ(fresh.state(), States::StateRun);
    }
    states.requestState(7);
    states.requestState(-1);
    EXPECT_EQ(states.state(), States::StateRun);
    EXPECT_TRUE(states.turn());
}

} // namespace
} // namespace game
