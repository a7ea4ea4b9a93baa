// The activity's step for six racers: a lap race of six kinematic cars, racing after its
// countdown, each tick the network handshake's state, the state machine and the race status.
// The goal: under 50 microseconds a tick, and no allocation in it (allocs_per_tick).
#include "engine/core/virtual_network.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/world/qv_player.h"
#include "platform/os/tests/support/heap_count.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr float Step = 1.0f / 30.0f;

// Set up, started and stepped through its countdown.
void startRacing(game::QvActivity& activity) {
    activity.applySettings();
    activity.enable();
    activity.reset();
    activity.start();
    for (int i = 0; i < 30 * 6 && activity.state < game::QvActivity::StateRacing; ++i)
        activity.tick(Step);
}

// The timed ticks, with the allocations they made counted.
void timeTicks(benchmark::State& state, game::QvActivity& activity) {
    long ticks = 0;
    const long before = platform::test::heapAllocations();
    for (auto _ : state) {
        activity.tick(Step);
        ++ticks;
    }
    state.counters["allocs_per_tick"] =
        ticks ? static_cast<double>(platform::test::heapAllocations() - before) / static_cast<double>(ticks)
              : 0.0;
}

void ActivityTickSixRacers(benchmark::State& state) {
    engine::VirtualNetwork bus(true);
    game::QvActivityInfo info;
    info.type = game::ActivityNational;
    info.name = "LapRace";
    game::QvActivityRace race;
    race.setupNetworked(&info, nullptr, nullptr);
    game::test::KinematicRacers racers;
    racers.join(race, 6, game::QvPlayer::LocalHuman, game::QvPlayer::ComputerDriver);
    race.settings.raceMode = game::QvActivitySettings::RaceCompetition;
    race.settings.duration = 1e9f;
    startRacing(race);
    timeTicks(state, race);
    state.counters["racing"] = race.state == game::QvActivity::StateRacing ? 1 : 0;
    for (auto& p : racers.players)
        race.removeParticipant(p.get());
}
BENCHMARK(ActivityTickSixRacers);

// The ghost race's step while the player's lap records and the ghost's lap plays: the player
// and its ghost, the ghost started from a recorded second.
void ActivityTickGhostRace(benchmark::State& state) {
    engine::VirtualNetwork bus(true);
    game::QvActivityInfo info;
    info.type = game::ActivityNational;
    info.name = "GhostRace";
    game::QvActivityGhostRace race;
    race.setupNetworked(&info, nullptr, nullptr);
    game::test::KinematicRacers racers;
    racers.join(race, 2, game::QvPlayer::LocalHuman, game::QvPlayer::Ghost);
    race.settings.raceMode = game::QvActivitySettings::RaceGhost;
    startRacing(race);
    engine::RacerRecord* mine = racers.cars[0]->racer();
    race.onFirstCrossing(&race.race(), mine);
    for (int i = 0; i < 30; ++i)
        race.tick(Step);
    mine->bestLapTime = 1.0f;
    race.onGhostImproved(&race.race(), mine, racers.cars[1]->racer());
    race.onLapCompleted(&race.race(), mine);
    timeTicks(state, race);
    state.counters["recording"] = race.recorder && race.recorder->isRecording() ? 1 : 0;
    for (auto it = racers.players.rbegin(); it != racers.players.rend(); ++it)
        race.removeParticipant(it->get());
}
BENCHMARK(ActivityTickGhostRace);

} // namespace

BENCHMARK_MAIN();
