#include "apps/kestrun/lan_lobby.h"

#include "engine/race/race_status_class.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/qv_game.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/race_replay.h"
#include "game/vehicles/qv_vehicle.h"
#include "net/manager/net_manager.h"
#include "net/modules/game_session_link.h"
#include "net/modules/racer_replication.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

namespace engine {

namespace {

// The tracks a LAN game may race, by their id in the game setup: the stock ones, which every
// machine holds under the same names (a peer's text never names a track here).
const char* const LanTracks[] = {"Valley", "Arena"};

bool wholeNumber(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && out >= low && out <= high;
}

} // namespace

bool takeLanOptions(std::vector<std::string>& args, LanCommand& command, std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        long n = 0;
        if (arg == "--lan-host") {
            if (!hasValue || !wholeNumber(args[i + 1], 2, net::LobbySlots, n)) {
                error = "--lan-host takes a number of players from 2 to 6";
                return false;
            }
            command.hostPlayers = int(n);
            ++i;
        } else if (arg == "--lan-join") {
            command.join = true;
        } else if (arg == "--lan-address") {
            if (!hasValue) {
                error = "--lan-address takes an interface's name or an IPv4 address";
                return false;
            }
            command.address = args[++i];
        } else if (arg == "--lan-port") {
            if (!hasValue || !wholeNumber(args[i + 1], 1024, 65535, n)) {
                error = "--lan-port takes a number from 1024 to 65535";
                return false;
            }
            command.port = int(n);
            ++i;
        } else {
            rest.push_back(arg);
        }
    }
    if (command.hostPlayers && command.join) {
        error = "--lan-host and --lan-join exclude each other";
        return false;
    }
    args = rest;
    return true;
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
    const Sample* at(float raceTime) const {
        auto it = std::lower_bound(samples.begin(), samples.end(), raceTime,
                                   [](const Sample& s, float t) { return s.raceTime < t; });
        const Sample* best = nullptr;
        if (it != samples.end()) best = &*it;
        if (it != samples.begin() &&
            (!best || raceTime - std::prev(it)->raceTime < best->raceTime - raceTime))
            best = &*std::prev(it);
        return best && std::fabs(best->raceTime - raceTime) < 0.02f ? best : nullptr;
    }
};

struct LanGame::Parts {
    net::NetworkSession session;
    net::NetworkGlobalTime clock;
    net::LanNetworkStack stack;
    std::unique_ptr<net::NetManager> manager;
    std::unique_ptr<net::GameSessionLink> link;
    std::unique_ptr<net::RacerReplication> racers;
    game::QvGame* game = nullptr;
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
    // Host against peers: the largest and the summed difference of a racer's position.
    double largest = 0.0, summed = 0.0;
    std::uint64_t compared = 0;

    ~Parts() {
        // The race's listeners go before the session they listen to.
        racers.reset();
        link.reset();
        manager.reset();
    }

