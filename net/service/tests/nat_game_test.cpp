// The game's NAT records on loopback with the negotiation endpoint (a client "behind a
// router" is one whose public address, as the service would have told it, is not its own):
// two such clients reach each other only through a negotiation the second asks for (the host
// forwards its request), and the records end with it; a negotiation the service never
// answers fails the join; a player who leaves drops the record for it.
#include "net/modules/network_game.h"
#include "net/online/fake_online_service.h"
#include "net/online/service_game.h"
#include "net/service/nat_server.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using net::testing::SessionRig;

struct Log : net::NetworkClientListener {
    int result = 99;
    std::vector<std::string> events;
    void onJoinResult(int, int r, const char*, int) override { result = r; }
    void onPlayerConnection(int slot, int, int accepted) override {
        events.push_back("connection " + std::to_string(slot) + " " + std::to_string(accepted));
    }
    bool saw(const std::string& s) const {
        return std::find(events.begin(), events.end(), s) != events.end();
    }
};

struct NatGame : ::testing::Test {
    SessionRig rig;
    service::NatServer nat;
    bool serving = true;
    net::NetworkHost host;
    std::vector<std::unique_ptr<online::ServiceNetworkClient>> clients;
    std::vector<std::unique_ptr<Log>> logs;

    void SetUp() override {
        std::string why;
        ASSERT_TRUE(nat.listen(platform::LoopbackIPv4, 0, &why)) << why;
        host.attach(&rig.add());
        ASSERT_TRUE(host.startHosting("Host"));
    }
    // A client whose public address is a router's (the service would have told it so).
    online::ServiceNetworkClient& addClient(const char* name, std::uint32_t routerIp) {
        clients.push_back(
            std::make_unique<online::ServiceNetworkClient>(std::make_shared<online::FakeOnlineService>()));
        logs.push_back(std::make_unique<Log>());
        online::ServiceNetworkClient& c = *clients.back();
        net::NetworkSession& s = rig.add();
        s.publicAddress.ip = net::toNetworkOrder(routerIp);
        c.attachTo(&s);
        c.natService = net::NetworkAddress::fromSocket({platform::LoopbackIPv4, nat.port()});
        c.addListener(logs.back().get());
        EXPECT_TRUE(c.NetworkClient::join(SessionRig::addressOf(*host.session()), name));
        return c;
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 30.0f) {
            rig.frame();
            if (serving) nat.step(0);
            host.tick(1.0f / 30.0f);
            for (auto& c : clients)
                c->tick(1.0f / 30.0f);
        }
    }
};

TEST_F(NatGame, APlayerBehindAnotherRouterIsReachedThroughTheNegotiation) {
    auto& ann = addClient("Ann", 0x0A010101u);
    run(0.5f);
    ASSERT_EQ(ann.joinState(), net::NetworkClient::Joined);
    auto& bob = addClient("Bob", 0x0A020202u);
    // Until the negotiation is done Bob waits for Ann, and each side keeps its record.
    bool bothRan = false;
    for (int i = 0; i < 90 && bob.joinState() != net::NetworkClient::Joined; ++i) {
        run(1.0f / 30.0f);
        if (!bob.natRecords().empty() && !ann.natRecords().empty()) {
            const net::NatRecord& b = bob.natRecords().front();
            const net::NatRecord& a = ann.natRecords().front();
            EXPECT_EQ(b.slot, 1);
            EXPECT_EQ(b.initiator, 1);
            EXPECT_EQ(a.slot, 2);
            EXPECT_EQ(a.initiator, 0);
            EXPECT_EQ(a.cookie, b.cookie); // the host forwarded Bob's request
            bothRan = bothRan || (a.started && b.started);
        }
    }
    EXPECT_TRUE(bothRan);
    EXPECT_EQ(bob.joinState(), net::NetworkClient::Joined);
    EXPECT_EQ(logs[1]->result, net::JoinAdmitted);
    EXPECT_TRUE(logs[1]->saw("connection 1 1"));
    EXPECT_TRUE(logs[0]->saw("connection 2 1"));
    run(0.5f);
    EXPECT_TRUE(bob.natRecords().empty());
    EXPECT_TRUE(ann.natRecords().empty());
    EXPECT_EQ(bob.natNegotiation(), nullptr);
    EXPECT_EQ(ann.natNegotiation(), nullptr);
    EXPECT_EQ(bob.session()->connectionCount(), 2);
    EXPECT_EQ(ann.session()->connectionCount(), 2);
}

TEST_F(NatGame, ANegotiationTheServiceNeverAnswersTimesOutAndTheJoinFails) {
    serving = false;
    auto& ann = addClient("Ann", 0x0A010101u);
    run(0.5f);
    auto& bob = addClient("Bob", 0x0A020202u);
    run(1.0f);
    ASSERT_NE(bob.natNegotiation(), nullptr);
    // The join's own wait holds while the negotiation runs, which gives up on its own.
    EXPECT_EQ(bob.joinState(), net::NetworkClient::WaitingForPlayers);
    run(float(online::NatNegotiation::AskTries) * online::NatNegotiation::AskSeconds + 0.5f);
    EXPECT_EQ(logs[1]->result, net::JoinNoSlot);
    EXPECT_TRUE(logs[1]->saw("connection 1 0"));
    EXPECT_EQ(bob.joinState(), net::NetworkClient::Idle);
    EXPECT_TRUE(bob.natRecords().empty());
    EXPECT_EQ(bob.natNegotiation(), nullptr);
    // Ann's side gave up as well and stays in the game.
    run(float(online::NatNegotiation::AskTries) * online::NatNegotiation::AskSeconds);
    EXPECT_TRUE(ann.natRecords().empty());
    EXPECT_EQ(ann.joinState(), net::NetworkClient::Joined);
}

