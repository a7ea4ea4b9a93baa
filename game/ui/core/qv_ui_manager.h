// The game's UI manager: it builds every page, layer, widget and layout of the UI data by
// name through the game's tables, loads an interface and its resource groups inside their
// bundles, pauses and resumes the race UI by the depth of the first user's page stack, turns
// race messages into overlay pages and results pages, counts down to the results, and keeps
// the front end's page history across a race.
#pragma once

#include "engine/core/data/async_file_loader.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_manager.h"
#include "game/ui/core/qv_bike_class_unlock.h"
#include "game/ui/core/qv_ui_audio.h"
#include "game/ui/core/qv_ui_factories.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Music;
class UIComponentLayout;
} // namespace engine

namespace game {

struct QvActivitySettings;
class QvMenuSource;

// One participant of an activity as the UI sees it.
struct QvUIParticipant {
    static constexpr int LocalHuman = 1;
    int kind = LocalHuman;
    int player = 0;
    // The activity's type (0-17), -1 while its information is not known.
    int activityType = -1;
    engine::UIPage* overlay = nullptr;
};

// An activity's race setup as the race messages carry it.
struct QvUIActivityRecord {
    int activityKind = 0; // 0 race, 1 score, 2 free ride
    int raceMode = 0;     // 0 competition, 1 ghost, 2 practice
    int track = -1;
    // Whether every local player took part.
    bool everyLocalPlayer = true;
    std::vector<QvUIParticipant> participants;
};

// A race message: kind 1 from an activity (types 4, 5, 6, 9, 15, 16, 19), kind 7 type 0 from
// the activity manager, kind 14 type 0 when the intro camera finished.
struct QvUIRaceMessage {
    int kind = 0;
    int type = 0;
    QvUIActivityRecord* activity = nullptr;
    // Type 9: the finished racer's effective player type (1 local human) and its local
    // player number (1 or 2).
    int racerPlayerType = 0;
    int racerLocalNumber = 1;
    // Type 4, the activity's end: the local rider's race score.
    float raceScore = 0.0f;
};

// One of the activities a race could be taken to, as the pause's lists show it.
struct QvUIActivityChoice {
    // The track's list name of it, its track (empty: the race's own) and the name shown.
    std::string name, track, displayName;
    int type = -1;
    bool unlocked = true;
    // Whether it takes the pausing player's vehicle, and the other local player's.
    bool takesPlayer = true, takesOther = false;
    // Its definition's options (null: the activity's defaults) and its identity, as
    // QvUIRace::activityOf tells activities apart.
    const QvActivitySettings* settings = nullptr;
    const void* identity = nullptr;
};

// What the manager reads of the race and asks of the race world; the game shell gives one.
class QvUIRace {
public:
    virtual ~QvUIRace() = default;
    virtual int localPlayerCount() const = 0;
    virtual bool ghostMode(int localPlayer) const = 0;
    virtual bool championshipCurrent() const = 0;
    virtual bool challengeCurrent() const = 0;
    virtual bool networkGame() const = 0;
    virtual int networkMode() const = 0;
    virtual int championshipStage() const = 0;
    virtual bool supercross() const = 0;
    virtual void setChampionshipRandom(int) {}
    virtual int splitScreenLayout() const = 0;
    virtual void pauseWorld(bool paused) = 0;
    virtual void clearMenuInputReasons() = 0;
    // What the pause pages ask: the pausing player's activity again from the grid, stopped
    // with its participants gone, the race left (game state 2), the page the front end opens
    // on after it, whether this machine hosts the network game.
    virtual void restartActivity() {}
    virtual void stopActivity() {}
    virtual void leaveRace() {}
    virtual void setAfterRacePage(const std::string&) {}
    virtual bool hostsNetworkGame() const { return false; }
    // The pausing player's activity type (17 free ride), -1 when not known.
    virtual int activityType(int /*localPlayer*/) const { return -1; }
    virtual void resetChampionshipWeek() {}
    // A user track's race; the game started by the track editor on one.
    virtual bool userTrackMode() const { return false; }
    virtual bool testTrackMode() const { return false; }
    virtual void stopRumble() {}
    // The ghost of the player's running ghost race dropped: the next start races without one.
    virtual void clearGhost(int /*localPlayer*/) {}
    // The pausing player's pad vibration, and the music the pause jukebox plays (null: none).
    virtual bool vibrationEnabled(int /*localPlayer*/) const { return false; }
    virtual void setVibrationEnabled(int /*localPlayer*/, bool) {}
    virtual engine::Music* music() const { return nullptr; }
    // Whether the player's running ghost race has a run recorded to save.
    virtual bool ghostRunRecorded(int /*localPlayer*/) const { return false; }
    // The player's activity's settings (false for none), and a restart with changed ones: the
    // heat made again from the grid; false when the race could not take them.
    virtual bool activitySettings(int /*localPlayer*/, QvActivitySettings&) const { return false; }
    virtual bool restartWithSettings(int /*localPlayer*/, const QvActivitySettings&) { return false; }
    // The most computer racers such a restart can race: -1 when it keeps the ones it has.
    virtual int mostOpponents(int /*localPlayer*/) const { return -1; }
    // The activity a local player is in, told apart by its identity (null: none).
    virtual const void* activityOf(int /*localPlayer*/) const { return nullptr; }
    // The activities of the race's track, and of every track of the track list; none where
    // the race cannot change its activity (a network game).
    virtual std::vector<QvUIActivityChoice> trackActivities() const { return {}; }
    virtual std::vector<QvUIActivityChoice> listedActivities() const { return {}; }
    // The vehicle type of a local player (0-8), -1 for none.
    virtual int vehicleType(int /*localPlayer*/) const { return -1; }
    // The race taken to another activity with the options: of its own track, or of another
    // one (the world loaded again). False when it cannot be had.
    virtual bool switchActivity(int /*localPlayer*/, const QvUIActivityChoice&, const QvActivitySettings&) {
        return false;
    }
};

// What the manager asks of the race pages it drives by name (results, track card, record
// broken, activity overlays); every part does nothing by default.
class QvRacePageHooks {
public:
    virtual ~QvRacePageHooks() = default;
    virtual void attachPlayer(int /*player*/, int /*slot*/) {}
    virtual void detachPlayer() {}
    virtual void setFinishedActivity(QvUIActivityRecord*) {}
    virtual void setRaceSetup(QvUIActivityRecord*) {}
    virtual void proceed() {}
    virtual bool brokenRecord() const { return false; }
    virtual void clearBrokenRecords() {}
    // The results' store points: earned from the local rider's race score at the activity's
    // end, cleared when a race starts.
    virtual void recordRaceScore(float /*score*/) {}
    virtual void clearRaceScore() {}
};

class QvUIManager : public engine::UIManager, public engine::UIControllerEventListener {
public:
    static constexpr float ResultsDelayFinish = 1.8f;
    static constexpr float ResultsDelayRaceOver = 0.01f;
    static constexpr int Players = 4;
    // The network mode the network pages play in (2 LAN): what a typed address may hold.
    int networkMode = 0;
    int networkConnectionMode() const override { return networkMode; }

