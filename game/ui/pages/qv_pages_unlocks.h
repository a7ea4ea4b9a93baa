// What a race's end unlocks and how the results pages announce it: podium gear for an
// activity, a freestyle track after three won score challenges of a track, a championship
// track's short-track and hill-climb events, and at a season's end pro physics, the supermoto
// event, the pro championships and the pro riders. The texts come from the "INGAME" table.
#pragma once

#include "game/shell/activities/activity_types.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/pages/qv_pages_race_results.h"

#include <string>
#include <vector>

namespace game {

struct QvUnlockActivity {
    int type = 0;
    bool locked = false;
    // 0 none, else the best place 1-3 reached in the activity.
    int bestPodium = 0;
};
struct QvUnlockTrack {
    std::string name;
    bool locked = false;
    std::vector<QvUnlockActivity> activities;
    void unlockAll() {
        locked = false;
        for (QvUnlockActivity& a : activities)
            a.locked = false;
    }
};

// The gear the asset library gives a podium place (none for third or worse), each item
// unlocked as it is picked; its display name.
using QvPodiumGearPick = std::function<std::vector<std::string>(int place)>;

struct QvRaceUnlocks {
    std::vector<QvUnlockTrack>* tracks = nullptr;
    int currentTrack = -1;
    int currentActivity = -1;
    int activityType = 0;
    bool userTrack = false;
    bool championshipRunning = false;
    bool lastRaceOfWeek = false;
    // The human placed third or better this week in the season and in its counterpart.
    bool podiumInBoth = false;
    int computerRiders = 0;
    QvPodiumGearPick pickGear;
};

// The announcement a race's end makes, and the popup it is waiting for.
struct QvUnlockAnnouncement {
    bool popupPending = false;
    // Shows on the third update after the results show, once.
    bool takePopup(int framesSinceShow) {
        if (!popupPending || framesSinceShow <= 2) return false;
        popupPending = false;
        return true;
    }
};

// The podium check of the results page: the place recorded into the activity's best podium
// and the gear, track and event unlocks announced; the highlighted row is the local rider's
// (QvResultsTable::NoHighlight for none, which announces nothing).
void checkPodium(QvRaceUnlocks& race, int highlightedRow, const QvTextSink& text, const TextLookup& lookup,
                 QvUnlockAnnouncement& announcement);
// The gear of the places from place up to the previous best (0 counts as 4), with the track
// and event unlocks; nothing on a user track.
void announceGearUnlocks(QvRaceUnlocks& race, int place, int previousBest, const QvTextSink& text,
                         const TextLookup& lookup, QvUnlockAnnouncement& announcement);
// Appends a line each; false when nothing was unlocked.
bool addTrackUnlocks(QvRaceUnlocks& race, std::string& lines, const QvTextSink& text,
                     const TextLookup& lookup);
bool addEventUnlocks(QvRaceUnlocks& race, std::string& lines, const QvTextSink& text,
                     const TextLookup& lookup);

// The four championships' progress as the season's end reads it.
struct QvSeasonProgress {
    int vehicleType = 0; // 0 motocross, 1 ATV
    bool supercross = false;
    int tier = 0;                // 0-2
    std::uint8_t completion = 0; // bits 1, 2, 4
};
enum class QvSeasonReward {
    ProPhysicsMx,
    ProPhysicsAtv,
    Supermoto,
    ProChampsMx,
    ProChampsAtv,
    ProRidersMx,
    ProRidersAtv
};
// Completes the current season at its tier and unlocks what that earns; the text appended
// ("STR_YOU_UNLOCKED" and a line each), empty for tier 0.
std::string appendSeasonUnlocks(std::vector<QvSeasonProgress>& seasons, int current,
                                std::vector<QvUnlockTrack>* tracks,
                                const std::function<void(QvSeasonReward)>& unlock, const TextLookup& lookup);

// The season's end, whichever season: the four by their rules above (their completion bits
// kept in the seasons' flags, their rewards the library's entries), the cars' by its own list,
// the first of its unlocks still locked. The text appended; empty when nothing was unlocked.
// Without a library nothing is unlocked, and only the completion is kept.
std::string seasonEndUnlocks(QvSeasons& seasons, QvChampionship& ended, QvAssetLibrary* library,
                             const TextLookup& lookup);

} // namespace game
