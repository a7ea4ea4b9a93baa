#include "game/ui/qv_race_results_source.h"

#include "engine/race/racer_record.h"
#include "game/shell/activities/activity_types.h"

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
    for (const engine::RacerRecord* r = link.firstRacer ? link.firstRacer() : nullptr; r && seen < Bound;
         r = r->next, ++seen) {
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
        results.racers.push_back(std::move(racer));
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
