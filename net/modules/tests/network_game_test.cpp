#include "net/modules/network_game.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace net;
using net::testing::SessionRig;

struct ClientLog : NetworkClientListener {
    std::vector<std::string> log;
    int result = 99;
    int all = 0;
    void onJoinResult(int slot, int r, const char*, int) override {
        result = r;
        log.push_back("join " + std::to_string(slot) + " " + std::to_string(r));
    }
    void onPlayerAnnounced(int slot, const char* name, int) override {
        log.push_back("announced " + std::to_string(slot) + " " + name);
    }
    void onAllPlayersConnected() override { ++all; }
    void onPlayerLeft(int slot, int) override { log.push_back("left " + std::to_string(slot)); }
    void onAttributeChanged(const char* n, const char* v) override {
        log.push_back(std::string("attr ") + n + "=" + v);
    }
    void onRemovedByHost(int slot, int code) override {
        log.push_back("removed " + std::to_string(slot) + " " + std::to_string(code));
    }
    bool saw(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
};

struct HostPolicy : NetworkHostListener {
    std::int32_t refuseWith = 0;
    std::vector<int> left;
    void onPlayerLeft(int slot, int) override { left.push_back(slot); }
    int onJoinRequest(int, int, const char*, int, std::int32_t* result) override {
        if (!refuseWith) return 1;
        *result = refuseWith;
        return 0;
    }
};

struct Game : ::testing::Test {
    SessionRig rig;
    NetworkHost host;
    HostPolicy policy;
    std::vector<std::unique_ptr<NetworkClient>> clients;
    std::vector<std::unique_ptr<ClientLog>> logs;

    void SetUp() override {
        host.attach(&rig.add());
        host.addListener(&policy);
        host.setLocalPlayer("Host", 100);
        host.attributes().addString("track", "Dunes", 1);
        host.attributes().addInt("laps", 3, 1);
        ASSERT_TRUE(host.startHosting("Host"));
    }
    NetworkClient& addClient(const std::string& name) {
        clients.push_back(std::make_unique<NetworkClient>());
        logs.push_back(std::make_unique<ClientLog>());
        NetworkClient& c = *clients.back();
        c.attach(&rig.add());
        c.addListener(logs.back().get());
        c.setLocalPlayer(name.c_str(), int(clients.size()));
        EXPECT_TRUE(c.join(SessionRig::addressOf(*host.session()), name.c_str()));
        return c;
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 30.0f) {
            rig.frame();
            host.tick(1.0f / 30.0f);
            for (auto& c : clients)
                c->tick(1.0f / 30.0f);
        }
    }
};

TEST_F(Game, ThreeClientsJoinAndConnectToEachOther) {
    for (const char* n : {"Ann", "Bob", "Cid"}) {
        addClient(n);
        run(1.0f);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(clients[i]->joinState(), NetworkClient::Joined) << i;
        EXPECT_EQ(logs[i]->result, JoinAdmitted);
        EXPECT_EQ(logs[i]->all, 1);
        EXPECT_EQ(clients[i]->session()->connectionCount(), 3) << i; // the host and the two others
        EXPECT_TRUE(logs[i]->saw("attr track=Dunes"));
        EXPECT_TRUE(logs[i]->saw("attr laps=3"));
        EXPECT_STREQ(clients[i]->slot(0).name, "Host");
    }
    EXPECT_EQ(clients[0]->localSlot(), 1);
    EXPECT_EQ(clients[2]->localSlot(), 3);
    EXPECT_TRUE(logs[0]->saw("announced 3 Cid"));
    EXPECT_TRUE(logs[2]->saw("announced 1 Ann"));
    EXPECT_EQ(host.occupiedCount(), 4);
    EXPECT_EQ(host.resultRows().size(), 3u);
}

TEST_F(Game, ClientsJoinThroughTwentyPercentLossOnEveryLink) {
    std::mt19937 random(5);
    auto lossy = [&](int, const platform::SocketAddress&, const std::uint8_t*, std::size_t) {
        return std::uniform_int_distribution<int>(0, 99)(random) >= 20;
    };
    host.session()->transport().setSendFilter(lossy);
    for (const char* n : {"Ann", "Bob", "Cid"}) {
        addClient(n).session()->transport().setSendFilter(lossy);
        run(4.0f);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(clients[i]->joinState(), NetworkClient::Joined) << i;
        EXPECT_EQ(clients[i]->session()->connectionCount(), 3) << i;
        EXPECT_TRUE(logs[i]->saw("attr laps=3")) << i;
    }
    for (auto& s : rig.sessions)
        s->transport().setSendFilter({});
}

TEST_F(Game, AClientOfATwoMachineGameIsJoinedByTheReplyAlone) {
    addClient("Ann");
    run(0.5f);
    EXPECT_EQ(clients[0]->joinState(), NetworkClient::Joined);
    EXPECT_EQ(logs[0]->all, 1);
    EXPECT_EQ(logs[0]->log, (std::vector<std::string>{"join 1 0", "attr track=Dunes", "attr laps=3"}));
}