    explicit QvUIManager(engine::ScreenTextFontList* fonts = nullptr);
    ~QvUIManager() override;

    int tick(float dt) override;
    // The pages' clock stands while held (a test's picture of a page caught in its animation);
    // ticksBeforeHold ticks of a thirtieth of a second each come first, whatever the frames'
    // times, so that the page is caught at the same point on every machine.
    bool clockHeld = false;
    int ticksBeforeHold = 0;
    int init(int userCount) override;

    // The factories: the game's tables by name (or type), then the framework's.
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override;
    // Null when the layer's file cannot be read: the layer is not made.
    engine::UILayer* createLayer(std::string_view layerName, std::string_view layerTypeName) override;
    engine::UIComponent* createComponent(std::string_view name, engine::ParamFile& cfg,
                                         engine::UILayer* layer) override;
    void createComponentLayout(std::string_view typeName, std::string_view sectionName,
                               engine::ParamFile& cfg, engine::UILayout* layout, int fromLayoutFile) override;
    // The interface read inside its bundle "UI\<name>.res" when there is one.
    int loadUI(std::string_view name) override;
    int loadPages(engine::ParamFile& cfg) override;
    // A resource group inside its own bundle "UI\Group_<name>.res"; the page pushed after.
    int loadGroup(std::string_view name, std::string_view pageToPush = {});
    // The results, the pause, the unplugged player and the mode start over; the audio goes.
    void resetUIState();

    int uiMode = QvUIModeNone;

    // Pause and resume of the race UI.
    void setPaused(int paused, int showMenu, int keepPages);
    // The interface let go while its race was paused (a quit from the pause menu): the next
    // interface starts unpaused, so that its own pause opens its page.
    void forgetPause() {
        pauseFlags_ &= ~1;
        pauseShowMenu_ = 0;
        savedStackDepth_ = -1;
    }
    bool paused() const { return (pauseFlags_ & 1) != 0; }
    int getPauseShowMenu() const { return pauseShowMenu_; }
    int savedStackDepth() const { return savedStackDepth_; }
    // The name of the pause page the situation asks for.
    std::string choosePausePage() const;

