#include "apps/kestrun/lan_lobby.h"

#include "game/shell/activities/qv_activity_networked.h"
#include "game/shell/qv_game.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/qv_world.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/qv_lan_race.h"
#include "game/vehicles/qv_vehicle.h"
#include "net/manager/net_manager.h"
#include "net/online/online_settings.h"
#include "net/online/race_reporter.h"
#include "net/online/service_client.h"
#include "net/online/service_network.h"

#include <chrono>
#include <cmath>
#include <cstdio>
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

// Each racer of the grid in order with the vehicle it races here: the same on every machine.
std::string gridText(const game::RaceSetup& race) {
    std::string text;
    std::size_t remote = 0;
    for (std::size_t i = 0; i < race.opponentNames.size(); ++i) {
        std::string vehicle = race.vehicle;
        if (int(i) != race.localGridSlot && remote < race.opponentVehicles.size()) {
            const std::string& named = race.opponentVehicles[remote++];
            if (!named.empty()) vehicle = named;
        }
        text += (text.empty() ? "" : ", ") + race.opponentNames[i] + " in the " + vehicle;
    }
    return text;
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
        } else if (arg == "--online") {
            if (!hasValue || !online::validAccountName(args[i + 1])) {
                error = "--online takes an account name: 3 to 24 letters, digits, '_' or '-'";
                return false;
            }
            command.onlineAccount = args[++i];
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
    if (!command.onlineAccount.empty() && !command.wanted()) {
        error = "--online goes with --lan-host or --lan-join";
        return false;
    }
    args = rest;
    return true;
}

