#include "game/ui/qv_game_statistics.h"

#include "engine/race/racer_record.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/network/qv_network.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace game {

namespace {

constexpr float FeetPerMetre = 3.28084f;

float feet(float metres) {
    return std::isfinite(metres) && metres > 0 ? metres * FeetPerMetre : 0.0f;
}

} // namespace

std::vector<std::string> statisticsTrackIds(const QvTrackList* tracks) {
    std::vector<std::string> ids;
    if (!tracks) return ids;
    for (int i = 0; i < tracks->count(); ++i) {
        const char* name = tracks->getName(i);
        ids.emplace_back(name ? name : "");
    }
    return ids;
}

online::GameStats readStatistics(const QvProfile& profile, const std::vector<std::string>& trackIds) {
    QvGameStats block(false);
    std::memcpy(block.header, profile.statistics.summary.data(), QvGameStats::HeaderSize);
    block.setTrackCount(profile.statistics.tracks.size());
    for (std::size_t t = 0; t < profile.statistics.tracks.size(); ++t)
        for (const auto& record : profile.statistics.tracks[t])
            block.records(t).emplace_back(record.begin(), record.end());
    online::GameStats stats;
    stats.readFrom(block, trackIds);
    return stats;
}

void writeStatistics(const online::GameStats& stats, QvProfile& profile,
                     const std::vector<std::string>& trackIds) {
    QvGameStats block(false);
    stats.writeTo(block, trackIds);
    std::memcpy(profile.statistics.summary.data(), block.header, QvGameStats::HeaderSize);
    profile.statistics.tracks.assign(trackIds.size(), {});
    for (std::size_t t = 0; t < trackIds.size(); ++t)
        for (const auto& record : block.records(t)) {
            if (profile.statistics.tracks[t].size() >= std::size_t(QvOnlineStatistics::MaxRecordsPerTrack))
                break;
            std::array<std::uint8_t, QvOnlineStatistics::RecordSize> bytes{};
            std::copy_n(record.begin(), std::min(record.size(), bytes.size()), bytes.begin());
            profile.statistics.tracks[t].push_back(bytes);
        }
}

std::vector<QvHallOfFameActivity> hallOfFameOf(const QvProfile& profile, const QvTrackList& tracks) {
    const std::vector<std::string> ids = statisticsTrackIds(&tracks);
    online::GameStats stats = readStatistics(profile, ids);
    std::vector<QvTrackInfo*> all;
    tracks.collectAllTracks(all);
    std::vector<QvHallOfFameActivity> out;
    for (const std::string& id : ids)
        for (const QvTrackInfo* track : all) {
            if (!track || track->name != id) continue;
            for (const QvActivityInfo& a : track->activities) {
                if (online::recordCategoryCount(a.type) == 0) continue;
                QvHallOfFameActivity shown;
                // The names the menus show, where the content gives them.
                shown.track = track->displayName.empty() || track->displayName == "*NONE*"
                                  ? track->name
                                  : track->displayName;
                shown.activity = a.displayMenu.empty() || a.displayMenu == "*N0NE*" ? a.name : a.displayMenu;
                shown.type = a.type;
                if (const online::ActivityRecord* kept = stats.record(id, a.index)) shown.record = *kept;
                out.push_back(std::move(shown));
            }
            break;
        }
    return out;
}

std::string initialsOf(const std::string& name) {
    std::string out;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) && out.size() < 3)
            out += char(std::toupper(static_cast<unsigned char>(c)));
    return out.empty() ? "WWW" : out;
}

