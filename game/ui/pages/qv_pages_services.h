// What the front-end pages reach of the game without owning it: the first player's profile,
// the controls and the settings file they are kept in, the flow engine that runs the pages'
// charts and the window. The game object fills the record; a test fills what it looks at.
// Anything left unset is passed over by the pages.
#pragma once

#include "game/shell/profile/qv_option_controls.h"
#include "game/ui/flows/qv_ui_front_end_flow_charts.h"
#include "net/online/game_stats.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FlowChart;
class UIComponent;
class UILayer;
} // namespace engine
namespace pc {
class XboxControlInterface;
}
namespace platform {
class RegistrySettings;
}

namespace game {

class QvProfile;
class QvProfileRecords;
class QvChampionship;
struct QvActivityInfo;
struct QvSeasons;

// One activity of a track as the hall of fame shows it: the names, its type and its best
// records.
struct QvHallOfFameActivity {
    std::string track, activity;
    int type = 0;
    online::ActivityRecord record;
};

struct QvPagesServices {
    QvProfile* profile = nullptr;
    pc::XboxControlInterface* controls = nullptr;
    platform::RegistrySettings* registry = nullptr;
    // What the pages' own charts are made with.
    QvFlowServices flows;
    // Runs a chart on the game's flow engine; unset, the chart is not run.
    std::function<void(engine::FlowChart&)> startChart;
    // Asks the main window to close: the game then ends through its normal shutdown.
    std::function<void()> closeWindow;
    // The front end's track list made the current one, and the menu input map switched on.
    std::function<void()> enterMenu;
    // Back to offline play: the asset library's normal locking, no current championship
    // and no current challenge.
    std::function<void()> restoreOffline;
    // The video options' display modes and the registry they keep the display in.
    QvDisplayModes* displayModes = nullptr;
    QvDisplayRegistry* displayRegistry = nullptr;
    // Gives a mix to the running audio.
    QvMixApplier applyMix;
    // A new profile replaces the current one: the asset library's unlocks back to their
    // defaults.
    std::function<void()> resetUnlocks;
    // The event being set up: its information (null for none), whether it has computer
    // opponents, and how many local players play it.
    std::function<const QvActivityInfo*()> currentActivity;
    std::function<bool()> activityHasOpponents;
    std::function<int()> localPlayers;
    // The profile saved again, the settings it keeps with it: a setting accepted on a page
    // survives the game's end.
    std::function<void()> saveProfile;
    // The key bytes a stunt table's file gives its stunts (0 motocross, 1 the 50 cc bikes,
    // 2 ATVs); null for none.
    std::function<const std::array<std::uint8_t, 41>*(int)> stuntDefaults;
    // The hall of fame's activities with their records, the stock tracks' in their order;
    // null for none.
    std::function<std::vector<QvHallOfFameActivity>()> hallOfFame;
    // The championship seasons the pages pick and show (null for none), the names of the
    // tracks their rounds are raced on (the stock list's, in order), whether the game has a
    // vehicle for a season's week race, and that race started: the game leaves the menus for it.
    std::function<QvSeasons*()> seasons;
    std::function<std::vector<std::string>()> seasonTracks;
    // The names the files of those tracks go by, in the same order (their previews'); null
    // for none.
    std::function<std::vector<std::string>()> seasonTrackFiles;
    std::function<bool(const QvChampionship&)> canRaceSeason;
    std::function<void(QvChampionship&)> startSeasonRace;
    // The display mode (2 widescreen).
    std::function<int()> displayMode;
    // The game object's flag that the main menu was reached once.
    int mainMenuReached = 0;
    // Whether a page has run the start-up check in this process: the pages after it (the
    // title after the boot page) go on without asking again.
    bool startupChecked = false;
};

// The one record of the process.
QvPagesServices& qvPagesServices();

// A page kept a setting: the profile is saved again when the game can.
void qvSettingsKept();

// The display's keys in the settings file.
class QvRegistryDisplayKeys : public QvDisplayRegistry {
public:
    explicit QvRegistryDisplayKeys(platform::RegistrySettings& settings) : settings_(settings) {}
    bool readDword(std::string_view key, std::uint32_t& out) override;
    void writeDword(std::string_view key, std::uint32_t value) override;

private:
    platform::RegistrySettings& settings_;
};

// A component of the layer by name, however deep in its tree (rows inside lists as well);
// null without the layer or the name.
engine::UIComponent* qvFindOnLayer(const engine::UILayer* layer, std::string_view name);

} // namespace game
