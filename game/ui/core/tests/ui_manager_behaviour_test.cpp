#include "game/ui/core/qv_ui_manager.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_page.h"
#include "game/ui/core/qv_page.h"

#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace game {
namespace {

class FakeRace : public QvUIRace {
public:
    int localPlayerCount() const override { return localPlayers; }
    bool ghostMode(int) const override { return ghost; }
    bool championshipCurrent() const override { return championship; }
    bool challengeCurrent() const override { return challenge; }
    bool networkGame() const override { return network; }
    int networkMode() const override { return netMode; }
    int championshipStage() const override { return stage; }
    bool supercross() const override { return sx; }
    int splitScreenLayout() const override { return split; }
    void pauseWorld(bool paused) override { worldPauses.push_back(paused); }
    void clearMenuInputReasons() override { ++released; }

    int localPlayers = 1, netMode = 0, stage = 0, split = 0, released = 0;
    bool ghost = false, championship = false, challenge = false, network = false, sx = false;
    std::vector<bool> worldPauses;
};

// A page that records what the manager tells it.
class HookedPage : public QvBasicMenuPage, public QvRacePageHooks {
public:
    using QvBasicMenuPage::QvBasicMenuPage;
    void attachPlayer(int player, int slot) override { attached.push_back({player, slot}); }
    void detachPlayer() override { ++detached; }
    void setFinishedActivity(QvUIActivityRecord* r) override { finished = r; }
    void setRaceSetup(QvUIActivityRecord* r) override { setup = r; }
    void proceed() override { ++proceeded; }
    bool brokenRecord() const override { return broken; }
    void clearBrokenRecords() override { broken = false; }
    std::vector<std::pair<int, int>> attached;
    int detached = 0, proceeded = 0;
    bool broken = false;
    QvUIActivityRecord* finished = nullptr;
    QvUIActivityRecord* setup = nullptr;
};

class HookedManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name.substr(0, 5) == "Hook ") return new HookedPage(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

constexpr const char* Pages = "[Base]\nType = QvBasicMenuPage\n"
                              "[Pause Main Activity]\nType = QvBasicMenuPage\n"
                              "[Pause Main Ghost]\nType = QvBasicMenuPage\n"
                              "[Pause Main Multiplayer]\nType = QvBasicMenuPage\n"
                              "[Pause Main Championship]\nType = QvBasicMenuPage\n"
                              "[Pause Main Network LAN]\nType = QvBasicMenuPage\n"
                              "[Race Results]\nType = QvBasicMenuPage\n"
                              "[Race Results Challenge]\nType = QvBasicMenuPage\n"
                              "[Race Results SX Heat]\nType = QvBasicMenuPage\n";

class ManagerBehaviour : public ::testing::Test {
protected:
    void SetUp() override { load(Pages); }
    void load(const std::string& pages) {
        ui.init(1);
        ui.uiMode = QvUIModeRace;
        ui.setRace(&race);
        engine::ParamFile cfg;
        cfg.loadText(pages);
        ui.loadPages(cfg);
        ui.pushPage("Base", 0);
        ui.tick(0);
    }
    int depth() const { return ui.getPageStack(0)->count(); }
    std::string top() const { return ui.getTopPage(0) ? ui.getTopPage(0)->name() : std::string(); }
    void message(int kind, int type, int racerType = 1, int racerNumber = 1) {
        QvUIRaceMessage m;
        m.kind = kind;
        m.type = type;
        m.activity = &activity;
        m.racerPlayerType = racerType;
        m.racerLocalNumber = racerNumber;
        ui.onRaceMessage(m);
    }
    // Simulated seconds in steps of a frame.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
            ui.tick(0.05f);
    }

    FakeRace race;
    QvUIActivityRecord activity;
    HookedManager ui;
};

TEST_F(ManagerBehaviour, PausingTwicePushesOnePageAndResumingTwicePopsOnce) {
    ui.setPaused(1, 1, 0);
    ui.setPaused(1, 1, 0);
    ui.tick(0);
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(top(), "Pause Main Activity");
    EXPECT_EQ(ui.savedStackDepth(), 1);
    ui.setPaused(0, 0, 0);
    ui.setPaused(0, 0, 0);
    ui.tick(0);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(top(), "Base");
}

