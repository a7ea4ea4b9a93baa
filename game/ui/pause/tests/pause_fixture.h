// The pause pages' tests: a race that records what the pages ask of it, under the race's own
// interface as the game loads it.
#pragma once

#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pause/qv_pause_pages.h"
#include "game/ui/tests/race_interface_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::test {

class FakeRace : public QvUIRace {
public:
    int localPlayerCount() const override { return 1; }
    bool ghostMode(int) const override { return ghost; }
    bool championshipCurrent() const override { return false; }
    bool challengeCurrent() const override { return false; }
    bool networkGame() const override { return netMode != 0; }
    int networkMode() const override { return netMode; }
    int championshipStage() const override { return 0; }
    bool supercross() const override { return false; }
    int splitScreenLayout() const override { return 0; }
    void pauseWorld(bool paused) override { worldPauses.push_back(paused); }
    void clearMenuInputReasons() override {}
    void restartActivity() override {
        ++restarts;
        calls.push_back("restart");
    }
    void clearGhost(int) override {
        ++ghostClears;
        calls.push_back("clear ghost");
    }
    void stopActivity() override { ++stops; }
    void leaveRace() override { ++leaves; }
    void setAfterRacePage(const std::string& page) override { afterRace = page; }
    bool hostsNetworkGame() const override { return host; }
    int activityType(int) const override { return type; }

    int netMode = 0, type = 0, restarts = 0, stops = 0, leaves = 0, ghostClears = 0;
    bool host = false, ghost = false;
    std::vector<std::string> calls;
    std::string afterRace;
    std::vector<bool> worldPauses;
    bool worldPaused() const { return !worldPauses.empty() && worldPauses.back(); }
    bool vibrationEnabled(int) const override { return vibration; }
    void setVibrationEnabled(int, bool enabled) override { vibration = enabled; }
    engine::Music* music() const override { return songs; }
    bool ghostRunRecorded(int) const override { return recorded; }
    bool activitySettings(int, QvActivitySettings& out) const override {
        settings.copyTo(out, false);
        return true;
    }
    bool restartWithSettings(int, const QvActivitySettings& s) override {
        restartedWith.push_back(s);
        calls.push_back("restart with options");
        return true;
    }
    int mostOpponents(int) const override { return most; }
    std::vector<QvUIActivityChoice> trackActivities() const override { return activities; }
    std::vector<QvUIActivityChoice> listedActivities() const override { return listed; }
    int vehicleType(int) const override { return vehicle; }
    const void* activityOf(int) const override { return own; }
    bool switchActivity(int, const QvUIActivityChoice& target, const QvActivitySettings& s) override {
        calls.push_back("switch to " + target.name + (target.track.empty() ? "" : " of " + target.track));
        switchedWith.push_back(s);
        return true;
    }
    // The race's track's activities and the track list's, the player's vehicle and activity.
    std::vector<QvUIActivityChoice> activities, listed;
    int vehicle = 0;
    const void* own = nullptr;
    // The most opponents a restart can make; -1: it keeps the race's.
    int most = -1;
    std::vector<QvActivitySettings> switchedWith;
    bool vibration = true, recorded = false;
    engine::Music* songs = nullptr;
    QvActivitySettings settings;
    std::vector<QvActivitySettings> restartedWith;
};

// The race's own interface, as the game loads it, over a fake race.
class PauseMenu : public ::testing::Test {
public:
    static constexpr float Frame = 1.0f / 30;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::loadRaceInterface(files, ui));
        ui.setRace(&race);
        ui.pushPage("Activity Race", 0);
        ticks(2);
        baseDepth = depth();
    }
    // The race's HUD page instead of the lap race's.
    void showHud(const char* page) {
        ui.popPage(0, 0, nullptr);
        ui.pushPage(page, 0);
        ticks(2);
        ASSERT_EQ(top(), page);
        baseDepth = depth();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            ui.tick(Frame);
    }
    int depth() const { return ui.getPageStack(0)->count(); }
    std::string top() const {
        return ui.getTopPage(0) ? std::string(ui.getTopPage(0)->name()) : std::string();
    }
    // The main pause page the last pause opened.
    QvPagePauseMainActivity* pauseMain() const {
        return dynamic_cast<QvPagePauseMainActivity*>(ui.findPage(pausePage));
    }
    QvPagePopup* popup() const { return dynamic_cast<QvPagePopup*>(ui.findPage("Popup")); }
    void pause() {
        ASSERT_EQ(requestPause(ui), QvPauseRequest::Opened);
        ticks(2);
        pausePage = race.ghost          ? "Pause Main Ghost"
                    : race.netMode == 0 ? "Pause Main Activity"
                    : race.netMode == 2 ? "Pause Main Network LAN"
                                        : "Pause Main Network";
        ASSERT_EQ(top(), pausePage);
        ASSERT_NE(pauseMain(), nullptr);
    }
    void select(QvBasicMenuPage* page, const char* line) {
        engine::UIListContainer* list = page->menuList();
        ASSERT_NE(list, nullptr);
        list->selectByName(line);
        ASSERT_TRUE(page->isSelectedItem(line)) << line;
    }
    // Accepts a line of the pause page, then answers its question (0 yes, 1 no).
    void accept(QvBasicMenuPage* page) {
        page->onAccept(nullptr);
        ticks(2);
    }
    void answer(int line) {
        QvPagePopup* p = popup();
        ASSERT_EQ(top(), "Popup");
        p->menuList()->setSelectedIndex(line);
        p->onAccept(nullptr);
        ticks(2);
    }
    void expectResumed() {
        EXPECT_FALSE(ui.paused());
        EXPECT_EQ(depth(), baseDepth);
        EXPECT_FALSE(race.worldPaused());
    }

    engine::test::FileSystemFixture files;
    QvUIManager ui;
    FakeRace race;
    int baseDepth = 0;
    std::string pausePage = "Pause Main Activity";
};

} // namespace game::test