    // The race as it runs here, or null before it runs and after.
    const engine::RaceStatusClass* runningRace() const {
        const game::QvWorld* world = game ? game->world() : nullptr;
        const game::QvActivity* activity = world ? world->activity() : nullptr;
        if (!activity || !(activity->race().flags & engine::RaceStatusClass::FlagRunning)) return nullptr;
        return &activity->race();
    }
    // The vehicle of the grid slot (the participant's index), or null.
    game::QvVehicle* racer(int gridSlot) const {
        game::QvWorld* world = game ? game->world() : nullptr;
        if (!world) return nullptr;
        const auto& players = world->players();
        for (std::size_t i = 0; i < players.size() && i < world->vehicles().size(); ++i)
            if (players[i]->slot == gridSlot && players[i]->getEffectivePlayerType() != game::QvPlayer::Ghost)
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
        const engine::RaceStatusClass* r = runningRace();
        // The countdown holds the race time at 0 while the racers settle: a time tells one
        // moment only once it runs.
        if (!r || r->raceTime <= 0.0f || r->raceTime == lastRaceTime) return;
        lastRaceTime = r->raceTime;
        bytesAtEnd = session.transport().sentBytes();
        if (firstRaceTime < 0.0f) {
            firstRaceTime = r->raceTime;
            bytesAtStart = bytesAtEnd;
        }
        for (int i = 0; i < net::RacerSlots; ++i)
            if (game::QvVehicle* v = racer(i)) {
                const float shownFor = i == ownRacer ? r->raceTime : r->raceTime - game::RemoteRacers::Delay;
                trails[std::size_t(i)].add(shownFor, game::RaceReplay::stateOf(*v).position);
            }
        while (!ahead.empty() && ahead.front().raceTime <= lastRaceTime - game::RemoteRacers::Delay) {
            compare(ahead.front());
            ahead.pop_front();
        }
    }
    void heard(const net::RacerState& s) {
        // The racer of that slot follows it here.
        const int index = racerOfSlot(s.slot);
        if (game::QvWorld* world = game ? game->world() : nullptr; world && index >= 0 && index != ownRacer) {
            game::VehicleNetworkState state;
            state.position = engine::Vec3{s.position[0], s.position[1], s.position[2], 1.0f};
            state.orientation =
                engine::Quaternion{s.orientation[0], s.orientation[1], s.orientation[2], s.orientation[3]};
            state.velocity = engine::Vec3{s.velocity[0], s.velocity[1], s.velocity[2], 0.0f};
            world->remoteRacers().add(index, s.raceTime, state);
        }
        if (s.raceTime <= lastRaceTime - game::RemoteRacers::Delay)
            compare(s);
        else if (ahead.size() < AheadMost)
            ahead.push_back(s);
    }
    bool ownState(net::RacerState& s) const {
        const engine::RaceStatusClass* r = runningRace();
        game::QvVehicle* v = racer(ownRacer);
        if (!r || !v || ownRacer < 0 || r->raceTime <= 0.0f) return false;
        const game::VehicleNetworkState state = game::RaceReplay::stateOf(*v);
        s.slot = std::uint8_t(race.participants[std::size_t(ownRacer)].slot);
        s.lap = std::uint8_t(std::clamp(v->racer() ? v->racer()->laps : 0, 0, 255));
        s.raceTime = r->raceTime;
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
        const RacerTrail::Sample* here = trails[std::size_t(index)].at(s.raceTime);
        if (!here) return;
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k)
            d2 += double(here->position[k] - s.position[k]) * double(here->position[k] - s.position[k]);
        const double d = std::sqrt(d2);
        largest = std::max(largest, d);
        summed += d;
        ++compared;
    }
};

LanGame::LanGame() : parts_(std::make_unique<Parts>()) {}

