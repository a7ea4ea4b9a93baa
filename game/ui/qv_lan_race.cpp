#include "game/ui/qv_lan_race.h"

#include "engine/core/data/host_path.h"
#include "engine/race/race_status_class.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/network/qv_network_record.h"
#include "game/shell/qv_game.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/race_replay.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "game/vehicles/qv_vehicle.h"
#include "net/modules/game_session_link.h"
#include "net/modules/racer_replication.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

namespace game {

namespace {

const char* const LanTracks[] = {"Valley", "Arena"};

// The vehicle a rider of the game races: the one its record names when the game allows it,
// else the first the game allows, by the same rule on every machine (the rider's own among
// them); empty (the player's) when the game allows none of ours.
std::string vehicleOfRecord(const std::uint8_t* record, std::size_t size, std::int32_t mask) {
    std::int32_t type = -1, bikeClass = 0;
    const char* named = "";
    if (readRecordVehicle(record, size, type, bikeClass))
        for (const QvVehicleKind& kind : QvVehicleKinds)
            if (int(kind.type) == type) named = kind.name;
    const QvVehicleKind* raced = qvRaceableKind(named, mask);
    return raced ? raced->name : named;
}

} // namespace

float QvSharedClockPace::seconds(const QvGame* game, float step) {
    if (!game || !game->fixedStepRun()) {
        last_ = -1.0;
        return step;
    }
    const double now =
        realSeconds
            ? realSeconds()
            : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!std::isfinite(now)) return 0.0f;
    const double before = std::exchange(last_, now);
    // The first step counts as a step; a clock that went back counts nothing.
    if (before < 0.0) return step;
    const double counted = (now - before) * double(std::max(1, game->timeLapse));
    return counted > 0.0 && counted < double(MostCounted) ? float(counted) : 0.0f;
}

void qvRecordOwnVehicle(net::NetManager& manager, const QvGame* game) {
    const auto type = [game] {
        const QvVehicleKind* kind = game ? findVehicleKind(game->race.vehicle) : nullptr;
        return kind ? std::int32_t(kind->type) : -1;
    };
    manager.buildLocalRecord = [type](std::uint8_t* r) {
        writeRecordVehicle(r, NetworkRecordSize, type(), 0);
    };
    manager.buildLocalShortRecord = [type](std::uint8_t* r) {
        writeRecordVehicle(r, ShortRecordSize, type(), 0);
    };
}

int lanTrackId(const std::string& track) {
    for (int i = 0; i < int(std::size(LanTracks)); ++i)
        if (track == LanTracks[i]) return i;
    return -1;
}

// Where a racer of this machine's race stood, by race time, the whole race long (up to half
// an hour of steps): a state heard of the racer is set against where this machine showed it
// at the same race time, once its own race got there.
struct RacerTrail {
    struct Sample {
        float raceTime = 0.0f;
        float position[3] = {};
    };
    static constexpr std::size_t Longest = 30 * 60 * 120;
    std::vector<Sample> samples;
    void add(float raceTime, const engine::Vec3& p) {
        if (samples.size() < Longest && (samples.empty() || raceTime > samples.back().raceTime))
            samples.push_back({raceTime, {p.x, p.y, p.z}});
    }
    // Where it stood at the moment, between the samples around it (a frame's steps share one
    // moment of the shared clock, so samples come a frame apart); false outside them.
    bool at(float raceTime, float (&out)[3]) const {
        auto it = std::lower_bound(samples.begin(), samples.end(), raceTime,
                                   [](const Sample& s, float t) { return s.raceTime < t; });
        if (it == samples.end()) return false;
        if (it->raceTime == raceTime) {
            std::copy(std::begin(it->position), std::end(it->position), out);
            return true;
        }
        if (it == samples.begin()) return false;
        const Sample& a = *std::prev(it);
        const Sample& b = *it;
        if (b.raceTime - a.raceTime > Widest) return false;
        const float t = (raceTime - a.raceTime) / (b.raceTime - a.raceTime);
        for (int k = 0; k < 3; ++k)
            out[k] = a.position[k] + (b.position[k] - a.position[k]) * t;
        return true;
    }
    // Samples further apart than this tell nothing of the moment between them.
    static constexpr float Widest = 1.0f;
};