TEST_F(Game, ASeventhMachineIsRefused) {
    for (int i = 0; i < 6; ++i) {
        addClient("P" + std::to_string(i));
        run(0.6f);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(logs[std::size_t(i)]->result, JoinAdmitted);
    EXPECT_EQ(logs[5]->result, JoinRefused);
    EXPECT_EQ(clients[5]->joinState(), NetworkClient::Idle);
    EXPECT_EQ(host.occupiedCount(), 6);
}

TEST_F(Game, AHostListenerRefusalReachesTheClient) {
    policy.refuseWith = -7;
    addClient("Ann");
    run(0.5f);
    EXPECT_EQ(logs[0]->result, -7);
    EXPECT_EQ(host.occupiedCount(), 1);
    run(0.5f);
    EXPECT_EQ(host.session()->connectionCount(), 0);
}

TEST_F(Game, APlayerThatLeavesIsReportedAndItsRowKept) {
    addClient("Ann");
    run(0.5f);
    addClient("Bob");
    run(0.5f);
    clients[0]->leave();
    run(0.5f);
    EXPECT_TRUE(logs[1]->saw("left 1"));
    EXPECT_FALSE(clients[1]->slot(1).occupied);
    EXPECT_EQ(host.occupiedCount(), 2);
    const auto& rows = host.resultRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows.back().name, "Ann");
    EXPECT_EQ(rows.back().slot, -1);
    EXPECT_EQ(rows.front().slot, 2);
}

// A joiner whose join failed on its side asks again on its connection: the host lets the
// player it admitted go (its lobby counts it no more, the others hear it left) and refuses.
TEST_F(Game, AJoinAskedAgainOnAnAdmittedConnectionLetsThePlayerItWasGo) {
    addClient("Ann");
    run(0.5f);
    addClient("Bob");
    run(0.5f);
    ASSERT_EQ(host.occupiedCount(), 3);
    const int connection = host.slot(1).connection;
    ASSERT_GE(connection, 0);
    JoinRequest again;
    std::strcpy(again.name, "Ann");
    std::uint8_t payload[JoinRequestSize];
    writeJoinRequest(payload, again);
    std::uint8_t packet[3 + JoinRequestSize] = {1, 1, std::uint8_t(JoinRequestSize)};
    std::memcpy(packet + 3, payload, sizeof payload);
    host.session()->parsePacket(connection, packet, sizeof packet);
    run(0.5f);
    EXPECT_EQ(policy.left, std::vector<int>{1}) << "the host's lobby lets slot 1 go";
    EXPECT_EQ(host.occupiedCount(), 2);
    EXPECT_TRUE(logs[1]->saw("left 1")) << "the others hear it left";
    EXPECT_FALSE(host.slot(1).occupied);
}

TEST_F(Game, AKickedPlayerIsToldAndDisconnectedByTheHostAndNotLetBackIn) {
    addClient("Ann");
    run(0.5f);
    addClient("Bob");
    run(0.5f);
    // Bob's machine does not act on the notice: it has stopped listening.
    NetworkSession* bobSession = clients[1]->session();
    clients[1]->attach(nullptr);
    const NetworkAddress bob = host.slot(2).addresses[2];
    ASSERT_TRUE(host.kickPlayer(bob));
    EXPECT_FALSE(host.kickPlayer(bob));
    run(3.0f);
    EXPECT_TRUE(logs[0]->saw("left 2"));
    EXPECT_FALSE(host.slot(2).occupied);
    EXPECT_EQ(host.session()->connectionCount(), 1);
    EXPECT_TRUE(host.isRemoved(bob));
    EXPECT_EQ(bobSession->connectionCount(), 0); // told by the host's disconnect
    // Bob tries again: refused.
    clients[1]->attach(bobSession);
    clients[1]->leave();
    run(0.2f);
    clients[1]->removeListener(logs[1].get());
    logs[1] = std::make_unique<ClientLog>();
    clients[1]->addListener(logs[1].get());
    ASSERT_TRUE(clients[1]->join(SessionRig::addressOf(*host.session()), "Bob"));
    run(1.0f);
    EXPECT_EQ(logs[1]->result, JoinRefused);
}

TEST_F(Game, ARemovedClientLeavesWithMinusFour) {
    addClient("Ann");
    run(0.5f);
    ASSERT_TRUE(host.kickPlayer(host.slot(1).addresses[2]));
    run(0.5f);
    EXPECT_TRUE(logs[0]->saw("removed 1 -4"));
    EXPECT_EQ(clients[0]->joinState(), NetworkClient::Idle);
}

TEST_F(Game, AHostThatDoesNotAnswerFailsTheJoin) {
    SessionRig other;
    NetworkSession& silent = other.add(77); // another game's UID: the request is ignored
    addClient("Ann");
    clients[0]->leave();
    logs[0]->log.clear();
    ASSERT_TRUE(clients[0]->join(SessionRig::addressOf(silent), "Ann"));
    run(3.0f);
    EXPECT_EQ(logs[0]->result, JoinNoAnswer);
}

