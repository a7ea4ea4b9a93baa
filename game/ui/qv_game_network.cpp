#include "game/ui/qv_game_network.h"

#include "game/ui/pages/qv_pages_network_manager_port.h"
#include "net/manager/net_manager.h"
#include "net/session/global_time.h"
#include "net/session/network_session.h"
#include "platform/os/trace.h"

#include <cmath>

namespace game {

struct QvGameNetwork::Parts {
    explicit Parts(QvGameNetwork& owner) : owner(owner) {
        session.init(59);
        manager = std::make_unique<net::NetManager>(session, clock);
        manager->init();
    }
    ~Parts() {
        // The port and the manager listen to the session: they go first.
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

    QvGameNetwork& owner;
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

QvGameNetwork::QvGameNetwork() : parts_(std::make_unique<Parts>(*this)) {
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

void QvGameNetwork::turn(float seconds) {
    if (!parts_->up) return;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    for (int k = 0; k < 3; ++k)
        parts_->session.transport().turn();
    parts_->session.flush();
    parts_->clock.tick(seconds);
    parts_->stack.tick(seconds);
    parts_->manager->update(seconds);
}

} // namespace game
