// The activity's step for six racers: a lap race of six kinematic cars, racing after its
// countdown, each tick the network handshake's state, the state machine and the race status.
// The goal: under 50 microseconds a tick, and no allocation in it (allocs_per_tick).
#include "engine/core/virtual_network.h"
#include "game/shell/activity_types.h"
#include "game/shell/qv_activity_ghost.h"
#include "game/shell/qv_activity_race.h"
#include "game/shell/qv_player.h"
#include "game/shell/tests/kinematic_car.h"
#include "platform/os/tests/support/heap_count.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

void ActivityTickSixRacers(benchmark::State& state) {
    engine::VirtualNetwork bus(true);
    game::QvActivityInfo info;
    info.type = game::ActivityNational;
    info.name = "LapRace";
    game::QvActivityRace race;
    race.setupNetworked(&info, nullptr, nullptr);
    std::vector<std::unique_ptr<game::test::KinematicCar>> cars;
    std::vector<std::unique_ptr<game::QvPlayer>> players;
    for (int i = 0; i < 6; ++i) {
        cars.push_back(std::make_unique<game::test::KinematicCar>());
        players.push_back(std::make_unique<game::QvPlayer>(i == 0 ? game::QvPlayer::LocalHuman
                                                                  : game::QvPlayer::ComputerDriver));
        players[i]->slot = i;
        players[i]->bindVehicle(cars[i].get());
        race.addParticipant(players[i].get());
    }
    race.settings.raceMode = game::QvActivitySettings::RaceCompetition;
    race.settings.duration = 1e9f;
    race.applySettings();
    race.enable();
    race.reset();
    race.start();
    constexpr float Step = 1.0f / 30.0f;
    for (int i = 0; i < 30 * 6 && race.state < game::QvActivity::StateRacing; ++i)
        race.tick(Step);
    long ticks = 0;
    const long before = platform::test::heapAllocations();
    for (auto _ : state) {
        race.tick(Step);
        ++ticks;
    }
    state.counters["allocs_per_tick"] =
        ticks ? static_cast<double>(platform::test::heapAllocations() - before) / static_cast<double>(ticks)
              : 0.0;
    state.counters["racing"] = race.state == game::QvActivity::StateRacing ? 1 : 0;
    for (auto& p : players)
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
    std::vector<std::unique_ptr<game::test::KinematicCar>> cars;
    std::vector<std::unique_ptr<game::QvPlayer>> players;
    for (int i = 0; i < 2; ++i) {
        cars.push_back(std::make_unique<game::test::KinematicCar>());
        players.push_back(
            std::make_unique<game::QvPlayer>(i == 0 ? game::QvPlayer::LocalHuman : game::QvPlayer::Ghost));
        players[i]->slot = i;
        players[i]->bindVehicle(cars[i].get());
        race.addParticipant(players[i].get());
    }
    race.settings.raceMode = game::QvActivitySettings::RaceGhost;
    race.applySettings();
    race.enable();
    race.reset();
    race.start();
    constexpr float Step = 1.0f / 30.0f;
    for (int i = 0; i < 30 * 6 && race.state < game::QvActivity::StateRacing; ++i)
        race.tick(Step);
    engine::RacerRecord* mine = cars[0]->racer();
    race.onFirstCrossing(&race.race(), mine);
    for (int i = 0; i < 30; ++i)
        race.tick(Step);
    mine->bestLapTime = 1.0f;
    race.onGhostImproved(&race.race(), mine, cars[1]->racer());
    race.onLapCompleted(&race.race(), mine);
    long ticks = 0;
    const long before = platform::test::heapAllocations();
    for (auto _ : state) {
        race.tick(Step);
        ++ticks;
    }
    state.counters["allocs_per_tick"] =
        ticks ? static_cast<double>(platform::test::heapAllocations() - before) / static_cast<double>(ticks)
              : 0.0;
    state.counters["recording"] = race.recorder && race.recorder->isRecording() ? 1 : 0;
    for (auto it = players.rbegin(); it != players.rend(); ++it)
        race.removeParticipant(it->get());
}
BENCHMARK(ActivityTickGhostRace);

} // namespace

BENCHMARK_MAIN();