// Messages written by hand into a client admitted to a game.
TEST_F(Game, AClientTakesJoinMessagesOnlyFromItsHost) {
    addClient("Ann");
    run(0.5f);
    NetworkClient& c = *clients[0];
    NetworkSession& s = *c.session();
    PlayerNotice n;
    n.slot = 4;
    std::strcpy(n.name, "Eve");
    n.kind = NoticeJoined;
    std::uint8_t payload[PlayerNoticeSize];
    writePlayerNotice(payload, n);
    std::uint8_t packet[3 + PlayerNoticeSize] = {1, 1, std::uint8_t(PlayerNoticeSize)};
    std::memcpy(packet + 3, payload, sizeof payload);
    s.parsePacket(c.hostConnection() + 5, packet, sizeof packet); // not the host's connection
    EXPECT_FALSE(c.slot(4).ready);
    s.parsePacket(c.hostConnection(), packet, sizeof packet);
    EXPECT_TRUE(c.slot(4).ready);
    // A notice of the wrong length, or about the host's slot, changes nothing.
    n.slot = 0;
    writePlayerNotice(payload, n);
    std::memcpy(packet + 3, payload, sizeof payload);
    s.parsePacket(c.hostConnection(), packet, sizeof packet);
    EXPECT_STREQ(c.slot(0).name, "Host");
    packet[2] = 100;
    s.parsePacket(c.hostConnection(), packet, 103);
    EXPECT_EQ(c.joinState(), NetworkClient::Joined);
}

// Counts the NAT requests in the packets a session receives.
struct NatCount : SessionListener {
    int count = 0;
    void onPacketReceived(NetworkSession*, int, const std::uint8_t* d, std::size_t n) override {
        for (std::size_t at = 1; d[0] != 255 && at + 2 <= n; at += 2 + d[at + 1])
            if (d[at] == 1 && d[at + 1] == NatRequestSize && at + 6 <= n &&
                d[at + 2] == (NatRequestId & 255) && d[at + 3] == (NatRequestId >> 8))
                ++count;
    }
};

TEST_F(Game, TheHostRelaysANatRequestOnlyFromTheSendersOwnSlot) {
    addClient("Ann");
    run(0.5f);
    addClient("Bob");
    run(0.5f);
    NatCount atBob;
    clients[1]->session()->addCallbacks(&atBob);
    NetworkSession& ann = *clients[0]->session();
    const int toHost = clients[0]->hostConnection();
    std::uint8_t m[NatRequestSize];
    writeNatRequest(m, {1, 2, 42}); // Ann's own slot to Bob's
    ann.sendToConnection(toHost, m, sizeof m, NetworkSession::Reliable);
    writeNatRequest(m, {3, 2, 43}); // pretending to be another slot
    ann.sendToConnection(toHost, m, sizeof m, NetworkSession::Reliable);
    writeNatRequest(m, {1, 5, 44}); // to a slot nobody holds
    ann.sendToConnection(toHost, m, sizeof m, NetworkSession::Reliable);
    run(0.5f);
    EXPECT_EQ(atBob.count, 1);
    clients[1]->session()->removeCallbacks(&atBob);
}

TEST(JoinMessages, ReadersRefuseWrongLengthsAndUnterminatedNames) {
    JoinRequest r;
    std::strcpy(r.name, "Ann");
    r.value = 5;
    r.publicAddress = {0x0100007F, 11000, 4};
    std::uint8_t b[JoinRequestSize];
    writeJoinRequest(b, r);
    JoinRequest got;
    ASSERT_TRUE(readJoinRequest(b, sizeof b, got));
    EXPECT_STREQ(got.name, "Ann");
    EXPECT_EQ(got.publicAddress, r.publicAddress);
    EXPECT_FALSE(readJoinRequest(b, sizeof b - 1, got));
    std::memset(b + 8, 'x', 24);
    EXPECT_FALSE(readJoinRequest(b, sizeof b, got));
    JoinReply reply;
    reply.slot = 1;
    reply.occupied = 2;
    std::uint8_t rb[JoinReplySize];
    writeJoinReply(rb, reply);
    JoinReply gotReply;
    EXPECT_TRUE(readJoinReply(rb, sizeof rb, gotReply));
    EXPECT_FALSE(readJoinReply(rb, 60, gotReply)); // a short 4177
    reply.slot = 7;
    writeJoinReply(rb, reply);
    EXPECT_FALSE(readJoinReply(rb, sizeof rb, gotReply));
    PlayerNotice n;
    n.nameCount = 2;
    std::uint8_t nb[PlayerNoticeSize];
    writePlayerNotice(nb, n);
    PlayerNotice gotNotice;
    EXPECT_FALSE(readPlayerNotice(nb, sizeof nb, gotNotice));
    NatRequest nat{1, 9, 3};
    std::uint8_t natb[NatRequestSize];
    writeNatRequest(natb, nat);
    NatRequest gotNat;
    EXPECT_FALSE(readNatRequest(natb, sizeof natb, gotNat));
}

} // namespace