struct LanGame::Parts {
    net::NetworkSession session;
    net::NetworkGlobalTime clock;
    game::QvSharedClockPace pace;
    net::LanNetworkStack stack;
    std::unique_ptr<net::NetManager> manager;
    std::unique_ptr<game::QvLanRace> race;
    // Online: the service, the race's report to it, and the game whose race is reported.
    std::shared_ptr<online::OnlineService> online;
    std::unique_ptr<online::RaceReporter> reporter;
    game::QvGame* game = nullptr;
    bool reported = false;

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
    // The race's report reaches the service before the game ends, for at most five seconds.
    if (parts_->reporter) {
        for (int i = 0; i < 500 && parts_->reporter->waiting() > 0; ++i) {
            parts_->online->update();
            parts_->reporter->tick(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::printf("online: %llu race report(s) delivered, %zu waiting\n",
                    static_cast<unsigned long long>(parts_->reporter->delivered()),
                    parts_->reporter->waiting());
    }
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
    reportRace();
    if (parts_->race) parts_->race->leaveGame();
    // The game ends before this network does: the last turns at its end go without it.
    parts_->game = nullptr;
}

void LanGame::turn(float seconds) {
    for (int k = 0; k < 3; ++k)
        parts_->session.transport().turn();
    parts_->session.flush();
    parts_->clock.tick(parts_->pace.seconds(parts_->game, seconds));
    if (parts_->race) parts_->race->turn(seconds);
    if (parts_->manager) parts_->manager->update(seconds);
    if (parts_->online) {
        parts_->online->update();
        if (parts_->reporter) parts_->reporter->tick(seconds);
        reportRace();
    }
}

void LanGame::reportRace() {
    Parts& p = *parts_;
    if (!p.reporter || p.reported || !p.game || !p.game->world() || !p.game->world()->finished()) return;
    const game::QvWorld& world = *p.game->world();
    const game::QvVehicle* vehicle = world.playerVehicle();
    const engine::RacerRecord* racer = vehicle ? vehicle->racer() : nullptr;
    if (!racer) return;
    p.reported = true;
    // The host's table when it came: every machine shows it.
    int place = racer->position;
    float seconds = racer->raceTime;
    bool finished = racer->has(engine::RacerRecord::FlagFinished);
    const auto* networked = dynamic_cast<const game::QvNetworkedActivity*>(world.activity());
    if (const game::HostResult* host = networked ? networked->hostResultOf(vehicle->player) : nullptr) {
        place = host->place;
        seconds = host->raceTime;
        finished = true;
    }
    if (!finished || place < 1 || !std::isfinite(seconds) || seconds <= 0.0f) return;
    online::RaceReport report;
    report.reportId = online::RaceReporter::newReportId();
    report.trackId = p.game->race.track;
    report.timeMs = std::llround(double(seconds) * 1000.0);
    report.position = place;
    p.reporter->submit(report);
}

bool LanGame::signIn(const LanCommand& command, std::string& error) {
    std::string why;
    const online::OnlineSettings settings = online::loadOnlineSettings(online::onlineSettingsPath(), why);
    if (settings.service.empty()) {
        error = "no online service: the online settings name none" + (why.empty() ? "" : " (" + why + ")");
        return false;
    }
    parts_->online = std::shared_ptr<online::OnlineService>(online::makeOnlineService(settings, &why));
    if (!why.empty()) {
        error = "no online play: " + why;
        return false;
    }
    const char* password = std::getenv("KESTRUN_ONLINE_PASSWORD");
    if (!password || !*password) {
        error = "--online needs the account's password in KESTRUN_ONLINE_PASSWORD";
        return false;
    }
    online::OnlineService& service = *parts_->online;
    const auto settle = [&service](const bool& done) {
        for (int i = 0; i < 1500 && !done; ++i) {
            service.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done;
    };
    // A name already taken is no fault: the sign-in says whether the password is its own.
    bool done = false;
    service.createAccount(command.onlineAccount, password, [&done](online::Status) { done = true; });
    settle(done);
    done = false;
    online::Status status = online::Status::Unavailable;
    service.signIn(command.onlineAccount, password, [&](online::Status s, const online::SignedIn&) {
        status = s;
        done = true;
    });
    if (!settle(done) || status != online::Status::Ok) {
        error = "the online service did not sign in " + command.onlineAccount + " (status " +
                std::to_string(int(status)) + ")";
        return false;
    }
    std::printf("online: signed in as %s\n", command.onlineAccount.c_str());
    return true;
}

bool LanGame::runOnlineLobby(const LanCommand& command, game::QvGame& game, std::string& error) {
    if (!signIn(command, error)) return false;
    net::NetworkSession& session = parts_->session;
    session.init(59);
    // Any address and port: the service tells the joiners the address it saw and the port.
    net::NetworkSession::Settings sessionSettings;
    sessionSettings.port = 0;
    sessionSettings.threaded = false;
    if (!session.open(1, sessionSettings)) {
        error = "the game session's port cannot be bound";
        return false;
    }
    parts_->clock.init(&session);
    parts_->manager = std::make_unique<net::NetManager>(
        session, parts_->clock, std::make_unique<online::ServiceOnlineServices>(parts_->online));
    net::NetManager& manager = *parts_->manager;
    manager.init();
    manager.networkMode = net::NetworkSession::ModeOnline;
    manager.localName = command.onlineAccount;
    parts_->reporter = std::make_unique<online::RaceReporter>(parts_->online);
    return waitForLaunch(command, game, error);
}

bool LanGame::runLobby(const LanCommand& command, game::QvGame& game, std::string& error) {
    const int trackId = game::lanTrackId(game.race.track);
    if (command.hostPlayers && trackId < 0) {
        error = "a LAN game races a stock track (Valley, Arena)";
        return false;
    }
    parts_->game = &game;
    if (!command.onlineAccount.empty()) return runOnlineLobby(command, game, error);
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
    // The transport's own thread answers the peers while a race loads: a machine whose load
    // took longer than the heartbeats' allowance (a slow machine, the sanitizers) was dropped by
    // the host before the start and raced alone while the others waited for its racer.
    sessionSettings.threaded = true;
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
    return waitForLaunch(command, game, error);
}

bool LanGame::waitForLaunch(const LanCommand& command, game::QvGame& game, std::string& error) {
    net::NetworkSession& session = parts_->session;
    net::NetworkGlobalTime& clock = parts_->clock;
    net::NetManager& manager = *parts_->manager;
    // The others see this rider's vehicle and race against it, as from the menus.
    game::qvRecordOwnVehicle(manager, &game);
    const bool online = !command.onlineAccount.empty();
    const char* where = online ? "online" : "LAN";
    bool launched = false;
    net::PreparedRace race;
    manager.launchRace = [&](const net::PreparedRace& r) {
        race = r;
        launched = true;
    };
    if (command.hostPlayers) {
        manager.setup.trackId = game::lanTrackId(game.race.track);
        manager.setup.laps = game.race.laps;
        // The vehicles a game of the menus lets in when nobody narrowed them: the menus' game
        // list shows only games whose vehicles the player allows, and every bit set hid it.
        manager.vehicleMask =
            game::qvRaceableMask(game::QvNetPagePort::ResetVehicleMask, game::qvOfferedVehicles());
        if (!manager.startHosting()) {
            error = online ? "the online game cannot be hosted"
                           : "the LAN game cannot be hosted (is the discovery port free?)";
            return false;
        }
    } else if (!manager.createClient() || !manager.joinServer({0, 0})) {
        error = online ? "the online game list cannot be searched"
                       : "the LAN cannot be searched (is the discovery port free?)";
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
    Clock::time_point last = Clock::now();
    bool started = false;
    int searches = 1;
    // The service answers a search at once: online, the list is asked again each half second
    // until the host's game is on it, for at most a minute.
    float sinceSearch = 0.0f;
    const int mostSearches = online ? 120 : 10;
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
        } else if (manager.localSlot() < 0 && !manager.searching()) {
            // The manager lets its client go when a join is refused or its host is lost: the
            // next client is made here and searches again, never the one gone.
            net::NetworkClient* client = manager.lanClient();
            if (!client) client = manager.onlineClient();
            if (!client) {
                if (manager.createClient() && searches < mostSearches) {
                    ++searches;
                    sinceSearch = 0.0f;
                    manager.joinServer({0, 0});
                }
                continue;
            }
            if (client->joinState() != net::NetworkClient::Idle) continue;
            sinceSearch += dt;
            if (manager.foundCount() > 0) {
                manager.readServerAttributes(0);
                manager.joinServerByIndex(0);
            } else if ((!online || sinceSearch >= 0.5f) && searches < mostSearches) {
                ++searches;
                sinceSearch = 0.0f;
                manager.joinServer({0, 0});
            }
        }
    }
    manager.launchRace = nullptr;
    if (!launched) {
        error = std::string("no ") + where + " race started within two minutes";
        if (command.hostPlayers) {
            int full = 0;
            for (int i = 0; i < net::LobbySlots; ++i)
                full += manager.getSlot(i)->kind == net::LobbySlot::Full;
            error += " (" + std::to_string(full) + " of " + std::to_string(command.hostPlayers) + " players" +
                     (started ? ", the start asked)" : ")");
        } else {
            error += manager.foundCount() == 0 ? " (no game found)"
                     : manager.localSlot() < 0 ? " (a game found, not joined)"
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
    std::printf("%s lobby: the grid: %s\n", where, gridText(game.race).c_str());
    std::fflush(stdout);
    return true;
}

} // namespace engine