struct QvLanRace::Parts {
    Parts(net::NetworkSession& session, net::NetworkGlobalTime& clock) : session(session), clock(clock) {}
    ~Parts() {
        // The race's listeners go before the session they listen to.
        racers.reset();
        link.reset();
    }
    net::NetworkSession& session;
    net::NetworkGlobalTime& clock;
    std::unique_ptr<net::GameSessionLink> link;
    std::unique_ptr<net::RacerReplication> racers;
    QvGame* game = nullptr;
    net::PreparedRace race;
    int ownRacer = -1;
    std::array<RacerTrail, net::RacerSlots> trails{};
    float lastRaceTime = -1.0f;
    // States heard of racers ahead of this machine's race, set against it when it gets there.
    std::deque<net::RacerState> ahead;
    static constexpr std::size_t AheadMost = 8192;
    // What this machine sent while its race ran, and for how long of race time.
    std::uint64_t bytesAtStart = 0, bytesAtEnd = 0;
    float firstRaceTime = -1.0f;
    // This machine's own race time over the same stretch: its pace against the shared clock.
    float firstOwnTime = 0.0f, lastOwnTime = 0.0f;
    // Host against peers: the largest and the summed difference of a racer's position.
    double largest = 0.0, summed = 0.0;
    std::uint64_t compared = 0;

