#include "apps/kestrun/lan_lobby.h"

#include "game/shell/qv_game.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/qv_lan_race.h"
#include "net/manager/net_manager.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace engine {

namespace {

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

struct LanGame::Parts {
    net::NetworkSession session;
    net::NetworkGlobalTime clock;
    net::LanNetworkStack stack;
    std::unique_ptr<net::NetManager> manager;
    std::unique_ptr<game::QvLanRace> race;

    ~Parts() {
        // The race's listeners go before the session they listen to.
        race.reset();
        manager.reset();
    }
};

LanGame::LanGame() : parts_(std::make_unique<Parts>()) {}

LanGame::~LanGame() {
    if (!parts_->race) return;
    parts_->race->printFigures();
    // The last results and acknowledgements leave before the session closes: a host that went
    // at once left a client whose copy of the results table was lost showing its own. The
    // session turns until every reliable datagram is acknowledged, for at most five seconds.
    for (int i = 0; i < 500; ++i) {
        turn(0.0f);
        if (i >= 30 && unacknowledged() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::size_t LanGame::unacknowledged() {
    net::Transport& transport = parts_->session.transport();
    const int session = parts_->session.transportSession();
    std::size_t held = 0;
    for (int c = 0; c < net::Transport::MaxConnections; ++c)
        if (transport.connected(session, c)) held += transport.resendCount(session, c);
    return held;
}

void LanGame::leaveGame() {
    if (parts_->race) parts_->race->leaveGame();
}

void LanGame::turn(float seconds) {
    for (int k = 0; k < 3; ++k)
        parts_->session.transport().turn();
    parts_->session.flush();
    parts_->clock.tick(seconds);
    if (parts_->race) parts_->race->turn(seconds);
    if (parts_->manager) parts_->manager->update(seconds);
}

bool LanGame::runLobby(const LanCommand& command, game::QvGame& game, std::string& error) {
    const int trackId = game::lanTrackId(game.race.track);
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
    sessionSettings.port = std::uint16_t(command.sessionPort);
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
        // The vehicles a game of the menus lets in when nobody narrowed them: the menus' game
        // list shows only games whose vehicles the player allows, and every bit set hid it.
        manager.vehicleMask = game::QvNetPagePort::ResetVehicleMask;
        if (!manager.startHosting()) {
            error = "the LAN game cannot be hosted (is the discovery port free?)";
            return false;
        }
    } else if (!manager.createClient() || !manager.joinServer({0, 0})) {
        error = "the LAN cannot be searched (is the discovery port free?)";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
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
        error = "no LAN race started within two minutes";
        if (command.hostPlayers) {
            int full = 0;
            for (int i = 0; i < net::LobbySlots; ++i)
                full += manager.getSlot(i)->kind == net::LobbySlot::Full;
            error += " (" + std::to_string(full) + " of " + std::to_string(command.hostPlayers) + " players" +
                     (started ? ", the start asked)" : ")");
        } else {
            error += manager.lanClient()->found().empty() ? " (no game found)"
                     : manager.localSlot() < 0            ? " (a game found, not joined)"
                                                          : " (joined, no start heard)";
        }
        return false;
    }
    parts_->race = std::make_unique<game::QvLanRace>(session, clock);
    if (!parts_->race->prepare(race, command.hostPlayers > 0, game, error)) {
        parts_->race.reset();
        return false;
    }
    game.raceFromCommandLine = true;
    game.networkFrame = [this](float seconds) { turn(seconds); };
    return true;
}

} // namespace engine