LanGame::~LanGame() {
    if (!parts_->link) return;
    if (parts_->racers) {
        const Parts& p = *parts_;
        const double raced = p.firstRaceTime < 0.0f ? 0.0 : double(p.lastRaceTime - p.firstRaceTime);
        std::printf("LAN racers: %llu states sent, %llu compared, %llu refused; position against the "
                    "other machines' largest %.3f m, mean %.3f m; sent %.0f bytes a race second\n",
                    static_cast<unsigned long long>(p.racers->sent),
                    static_cast<unsigned long long>(p.compared),
                    static_cast<unsigned long long>(p.racers->refused), p.largest,
                    p.compared ? p.summed / double(p.compared) : 0.0,
                    raced > 0.0 ? double(p.bytesAtEnd - p.bytesAtStart) / raced : 0.0);
        std::fflush(stdout);
    }
    // The last results and acknowledgements leave before the session closes.
    for (int i = 0; i < 30; ++i) {
        turn(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void LanGame::leaveGame() {
    parts_->game = nullptr;
}

void LanGame::turn(float seconds) {
    for (int k = 0; k < 3; ++k)
        parts_->session.transport().turn();
    parts_->session.flush();
    parts_->clock.tick(seconds);
    if (parts_->racers) {
        parts_->keepTrails();
        parts_->racers->update(seconds);
    }
    if (parts_->manager) parts_->manager->update(seconds);
}

bool LanGame::runLobby(const LanCommand& command, game::QvGame& game, std::string& error) {
    int trackId = -1;
    for (int i = 0; i < int(std::size(LanTracks)); ++i)
        if (game.race.track == LanTracks[i]) trackId = i;
    if (command.hostPlayers && trackId < 0) {
        error = "a LAN game races a stock track (Valley, Arena)";
        return false;
    }
    net::NetworkSession& session = parts_->session;
    net::NetworkGlobalTime& clock = parts_->clock;
    net::LanNetworkStack& stack = parts_->stack;
    session.init(59);
    net::LanSettings settings;
    settings.address = command.address;
    settings.discoveryPort = std::uint16_t(command.port);
    if (!stack.start(&settings)) {
        error = command.address.empty() ? "no network interface with a broadcast address"
                                        : "no network interface " + command.address;
        return false;
    }
    net::NetworkSession::Settings sessionSettings;
    sessionSettings.bindIp = stack.lanInterface().ip;
    sessionSettings.threaded = false;
    if (!session.open(1, sessionSettings)) {
        error = "the game session's port cannot be bound";
        return false;
    }
    clock.init(&session);
    parts_->manager = std::make_unique<net::NetManager>(session, clock);
    net::NetManager& manager = *parts_->manager;
    manager.init();
    manager.lan = settings;
    manager.broadcastIp = stack.lanInterface().broadcast;
    manager.setLocalAddress(stack.lanInterface().ip);
    manager.localName = "Player" + std::to_string(stack.lanInterface().ip & 0xFF);
    bool launched = false;
    net::PreparedRace race;
    manager.launchRace = [&](const net::PreparedRace& r) {
        race = r;
        launched = true;
    };
    if (command.hostPlayers) {
        manager.setup.trackId = trackId;
        manager.setup.laps = game.race.laps;
        if (!manager.startHosting()) {
            error = "the LAN game cannot be hosted (is the discovery port free?)";
            return false;
        }
    } else if (!manager.createClient() || !manager.joinServer({0, 0})) {
        error = "the LAN cannot be searched (is the discovery port free?)";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    Clock::time_point last = Clock::now();
    bool started = false;
    int searches = 1;
    while (!launched && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Clock::time_point now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        turn(dt);
        if (command.hostPlayers) {
            int full = 0;
            for (int i = 0; i < net::LobbySlots; ++i)
                full += manager.getSlot(i)->kind == net::LobbySlot::Full;
            if (!started && full >= command.hostPlayers) {
                started = true;
                manager.startGame();
            }
        } else if (manager.localSlot() < 0 && !manager.lanClient()->searching() &&
                   manager.lanClient()->joinState() == net::NetworkClient::Idle) {
            if (!manager.lanClient()->found().empty()) {
                manager.readServerAttributes(0);
                manager.joinServerByIndex(0);
            } else if (searches++ < 10) {
                manager.joinServer({0, 0});
            }
        }
    }
    manager.launchRace = nullptr;
    if (!launched) {
        error = "no LAN race started within a minute";
        return false;
    }
    const int id = race.setup.trackId;
    if (id < 0 || id >= int(std::size(LanTracks))) {
        error = "the host's track is not one this game races over a LAN";
        return false;
    }
    game.race.track = LanTracks[id];
    game.race.laps = race.setup.laps;
    game.race.opponents = int(race.participants.size()) - 1;
    // The grid is the participants' order on every machine: this machine drives its own racer
    // there (by its pad or, asked to, its computer driver), the others follow their machines.
    game.race.opponentNames.clear();
    game.race.remoteGridSlots = 0;
    for (std::size_t i = 0; i < race.participants.size(); ++i) {
        const net::RaceParticipant& p = race.participants[i];
        game.race.opponentNames.emplace_back(p.name);
        if (p.kind == net::RaceParticipant::Local) {
            game.race.localGridSlot = int(i);
            game.race.playerName = p.name;
        } else {
            game.race.remoteGridSlots |= 1u << i;
        }
    }
    game.raceFromCommandLine = true;
    game.seeded = true;
    game.seed = std::uint32_t(session.sessionUID());
    // The race runs on this session: its start time and results cross it.
    session.networkMode = net::NetworkSession::ModeLan;
    parts_->link = std::make_unique<net::GameSessionLink>(session, clock);
    for (std::size_t i = 0; i < race.participants.size(); ++i)
        if (race.participants[i].kind != net::RaceParticipant::Local)
            parts_->link->setSlotMachine(int(i), race.participants[i].connection);
    // The host hears every machine of the race before it fixes the start; a client follows
    // the host's start time.
    if (command.hostPlayers) {
        std::uint32_t machines = 0;
        for (const net::RaceParticipant& p : race.participants)
            if (p.connection >= 0 && p.connection < net::LobbySlots) machines |= 1u << p.connection;
        parts_->link->setRacingMachines(machines);
    }
    // Each machine tells the others where the racer of its slot is; what it hears of theirs
    // moves that racer here, and is set against where this machine showed it at that time.
    parts_->game = &game;
    parts_->race = race;
    for (std::size_t i = 0; i < race.participants.size(); ++i)
        if (race.participants[i].kind == net::RaceParticipant::Local) parts_->ownRacer = int(i);
    parts_->racers = std::make_unique<net::RacerReplication>(session);
    parts_->racers->localRacer = [this](net::RacerState& s) { return parts_->ownState(s); };
    parts_->racers->slotOf = [this](int connection) {
        for (const net::RaceParticipant& p : parts_->race.participants)
            if (connection >= 0 && p.connection == connection) return int(p.slot);
        return -1;
    };
    parts_->racers->heard = [this](const net::RacerState& s, int) { parts_->heard(s); };
    game.networkSession = parts_->link.get();
    game.networkFrame = [this](float seconds) { turn(seconds); };
    std::printf("LAN race: %s, %d laps, %zu players, seed %u\n", game.race.track.c_str(), game.race.laps,
                race.participants.size(), game.seed);
    std::fflush(stdout);
    return true;
}

} // namespace engine
