#include "net/online/service_game.h"

#include "net/online/game_filter.h"
#include "net/session/network_session.h"

namespace online {

ServiceNetworkHost::~ServiceNetworkHost() {
    *alive_ = false;
    if (gameId_) service_->stopHosting(gameId_, [](Status) {});
}

void ServiceNetworkHost::attachTo(net::NetworkSession* session, net::NetworkServer* server) {
    attach(session);
    server_ = server;
}

Fields ServiceNetworkHost::keys() const {
    Fields out;
    const net::NetworkGameAttributeList& list = server_ ? server_->attributes() : attributes_;
    for (std::size_t i = 0; i < list.count(); ++i) {
        const net::NetworkGameAttribute& a = list.at(i);
        if (a.name[0] == '\0') continue;
        std::string value;
        // Only printable text travels: the service refuses anything else.
        for (const char* p = a.value; *p; ++p)
            value.push_back(*p >= 0x20 && *p <= 0x7E ? *p : '?');
        out.emplace_back(a.name, value);
    }
    return out;
}

void ServiceNetworkHost::publish() {
    if (!hosting() || !session_) return;
    if (publishing_) {
        republish_ = true;
        return;
    }
    publishing_ = true;
    sinceBeat_ = 0.0f;
    HostedGame g;
    g.gameId = gameId_;
    g.privateIp = privateIp ? privateIp : session_->localAddress.hostIp();
    g.port = session_->localPort();
    g.keys = keys();
    service_->hostGame(g, [this, alive = std::weak_ptr<bool>(alive_)](Status s, std::int64_t id) {
        if (alive.expired()) return;
        publishing_ = false;
        const bool first = gameId_ == 0;
        if (s == Status::Ok) {
            gameId_ = id;
            if (first && onRegistered) onRegistered(true);
        } else if (s == Status::NotFound) {
            // The list dropped the game (a missed heartbeat): register it again.
            gameId_ = 0;
            republish_ = true;
        } else if (first && onRegistered) {
            onRegistered(false);
        }
        if (republish_) {
            republish_ = false;
            publish();
        }
    });
}

bool ServiceNetworkHost::startHosting(const char* name) {
    if (!NetworkHost::startHosting(name)) return false;
    gameId_ = 0;
    publish();
    return true;
}

void ServiceNetworkHost::stopHosting() {
    NetworkHost::stopHosting();
    if (gameId_) service_->stopHosting(gameId_, [](Status) {});
    gameId_ = 0;
    republish_ = false;
}

void ServiceNetworkHost::reportChange() {
    publish();
}

int ServiceNetworkHost::tick(float seconds) {
    service_->update();
    if (hosting()) {
        sinceBeat_ += seconds;
        if (sinceBeat_ >= HeartbeatSeconds) publish();
    }
    return NetworkHost::tick(seconds);
}

bool ServiceNetworkClient::search(const std::string& filter) {
    if (searching_) return false;
    searching_ = true;
    stopped_ = false;
    found_.clear();
    service_->searchGames(filter,
                          [this, alive = std::weak_ptr<bool>(alive_)](Status s, std::vector<GameListing> l) {
                              if (alive.expired()) return;
                              searching_ = false;
                              lastSearch_ = s;
                              if (stopped_) return;
                              found_ = std::move(l);
                              for (std::size_t i = 0; i < found_.size(); ++i)
                                  if (onGameFound) onGameFound(static_cast<int>(i));
                              if (onSearchComplete) onSearchComplete();
                          });
    return true;
}

void ServiceNetworkClient::fillGameAttributes(int index, net::NetworkGameAttributeList& out) const {
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size()) return;
    for (const auto& [k, v] : found_[static_cast<std::size_t>(index)].keys) {
        const std::string name = k.substr(0, net::NetworkGameAttribute::TextSize - 1);
        const std::string value = v.substr(0, net::NetworkGameAttribute::TextSize - 1);
        if (!out.setString(name.c_str(), value.c_str())) out.addString(name.c_str(), value.c_str(), 1);
    }
}

bool ServiceNetworkClient::searchGames(const std::vector<std::pair<std::string, std::string>>& keys,
                                       std::function<void(int)> found, std::function<void()> complete) {
    const std::string filter = buildFilter(keys);
    if (searching_ || filter.size() > MaxFilterBytes) return false;
    onGameFound = std::move(found);
    onSearchComplete = std::move(complete);
    return search(filter);
}

bool ServiceNetworkClient::join(int index, const char* name) {
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size()) return false;
    const JoinAddress a = joinAddress(found_[static_cast<std::size_t>(index)],
                                      ownPublicIp ? ownPublicIp : service_->publicIp());
    if (!a.ip || !a.port) return false;
    net::NetworkAddress host;
    host.ip = net::toNetworkOrder(a.ip);
    host.port = a.port;
    return NetworkClient::join(host, name);
}

} // namespace online