// One side of a negotiation that cannot finish leaves: the record for it goes on the other
// side with the host's notice, which stays in the game; a joiner that waited for the player
// gone is joined at once.
void leaveDuringNegotiation(NatGame& g, int leaving) {
    g.serving = false;
    g.addClient("Ann", 0x0A010101u);
    g.run(0.5f);
    g.addClient("Bob", 0x0A020202u);
    g.run(1.0f);
    ASSERT_EQ(g.clients[0]->natRecords().size(), 1u);
    ASSERT_EQ(g.clients[1]->natRecords().size(), 1u);
    online::ServiceNetworkClient& gone = *g.clients[std::size_t(leaving)];
    online::ServiceNetworkClient& stays = *g.clients[std::size_t(1 - leaving)];
    gone.leave();
    EXPECT_TRUE(gone.natRecords().empty());
    EXPECT_EQ(gone.natNegotiation(), nullptr);
    g.run(0.5f);
    EXPECT_TRUE(stays.natRecords().empty());
    EXPECT_EQ(stays.natNegotiation(), nullptr);
    EXPECT_EQ(stays.joinState(), net::NetworkClient::Joined);
    EXPECT_EQ(g.logs[std::size_t(1 - leaving)]->result, net::JoinAdmitted);
}

TEST_F(NatGame, TheJoinerLeavingDropsTheRecordForIt) {
    leaveDuringNegotiation(*this, 1);
}

TEST_F(NatGame, ThePlayerWaitedForLeavingDropsTheRecordAndEndsTheWait) {
    leaveDuringNegotiation(*this, 0);
}

// A host that listed a private address other than its public one is joined through the
// negotiation: its listen tells the endpoint where it is, the joiner's call has the cookie
// offered to it; without an endpoint that answers the join fails with -5.
struct ListedHost : ::testing::Test {
    SessionRig rig;
    service::NatServer nat;
    std::shared_ptr<online::FakeOnlineService> hostService = std::make_shared<online::FakeOnlineService>();
    std::unique_ptr<online::ServiceNetworkHost> host;
    std::unique_ptr<online::ServiceNetworkClient> client;
    Log log;
    bool serving = true;

    void SetUp() override {
        std::string why;
        ASSERT_TRUE(nat.listen(platform::LoopbackIPv4, 0, &why)) << why;
        const net::NetworkAddress endpoint =
            net::NetworkAddress::fromSocket({platform::LoopbackIPv4, nat.port()});
        online::Message registered;
        registered.set("game", "5");
        hostService->script(online::Op::HostGame, registered);
        host = std::make_unique<online::ServiceNetworkHost>(hostService);
        net::NetworkSession& hs = rig.add();
        host->attachTo(&hs, nullptr);
        host->natService = endpoint;
        ASSERT_TRUE(host->startHosting("Host"));
        online::Message listing;
        listing.rows.push_back({{"host", "Host"},
                                {"game", "5"},
                                {"port", std::to_string(hs.localPort())},
                                {"public", "127.0.0.1"},
                                {"private", "10.9.9.9"}});
        auto service = std::make_shared<online::FakeOnlineService>();
        service->script(online::Op::SearchGames, listing);
        client = std::make_unique<online::ServiceNetworkClient>(service);
        client->attachTo(&rig.add());
        client->natService = endpoint;
        client->ownPublicIp = 0x0A010101u;
        client->addListener(&log);
        ASSERT_TRUE(client->search(""));
        run(0.2f);
        ASSERT_EQ(client->found().size(), 1u);
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 30.0f) {
            rig.frame();
            if (serving) nat.step(0);
            host->tick(1.0f / 30.0f);
            client->tick(1.0f / 30.0f);
        }
    }
};

TEST_F(ListedHost, BehindARouterItIsJoinedThroughTheNegotiation) {
    EXPECT_EQ(nat.negotiator().hosts(), 1u);
    ASSERT_TRUE(client->join(0, "Ann"));
    ASSERT_EQ(client->natRecords().size(), 1u);
    EXPECT_EQ(client->natRecords()[0].join, 1);
    EXPECT_EQ(client->joinState(), net::NetworkClient::Idle); // no connection before the negotiation
    EXPECT_FALSE(client->join(0, "Ann"));                     // one join at a time
    run(2.0f);
    EXPECT_EQ(log.result, net::JoinAdmitted);
    EXPECT_EQ(client->joinState(), net::NetworkClient::Joined);
    EXPECT_TRUE(client->natRecords().empty());
    EXPECT_TRUE(host->natRecords().empty());
    EXPECT_EQ(host->occupiedCount(), 2);
}

TEST_F(ListedHost, ANegotiationNobodyAnswersFailsTheJoinWithNoAnswer) {
    serving = false;
    ASSERT_TRUE(client->join(0, "Ann"));
    run(float(online::NatNegotiation::AskTries) * online::NatNegotiation::AskSeconds + 0.5f);
    EXPECT_EQ(log.result, net::JoinNoAnswer);
    EXPECT_EQ(client->joinState(), net::NetworkClient::Idle);
    EXPECT_TRUE(client->natRecords().empty());
    EXPECT_EQ(client->natNegotiation(), nullptr);
    // And a later join may start again.
    serving = true;
    EXPECT_TRUE(client->join(0, "Ann"));
}

} // namespace
