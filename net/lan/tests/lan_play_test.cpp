#include "net/lan/lan_play.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace net;
using net::testing::SessionRig;
using platform::LoopbackIPv4;
using platform::SocketAddress;

struct Search : LanSearchListener {
    std::vector<int> found;
    int complete = 0;
    void onGameFound(int i) override { found.push_back(i); }
    void onSearchComplete() override { ++complete; }
};

struct Result : NetworkClientListener {
    int result = 99;
    void onJoinResult(int, int r, const char*, int) override { result = r; }
};

// Discovery on ports the system picks, searched on loopback by address.
struct Lan : ::testing::Test {
    SessionRig rig;
    LanSettings settings;
    NetworkServer server;
    LanNetworkHost host;
    std::vector<std::unique_ptr<LanNetworkClient>> clients;
    std::vector<std::unique_ptr<Search>> searches;
    std::vector<std::unique_ptr<Result>> results;

    void SetUp() override {
        settings.discoveryPort = 0;
        for (const char* key : {"gamename", "hostname", "numlaps", "trackID", "password"})
            server.declareAttribute(key);
        server.setStringAttribute("gamename", "qvfa05pc");
        server.setStringAttribute("hostname", "Dune Host");
        server.setIntAttribute("numlaps", 4);
        server.setIntAttribute("trackID", 2);
        ASSERT_TRUE(host.attachWithDiscovery(&rig.add(), &server, settings, LoopbackIPv4));
    }
    LanNetworkClient& addClient() {
        clients.push_back(std::make_unique<LanNetworkClient>());
        searches.push_back(std::make_unique<Search>());
        results.push_back(std::make_unique<Result>());
        LanNetworkClient& c = *clients.back();
        EXPECT_TRUE(c.attach(&rig.add(), &server, settings, LoopbackIPv4));
        c.addSearchListener(searches.back().get());
        c.addListener(results.back().get());
        return c;
    }
    SocketAddress hostDiscovery() const {
        return {LoopbackIPv4, const_cast<LanNetworkHost&>(host).discovery().port()};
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

TEST_F(Lan, AClientFindsTheHostAfterTheSearchTimeAndJoinsIt) {
    ASSERT_TRUE(host.startHosting("Host"));
    LanNetworkClient& c = addClient();
    ASSERT_TRUE(c.search(hostDiscovery()));
    run(3.9f);
    EXPECT_EQ(searches[0]->complete, 0); // listed only when the search time is over
    EXPECT_EQ(c.found().size(), 1u);
    run(0.2f);
    EXPECT_EQ(searches[0]->found, (std::vector<int>{0}));
    EXPECT_EQ(searches[0]->complete, 1);
    NetworkGameAttributeList a;
    c.fillGameAttributes(0, a);
    EXPECT_STREQ(a.find("hostname")->value, "Dune Host");
    EXPECT_STREQ(a.find("numlaps")->value, "4");
    EXPECT_STREQ(a.find("numplayers")->value, "1");
    EXPECT_STREQ(a.find("password")->value, "0");
    EXPECT_STREQ(a.find("stuntset13")->value, std::string(18, '0').c_str());
    ASSERT_TRUE(c.join(0, "Ann"));
    run(1.0f);
    EXPECT_EQ(results[0]->result, JoinAdmitted);
    EXPECT_EQ(c.joinState(), NetworkClient::Joined);
    // Later searches see the new count.
    ASSERT_TRUE(addClient().search(hostDiscovery()));
    run(4.2f);
    ASSERT_EQ(clients[1]->found().size(), 1u);
    EXPECT_EQ(clients[1]->found()[0].description.numPlayers, 2);
}

TEST_F(Lan, TheAnswerGoesToTheSearchsSourceNeverToTheAddressInsideIt) {
    ASSERT_TRUE(host.startHosting("Host"));
    platform::UdpSocket asker, victim;
    ASSERT_TRUE(asker.open(0, LoopbackIPv4));
    ASSERT_TRUE(victim.open(0, LoopbackIPv4));
    SearchRequest r;
    r.target = LoopbackIPv4; // names an address (and the victim shares it)
    std::uint8_t bytes[SearchSize];
    writeSearchRequest(bytes, r);
    ASSERT_EQ(asker.sendTo(hostDiscovery(), bytes, sizeof bytes), long(sizeof bytes));
    run(0.1f);
    std::uint8_t reply[DescriptionSize + 1];
    SocketAddress from;
    EXPECT_EQ(victim.receiveFrom(reply, sizeof reply, from), 0);
    ASSERT_EQ(asker.receiveFrom(reply, sizeof reply, from), long(DescriptionSize));
    EXPECT_EQ(from, hostDiscovery());

    // A flood of searches gets a second's worth of answers.
    for (int i = 0; i < 100; ++i)
        asker.sendTo(hostDiscovery(), bytes, sizeof bytes);
    for (int i = 0; i < 10; ++i)
        host.tick(0.01f);
    int answers = 0;
    while (asker.receiveFrom(reply, sizeof reply, from) > 0)
        ++answers;
    EXPECT_LE(answers, LanDiscovery::AnswersPerSecond);
    EXPECT_GT(host.discovery().refused, 0u);
}

TEST_F(Lan, DescriptionsOfAnotherSearchAndReservedKindsAreNotListed) {
    ASSERT_TRUE(host.startHosting("Host"));
    LanNetworkClient& c = addClient();
    ASSERT_TRUE(c.search(hostDiscovery()));
    platform::UdpSocket other;
    ASSERT_TRUE(other.open(0, LoopbackIPv4));
    const SocketAddress client{LoopbackIPv4, c.discovery().port()};
    GameDescription d; // the identity of no search of this client
    d.identity = {9, 9, 9, 9, 9, 9, 9, 9};
    std::uint8_t bytes[DescriptionSize];
    writeGameDescription(bytes, d);
    other.sendTo(client, bytes, sizeof bytes);
    std::uint8_t kind2[ReservedKind2Size] = {2}, kind3[ReservedKind3Size] = {3};
    other.sendTo(client, kind2, sizeof kind2);
    other.sendTo(client, kind3, sizeof kind3);
    std::uint8_t oversize[DescriptionSize + 10] = {1};
    other.sendTo(client, oversize, sizeof oversize);
    run(4.2f);
    ASSERT_EQ(c.found().size(), 1u); // the host only
    EXPECT_EQ(c.found()[0].from, hostDiscovery());
    EXPECT_GE(c.discovery().ignored, 3u);
    EXPECT_GE(c.discovery().refused, 1u);
}

TEST_F(Lan, WithADirectAddressOtherHostsAreIgnoredAndAJoinGoesThere) {
    ASSERT_TRUE(host.startHosting("Host"));
    LanNetworkClient& c = addClient();
    EXPECT_FALSE(c.join(0, "Ann")); // nothing found, no direct address
    c.setDirectAddress(0x7F000002);
    ASSERT_TRUE(c.search(hostDiscovery()));
    run(4.2f);
    EXPECT_TRUE(c.found().empty());
    EXPECT_EQ(searches[0]->complete, 1);
    EXPECT_TRUE(c.join(-1, "Ann")); // to the direct address, found or not
    EXPECT_EQ(c.session()->peerAddress(c.hostConnection()).hostIp(), 0x7F000002u);
}

TEST_F(Lan, APasswordGameTakesOnlyTheRightAnswerAndPublishesOnlyItsFlag) {
    ASSERT_TRUE(host.startHosting("Host", "secret"));
    server.setStringAttribute("password", "secret"); // what the pages might leave there
    host.updateAttributes();
    struct Case {
        const char* password;
        int result;
    };
    for (const Case& k :
         {Case{"wrong", JoinWrongPassword}, Case{"", JoinWrongPassword}, Case{"secret", JoinAdmitted}}) {
        LanNetworkClient& c = addClient();
        ASSERT_TRUE(c.search(hostDiscovery()));
        run(4.2f);
        ASSERT_EQ(c.found().size(), 1u);
        EXPECT_EQ(c.found()[0].description.hasPassword, 1);
        ASSERT_TRUE(c.join(0, "Ann", k.password));
        run(1.0f);
        EXPECT_EQ(results.back()->result, k.result) << k.password;
    }
    EXPECT_EQ(host.wrongPasswords, 2u);
    EXPECT_EQ(host.occupiedCount(), 2);

    // A client that never answers the challenge is refused too.
    NetworkClient plain;
    Result r;
    plain.attach(&rig.add());
    plain.addListener(&r);
    ASSERT_TRUE(plain.join(SessionRig::addressOf(*host.session()), "Bob"));
    for (int i = 0; i < 30; ++i) {
        rig.frame();
        host.tick(1.0f / 30.0f);
        plain.tick(1.0f / 30.0f);
    }
    EXPECT_EQ(r.result, JoinWrongPassword);
}

TEST(LanServer, StartsTellTheListenersAndTheKeyNamesArePrintable) {
    struct Heard : NetworkServerListener {
        std::vector<int> codes;
        void onServerStatus(NetworkServer*, std::int32_t c) override { codes.push_back(c); }
    } heard;
    LanNetworkServer server;
    server.addListener(&heard);
    server.start(0, 1, 1);
    server.start(0, 1, 0);
    EXPECT_EQ(heard.codes, (std::vector<int>{1, 0}));
    const char* names[] = {"hostname", "bad\x01name", nullptr};
    server.setKeyNames(names, 3);
    EXPECT_EQ(server.keyNames(), (std::vector<std::string>{"hostname", "bad?name", ""}));
}

TEST(LanStack, TheLocalAddressIsAnInterfaceWithABroadcastAddressOrTheNamedOne) {
    for (const LanInterface& i : lanInterfaces()) {
        EXPECT_NE(i.ip >> 24, 127u) << i.name;
        EXPECT_NE(i.broadcast, 0u) << i.name;
    }
    LanInterface chosen;
    EXPECT_FALSE(chooseLanInterface("no-such-interface0", chosen));
    EXPECT_FALSE(chooseLanInterface("127.0.0.1", chosen)); // the loopback one is never a LAN
    LanNetworkStack stack;
    LanSettings s;
    s.address = "no-such-interface0";
    EXPECT_FALSE(stack.start(&s));
    EXPECT_FALSE(stack.started());
    const std::vector<LanInterface> all = lanInterfaces();
    if (all.empty()) GTEST_SKIP() << "no interface with a broadcast address here";
    std::uint32_t told = 0;
    stack.onLocalAddress = [&](std::uint32_t ip) { told = ip; };
    s.address = all.back().name;
    ASSERT_TRUE(stack.start(&s));
    EXPECT_EQ(told, all.back().ip);
    EXPECT_TRUE(stack.linkUp());
    EXPECT_EQ(stack.linkState(), ModemConnected);
    EXPECT_FALSE(stack.start(&s)); // once
    stack.stop();
    EXPECT_EQ(stack.linkState(), Idle);
}

} // namespace