    // Race messages and the results.
    void onRaceMessage(const QvUIRaceMessage& message);
    bool resultsPending() const { return (resultsFlags_ & 1) != 0; }
    float resultsDelay() const { return resultsDelay_; }
    void showResults();
    // The results page's name, empty for none.
    std::string chooseResultsPage();
    void attachActivityOverlay(QvUIParticipant& participant);
    void attachActivityOverlays(QvUIActivityRecord& record);
    void detachActivityOverlays(QvUIActivityRecord& record);
    void detachActivityOverlay(QvUIParticipant& participant);
    // The overlay page's name for a participant's activity type, empty for none.
    std::string activityPageName(int activityType, int localNumber) const;
    void enableRaceInput();

    // The page history of the front end.
    void pushPageHistory(const engine::UIPage* page);
    void popPageHistory();
    void applyPageHistory();
    const std::vector<int>& pageHistory() const { return pageHistory_; }
    // The history kept by the UI object while no interface was loaded.
    void setPageHistory(std::vector<int> history) { pageHistory_ = std::move(history); }

    // A click on a button of the navigation bar: the button's own input code goes to the page
    // on top, as if pressed; false when the bar has no such button or it has no code.
    bool clickNavigationButton(int button);
    // The same for the button under the pointer (interface pixels).
    bool clickNavigationBar(float x, float y);

    // Controllers.
    bool isControllerUnplugged(int player) const;
    void onControllerRemoved(engine::UIControllerEvent* event) override;
    void onControllerInserted(engine::UIControllerEvent*) override {}
    void onControllerFlowChartDone();
    int removedPort = 0;
    int unpluggedPlayer = -1;
    int controllerUnpluggedAllowed = 1;
    // Every player's controller is watched.
    bool watched[Players] = {true, true, true, true};

    int loadSettingsOnBackDefault = 1;
    int activeLocalPlayer = 0;
    // The split screen's viewport being drawn: 0 the first player's, 1 the second's (0 while
    // one player has the whole screen). The race's pages draw in their own player's alone.
    int viewportIndex = 0;
    int pauseAllowed = 0;
    int lastRaceTrack = -1;
    QvUIActivityRecord* finishedActivity = nullptr;
    int frontEndMaterialsRequested = 0;

    QvUIAudio& audio() { return audio_; }
    // The race the manager reads; not owned, null outside a race.
    void setRace(QvUIRace* race) { race_ = race; }
    QvUIRace* race() const { return race_; }
    // The music player whose playing holds the slide show; not owned.
    engine::Music* musicPlayer = nullptr;
    // Asked for a game state (4: from the front end to the race).
    std::function<void(int)> onGameStateRequest;
    // A results page was pushed over the race: whatever draws over the race leaves in the
    // same frame, before the page's first picture.
    std::function<void()> onResultsShown;
    // Asked to load the front end's materials (and refresh the sounds).
    std::function<void()> onFrontEndMaterials;

    // The bike-class unlock offer of every menu page shown outside a race and a network
    // game, and with no "Popup" on the first user's stack: the class's name into the
    // "FRONTEND" table's "STR_DYN_CHAMP_BIKE_CLASS", the congratulations popup (onBikeClassPopup when set).
    QvBikeClassUnlock offerBikeClassUnlock();
    // The profile's overall completion in percent; unset, nothing is offered.
    std::function<float()> profileCompletion;
    std::function<void(const QvBikeClassUnlock&)> onBikeClassPopup;

    // Names a missing page, layer, component or text once in the trace.
    void reportMissing(const char* what, std::string_view name) const;

    // What the main menu offers and does; not owned, null for none.
    void setMenuSource(QvMenuSource* source) { menuSource_ = source; }
    QvMenuSource* menuSource() const { return menuSource_; }
    // Called when a page has loaded models: their materials, textures and shaders want readying.
    std::function<void()> onModelsLoaded;

    // The file loader the layers read their pictures through, ticked with the manager.
    engine::AsyncFileLoader* fileLoader() const { return loader_.get(); }

    static std::string uiBundleName(std::string_view name);
    static std::string groupBundleName(std::string_view group);
    static std::string layerFileName(std::string_view layoutName);

private:
    int stackDepth() const;
    engine::UIPage* pushNamed(const std::string& name);

    QvMenuSource* menuSource_ = nullptr;
    QvUIRace* race_ = nullptr;
    std::unique_ptr<engine::AsyncFileLoader> loader_;
    QvUIAudio audio_;
    std::vector<int> pageHistory_;
    int pauseFlags_ = 0;
    int pauseShowMenu_ = 0;
    int savedStackDepth_ = -1;
    int resultsFlags_ = 0;
    float resultsDelay_ = 0.0f;
    mutable std::set<std::string> reported_;
};

} // namespace game
