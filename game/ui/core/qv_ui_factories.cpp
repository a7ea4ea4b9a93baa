#include "game/ui/core/qv_ui_factories.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_container.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/layers/qv_ui_layers.h"
#include "game/ui/pages/qv_pages_after_results.h"
#include "game/ui/pages/qv_pages_attract.h"
#include "game/ui/pages/qv_pages_boot.h"
#include "game/ui/pages/qv_pages_challenges.h"
#include "game/ui/pages/qv_pages_championships.h"
#include "game/ui/pages/qv_pages_cheats.h"
#include "game/ui/pages/qv_pages_controller.h"
#include "game/ui/pages/qv_pages_media.h"
#include "game/ui/pages/qv_pages_network_account.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "game/ui/pages/qv_pages_network_chat.h"
#include "game/ui/pages/qv_pages_network_entry.h"
#include "game/ui/pages/qv_pages_network_events.h"
#include "game/ui/pages/qv_pages_network_friends.h"
#include "game/ui/pages/qv_pages_network_game_list.h"
#include "game/ui/pages/qv_pages_network_lobby.h"
#include "game/ui/pages/qv_pages_network_popups.h"
#include "game/ui/pages/qv_pages_player_options.h"
#include "game/ui/pages/qv_pages_points_store.h"
#include "game/ui/pages/qv_pages_profile.h"
#include "game/ui/pages/qv_pages_results_page.h"
#include "game/ui/pages/qv_pages_rider.h"
#include "game/ui/pages/qv_pages_scoreboard.h"
#include "game/ui/pages/qv_pages_settings.h"
#include "game/ui/pages/qv_pages_statistics.h"
#include "game/ui/pages/qv_pages_stunt_mapping.h"
#include "game/ui/pause/qv_pause_activity.h"
#include "game/ui/pause/qv_pause_events.h"
#include "game/ui/pause/qv_pause_ghost.h"
#include "game/ui/pause/qv_pause_options.h"
#include "game/ui/pause/qv_pause_pages.h"
#include "game/ui/qv_event_setup_pages.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/qv_quick_race_page.h"
#include "game/ui/qv_save_pages.h"
#include "game/ui/widgets/qv_ui_widgets.h"

