// The game statistics the profile keeps in its statistics block (the career's summary and
// each stock track's best records), and a race's end counted into them: the local player's
// racing, laps, wins, jumps and distance into the career, its times and scores checked
// against the activity's three best, and a record it enters taken with its initials.
#pragma once

#include "game/ui/pages/qv_pages_race_results.h"
#include "game/ui/pages/qv_pages_services.h"
#include "net/online/game_stats.h"

#include <string>
#include <vector>

namespace game {

class QvProfile;
class QvTrackList;
class QvWorld;

// The stock tracks' names in the list's order: the block's per-track order.
std::vector<std::string> statisticsTrackIds(const QvTrackList* tracks);
online::GameStats readStatistics(const QvProfile& profile, const std::vector<std::string>& trackIds);
void writeStatistics(const online::GameStats& stats, QvProfile& profile,
                     const std::vector<std::string>& trackIds);

// What the results do not carry of a racer, by its race status index.
struct QvRaceTallyRacer {
    int player = -1;
    int laps = 0;
    float distanceFeet = 0, longestJump = 0, longestHangtime = 0, totalHangtime = 0;
    // The time raced when the results' time is not it (a ghost run's laps, each timed from its
    // own crossing); below 0 the results' time stands.
    float raceSeconds = -1;
};

// A finished race as the statistics count it.
struct QvRaceTally {
    std::string trackId;
    int activityIndex = 0;
    int activityKind = 0; // 0 race, 1 score, 2 free ride
    int raceMode = 0;     // 0 competition, 1 ghost, 2 practice
    bool userTrack = false;
    bool network = false; // LAN or online: counted by neither
    std::string playerName, initials;
    std::vector<QvRaceTallyRacer> racers;
};

// Every stock track's activities that keep records, in the list's order, each with its
// records (empty ones for an activity never raced).
std::vector<QvHallOfFameActivity> hallOfFameOf(const QvProfile& profile, const QvTrackList& tracks);

// The race's facts from its world (its track, activity and racers' figures).
QvRaceTally tallyOfWorld(const QvWorld& world);

// Counts the race into stats: false when it counts nothing (practice, free ride, a network
// race, no local racer). A record the player's race enters is taken at once with the
// tally's initials.
bool countRace(online::GameStats& stats, const QvResultsActivity& results, const QvRaceTally& tally);

// The initials of a name: its first three letters or digits, upper-cased ("WWW" when none).
std::string initialsOf(const std::string& name);

} // namespace game