    // The race as it runs here, or null before it runs; with untilOver, null too once it is
    // over here (the results take the screen, and the world under them no longer follows the
    // others).
    const engine::RaceStatusClass* runningRace(bool untilOver = false) const {
        const QvWorld* world = game ? game->world() : nullptr;
        const QvActivity* activity = world ? world->activity() : nullptr;
        if (!activity || !(activity->race().flags & engine::RaceStatusClass::FlagRunning) ||
            (untilOver && (activity->race().flags & engine::RaceStatusClass::FlagOver)))
            return nullptr;
        return &activity->race();
    }
    // The vehicle of the grid slot (the participant's index), or null.
    QvVehicle* racer(int gridSlot) const {
        QvWorld* world = game ? game->world() : nullptr;
        if (!world) return nullptr;
        const auto& players = world->players();
        for (std::size_t i = 0; i < players.size() && i < world->vehicles().size(); ++i)
            if (players[i]->slot == gridSlot && players[i]->getEffectivePlayerType() != QvPlayer::Ghost)
                return world->vehicles()[i];
        return nullptr;
    }
    int racerOfSlot(int slot) const {
        for (std::size_t i = 0; i < race.participants.size(); ++i)
            if (race.participants[i].slot == slot) return int(i);
        return -1;
    }
    // Each step of the race: where every racer stands. Another machine's racer is shown
    // RemoteRacers::Delay behind the race's time, so that is the moment it stands for.
    void keepTrails() {
        const engine::RaceStatusClass* r = runningRace(true);
        // The countdown holds the race time at 0 while the racers settle: a time tells one
        // moment only once it runs.
        if (!r || r->raceTime <= 0.0f) return;
        const float now = game->world()->sharedRaceTime();
        if (!(now > lastRaceTime)) return;
        lastRaceTime = now;
        bytesAtEnd = session.transport().sentBytes();
        if (firstRaceTime < 0.0f) {
            firstRaceTime = now;
            firstOwnTime = r->raceTime;
            bytesAtStart = bytesAtEnd;
        }
        lastOwnTime = r->raceTime;
        for (int i = 0; i < net::RacerSlots; ++i)
            if (QvVehicle* v = racer(i)) {
                const float shownFor = i == ownRacer ? now : now - RemoteRacers::Delay;
                trails[std::size_t(i)].add(shownFor, RaceReplay::stateOf(*v).position);
            }
        while (!ahead.empty() && ahead.front().raceTime <= lastRaceTime - RemoteRacers::Delay) {
            compare(ahead.front());
            ahead.pop_front();
        }
    }
    void heard(const net::RacerState& s) {
        // The racer of that slot follows it here.
        const int index = racerOfSlot(s.slot);
        if (QvWorld* world = game ? game->world() : nullptr; world && index >= 0 && index != ownRacer) {
            VehicleNetworkState state;
            state.position = engine::Vec3{s.position[0], s.position[1], s.position[2], 1.0f};
            state.orientation =
                engine::Quaternion{s.orientation[0], s.orientation[1], s.orientation[2], s.orientation[3]};
            state.velocity = engine::Vec3{s.velocity[0], s.velocity[1], s.velocity[2], 0.0f};
            world->remoteRacers().add(index, s.raceTime, state);
        }
        if (s.raceTime <= lastRaceTime - RemoteRacers::Delay)
            compare(s);
        else if (ahead.size() < AheadMost)
            ahead.push_back(s);
    }
    bool ownState(net::RacerState& s) const {
        const engine::RaceStatusClass* r = runningRace();
        QvVehicle* v = racer(ownRacer);
        if (!r || !v || ownRacer < 0 || r->raceTime <= 0.0f) return false;
        const VehicleNetworkState state = RaceReplay::stateOf(*v);
        s.slot = std::uint8_t(race.participants[std::size_t(ownRacer)].slot);
        s.lap = std::uint8_t(std::clamp(v->racer() ? v->racer()->laps : 0, 0, 255));
        // The shared moment: the others show it where it stands at that moment of theirs.
        s.raceTime = game->world()->sharedRaceTime();
        s.position[0] = state.position.x;
        s.position[1] = state.position.y;
        s.position[2] = state.position.z;
        s.speed =
            std::sqrt(v->groundVelocity.x * v->groundVelocity.x + v->groundVelocity.z * v->groundVelocity.z);
        s.orientation[0] = state.orientation.x;
        s.orientation[1] = state.orientation.y;
        s.orientation[2] = state.orientation.z;
        s.orientation[3] = state.orientation.w;
        s.velocity[0] = state.velocity.x;
        s.velocity[1] = state.velocity.y;
        s.velocity[2] = state.velocity.z;
        return true;
    }
    void compare(const net::RacerState& s) {
        const int index = racerOfSlot(s.slot);
        if (index < 0) return;
        float here[3];
        if (!trails[std::size_t(index)].at(s.raceTime, here)) return;
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k)
            d2 += double(here[k] - s.position[k]) * double(here[k] - s.position[k]);
        const double d = std::sqrt(d2);
        largest = std::max(largest, d);
        summed += d;
        ++compared;
    }
};

QvLanRace::QvLanRace(net::NetworkSession& session, net::NetworkGlobalTime& clock)
    : parts_(std::make_unique<Parts>(session, clock)) {}

QvLanRace::~QvLanRace() = default;

void QvLanRace::printFigures() const {
    const Parts& p = *parts_;
    if (!p.racers) return;
    const double raced = p.firstRaceTime < 0.0f ? 0.0 : double(p.lastOwnTime - p.firstOwnTime);
    const double shared = p.firstRaceTime < 0.0f ? 0.0 : double(p.lastRaceTime - p.firstRaceTime);
    std::printf("LAN racers: %llu states sent, %llu compared, %llu refused; position against the "
                "other machines' largest %.3f m, mean %.3f m; sent %.0f bytes a race second; "
                "%.1f race seconds in %.1f of the shared clock\n",
                static_cast<unsigned long long>(p.racers->sent), static_cast<unsigned long long>(p.compared),
                static_cast<unsigned long long>(p.racers->refused), p.largest,
                p.compared ? p.summed / double(p.compared) : 0.0,
                raced > 0.0 ? double(p.bytesAtEnd - p.bytesAtStart) / raced : 0.0, raced, shared);
    std::fflush(stdout);
}

void QvLanRace::leaveGame() {
    parts_->game = nullptr;
}

void QvLanRace::turn(float seconds) {
    if (!parts_->racers) return;
    parts_->keepTrails();
    parts_->racers->update(seconds);
}