TEST_F(ManagerBehaviour, ResumingPopsBackToTheDepthOrKeepsThePages) {
    ui.setPaused(1, 0, 0);
    ui.tick(0);
    EXPECT_EQ(depth(), 1); // no menu
    ui.pushPage("Race Results", 0);
    ui.pushPage("Pause Main Ghost", 0);
    ui.tick(0);
    ui.setPaused(0, 0, 0);
    ui.tick(0);
    EXPECT_EQ(depth(), 1);
    ui.setPaused(1, 1, 0);
    ui.tick(0);
    ui.setPaused(0, 0, 1);
    ui.tick(0);
    EXPECT_EQ(depth(), 2);
}

TEST_F(ManagerBehaviour, ThePausePageFitsTheRace) {
    struct Case {
        bool ghost;
        int players;
        bool champ, challenge, network;
        int netMode;
        const char* page;
    } cases[] = {
        {true, 2, true, false, true, 2, "Pause Main Ghost"},
        {false, 2, true, false, false, 0, "Pause Main Multiplayer"},
        {false, 1, true, false, true, 1, "Pause Main Championship"},
        {false, 1, false, true, false, 0, "Pause Main Championship"},
        {false, 1, false, false, true, 2, "Pause Main Network LAN"},
        {false, 1, false, false, true, 1, "Pause Main Network"},
        {false, 1, false, false, false, 0, "Pause Main Activity"},
    };
    for (const Case& c : cases) {
        race.ghost = c.ghost;
        race.localPlayers = c.players;
        race.championship = c.champ;
        race.challenge = c.challenge;
        race.network = c.network;
        race.netMode = c.netMode;
        EXPECT_EQ(ui.choosePausePage(), c.page);
    }
    // A page the interface lacks: the bookkeeping holds, nothing is pushed.
    race.ghost = false;
    race.localPlayers = 1;
    race.championship = race.challenge = false;
    race.network = true;
    race.netMode = 1;
    ui.setPaused(1, 1, 0);
    ui.tick(0);
    EXPECT_TRUE(ui.paused());
    EXPECT_EQ(depth(), 1);
}

// The race's overlays are told to leave when the page is asked for, once, before the page
// comes on top: its first picture is drawn without them.
TEST_F(ManagerBehaviour, ASinglePlayerFinishShowsTheResultsAfterTheDelayHeldWhilePaused) {
    std::vector<std::string> toldOver;
    ui.onResultsShown = [&] { toldOver.push_back(top()); };
    // The page takes the top in a tick after the ask.
    message(1, 16);
    EXPECT_EQ(ui.pauseAllowed, 1);
    message(1, 9);
    ASSERT_TRUE(ui.resultsPending());
    EXPECT_EQ(ui.pauseAllowed, 0);
    run(1.0f);
    ui.setPaused(1, 0, 0);
    run(5.0f);
    EXPECT_EQ(top(), "Base");
    ui.setPaused(0, 0, 0);
    run(0.75f);
    EXPECT_EQ(top(), "Base");
    EXPECT_TRUE(toldOver.empty());
    run(0.15f);
    EXPECT_EQ(top(), "Race Results");
    EXPECT_EQ(toldOver, std::vector<std::string>{"Base"});
    EXPECT_EQ(race.worldPauses, std::vector<bool>{true});
    // Pushed once: the countdown rests until the next countdown start.
    run(3.0f);
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(toldOver.size(), 1u);
    // A second finish meanwhile changes nothing.
    const float spent = ui.resultsDelay();
    message(1, 19);
    EXPECT_EQ(ui.resultsDelay(), spent);
    EXPECT_LT(spent, 0.0f);
}

TEST_F(ManagerBehaviour, AMissingControllerHoldsTheCountdown) {
    message(1, 16);
    message(1, 19);
    ui.unpluggedPlayer = 0;
    run(1.0f);
    EXPECT_EQ(top(), "Base");
    ui.unpluggedPlayer = -1;
    ui.tick(0.05f);
    ui.tick(0);
    EXPECT_EQ(top(), "Race Results");
}

