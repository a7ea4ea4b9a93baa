#include "game/ui/qv_race_results_source.h"

#include "engine/race/racer_record.h"
#include "game/shell/activities/activity_types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace game {

namespace {

int activityKindOf(int type) {
    if (type == ActivityFreeRide) return ActivityKindFreeRide;
    return type >= ActivityGaps && type <= ActivityFollowTheLeader ? ActivityKindScore : ActivityKindRace;
}

} // namespace

QvResultsActivity resultsActivityOfRace(const QvHudRaceLink& link) {
    QvResultsActivity results;
    results.type = link.activityType;
    results.practice = link.raceMode == 2;
    results.userTrackChecksum = link.userTrackChecksum;
    results.distanceFactor = link.units.distanceFactor;
    results.distanceSuffix = link.units.distanceSuffix;
    // A broken list stops at a bound rather than running for ever.
    constexpr int Bound = 64;
    int seen = 0;
    const auto racerOf = [&link](const engine::RacerRecord* r) {
        QvResultsRacer racer;
        racer.name = link.racerName ? link.racerName(r) : std::string();
        racer.player = r->index;
        racer.localHuman = link.localHuman ? link.localHuman(r) : r == link.racer;
        racer.computer = r->has(engine::RacerRecord::FlagAi);
        racer.finished = r->has(engine::RacerRecord::FlagFinished);
        racer.didNotFinish = !racer.finished && r->has(engine::RacerRecord::FlagTimedOut |
                                                       engine::RacerRecord::FlagDisqualified);
        racer.totalTime = r->raceTime;
        racer.bestLap = r->bestLapTime;
        racer.behindLeader = r->gap;
        racer.progress = r->progress;
        racer.raceScore = r->score;
        racer.score = r->score;
        return racer;
    };
    for (const engine::RacerRecord* r = link.firstRacer ? link.firstRacer() : nullptr; r && seen < Bound;
         r = r->next, ++seen)
        results.racers.push_back(racerOf(r));
    // A score challenge ranks its participants' records, each slot its racer's.
    if (link.scoreSlots) {
        std::array<QvHudRaceLink::ScoreSlot, std::tuple_size_v<decltype(results.slots)>> slots{};
        const int n = std::clamp(link.scoreSlots(slots.data(), int(slots.size())), 0, int(slots.size()));
        for (int i = 0; i < n; ++i) {
            const QvHudRaceLink::ScoreSlot& s = slots[std::size_t(i)];
            if (!s.racer) continue;
            QvResultsRacer racer = racerOf(s.racer);
            racer.challengeScore = std::isfinite(s.best) ? s.best : 0.0f;
            racer.stunts = float(s.stunts);
            racer.combos = float(s.combos);
            racer.maxCombo = float(s.biggestCombo);
            results.slots[std::size_t(i)] = std::move(racer);
        }
    }
    return results;
}

QvUIActivityRecord resultsRecordOfRace(const QvHudRaceLink& link) {
    QvUIActivityRecord record;
    record.activityKind = activityKindOf(link.activityType);
    record.raceMode = link.raceMode;
    // No participants: the race's page is attached by the interface itself, not by the
    // manager's messages.
    return record;
}

} // namespace game