namespace game {

namespace {

template <class T> std::unique_ptr<engine::UIPage> page(QvUIManager& manager, int) {
    return std::make_unique<T>(manager);
}
std::unique_ptr<engine::UIPage> plainPage(QvUIManager& manager, int) {
    return std::make_unique<engine::UIPage>(manager);
}
template <class T> std::unique_ptr<engine::UILayer> layer() {
    return std::make_unique<T>();
}
template <class T> std::unique_ptr<engine::UIComponent> widget() {
    return std::make_unique<T>();
}
template <class T> std::unique_ptr<engine::UIComponentLayout> layout(std::string_view componentName) {
    return std::make_unique<T>(componentName);
}

bool rowMatches(const char* rowName, bool exactCase, std::string_view name) {
    return exactCase ? name == rowName : engine::sameUIName(name, rowName);
}

const QvPageRow* findIn(const std::vector<QvPageRow>& rows, std::string_view name, bool pending) {
    for (const QvPageRow& row : rows)
        if ((row.make || pending) && rowMatches(row.name, row.exactCase, name)) return &row;
    return nullptr;
}

const char* rowKey(const QvLayerRow& row) {
    return row.name;
}
const char* rowKey(const QvWidgetRow& row) {
    return row.type;
}
const char* rowKey(const QvLayoutRow& row) {
    return row.type;
}

template <class Row> const Row* findTyped(const std::vector<Row>& rows, std::string_view name, bool pending) {
    for (const Row& row : rows)
        if ((row.make || pending) && engine::sameUIName(name, rowKey(row))) return &row;
    return nullptr;
}

} // namespace

const QvPageTable& qvStandInPageTable() {
    // The least front end's splash and menu and the save flows' profile and ghost pages.
    static const QvPageTable table{{{QvPageSplash::PageName, "QvPageSplash", page<QvPageSplash>},
                                    {QvPageMainMenu::PageName, "QvPageMainMenu", page<QvPageMainMenu>},
                                    {"Load Profile", "QvPageLoadProfile", page<QvPageLoadProfile>},
                                    {"Pause Load Ghost", "QvPageLoadProfile", page<QvPageLoadProfile>}},
                                   {}};
    return table;
}

const QvPageTable& qvFrontEndPageTable() {
    static const QvPageTable table{
        {
            {"Game Settings", "QvGameSettingsPage", page<QvGameSettingsPage>, 0, false},
            {"Audio Options", "QvAudioOptionsFrontEndPage", page<QvAudioOptionsFrontEndPage>, 0, false},
            {"Controller Settings", "QvControllerSettings", page<QvControllerSettings>, 0, false},
            {"Controller Presets", "QvControllerPresets", page<QvControllerPresets>, 0, false},
            {"Controller Select", "QvControllerSelect", page<QvControllerSelect>, 0, false},
            {"Main Menu", "QvMainMenu", page<QvMainMenu>, 0, false},
            {"Online Scoreboard", "QvUIPageScoreboard", page<QvUIPageScoreboard>, 0, false},
            {"Online Scoreboard Selection", "QvUIPageScoreboardSelection", nullptr, 0, false},
            {"Best Lap Ranking Page", "QvUIPageScoreboardStatsSelection", nullptr, 0, false},
            {"Combo Ranking Page", "QvUIPageScoreboardStats", nullptr, 0, false},
            {"Race Time Ranking Page", "QvUIPageScoreboardStatsSelection", page<QvUIPageScoreboardStats>, 0,
             false},
            {"Stunt Ranking Page", "QvUIPageScoreboardStats", nullptr, 0, false},
            {"World Ranking Page", "QvUIPageScoreboardStats", nullptr, 0, false},
            {"Challenge List", "QvPageChallenges", page<QvPageChallenges>, 0, false},
            {"Event Options", "QvEventOptions", page<QvEventOptionsPage>, 0, false},
            {"Championships", "QvChampSelection", page<QvChampSelection>, 0, false},
            {"Champ Options", "QvChampOptions", page<QvChampOptions>, 0, false},
            {"Champ Continue", "QvChampContinue", page<QvChampContinue>, 0, false},
            {"Game Statistics", "QvPageGameStats", page<QvPageGameStats>, 0, false},
            {"Hall of Fame", "QvPageHOF", page<QvPageHOF>, 0, false},
            {"Store", "QvUIStore", page<QvUIStore>, 0, false},
            {"Training Movie", "QvTrainingMovie", page<QvTrainingMovie>, 0, false},
            {"Track Selection", "QvTrackSelection", page<QvTrackSelectionPage>, 0, false},
            {"Activity Selection", "QvActivitySelection", page<QvActivitySelectionPage>, 0, false},
            {"Juke Box", "QvJukebox", page<QvJukebox>, 0, false},
            {"Opponent Vehicles", "QvSelectOpponentVehicles", page<QvOpponentVehiclesPage>, 0, false},
            {"Player Options", "QvUIPagePlayerOptions", page<QvUIPagePlayerOptions>, 0, false},
            {"Customize Rider", "QvCustomizeRider", page<QvCustomizeRider>, 0, false},
            {"Rider Name", "QvRiderNameKeyboard", page<QvRiderNameKeyboard>, 0, false},
            {"Rider Number", "QvRiderNumberKeyboard", page<QvRiderNumberKeyboard>, 0, false},
            {"Customize Vehicle", "QvCustomizeVehicle", page<QvCustomizeVehicle>, 0, false},
            {"Cheat Codes", "QvCheats", page<QvCheats>, 0, false},
            {"Text", "QvTextEntry", page<QvTextEntry>, 0, false},
            {"Safety Screen", "QvSafetySplashScreen", page<QvSafetySplashScreen>, 0, false},
            {"Boot Demo Attract Mode Movie", "QvBootAttractMovie", page<QvBootAttractMovie>, 0, false},
            {"Demo Attract Mode Movie", "QvAttractMovie", page<QvAttractMovie>, 0, false},
            {"Awards", "QvUIPagesChampAward", page<QvChampAwardsPage>, 0, false},
            {"Jerseys", "QvUIPagesChampJersey", nullptr, 0, false},
            {"Profile", "QvProfileMemoryOptions", page<QvProfileMemoryOptions>, 0, false},
            {"Profile Options", "QvProfileMemoryOptions", page<QvProfileMemoryOptions>, 0, false},
            {"Save Profile", "QvPageSaveProfile", page<QvPageSaveProfile>, 0, false},
            {"Load Profile", "QvPageLoadProfile", page<QvPageLoadProfile>, 0, false},
            {"Create Profile", "QvPageCreateProfile", page<QvPageCreateProfile>, 0, false},
            {"Control mappings", "QvControlMappings", page<QvControlMappings>, 0, false},
            {"Stunt Mapping Vehicle", "QvStuntMappingVehicle", page<QvStuntMappingVehicle>, 0, false},
            {"Credits", "QvCredits", page<QvCredits>, 0, false},
            {"Video options", "QvVideoOptionsFrontEndPage", page<QvVideoOptionsFrontEndPage>, 0, false},
            {"Enter Passcode", "QvPage", page<QvPage>, 0, false},
            {"Screen Adjustment", "QvPage", page<QvPage>, 0, false},
            {"Stunt Mappings Config", "QvStuntMapping", page<QvStuntMapping>, 0, false},
            {"Popup Network Host Game", "QvPagePopupNetHostGame", page<QvPagePopupNetHostGame>, 0, false},
            {"Popup Network Host Close Session", "QvPagePopupNetHostCloseSession",
             page<QvPagePopupNetHostCloseSession>, 0, false},
            {"Popup Network Host Delete", "QvPagePopupNetHostDelete", page<QvPagePopupNetHostDelete>, 0,
             false},
            {"Popup Network Join Game", "QvPagePopupNetJoinGame", page<QvPagePopupNetJoinGame>, 0, false},
            {"Popup Network Quick Search", "QvPagePopupNetQuickMatch", page<QvPagePopupNetQuickMatch>, 0,
             false},
            {"Popup Network Direct IP", "QvPagePopupNetDirectIP", page<QvPagePopupNetDirectIP>, 0, false},
            {"Popup Network Friend Search", "QvPagePopupNetFriendMatch", page<QvPagePopupNetFriendMatch>, 0,
             false},
            {"Popup Network Invited To Game", "QvPage", page<QvPage>, 0, false},
            {"Popup Network Log Off", "QvPagePopupNetSignOff", page<QvPagePopupNetSignOff>, 0, false},
            {"Popup Network Leave Feedback", "QvPagePopupNetLeaveFeedback", page<QvPagePopupNetLeaveFeedback>,
             0, false},
            {"Network Main", "QvPageNetMain", page<QvPageNetMain>, 0, false},
            {"Lan Main", "QvPageLanMain", page<QvPageLanMain>, 0, false},
            {"Network Host Options", "QvPageNetLobbyOptions", page<QvPageNetLobbyOptions>, 0, false},
            {"Network Client Options", "QvPageNetLobbyOptions", page<QvPageNetLobbyOptions>, 0, false},
            {"Network Lobby Host", "QvPageNetLobbyHost", page<QvPageNetLobbyHost>, 0, false},
            {"Network Lobby Client", "QvPageNetLobbyClient", page<QvPageNetLobbyClient>, 0, false},
            {"Network Game List", "QvPageNetGameList", page<QvPageNetGameList>, 0, false},
            {"Network Player Options", "QvPageNetPlayerOptions", page<QvPageNetPlayerOptions>, 0, false},
            {"Network Event Preferences", "QvPageNetEventPreferences", page<QvPageNetEventPreferences>, 0,
             false},
            {"Network Event Preferences LAN", "QvPageNetEventPreferencesLAN",
             page<QvPageNetEventPreferencesLAN>, 0, false},
            {"Network Session Name", "QvNetSessionNameKeyboard", page<QvNetSessionNameKeyboard>, 0, false},
            {"Network Session Password", "QvNetSessionPasswordKeyboard", page<QvNetSessionPasswordKeyboard>,
             0, false},
            {"Network Session Password Join", "QvNetSessionPasswordJoinKeyboard",
             page<QvNetSessionPasswordJoinKeyboard>, 0, false},
            {"Network Event Type", "QvPageNetEventType", page<QvPageNetEventType>, 0, false},
            {"Network Activity Selection", "QvPageNetActivitySelection", nullptr, 0, false},
            {"Network Track Selection", "QvPageNetTrackSelection", nullptr, 0, false},
            {"Network Event Options", "QvPageNetEventOptions", page<QvPageNetEventOptions>, 0, false},
            {"Network Chat", "QvPageNetChat", page<QvPageNetChat>, 0, false},
            {"Network Local Options", "QvPageNetLocalOptions", nullptr, 0, false},
            {"Network Choose Config", "QvPage", page<QvPage>, 0, false},
            {"Enter Name And Password", "QvEnterNameAndPasswordPage", page<QvEnterNameAndPasswordPage>, 0,
             false},
            {"Network Choose Account", "QvPageDynamicList", page<QvPageDynamicList>, 0, false},
            {"Multiplayer Type", "QvMultiplayerTypeSelection", page<QvMultiplayerTypeSelection>, 0, false},
            {"Name Or Password Keyboard", "QvNameOrPasswordKeyboard", page<QvNameOrPasswordKeyboard>, 0,
             false},
            {"Network Optimatch", "QvPageNetOptimatch", page<QvPageNetOptimatch>, 0, false},
            {"Network Vehicle Filter", "QvPreferredVehiclePage", page<QvPreferredVehiclePage>, 0, false},
            {"Network Vehicle Filter Search", "QvPreferredVehiclePage", page<QvPreferredVehiclePage>, 0,
             false},
            {"User Agreement", "QvPage", page<QvPage>, 0, false},
            {"Boot Check", "QvBootPage", page<QvBootPage>, 0, false},
            {"Net EULA", "QvNetEULAPage", page<QvNetEULAPage>, 0, false},
        },
        {
            {"QvEventSelection", "QvEventSelection", page<QvEventSelectionPage>, 0, false},
            {"QvEventType", "QvEventType", page<QvEventTypePage>, 0, false},
            {"QvNetEventSelection", "QvPageNetEventSelection", nullptr, 0, false},
            {"QvSplashScreen", "QvSplashScreen", page<QvSplashScreen>, 0, false},
            {"QvPlayerOptions", "QvUIPagePlayerOptions", page<QvUIPagePlayerOptions>, 0, false},
            {"QvStartScreen", "QvStartScreen", page<QvStartScreen>, 0, false},
        }};
    return table;
}

const QvPageTable& qvInRacePageTable() {
    static const QvPageTable table{
        {
            {"In Game Keyboard", "QvPagePauseSaveGhost", page<QvPagePauseSaveGhost>, 0, false},
            {"Pause Main Single", "QvPagePauseMainSingle", page<QvPagePauseMainSingle>, 0, false},
            {"Pause Main Activity", "QvPagePauseMainActivity", page<QvPagePauseMainActivity>, 0, false},
            {"Pause Main Network", "QvPagePauseMainNetwork", page<QvPagePauseMainNetwork>, 0, true},
            {"Pause Main Network LAN", "QvPagePauseMainNetwork", page<QvPagePauseMainNetwork>, 0, true},
            {"Pause Overlay Options", "QvPagePauseOverlays", page<QvPagePauseOverlays>, 0, false},
            {"Pause Control Options", "QvPagePauseControls", page<QvPagePauseControls>, 0, false},
            {"Pause Jukebox", "QvPagePauseJukebox", page<QvPagePauseJukebox>, 0, false},
            {"Pause Audio Presets", "QvPagePauseAudio", page<QvPagePauseAudio>, 0, false},
            {"Pause Options", "QvPagePauseMenu", page<QvPagePauseMenu>, 0, false},
            {"Pause Choose Activity", "QvPagePauseChooseActivity", page<QvPagePauseChooseActivity>, 0, false},
            {"Pause Activity Options", "QvPagePauseActivityOptions", page<QvPagePauseActivityOptions>, 0,
             false},
            {"Pause Ghost Options", "QvPauseGhostOptions", page<QvPauseGhostOptions>, 0, false},
            {"Pause Load Ghost", "QvPagePauseLoadGhost", page<QvPagePauseLoadGhost>, 0, false},
            {"Pause Delete Ghost", "QvPagePauseDeleteGhost", page<QvPagePauseDeleteGhost>, 0, false},
            {"Pause Main Ghost", "QvPagePauseMainGhost", page<QvPagePauseMainGhost>, 0, false},
            {"Event Type", "QvPagePauseEventType", page<QvPagePauseEventType>, 0, false},
            {"Track Selection", "QvPagePauseTrackSelection", page<QvPagePauseTrackSelection>, 0, false},
            {"Event Options", "QvPagePauseEventOptions", page<QvPagePauseEventOptions>, 0, false},
            {"Gate Selection", "QvGateSelection", nullptr, 0, false},
            {"Record Broken", "QvPageRecordBroken", nullptr, 0, false},
            {"Race Results", "QvPageRaceResults", page<QvPageRaceResults>, 0, false},
            {"Hill Climb Restart", "QvPageHillClimbRestart", page<QvPageHillClimbRestart>, 0, false},
            {"Race Results Nationals Total", "QvPageRaceResultsNationalsTotal",
             page<QvPageRaceResultsNationalsTotal>, 0, false},
            {"SX Heat Display", "QvPageRaceHeatBreakdown", nullptr, 0, false},
            {"Race Results Champ", "QvPageRaceResultsChamp", page<QvPageRaceResultsChamp>, 0, false},
            {"Race Results Challenge", "QvPageRaceResultsChallenge", page<QvPageRaceResultsChallenge>, 0,
             false},
            {"Challenge Reward", "QvPageChallengeReward", page<QvPageChallengeReward>, 0, false},
            {"Race Results National Heat", "QvPageRaceResultsNationalHeat",
             page<QvPageRaceResultsNationalHeat>, 0, false},
            {"Race Results SX Heat", "QvPageRaceResultsSXHeat", page<QvPageRaceResultsSXHeat>, 0, false},
            {"Track Name", "QvTrackName", nullptr, 0, false},
            {"Champ First Week", "QvFirstWeek", nullptr, 0, false},
            {"Champ Start Selection", "QvChampStartSelect", nullptr, 0, false},
            {"Champ Failed", "QvChampFailed", page<QvChampFailed>, 0, false},
            {"Player Results Champ", "QvPlayerResultsChamp", page<QvPlayerResultsChamp>, 0, false},
            {"Champ Challenge", "QvChampChallenge", page<QvChampChallenge>, 0, false},
            {"Champ Next Week", "QvChampNextWeek", page<QvChampNextWeek>, 0, false},
            {"Final Champ Week", "QvPageChampFinalResults", page<QvPageChampFinalResults>, 0, false},
            {"Champ Next Week Confirm", "QvChampNextWeekConfirm", page<QvChampNextWeekConfirm>, 0, false},
            {"Activity Race", "QvPageActivityRace", nullptr, 0, false},
            {"Activity Race Horizontal1", "QvPageActivityRace", nullptr, 1, false},
            {"Activity Race Vertical1", "QvPageActivityRace", nullptr, 1, false},
            {"Activity Race Horizontal2", "QvPageActivityRace", nullptr, 2, false},
            {"Activity Race Vertical2", "QvPageActivityRace", nullptr, 2, false},
            {"Activity Waypoint", "QvPageActivityWaypoint", nullptr, 0, false},
            {"Activity Waypoint Horizontal1", "QvPageActivityWaypoint", nullptr, 1, false},
            {"Activity Waypoint Vertical1", "QvPageActivityWaypoint", nullptr, 1, false},
            {"Activity Waypoint Horizontal2", "QvPageActivityWaypoint", nullptr, 2, false},
            {"Activity Waypoint Vertical2", "QvPageActivityWaypoint", nullptr, 2, false},
            {"Activity Hill Climb", "QvPageActivityHillClimb", nullptr, 0, false},
            {"Activity Hill Climb Horizontal1", "QvPageActivityHillClimb", nullptr, 1, false},
            {"Activity Hill Climb Vertical1", "QvPageActivityHillClimb", nullptr, 1, false},
            {"Activity Hill Climb Horizontal2", "QvPageActivityHillClimb", nullptr, 2, false},
            {"Activity Hill Climb Vertical2", "QvPageActivityHillClimb", nullptr, 2, false},
            {"Activity HSC", "QvPageActivityHSC", nullptr, 0, false},
            {"Activity HSC Horizontal1", "QvPageActivityHSC", nullptr, 1, false},
            {"Activity HSC Vertical1", "QvPageActivityHSC", nullptr, 1, false},
            {"Activity HSC Horizontal2", "QvPageActivityHSC", nullptr, 2, false},
            {"Activity HSC Vertical2", "QvPageActivityHSC", nullptr, 2, false},
            {"Activity FTL", "QvPageActivityFTL", nullptr, 0, false},
            {"Activity FTL Horizontal1", "QvPageActivityFTL", nullptr, 1, false},
            {"Activity FTL Vertical1", "QvPageActivityFTL", nullptr, 1, false},
            {"Activity FTL Horizontal2", "QvPageActivityFTL", nullptr, 2, false},
            {"Activity FTL Vertical2", "QvPageActivityFTL", nullptr, 2, false},
            {"Activity Free Ride", "QvPageActivityFreeRide", nullptr, 0, false},
            {"Activity Free Ride Horizontal1", "QvPageActivityFreeRide", nullptr, 1, false},
            {"Activity Free Ride Vertical1", "QvPageActivityFreeRide", nullptr, 1, false},
            {"Activity Free Ride Horizontal2", "QvPageActivityFreeRide", nullptr, 2, false},
            {"Activity Free Ride Vertical2", "QvPageActivityFreeRide", nullptr, 2, false},
        },
        {
            {"QvPagePauseEventSelection", "QvPagePauseEventSelection", page<QvPagePauseEventSelection>, 0,
             false},
            {"QvPagePauseMainActivity", "QvPagePauseMainActivity", page<QvPagePauseMainActivity>, 0, false},
            {"QvPagePauseMainNetwork", "QvPagePauseMainNetwork", page<QvPagePauseMainNetwork>, 0, true},
        }};
    return table;
}

const QvPageTable& qvCommonPageTable() {
    static const QvPageTable table{
        {
            {"Popup", "QvPagePopup", page<QvPagePopup>, 0, false},
            {"PopupTRC", "QvPagePopupTRC", page<QvPagePopupTRC>, 0, false},
            {"PopupController", "QvPagePopupController", page<QvPagePopupController>, 0, false},
            {"Champ Loading", "QvPagePopupChampLoading", nullptr, 0, false},
            {"National Standings", "QvChampStandingsNationals", page<QvChampStandingsNationals>, 0, false},
            {"Supercross Standings", "QvChampStandingsSupercross", page<QvChampStandingsSupercross>, 0,
             false},
            {"Network Friend List", "QvPageNetFriendList", page<QvPageNetFriendList>, 0, false},
            {"Network Friend Menu", "QvPageNetFriendMenu", page<QvPageNetFriendMenu>, 0, false},
            {"Network Player Menu", "QvPageNetPlayerMenu", page<QvPageNetPlayerMenu>, 0, false},
            {"Network Player List", "QvPageNetPlayerList", page<QvPageNetPlayerList>, 0, false},
            {"Popup Network Leave Feedback", "QvPagePopupNetLeaveFeedback", nullptr, 0, false},
            {"Popup Network Get Friend List", "QvPagePopupNetFriendList", page<QvPagePopupNetFriendList>, 0,
             false},
            {"Popup Network Close Friend List", "QvPagePopupNetCloseFriendList",
             page<QvPagePopupNetCloseFriendList>, 0, false},
            {"Pause Quick Race", "QvQuickRace", nullptr, 0, false},
            {"Quick Race Host", "QvQuickRaceHost", nullptr, 0, false},
            {"Quick Race", "QvQuickRace", page<QvQuickRacePage>, 0, false},
            {"Custom Tracks", "QvCustomTracks", page<QvCustomTracksPage>, 0, false},
            {"Pause Custom Tracks", "QvCustomTracks", nullptr, 0, false},
            {"Custom Tracks Host", "QvCustomTracksHost", nullptr, 0, false},
        },
        {
            {"QvBasicMenuPage", "QvBasicMenuPage", page<QvBasicMenuPage>, 0, false},
            {"QvBasicMenuPageVisibleAll", "QvBasicMenuPage", page<QvBasicMenuPage>, 0, false},
            {"UIPage", "UIPage", plainPage, 0, false},
        }};
    return table;
}

const QvPageRow* findPageRow(int uiMode, std::string_view name, std::string_view type, bool pending) {
    auto inTable = [&](const QvPageTable& table) -> const QvPageRow* {
        if (const QvPageRow* row = findIn(table.names, name, pending)) return row;
        return findIn(table.types, type, pending);
    };
    // The race's own pages first: the stand-in ghost list is the front end's.
    if (uiMode == QvUIModeRace)
        if (const QvPageRow* row = inTable(qvInRacePageTable())) return row;
    if (const QvPageRow* row = inTable(qvStandInPageTable())) return row;
    if (uiMode == QvUIModeFrontEnd)
        if (const QvPageRow* row = inTable(qvFrontEndPageTable())) return row;
    return inTable(qvCommonPageTable());
}

const std::vector<QvLayerRow>& qvLayerTable() {
    static const std::vector<QvLayerRow> rows{
        {"QvFrontEndNavigation", "QvBaseNavigationLayer", layer<QvBaseNavigationLayer>},
        {"InGameNavigation", "QvBaseNavigationLayer", layer<QvBaseNavigationLayer>},
        {"QvJerseyFrame", "QvJerseyFrame", layer<QvJerseyFrame>},
        {"WinSlider", "QvSliderLayer", layer<QvSliderLayer>},
        {"TextArrows", "QvTextArrowsLayer", layer<QvTextArrowsLayer>},
        {"Cursor", "QvCursorLayerDynamic", layer<QvCursorLayerDynamic>},
        {"CursorTRC", "QvCursorLayerDynamic", layer<QvCursorLayerDynamic>},
        {"CursorPopup", "QvCursorLayerDynamic", layer<QvCursorLayerDynamic>},
        {"CursorBox", "QvCursorLayerDynamicBox", layer<QvCursorLayerDynamicBox>},
        {"QvBackground", "QvBackgroundLayer", layer<QvBackgroundLayer>},
        {"QvTrackPreview", "QvTrackPreviewLayer", layer<QvTrackPreviewLayer>},
        {"QvRiderVehicle", "QvRiderVehicleLayer", layer<QvRiderVehicleLayer>},
        {"PersistentJukebox", "QvJukeboxLayer", layer<QvJukeboxLayer>},
        {"IGPersistentJukebox", "QvJukeboxLayer", layer<QvJukeboxLayer>},
        {"OnlineSignIn", "QvSilentSignInLayer", layer<QvSilentSignInLayer>},
        {"NetInviteIcons", "QvNetInviteIconsLayer", layer<QvNetInviteIconsLayer>},
        {"OverlayNetInfo", "QvOverlayNetInfoLayer", layer<QvOverlayNetInfoLayer>},
        {"NetUserAgreement", "UILayer", layer<engine::UILayer>},
        {"NetEULA", "UILayer", layer<engine::UILayer>},
        {"QvTrainingMovie", "QvLayerTrainingMovie", layer<QvLayerTrainingMovie>},
        {"QvCustomizeBackground", "QvLayerProRider", layer<QvLayerProRider>},
        {"DebugOverlays", "QvDebugOverlays", layer<QvDebugOverlays>},
        {"RaceResults", "QvLayerRaceResults", nullptr},
        {"OverlayInfoText", "QvOverlayInfoText", nullptr},
        {"OverlayLapTime", "QvOverlayLapTime", nullptr},
        {"OverlayTimeBehindLeader", "QvOverlayTimeBehindLeader", nullptr},
        {"OverlayBestLapTime", "QvOverlayBestLapTime", nullptr},
        {"OverlayLapCount", "QvOverlayLapCount", nullptr},
        {"OverlayDistance", "QvOverlayDistance", nullptr},
        {"OverlayRacePosition", "QvOverlayRacePosition", nullptr},
        {"OverlayRacePositionSplit", "QvOverlayRacePositionSplit", nullptr},
        {"OverlayRaceResults", "QvOverlayRaceResults", nullptr},
        {"OverlayPreloadMeter", "QvOverlayPreloadMeter", nullptr},
        {"OverlaySwitchActivity", "QvOverlaySwitchActivity", nullptr},
        {"OverlaySpeedometer", "QvOverlaySpeedometerAnalog", nullptr},
        {"OverlaySpeedometerDigital", "QvOverlaySpeedometerDigital", nullptr},
        {"OverlayTimer", "QvOverlayTimer", nullptr},
        {"OverlayStuntScore", "QvOverlayStuntScore", nullptr},
        {"OverlayStuntDisplay", "QvOverlayStuntDisplay", nullptr},
        {"OverlayRunScores", "QvOverlayRunScore", nullptr},
        {"OverlayArrow", "QvOverlayArrow", nullptr},
        {"OverlayOffTrack", "QvOverlayOffTrackCounter", nullptr},
        {"OverlayComboList", "QvOverlayComboList", nullptr},
        {"OverlayComboRemain", "QvOverlayComboRemain", nullptr},
        {"Overlay30Sec", "QvOverlay30Sec", nullptr},
        {"OverlayGateCount", "QvOverlayGateCount", nullptr},
        {"OverlayFlags", "QvOverlayFlags", nullptr},
        {"OverlayFlags1", "QvOverlayFlags", nullptr},
        {"OverlayFlags2", "QvOverlayFlags", nullptr},
        {"Overlay321", "QvOverlay321", nullptr},
        {"Logo", "QvOverlayLogo", nullptr},
        {"OverlayRacingMap", "QvOverlayRacingMap", nullptr},
        {"OverlayRacingMap1", "QvOverlayRacingMap", nullptr},
        {"OverlayRacingMap2", "QvOverlayRacingMap", nullptr},
        {"OverlayCompassRadar", "QvOverlayRadar", nullptr},
        {"OverlayCompassRadar1", "QvOverlayRadar", nullptr},
        {"OverlayCompassRadar2", "QvOverlayRadar", nullptr},
    };
    return rows;
}

const QvLayerRow* findLayerRow(std::string_view name, bool pending) {
    return findTyped(qvLayerTable(), name, pending);
}

const std::vector<QvWidgetRow>& qvWidgetTable() {
    static const std::vector<QvWidgetRow> rows{
        {"QvUIListContainer", "QvUIListContainer", widget<QvUIListContainer>},
        {"QvUIListState", "QvUIListState", widget<QvUIListState>},
        {"QvUITimer", "QvUITimer", widget<QvUITimer>},
        {"QvUIContainer", "QvUIContainer", widget<QvUIContainer>},
        {"QvUITextToggle", "QvUITextToggle", widget<QvUITextToggle>},
        {"QvUISpinner", "QvUISpinner", widget<QvUISpinner>},
        {"QvUICheckBox", "QvUICheckBox", widget<QvUICheckBox>},
        {"QvUICursorGrid", "QvUICursorGrid", widget<QvUICursorGrid>},
        {"QvUIVisualKeyboard", "QvUIVisualKeyboard", widget<QvUIVisualKeyboard>},
        {"QvUIDynamicTextToggle", "QvUIDynamicTextToggle", widget<QvUIDynamicTextToggle>},
        {"QvUITextToggleVehicle", "QvUITextToggleVehicle", widget<QvUITextToggleVehicle>},
        {"QvUITextToggleVehicleGroup", "QvUITextToggleVehicleGroup", widget<QvUITextToggleVehicleGroup>},
        {"QvUITextToggleBikeClass", "QvUITextToggleBikeClass", widget<QvUITextToggleBikeClass>},
        {"QvUITextTogglePhysicsModel", "QvUITextTogglePhysicsModel", widget<QvUITextTogglePhysicsModel>},
        {"QvUITextToggleEvent", "QvUITextToggleEvent", widget<QvUITextToggleEvent>},
        {"QvUITextToggleTrack", "QvUITextToggleTrack", widget<QvUITextToggleTrack>},
        {"QvUITextToggleActivity", "QvUITextToggleActivity", widget<QvUITextToggleActivity>},
        {"QvUIDynamicList", "QvUIDynamicList", widget<QvUIDynamicList>},
        {"QvUIDynamicScrollingList", "QvUIDynamicScrollingList", widget<QvUIDynamicScrollingList>},
        {"QvUIScrollingTextBox", "QvUIScrollingTextBox", widget<QvUIScrollingTextBox>},
        {"UISubTree", "UISubTree", widget<UISubTree>},
        {"QvUIRiderComponent", "QvUIRiderComponent", widget<QvUIRiderComponent>},
        {"QvUIMotoSharedComponent", "QvUIMotoSharedComponent", widget<QvUIMotoSharedComponent>},
        {"QvUIScrollingIconComponent", "QvUIScrollingIconComponent", widget<QvUIScrollingIconComponent>},
    };
    return rows;
}

const QvWidgetRow* findWidgetRow(std::string_view type, bool pending) {
    return findTyped(qvWidgetTable(), type, pending);
}

const std::vector<QvLayoutRow>& qvLayoutTable() {
    static const std::vector<QvLayoutRow> rows{
        {"UISubTree", "UI3DComponentLayout", layout<engine::UI3DComponentLayout>},
        {"QvUIRiderComponent", "UI3DComponentLayout", layout<engine::UI3DComponentLayout>},
        {"QvUIMotoSharedComponent", "UI3DComponentLayout", layout<engine::UI3DComponentLayout>},
        {"QvUIListContainer", "QvUIListLayout", layout<QvUIListLayout>},
        {"QvUIListState", "QvUIListLayout", layout<QvUIListLayout>},
        {"QvUIScrollingListContainer", "QvUIScrollingListContainerLayout",
         layout<QvUIScrollingListContainerLayout>},
        {"QvUIDynamicList", "QvUIScrollingListContainerLayout", layout<QvUIScrollingListContainerLayout>},
        {"QvUICheckBox", "UIIconComponentLayout", layout<engine::UIIconComponentLayout>},
        {"QvUIContainer", "UIContainerLayout", layout<engine::UIContainerLayout>},
        {"QvUICursorGrid", "QvUICursorGridLayout", layout<QvUICursorGridLayout>},
        {"QvUIVisualKeyboard", "QvUIVisualKeyboardLayout", layout<QvUIVisualKeyboardLayout>},
        {"QvUITextToggle", "UITextComponentLayout", layout<engine::UITextComponentLayout>},
        // A spinner is a text too: without a text layout it could not be placed on its page.
        {"QvUISpinner", "UITextComponentLayout", layout<engine::UITextComponentLayout>},
        {"QvUIDynamicTextToggle", "UITextComponentLayout", layout<engine::UITextComponentLayout>},
        {"QvUIScrollingIconComponent", "QvUIScrollingIconLayout", layout<QvUIScrollingIconLayout>},
    };
    return rows;
}

const QvLayoutRow* findLayoutRow(std::string_view type, bool pending) {
    return findTyped(qvLayoutTable(), type, pending);
}

void showBikeClassPopup(QvUIManager& ui) {
    if (!ui.findPage(QvPagePopup::PageName)) {
        ui.reportMissing("page", QvPagePopup::PageName);
        return;
    }
    showPopupMessage(ui, "STR_CONGRATULATIONS", "STR_UNLOCKED_BIKE_CLASS", nullptr, "STR_OK", "FRONTEND");
}

} // namespace game
