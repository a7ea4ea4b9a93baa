// Hosting and joining through the online service's game list: the host registers its game
// with the game list's attributes, then keeps it listed by heartbeats over UDP from its
// session's socket, answering the service's challenge with its keys (at once when the
// attributes change); while the service does not answer them, or has no endpoint, it
// refreshes the game over the connection instead. The client searches with a filter and joins
// a listed game at the address the list gives (the private one when both machines share a
// public address).
#pragma once

#include "net/manager/net_manager.h"
#include "net/modules/network_game.h"
#include "net/modules/service_modules.h"
#include "net/online/game_report.h"
#include "net/online/nat_negotiation.h"
#include "net/online/online_service.h"

#include <functional>
#include <memory>
#include <vector>

namespace online {

class ServiceNetworkHost final : public net::NetworkHost, public net::OnlineGameHost {
public:
    static constexpr float HeartbeatSeconds = 20.0f; // well inside the list's minute
    // A heartbeat whose challenge has not come within this is taken as lost: the game is
    // refreshed over the connection, and the next beats go both ways until one is answered.
    static constexpr float AnswerSeconds = 5.0f;

    explicit ServiceNetworkHost(std::shared_ptr<OnlineService> service) : service_(std::move(service)) {}
    ~ServiceNetworkHost() override;
    // Also takes the session's query datagrams.
    void attach(net::NetworkSession* session) override;
    // The keys come from the server list's attributes, or without one from the game's own.
    void attachTo(net::NetworkSession* session, net::NetworkServer* server);
    // The base's start, then the registration; its outcome goes to onRegistered.
    bool startHosting(const char* name);
    void stopHosting();
    // The attributes changed: the list is told at once.
    void reportChange();
    void gameChanged() override { reportChange(); }
    bool startListedHosting(const char* name, const std::string& password) override;
    void stopListedHosting() override { stopHosting(); }
    int tick(float seconds) override;
    std::int64_t gameId() const { return gameId_; }
    // Joins refused for a wrong or missing password answer.
    std::uint64_t wrongPasswords = 0;
    // The address other machines behind this one's router join at (host order); 0: the
    // session's own local address.
    std::uint32_t privateIp = 0;
    std::function<void(bool)> onRegistered;
    // The negotiation endpoint; port 0: the service's own (OnlineService::natEndpoint).
    net::NetworkAddress natService{0, 0, 4};
    const NatNegotiation* natNegotiation() const { return nat_.get(); }
    const GameReporter& reporter() const { return reporter_; }
    // True once the service answered a heartbeat, until one goes unanswered.
    bool reportsAnswered() const { return udpWorks_; }
    std::uint64_t heartbeatsSent = 0, challengesAnswered = 0, refreshesSent = 0;

protected:
    int onMessage(net::NetworkSession* session, const net::Message& message, int connection) override;
    void onConnectionLost(net::NetworkSession* session, int connection) override;
    // A joiner's cookie the endpoint offered: negotiated as side 1; the joiner connects.
    bool beginNatNegotiation(net::NatRecord& record) override;
    void onNatDatagram(const std::uint8_t* data, std::size_t length,
                       const net::NetworkAddress& from) override;

private:
    void publish();
    void listen();
    void beat();
    void heartbeat();
    void onQuery(const std::uint8_t* data, std::size_t length, const net::NetworkAddress& from);
    void releaseQueries();
    GameReporter reporter_;
    float waitingFor_ = -1.0f; // since the oldest unanswered heartbeat; below 0: none waits
    bool udpWorks_ = false, keysChanged_ = false;
    Fields keys() const;
    std::unique_ptr<NatNegotiation> nat_;
    float sinceListen_ = 0.0f;
    std::int64_t listenedFor_ = 0;
    void refuse(int connection, std::int32_t result);
    // A game with a password lists only its flag and a salt drawn at the start; a joiner
    // answers with the hash of the two, which the host checks at the join request.
    std::string password_;
    std::uint64_t salt_ = 0;
    std::vector<std::pair<int, std::uint64_t>> answers_;
    std::shared_ptr<OnlineService> service_;
    net::NetworkServer* server_ = nullptr;
    std::int64_t gameId_ = 0;
    bool publishing_ = false, republish_ = false;
    float sinceBeat_ = 0.0f;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ServiceNetworkClient final : public net::NetworkClient, public net::OnlineGameBrowser {
public:
    explicit ServiceNetworkClient(std::shared_ptr<OnlineService> service) : service_(std::move(service)) {}
    ~ServiceNetworkClient() override { *alive_ = false; }
    void attachTo(net::NetworkSession* session) { attach(session); }
    // Lists the games the filter matches; onGameFound is told each and onSearchComplete the
    // end (also when the search failed: the list is then empty).
    bool search(const std::string& filter);
    bool searching() const { return searching_; }
    Status lastSearch() const { return lastSearch_; }
    const std::vector<GameListing>& found() const { return found_; }
    // The listed game's keys as game attributes (values cut to the attributes' size).
    void fillGameAttributes(int index, net::NetworkGameAttributeList& out) const;
    // This machine's public address as the service saw it (SignedIn::publicIp); 0: the one
    // the service told at the last sign-in.
    std::uint32_t ownPublicIp = 0;
    // False for an index that names no listed game, or a join the session cannot start. A
    // game listed with a password is answered with this one. A host behind a router of its
    // own (its listed private address is not its public one) is joined through the NAT
    // negotiation, when there is an endpoint.
    bool join(int index, const char* name, const std::string& password = {});
    int tick(float seconds) override;
    // The negotiation endpoint; port 0: the service's own (OnlineService::natEndpoint).
    net::NetworkAddress natService{0, 0, 4};
    // The negotiation that runs, if any.
    const NatNegotiation* natNegotiation() const { return nat_.get(); }
    std::function<void(int)> onGameFound;
    std::function<void()> onSearchComplete;

    // The network manager's view.
    bool searchGames(const std::vector<std::pair<std::string, std::string>>& keys,
                     std::function<void(int)> found, std::function<void()> complete) override;
    void stopSearching() override {
        ++searches_;
        searching_ = false;
    }
    bool isSearching() const override { return searching_; }
    int gameCount() const override { return static_cast<int>(found_.size()); }
    void gameAttributes(int index, net::NetworkGameAttributeList& out) const override {
        fillGameAttributes(index, out);
    }
    bool joinGame(int index, const char* name, const std::string& password) override {
        return join(index, name, password);
    }

protected:
    void onConnectResult(net::NetworkSession* session, int connection, bool accepted) override;
    // Asks the host to forward the request when this side asks, then negotiates through the
    // service as side 0 (asking) or 1.
    bool beginNatNegotiation(net::NatRecord& record) override;
    void onNatDatagram(const std::uint8_t* data, std::size_t length,
                       const net::NetworkAddress& from) override;
    bool cancelNatNegotiation(int slot) override;

private:
    std::shared_ptr<OnlineService> service_;
    std::unique_ptr<NatNegotiation> nat_;
    // A join through the negotiation takes only the host's public address.
    std::uint32_t joinIp_ = 0;
    std::vector<GameListing> found_;
    bool sendAnswer_ = false;
    std::uint64_t answer_ = 0;
    bool searching_ = false;
    // The search whose answer is waited for; an answer to an earlier one is dropped.
    std::uint64_t searches_ = 0;
    Status lastSearch_ = Status::Ok;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace online