TEST_F(ManagerBehaviour, TwoPlayersWaitForTheRaceOver) {
    race.localPlayers = 2;
    message(1, 16);
    message(1, 9, 1, 2);
    EXPECT_FALSE(ui.resultsPending());
    // A computer racer's finish is nobody's.
    message(1, 9, 2);
    EXPECT_FALSE(ui.resultsPending());
    message(1, 19);
    ASSERT_TRUE(ui.resultsPending());
    EXPECT_FLOAT_EQ(ui.resultsDelay(), QvUIManager::ResultsDelayRaceOver);
}

// Without a results page the world is not paused: nothing would resume it.
TEST_F(ManagerBehaviour, NoResultsPageLeavesTheWorldRunning) {
    int toldOver = 0;
    ui.onResultsShown = [&] { ++toldOver; };
    struct Case {
        int kind, mode;
        bool everyone;
    } cases[] = {{2, 0, true}, {0, 2, true}, {0, 1, true}, {1, 0, false}};
    for (const Case& c : cases) {
        activity.activityKind = c.kind;
        activity.raceMode = c.mode;
        activity.everyLocalPlayer = c.everyone;
        message(1, 16);
        message(1, 19);
        run(0.2f);
        EXPECT_EQ(top(), "Base");
    }
    EXPECT_TRUE(race.worldPauses.empty());
    EXPECT_EQ(toldOver, 0) << "nothing over the race";
}

TEST_F(ManagerBehaviour, TheResultsPageFitsTheEvent) {
    activity.activityKind = 0;
    ui.finishedActivity = &activity;
    race.championship = true;
    race.sx = true;
    race.stage = 2;
    EXPECT_EQ(ui.chooseResultsPage(), "Race Results SX Heat");
    race.stage = 4;
    EXPECT_EQ(ui.chooseResultsPage(), "Race Results Champ");
    race.sx = false;
    race.stage = 0;
    EXPECT_EQ(ui.chooseResultsPage(), "Race Results Champ");
    race.stage = 1;
    EXPECT_EQ(ui.chooseResultsPage(), "Race Results National Heat");
    race.challenge = true;
    EXPECT_EQ(ui.chooseResultsPage(), "Race Results Challenge");
    race.championship = false;
    EXPECT_EQ(ui.chooseResultsPage(), "Race Results Challenge");
    race.challenge = false;
    activity.everyLocalPlayer = false;
    EXPECT_EQ(ui.chooseResultsPage(), "");
}

TEST_F(ManagerBehaviour, RaceMessagesDriveTheNamedPages) {
    HookedManager hooked;
    FakeRace otherRace;
    hooked.init(1);
    hooked.uiMode = QvUIModeRace;
    hooked.setRace(&otherRace);
    engine::ParamFile cfg;
    cfg.loadText(
        "[Base]\n[Hook Track]\n[Hook Record]\n[Hook Activity]\n[Race Results]\nType = QvBasicMenuPage\n");
    hooked.loadPages(cfg);
    // The hooked pages go by the names the manager uses.
    auto* trackCard = static_cast<HookedPage*>(hooked.findPage("Hook Track"));
    auto* record = static_cast<HookedPage*>(hooked.findPage("Hook Record"));
    auto* overlay = static_cast<HookedPage*>(hooked.findPage("Hook Activity"));
    trackCard->setName("Track Name");
    record->setName("Record Broken");
    overlay->setName("Activity Race");
    hooked.pushPage("Base", 0);
    hooked.tick(0);

    QvUIActivityRecord a;
    a.track = 7;
    a.participants = {{QvUIParticipant::LocalHuman, 0, 1, nullptr},
                      {2, 1, 1, nullptr},
                      {QvUIParticipant::LocalHuman, 1, 12, nullptr}};
    QvUIRaceMessage m{1, 16, &a};
    record->broken = true;
    hooked.onRaceMessage(m);
    EXPECT_EQ(trackCard->proceeded, 1);
    EXPECT_FALSE(record->broken);
    EXPECT_EQ(hooked.lastRaceTrack, 7);
    // The local human of a race gets the race's page; the computer and the gaps nothing.
    ASSERT_EQ(overlay->attached.size(), 1u);
    EXPECT_EQ(overlay->attached[0], std::make_pair(0, 0));
    EXPECT_EQ(a.participants[0].overlay, overlay);
    EXPECT_EQ(a.participants[2].overlay, nullptr);
    // The same track again: no card, the activities go on.
    hooked.onRaceMessage({14, 0, &a});
    hooked.tick(0);
    EXPECT_EQ(hooked.getTopPage(0)->name(), "Base");
    EXPECT_EQ(otherRace.released, 1);
    a.track = 8;
    hooked.onRaceMessage({14, 0, &a});
    hooked.tick(0);
    EXPECT_EQ(hooked.getTopPage(0), trackCard);
    EXPECT_EQ(trackCard->setup, &a);
    EXPECT_EQ(otherRace.released, 1);
    // A broken record comes before the results.
    hooked.onRaceMessage({1, 9, &a, 1});
    record->broken = true;
    for (int i = 0; i < 40; ++i)
        hooked.tick(0.05f);
    EXPECT_EQ(hooked.getTopPage(0), record);
    hooked.onRaceMessage({7, 0, &a});
    EXPECT_EQ(overlay->detached, 1);
    EXPECT_EQ(a.participants[0].overlay, nullptr);
}

