// The network manager's online services on an OnlineService: the server-list object checks
// the service's availability and the presence signs in and creates accounts through it. One
// OnlineService serves them all; its completions run from the server-list object's tick and
// the presence's, whichever comes first in a frame.
//
// The presence's results carry, on success, the account's profile id as the status; on
// failure the presence's error code for the service's answer (account_outcomes.h).
#pragma once

#include "net/manager/net_manager.h"
#include "net/online/online_service.h"

#include <memory>

namespace online {

// The server listeners' codes.
inline constexpr std::int32_t ServerAvailable = 0, ServerTemporarilyUnavailable = 3, ServerUnavailable = 17;

class ServiceNetworkServer final : public net::NetworkServer {
public:
    enum State { Ready = 0, NotReady = 1, Checking = 2 };
    explicit ServiceNetworkServer(std::shared_ptr<OnlineService> service) : service_(std::move(service)) {}
    ~ServiceNetworkServer() override { *alive_ = false; }
    void init(std::int32_t value) override;
    // Only when not ready: checks availability with the online check, else is ready at once.
    void start() override;
    bool isReady() const override { return state_ == Ready; }
    int tick(float seconds) override;
    State state() const { return state_; }

private:
    std::shared_ptr<OnlineService> service_;
    State state_ = NotReady;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ServiceNetworkPresence final : public net::NetworkPresence {
public:
    explicit ServiceNetworkPresence(std::shared_ptr<OnlineService> service) : service_(std::move(service)) {}
    ~ServiceNetworkPresence() override { *alive_ = false; }
    void login(const char* nick, const char* email, const char* password) override;
    void logout() override;
    void createAccount(const char* nick, const char* email, const char* password) override;
    int tick(float seconds) override;
    const SignedIn& signedIn() const { return signedIn_; }

private:
    std::shared_ptr<OnlineService> service_;
    SignedIn signedIn_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ServiceOnlineServices final : public net::OnlineServices {
public:
    explicit ServiceOnlineServices(std::shared_ptr<OnlineService> service) : service_(std::move(service)) {}
    bool available() const override { return true; }
    std::unique_ptr<net::NetworkServer> createServer() override;
    std::unique_ptr<net::NetworkPresence> createPresence() override;
    std::unique_ptr<net::NetworkHost> createHost() override;
    std::unique_ptr<net::NetworkClient> createClient() override;
    std::unique_ptr<net::NetworkFriends> createFriends() override;
    OnlineService& service() { return *service_; }

private:
    std::shared_ptr<OnlineService> service_;
};

} // namespace online
