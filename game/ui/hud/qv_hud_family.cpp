#include "game/ui/hud/qv_hud_family.h"

#include "engine/ui/ui_names.h"
#include "game/ui/hud/qv_overlays_info.h"
#include "game/ui/hud/qv_overlays_map.h"
#include "game/ui/hud/qv_overlays_stunt.h"
#include "game/ui/hud/qv_page_activity.h"

namespace game {

namespace {

template <typename T> std::unique_ptr<QvOverlay> make() {
    return std::make_unique<T>();
}

struct OverlayMaker {
    const char* file;
    std::unique_ptr<QvOverlay> (*make)();
};

// Every layer file of the family, with the split-screen files that share a class.
constexpr OverlayMaker Overlays[] = {
    {"OverlayLapTime", make<QvOverlayLapTime>},
    {"OverlayBestLapTime", make<QvOverlayBestLapTime>},
    {"OverlayTimeBehindLeader", make<QvOverlayTimeBehindLeader>},
    {"OverlayTimer", make<QvOverlayTimer>},
    {"Overlay30Sec", make<QvOverlay30Sec>},
    {"Overlay321", make<QvOverlay321>},
    {"OverlayFlags", make<QvOverlayFlags>},
    {"OverlayFlags1", make<QvOverlayFlags>},
    {"OverlayFlags2", make<QvOverlayFlags>},
    {"OverlayRacePosition", make<QvOverlayRacePosition>},
    {"OverlayRacePositionSplit", make<QvOverlayRacePositionSplit>},
    {"OverlaySpeedometer", make<QvOverlaySpeedometerAnalog>},
    {"OverlaySpeedometerDigital", make<QvOverlaySpeedometerDigital>},
    {"OverlayPreloadMeter", make<QvOverlayPreloadMeter>},
    {"OverlayDistance", make<QvOverlayDistance>},
    {"OverlayLapCount", make<QvOverlayLapCount>},
    {"OverlayGateCount", make<QvOverlayGateCount>},
    {"OverlayOffTrack", make<QvOverlayOffTrackCounter>},
    {"OverlayRaceResults", make<QvOverlayRaceResults>},
    {"OverlaySwitchActivity", make<QvOverlaySwitchActivity>},
    {"Logo", make<QvOverlayLogo>},
    {"OverlayInfoText", make<QvOverlayInfoText>},
    {"OverlayRacingMap", make<QvOverlayRacingMap>},
    {"OverlayCompassRadar", make<QvOverlayRadar>},
    {"OverlayArrow", make<QvOverlayArrow>},
    {"OverlayStuntScore", make<QvOverlayStuntScore>},
    {"OverlayStuntDisplay", make<QvOverlayStuntDisplay>},
    {"OverlayRunScores", make<QvOverlayRunScore>},
    {"OverlayComboList", make<QvOverlayComboList>},
    {"OverlayComboRemain", make<QvOverlayComboRemain>},
};

struct PageMaker {
    const char* base;
    std::unique_ptr<engine::UIPage> (*make)(engine::UIManager&, int);
};

template <typename T> std::unique_ptr<engine::UIPage> makePage(engine::UIManager& manager, int slot) {
    return std::make_unique<T>(manager, slot);
}

constexpr PageMaker Pages[] = {
    {"Activity Race", makePage<QvPageActivityRace>},
    {"Activity Waypoint", makePage<QvPageActivityWaypoint>},
    {"Activity Hill Climb", makePage<QvPageActivityHillClimb>},
    {"Activity HSC", makePage<QvPageActivityHSC>},
    {"Activity FTL", makePage<QvPageActivityFTL>},
    {"Activity Free Ride", makePage<QvPageActivityFreeRide>},
};

// The slot of a name that is the base or the base with a split suffix; -1 otherwise.
int slotOf(std::string_view name, std::string_view base) {
    if (name.size() < base.size() || !engine::sameUIName(name.substr(0, base.size()), base)) return -1;
    const std::string_view rest = name.substr(base.size());
    if (rest.empty()) return 0;
    for (const char* split : {" Horizontal", " Vertical"})
        for (int slot = 1; slot <= 2; ++slot)
            if (engine::sameUIName(rest, std::string(split) + char('0' + slot))) return slot;
    return -1;
}

} // namespace

std::unique_ptr<QvOverlay> makeOverlay(std::string_view layerFile) {
    for (const OverlayMaker& m : Overlays)
        if (engine::sameUIName(layerFile, m.file)) return m.make();
    return nullptr;
}

int activityPageSlot(std::string_view pageName) {
    for (const PageMaker& p : Pages)
        if (const int slot = slotOf(pageName, p.base); slot >= 0) return slot;
    return -1;
}

std::unique_ptr<engine::UIPage> makeActivityPage(std::string_view pageName, engine::UIManager& manager) {
    for (const PageMaker& p : Pages)
        if (const int slot = slotOf(pageName, p.base); slot >= 0) return p.make(manager, slot);
    return nullptr;
}

} // namespace game
