#include "game/ui/qv_game_network.h"

#include "game/shell/qv_frame_states.h"
#include "game/shell/qv_game.h"
#include "game/shell/race_setup.h"
#include "game/ui/pages/qv_pages_network_manager_port.h"
#include "game/ui/qv_lan_race.h"
#include "net/manager/net_manager.h"
#include "net/session/global_time.h"
#include "net/session/network_session.h"
#include "platform/os/trace.h"

#include <cmath>

namespace game {

struct QvGameNetwork::Parts {
    Parts(QvGameNetwork& owner, QvGame* game) : owner(owner), game(game) {
        session.init(59);
        manager = std::make_unique<net::NetManager>(session, clock);
        manager->init();
        manager->launchRace = [this](const net::PreparedRace& r) { launch(r); };
    }
    ~Parts() {
        // The race, the port and the manager listen to the session: they go first.
        if (race) {
            race->leaveGame();
            race->printFigures();
            if (game && game->networkSession) game->networkSession = nullptr;
            if (game) game->networkFrame = nullptr;
        }
        race.reset();
        port.reset();
        manager.reset();
        if (up) {
            session.close();
            stack.stop();
        }
    }

    bool startLan() {
        if (up) return true;
        if (!stack.start(&owner.lan)) {
            platform::trace(platform::TraceLevel::Warning, "Net", "no network interface for LAN play");
            return false;
        }
        net::NetworkSession::Settings settings;
        settings.bindIp = stack.lanInterface().ip;
        settings.threaded = false;
        if (!session.open(1, settings)) {
            platform::trace(platform::TraceLevel::Warning, "Net", "the game session's port cannot be bound");
            stack.stop();
            return false;
        }
        clock.init(&session);
        manager->lan = owner.lan;
        manager->broadcastIp = stack.lanInterface().broadcast;
        manager->setLocalAddress(stack.lanInterface().ip);
        if (port) port->discoveryPort = owner.lan.discoveryPort;
        up = true;
        platform::trace(platform::TraceLevel::Info, "Net", "LAN play on %s",
                        stack.lanInterface().name.c_str());
        return true;
    }

    // The lobby's start: the game's race becomes the start record's, on this session, and the
    // front end goes to it.
    void launch(const net::PreparedRace& prepared) {
        if (!game) return;
        auto next = std::make_unique<QvLanRace>(session, clock);
        std::string error;
        if (!next->prepare(prepared, manager->hosting, *game, error)) {
            platform::trace(platform::TraceLevel::Warning, "Net", "the lobby's race: %s", error.c_str());
            return;
        }
        if (race) race->leaveGame();
        race = std::move(next);
        game->reseedRaces(game->seed);
        game->networkFrame = [this](float seconds) { turnAll(seconds); };
        // One race, whose results lead back to the menus.
        game->race.races = 1;
        game->race.envFolder = RaceSetup::StockFolder;
        platform::trace(platform::TraceLevel::Info, "UI", "race started from the lobby");
        game->requestState(QvFrameStates::StateFrontEndToRace);
    }
    void turnAll(float seconds) {
        if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
        for (int k = 0; k < 3; ++k)
            session.transport().turn();
        session.flush();
        clock.tick(seconds);
        stack.tick(seconds);
        if (race) race->turn(seconds);
        manager->update(seconds);
    }

    QvGameNetwork& owner;
    QvGame* game = nullptr;
    std::unique_ptr<QvLanRace> race;
    net::NetworkSession session;
    net::NetworkGlobalTime clock;
    net::LanNetworkStack stack;
    std::unique_ptr<net::NetManager> manager;
    std::unique_ptr<QvNetManagerPagePort> port;
    bool up = false;
};

namespace {

// The manager's port with the stack this object brings up on demand.
class GamePort : public QvNetManagerPagePort {
public:
    explicit GamePort(QvGameNetwork::Parts& parts) : QvNetManagerPagePort(*parts.manager), parts_(parts) {}
    void startNetworkStack(int linkKind) override {
        if (linkKind == 1) parts_.startLan();
    }
    bool networkReady() const override { return parts_.up; }

private:
    QvGameNetwork::Parts& parts_;
};

} // namespace

QvGameNetwork::QvGameNetwork(QvGame* game) : parts_(std::make_unique<Parts>(*this, game)) {
    parts_->port = std::make_unique<GamePort>(*parts_);
    setQvNetPagePort(parts_->port.get());
}

QvGameNetwork::~QvGameNetwork() = default;

QvNetPagePort& QvGameNetwork::port() const {
    return *parts_->port;
}

bool QvGameNetwork::lanUp() const {
    return parts_->up;
}

bool QvGameNetwork::racing() const {
    return parts_->race && parts_->game && parts_->game->networkFrame && parts_->game->world();
}

void QvGameNetwork::turn(float seconds) {
    if (!parts_->up || racing()) return;
    parts_->turnAll(seconds);
}

} // namespace game