// Without the track card the activities would wait for it for ever: they go on at once.
TEST_F(ManagerBehaviour, AMissingTrackCardReleasesTheActivities) {
    activity.track = 3;
    message(14, 0);
    EXPECT_EQ(race.released, 1);
    race.championship = true;
    race.stage = 7;
    message(14, 0);
    EXPECT_EQ(race.released, 2);
}

TEST_F(ManagerBehaviour, ActivityPagesByTypeAndSplitScreen) {
    EXPECT_EQ(ui.activityPageName(0, 1), "Activity Race");
    EXPECT_EQ(ui.activityPageName(10, 1), "Activity Waypoint");
    EXPECT_EQ(ui.activityPageName(5, 1), "Activity Hill Climb");
    EXPECT_EQ(ui.activityPageName(14, 1), "Activity HSC");
    EXPECT_EQ(ui.activityPageName(16, 1), "Activity FTL");
    EXPECT_EQ(ui.activityPageName(17, 1), "Activity Free Ride");
    EXPECT_EQ(ui.activityPageName(12, 1), "");
    EXPECT_EQ(ui.activityPageName(18, 1), "");
    race.split = 1;
    EXPECT_EQ(ui.activityPageName(0, 1), "Activity Race Horizontal1");
    race.split = 2;
    EXPECT_EQ(ui.activityPageName(0, 2), "Activity Race Vertical2");
}

TEST_F(ManagerBehaviour, ControllersAreWatchedForEveryPlayer) {
    // No input source: nothing is connected.
    EXPECT_TRUE(ui.isControllerUnplugged(0));
    EXPECT_FALSE(ui.isControllerUnplugged(1)); // no UI user of that player
    EXPECT_FALSE(ui.isControllerUnplugged(-1));
    ui.controllerUnpluggedAllowed = 0;
    EXPECT_FALSE(ui.isControllerUnplugged(0));
    for (bool w : ui.watched)
        EXPECT_TRUE(w);
}

// A page the interface lacks makes its step do nothing and is named once in the trace.
TEST_F(ManagerBehaviour, AMissingPageIsNamedOnce) {
    std::vector<std::string> lines;
    const platform::TraceSink before = platform::setTraceSink(
        [&](platform::TraceLevel, std::string_view, std::string_view text) { lines.emplace_back(text); });
    race.network = true;
    race.netMode = 1;
    for (int i = 0; i < 3; ++i) {
        ui.setPaused(1, 1, 0);
        ui.setPaused(0, 0, 0);
    }
    ui.reportMissing("page", "pause main network");
    platform::setTraceSink(before);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("Pause Main Network") != std::string::npos; }),
        1);
}

TEST(QvUIManagerNames, BundlesLoseTheirSpaces) {
    EXPECT_EQ(QvUIManager::groupBundleName("Split Screen"), "UI\\Group_SplitScreen.res");
    EXPECT_EQ(QvUIManager::uiBundleName("FrontEnd"), "UI\\FrontEnd.res");
}

} // namespace
} // namespace game
