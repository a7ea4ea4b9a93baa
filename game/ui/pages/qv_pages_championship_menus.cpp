#include "game/ui/pages/qv_pages_championship_menus.h"

#include "game/shell/profile/qv_championship.h"

#include <algorithm>
#include <cstdio>

namespace game {
namespace {

std::string text(const TextLookup& lookup, const char* id) {
    return lookup ? lookup(id) : std::string();
}

constexpr std::size_t LineCapacity = 255;

std::string cut(std::string s) {
    if (s.size() > LineCapacity) s.resize(LineCapacity);
    return s;
}

} // namespace

std::string champWeekPicture(bool atv, bool supercross, int week, const std::string& trackName) {
    std::string out =
        std::string("UI\\Tex\\champ_") + (atv ? "atv" : "qv") + "_" + (supercross ? "sx" : "nat") + "_";
    if (week > QvChampionship::Weeks) return out + "17";
    const std::size_t skip = supercross ? 2 : 3;
    return out + (trackName.size() > skip ? trackName.substr(skip) : std::string());
}

QvChampSeasonTexts champSeasonTexts(const QvChampionship& season, bool atv,
                                    const std::string& weekTrackDisplay, const std::string& weekTrackName,
                                    const TextLookup& lookup) {
    QvChampSeasonTexts out;
    const char* vehicle = atv ? "STR_CHAMP_OPTIONS_VALUE_ATV" : "STR_CHAMP_OPTIONS_VALUE_QV";
    const bool finished = season.week > QvChampionship::Weeks;
    if (finished) {
        out.weekNumber = text(lookup, "STR_COMPLETED");
        out.line = cut(text(lookup, vehicle) + " " + text(lookup, "STR_SUMMARY"));
    } else {
        const int week = std::clamp<int>(season.week, 1, QvChampionship::Weeks);
        out.weekNumber = weekTrackDisplay;
        out.weekName = text(lookup, "STR_CHAMP_WEEK") + " " + std::to_string(week);
        out.line = cut(text(lookup, season.hasStarted() ? "STR_CHAMP_CONTINUE" : "STR_CHAMP_BEGIN") + " " +
                       text(lookup, vehicle));
    }
    out.picture =
        champWeekPicture(atv, season.type == QvChampionship::SuperCross, season.week, weekTrackName);
    return out;
}

QvChampOptionsSnapshot QvChampOptionsSnapshot::take(const QvChampionship& season) {
    return {season.physicsMode, season.difficulty, season.bikeClass};
}

void QvChampOptionsSnapshot::restore(QvChampionship& season) const {
    season.physicsMode = physicsMode != 0 ? 1 : 0;
    season.difficulty = difficulty;
    season.bikeClass = bikeClass;
}

bool champOptionSelectable(const QvChampionship& season, QvChampOptionLine line, int enabledOptions) {
    if (season.week != 1) return false;
    switch (line) {
    case ChampLineDifficulty:
        return true;
    case ChampLineBikeClass:
        return season.vehicleType == 0 && enabledOptions >= 2;
    case ChampLinePhysics:
        return enabledOptions >= 2;
    }
    return false;
}

QvChampNewSeasonPopup champNewSeasonPopup(const QvChampionship& season) {
    return {season.type == QvChampionship::SuperCross ? "STR_CHAMP_NEW_TITLE_SX"
                                                      : "STR_CHAMP_NEW_TITLE_NATIONALS",
            season.vehicleType == 0 ? "STR_CHAMP_CHOOSE_BIKE" : "STR_CHAMP_CHOOSE"};
}

std::string champWeekTitle(const QvChampionship& season, const TextLookup& lookup) {
    return text(lookup, "STR_CHAMP_WEEK") + " " + std::to_string(season.week);
}

QvSeasonRaceSettings seasonRaceSettings(const QvChampionship& season) {
    static constexpr int Skills[3] = {80, 90, 100};
    return {season.lapsOfRace(), Skills[std::clamp(season.difficulty, 0, 2)]};
}

} // namespace game