bool QvLanRace::prepare(const net::PreparedRace& race, bool hosting, QvGame& game, std::string& error) {
    const int id = race.setup.trackId;
    if (id < 0 || id >= int(std::size(LanTracks))) {
        error = "the host's track is not one this game races over a LAN";
        return false;
    }
    net::NetworkSession& session = parts_->session;
    game.race.track = LanTracks[id];
    game.race.laps = race.setup.laps;
    game.race.opponents = int(race.participants.size()) - 1;
    // The grid is the participants' order on every machine: this machine drives its own racer
    // there (by its pad or, asked to, its computer driver), the others follow their machines.
    game.race.opponentNames.clear();
    game.race.opponentVehicles.clear();
    // An aircraft among cars races as the player's vehicle, which differs from machine to
    // machine: none flies in a network race.
    const std::int32_t mask = race.setup.vehicleMask & ~(1 << QvBitPlane | 1 << QvBitHelicopter);
    game.race.remoteGridSlots = 0;
    for (std::size_t i = 0; i < race.participants.size(); ++i) {
        const net::RaceParticipant& p = race.participants[i];
        game.race.opponentNames.emplace_back(p.name);
        if (p.kind == net::RaceParticipant::Local) {
            game.race.localGridSlot = int(i);
            game.race.playerName = p.name;
        } else {
            game.race.remoteGridSlots |= 1u << i;
            // Another machine's racer in the vehicle its record names (none: the player's).
            game.race.opponentVehicles.push_back(vehicleOfRecord(p.record.data(), p.record.size(), mask));
        }
    }
    // The rider races a vehicle the game allows: its own, or the first the game allows, as the
    // others take its record.
    if (const QvVehicleKind* kind = qvRaceableKind(game.race.vehicle, mask);
        kind && !engine::equalsNoCase(kind->name, game.race.vehicle)) {
        platform::trace(platform::TraceLevel::Info, "Net", "the game does not allow the %s: the %s races",
                        game.race.vehicle.c_str(), kind->name);
        game.race.vehicle = kind->name;
    }
    game.seeded = true;
    game.seed = std::uint32_t(session.sessionUID());
    // The race runs on this session: its start time and results cross it.
    session.networkMode = net::NetworkSession::ModeLan;
    parts_->link = std::make_unique<net::GameSessionLink>(session, parts_->clock);
    for (std::size_t i = 0; i < race.participants.size(); ++i)
        if (race.participants[i].kind != net::RaceParticipant::Local)
            parts_->link->setSlotMachine(int(i), race.participants[i].connection);
    // The host hears every machine of the race before it fixes the start; a client follows
    // the host's start time.
    if (hosting) {
        std::uint32_t machines = 0;
        for (const net::RaceParticipant& p : race.participants)
            if (p.connection >= 0 && p.connection < net::LobbySlots) machines |= 1u << p.connection;
        parts_->link->setRacingMachines(machines);
    }
    // Each machine tells the others where the racer of its slot is; what it hears of theirs
    // moves that racer here, and is set against where this machine showed it at that time.
    Parts& p = *parts_;
    p.game = &game;
    p.race = race;
    for (std::size_t i = 0; i < race.participants.size(); ++i)
        if (race.participants[i].kind == net::RaceParticipant::Local) p.ownRacer = int(i);
    p.racers = std::make_unique<net::RacerReplication>(session);
    p.racers->localRacer = [&p](net::RacerState& s) { return p.ownState(s); };
    p.racers->slotOf = [&p](int connection) {
        for (const net::RaceParticipant& q : p.race.participants)
            if (connection >= 0 && q.connection == connection) return int(q.slot);
        return -1;
    };
    p.racers->heard = [&p](const net::RacerState& s, int) { p.heard(s); };
    game.networkSession = p.link.get();
    std::printf("LAN race: %s, %d laps, %zu players, seed %u\n", game.race.track.c_str(), game.race.laps,
                race.participants.size(), game.seed);
    std::fflush(stdout);
    return true;
}

} // namespace game