QvRaceTally tallyOfWorld(const QvWorld& world) {
    QvRaceTally tally;
    tally.trackId = world.setup().track;
    const QvActivity* activity = world.activity();
    if (activity) {
        tally.raceMode = activity->getRaceMode();
        if (activity->info) tally.activityIndex = std::max(0, activity->info->index);
    }
    tally.network = world.networkSession != nullptr;
    const auto* ghost = dynamic_cast<const QvActivityGhostRace*>(activity);
    for (const QvVehicle* v : world.vehicles()) {
        const engine::RacerRecord* r = v ? v->racer() : nullptr;
        if (!r) continue;
        QvRaceTallyRacer racer;
        racer.player = r->index;
        racer.laps = std::max(0, r->laps);
        // A ghost run starts its lap and its time again at every crossing: its runs are its laps,
        // and its time theirs.
        if (ghost && !r->has(engine::RacerRecord::FlagGhost)) {
            racer.laps = std::max(0, r->runs);
            if (v == ghost->ownerVehicle()) {
                racer.raceSeconds = 0.0f;
                for (const QvActivityGhostRace::Lap& lap : ghost->laps())
                    if (std::isfinite(lap.time) && lap.time > 0.0f) racer.raceSeconds += lap.time;
            }
        }
        racer.distanceFeet = feet(r->distanceTravelled);
        racer.longestJump = feet(r->bestJumpDistance);
        racer.longestHangtime = std::isfinite(r->bestAirTime) ? std::max(0.0f, r->bestAirTime) : 0.0f;
        tally.racers.push_back(racer);
    }
    return tally;
}

bool countRace(online::GameStats& stats, const QvResultsActivity& results, const QvRaceTally& tally) {
    online::RaceStart start;
    start.trackId = tally.trackId;
    start.activityIndex = tally.activityIndex;
    start.activityType = results.type;
    start.raceMode = results.practice ? 2 : tally.raceMode;
    start.kind = tally.activityKind == ActivityKindScore  ? online::ActivityKind::Score
                 : tally.activityKind == ActivityKindRace ? online::ActivityKind::Race
                                                          : online::ActivityKind::Other;
    start.networkMode = tally.network ? 2 : 0;
    start.userTrack = tally.userTrack || results.userTrackChecksum != 0;
    // A ghost run counts as a race never finished (its laps, time and best lap); practice, or
    // a mode not known, adds nothing.
    if (start.raceMode != 0 && start.raceMode != 1) start.raceMode = 2;
    stats.raceStarted(start);
    if (!stats.enabled()) return false;
    std::vector<online::ParticipantResult> ends;
    bool local = false, finished = false;
    int slot = 0;
    for (std::size_t place = 0; place < results.racers.size() && slot < online::MaxParticipants; ++place) {
        const QvResultsRacer& racer = results.racers[place];
        const std::string name =
            racer.localHuman ? tally.playerName : racer.name + "#" + std::to_string(slot);
        if (!stats.registerParticipant(slot, name.empty() ? "Player01" : name, racer.localHuman, {}))
            continue;
        online::ParticipantResult end;
        end.slot = slot;
        end.place = racer.finished ? int(place) + 1 : 0;
        end.points = std::isfinite(racer.score) ? int(std::clamp(racer.score, 0.0f, 2.0e9f)) : 0;
        end.raceTime = racer.totalTime;
        end.bestLap = racer.bestLap;
        for (const QvRaceTallyRacer& more : tally.racers)
            if (more.player == racer.player) {
                end.laps = more.laps;
                if (more.raceSeconds >= 0.0f) end.raceTime = more.raceSeconds;
                end.distanceFeet = more.distanceFeet;
                end.longestJump = more.longestJump;
                end.longestHangtime = more.longestHangtime;
                end.totalHangtime = more.totalHangtime;
            }
        if (racer.localHuman && !local) {
            local = true;
            finished = racer.finished;
        }
        ends.push_back(end);
        ++slot;
    }
    if (!local) return false;
    // The activity's records are made at its first race; they are checked as it ends.
    if (!start.userTrack)
        stats.addActivity(tally.trackId, tally.activityIndex, results.type, tally.activityKind);
    stats.accumulateRace(ends, finished);
    if (stats.hasPending())
        stats.commitPending(tally.initials.empty() ? initialsOf(tally.playerName) : tally.initials);
    return true;
}

} // namespace game
