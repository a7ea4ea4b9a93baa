// The championship menus' rules: what the continue page tells of each season (its line, its
// week and track, its picture), the week's options that can change only before the first
// race and that Back puts back as they were, and the new-season question.
#pragma once

#include "game/shell/activities/activity_types.h"

#include <string>

namespace game {

class QvChampionship;

// A season's entries on the continue page ("FRONTEND" texts through the lookup).
struct QvChampSeasonTexts {
    // "STR_DYN_CHAMP_QV_WEEK_NUM" / "..._ATV_WEEK_NUM": the week's track, or the completed text.
    std::string weekNumber;
    // "STR_DYN_CHAMP_QV_WEEK_NAME" / "..._ATV_WEEK_NAME": "<week text> <n>", empty when done.
    std::string weekName;
    // The menu line: begin or continue and the vehicle, or the vehicle and the summary.
    std::string line;
    // The next week's picture below "UI\Tex\".
    std::string picture;
};

// weekTrackDisplay and weekTrackName: the display and file name of the track of the week the
// season stands at (its week clamped to 1 .. 16).
QvChampSeasonTexts champSeasonTexts(const QvChampionship& season, bool atv,
                                    const std::string& weekTrackDisplay, const std::string& weekTrackName,
                                    const TextLookup& lookup);
// "UI\Tex\champ_<qv|atv>_<sx|nat>_<suffix>": 17 for a finished season, else the week's track
// name less its first two characters (supercross) or three (nationals).
std::string champWeekPicture(bool atv, bool supercross, int week, const std::string& trackName);

// The week's options as the options page found them.
struct QvChampOptionsSnapshot {
    int physicsMode = 0;
    int difficulty = 0;
    int bikeClass = 2;
    static QvChampOptionsSnapshot take(const QvChampionship& season);
    // Back: the season gets these again (pro physics as 0 or 1).
    void restore(QvChampionship& season) const;
};

enum QvChampOptionLine { ChampLineDifficulty, ChampLineBikeClass, ChampLinePhysics };
// Whether an option line can be chosen: only in week 1; the bike class for a motocross
// season and the physics with at least two enabled options.
bool champOptionSelectable(const QvChampionship& season, QvChampOptionLine line, int enabledOptions);

// The new-season question's title and message ids ("FRONTEND"); only a motocross season has
// a bike class to choose.
struct QvChampNewSeasonPopup {
    const char* title;
    const char* message;
};
QvChampNewSeasonPopup champNewSeasonPopup(const QvChampionship& season);
// The options page's title: "<week text> <week>".
std::string champWeekTitle(const QvChampionship& season, const TextLookup& lookup);

// The race of a season's week: the season's laps, and the opponents' skill (0 to 100) by the
// season's difficulty (medium, hard, pro: 80, 90, 100; a difficulty out of range as its
// nearest).
struct QvSeasonRaceSettings {
    int laps;
    int computerSkill;
};
QvSeasonRaceSettings seasonRaceSettings(const QvChampionship& season);

} // namespace game
