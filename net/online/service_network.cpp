#include "net/online/service_network.h"

#include "net/online/account_outcomes.h"
#include "net/online/service_friends.h"
#include "net/online/service_game.h"

namespace online {

void ServiceNetworkServer::init(std::int32_t value) {
    NetworkServer::init(value);
    state_ = NotReady;
}

void ServiceNetworkServer::start() {
    if (state_ != NotReady) return;
    if (!value()) {
        state_ = Ready;
        return;
    }
    state_ = Checking;
    service_->checkAvailability([this, alive = std::weak_ptr<bool>(alive_)](Status s) {
        if (alive.expired()) return;
        if (s == Status::Ok) {
            state_ = Ready;
            notifyListeners(ServerAvailable);
        } else {
            state_ = NotReady;
            // A service that answered but failed may come back; one that cannot be reached is gone.
            notifyListeners(s == Status::Unavailable ? ServerUnavailable : ServerTemporarilyUnavailable);
        }
    });
}

int ServiceNetworkServer::tick(float seconds) {
    service_->update();
    return NetworkServer::tick(seconds);
}

void ServiceNetworkPresence::login(const char* nick, const char* email, const char* password) {
    NetworkPresence::login(nick, email, password);
    const std::string name = nick ? nick : "";
    service_->signIn(name, password ? password : "",
                     [this, name, alive = std::weak_ptr<bool>(alive_)](Status s, SignedIn who) {
                         if (alive.expired()) return;
                         if (s == Status::Ok) {
                             signedIn_ = who;
                             loggedIn = 1;
                             loginResult(false, static_cast<std::int32_t>(who.profileId & 0x7FFFFFFF), "");
                         } else {
                             loginResult(true, presenceErrorCode(false, s, validAccountName(name)), "");
                         }
                     });
}

void ServiceNetworkPresence::logout() {
    if (loggedIn) service_->signOut([](Status) {});
    signedIn_ = SignedIn{};
    NetworkPresence::logout();
}

void ServiceNetworkPresence::createAccount(const char* nick, const char* email, const char* password) {
    NetworkPresence::createAccount(nick, email, password);
    const std::string name = nick ? nick : "";
    service_->createAccount(
        name, password ? password : "", [this, name, alive = std::weak_ptr<bool>(alive_)](Status s) {
            if (alive.expired()) return;
            accountResult(s != Status::Ok,
                          s == Status::Ok ? 0 : presenceErrorCode(true, s, validAccountName(name)), "");
        });
}

int ServiceNetworkPresence::tick(float seconds) {
    service_->update();
    return NetworkPresence::tick(seconds);
}

std::unique_ptr<net::NetworkServer> ServiceOnlineServices::createServer() {
    return std::make_unique<ServiceNetworkServer>(service_);
}

std::unique_ptr<net::NetworkPresence> ServiceOnlineServices::createPresence() {
    return std::make_unique<ServiceNetworkPresence>(service_);
}

std::unique_ptr<net::NetworkHost> ServiceOnlineServices::createHost() {
    return std::make_unique<ServiceNetworkHost>(service_);
}

std::unique_ptr<net::NetworkClient> ServiceOnlineServices::createClient() {
    return std::make_unique<ServiceNetworkClient>(service_);
}

std::unique_ptr<net::NetworkFriends> ServiceOnlineServices::createFriends() {
    return std::make_unique<ServiceNetworkFriends>(service_, net::NetManager::GameName);
}

} // namespace online
