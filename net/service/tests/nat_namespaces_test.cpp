// NAT negotiation through real routers: two homes, each behind a router namespace that
// masquerades its home onto the public bridge (nftables), forwards nothing unsolicited inwards
// and drops what comes unasked to itself, as home routers do; on the public side the negotiation endpoint and
// a host both clients can reach. The clients join the host, and the second reaches the first only through the
// negotiation; then they exchange data over their own connection. Needs root for the namespaces.
#include "net/modules/network_game.h"
#include "net/online/fake_online_service.h"
#include "net/online/service_game.h"
#include "net/service/nat_server.h"
#include "net/session/tests/support/netns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

using net::testing::sh;

// The public bridge (its own namespace); the service and a host on it; three routers with a
// home behind each.
class Internet {
public:
    enum { Service, Host, Router1, Router2, Router3, Home1, Home2, Home3, Count };
    static std::string publicIp(int i) { return "10.203.79." + std::to_string(i + 1); }
    static std::string homeIp(int home, int last) {
        return "10.210." + std::to_string(home) + "." + std::to_string(last);
    }

    Internet() {
        const std::string id = std::to_string(getpid() % 100000);
        bool ok = set_.ready();
        for (int i = 0; ok && i < Count; ++i)
            ok = set_.add("kestrun-nn" + std::to_string(i) + "-" + id) == i;
        const int bridge = ok ? set_.add("kestrun-nb-" + id) : -1;
        ok = ok && bridge == Count;
        const std::string b = ok ? set_.name(bridge) : std::string();
        ok = ok && sh("ip -n " + b + " link add br0 type bridge") && sh("ip -n " + b + " link set br0 up");
        // Service, host and the routers' outsides on the bridge.
        for (int i : {int(Service), int(Host), int(Router1), int(Router2), int(Router3)}) {
            const std::string v = "knv" + std::to_string(i) + "x" + id,
                              p = "knp" + std::to_string(i) + "x" + id;
            ok = ok && sh("ip link add " + v + " type veth peer name " + p) &&
                 sh("ip link set " + v + " netns " + set_.name(i) + " name wan") &&
                 sh("ip link set " + p + " netns " + b + " name p" + std::to_string(i)) &&
                 sh("ip -n " + set_.name(i) + " addr add " + publicIp(i) + "/24 dev wan") &&
                 sh("ip -n " + set_.name(i) + " link set wan up") &&
                 sh("ip -n " + b + " link set p" + std::to_string(i) + " master br0 up");
        }
        // Each home on a link of its own to its router, which masquerades it.
        for (int h = 1; ok && h <= 3; ++h) {
            const std::string r = set_.name(Router1 + h - 1), home = set_.name(Home1 + h - 1);
            const std::string v = "knh" + std::to_string(h) + "x" + id,
                              p = "knl" + std::to_string(h) + "x" + id;
            ok = sh("ip link add " + v + " type veth peer name " + p) &&
                 sh("ip link set " + v + " netns " + home + " name eth0") &&
                 sh("ip link set " + p + " netns " + r + " name lan") &&
                 sh("ip -n " + home + " addr add " + homeIp(h, 2) + "/24 dev eth0") &&
                 sh("ip -n " + home + " link set eth0 up") &&
                 sh("ip -n " + home + " route add default via " + homeIp(h, 1)) &&
                 sh("ip -n " + r + " addr add " + homeIp(h, 1) + "/24 dev lan") &&
                 sh("ip -n " + r + " link set lan up") &&
                 sh("ip netns exec " + r + " sysctl -w net.ipv4.ip_forward=1") &&
                 sh("printf '%s' 'table ip nat { chain masq { type nat hook postrouting priority 100; "
                    "oifname \"wan\" masquerade; }; }\n"
                    "table ip filter { chain relay { type filter hook forward priority 0; policy drop; "
                    "ct state established,related accept; iifname \"lan\" oifname \"wan\" accept; }; "
                    "chain guard { type filter hook input priority 0; policy accept; "
                    "iifname \"wan\" ct state new drop; }; }\n'"
                    " | ip netns exec " +
                    r + " nft -f -");
        }
        ok_ = ok;
    }
    bool ok() const { return ok_; }
    bool enter(int i) { return set_.enter(i); }
    void back() { set_.back(); }

private:
    net::testing::NamespaceSet set_;
    bool ok_ = false;
};

std::uint32_t ipOf(const std::string& text) {
    return platform::parseIPv4(text.c_str());
}

struct Received : net::SessionListener {
    static constexpr std::uint32_t Id = 7777;
    int count = 0;
    int onMessage(net::NetworkSession*, const net::Message& m, int) override {
        if (m.gameId() != Id) return 0;
        ++count;
        return 1;
    }
};

// The host on the public side or behind the third router; Ann and Bob behind the first two
// find it in the game list (the fake service answers what the real one would) and join it;
// Bob reaches Ann only through the negotiation; then data goes both ways between them.
void joinThroughRouters(bool hostBehindRouter) {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root; CI runs this as root";
    if (!sh("ip -V", true)) GTEST_SKIP() << "no ip (iproute2) on this machine";
    if (!sh("nft --version", true)) GTEST_SKIP() << "no nft (nftables) on this machine";
    Internet net;
    ASSERT_TRUE(net.ok()) << "could not make the namespaces and routers";

    service::NatServer nat;
    std::string why;
    ASSERT_TRUE(net.enter(Internet::Service));
    ASSERT_TRUE(nat.listen(ipOf(Internet::publicIp(Internet::Service)), 0, &why)) << why;
    net.back();
    const net::NetworkAddress endpoint =
        net::NetworkAddress::fromSocket({ipOf(Internet::publicIp(Internet::Service)), nat.port()});

    std::uint32_t clock = 50000;
    auto openSession = [&](int where, const std::string& ip, int router) {
        auto s = std::make_unique<net::NetworkSession>([&clock] { return clock; });
        s->init(59);
        net::NetworkSession::Settings settings;
        settings.port = 0;
        settings.bindIp = ipOf(ip);
        settings.threaded = false;
        EXPECT_TRUE(net.enter(where));
        EXPECT_TRUE(s->open(1, settings)) << ip;
        net.back();
        // What the service would tell it at its sign-in: its router's address.
        s->publicAddress.ip = net::toNetworkOrder(ipOf(Internet::publicIp(router)));
        return s;
    };
    const int hostRouter = hostBehindRouter ? int(Internet::Router3) : int(Internet::Host);
    auto hostSession = hostBehindRouter
                           ? openSession(Internet::Home3, Internet::homeIp(3, 2), hostRouter)
                           : openSession(Internet::Host, Internet::publicIp(Internet::Host), hostRouter);
    std::unique_ptr<net::NetworkSession> homes[2] = {
        openSession(Internet::Home1, Internet::homeIp(1, 2), Internet::Router1),
        openSession(Internet::Home2, Internet::homeIp(2, 2), Internet::Router2)};

    // Unsolicited datagrams to a router do not reach its home.
    {
        platform::UdpSocket inside, outside;
        ASSERT_TRUE(net.enter(Internet::Home1));
        ASSERT_TRUE(inside.open(0));
        ASSERT_TRUE(net.enter(Internet::Home2));
        ASSERT_TRUE(outside.open(0));
        net.back();
        const std::uint8_t probe[13] = {0xFD};
        outside.sendTo({ipOf(Internet::publicIp(Internet::Router1)), inside.localPort()}, probe,
                       sizeof probe);
        EXPECT_FALSE(inside.waitReadable(300)) << "the router let an unsolicited datagram in";
    }

    auto hostService = std::make_shared<online::FakeOnlineService>();
    online::Message registered;
    registered.set("game", "5");
    hostService->script(online::Op::HostGame, registered);
    online::ServiceNetworkHost host(hostService);
    host.attachTo(hostSession.get(), nullptr);
    host.natService = endpoint;
    ASSERT_TRUE(host.startHosting("Host"));
    // The listing the service would give: the host's private address and its router's.
    online::Message listing;
    listing.rows.push_back({{"host", "Host"},
                            {"game", "5"},
                            {"port", std::to_string(hostSession->localPort())},
                            {"public", Internet::publicIp(hostRouter)},
                            {"private", platform::formatIPv4(hostSession->localAddress.hostIp())}});
    std::unique_ptr<online::ServiceNetworkClient> clients[2];
    for (int i = 0; i < 2; ++i) {
        auto service = std::make_shared<online::FakeOnlineService>();
        service->script(online::Op::SearchGames, listing);
        clients[i] = std::make_unique<online::ServiceNetworkClient>(service);
        clients[i]->attachTo(homes[i].get());
        clients[i]->natService = endpoint;
        clients[i]->ownPublicIp = homes[i]->publicAddress.hostIp();
    }
    auto run = [&](float seconds, auto done) {
        for (float t = 0; t < seconds && !done(); t += 0.033f) {
            clock += 33;
            for (int k = 0; k < 3; ++k) {
                hostSession->transport().turn();
                for (auto& h : homes)
                    h->transport().turn();
            }
            hostSession->flush();
            for (auto& h : homes)
                h->flush();
            nat.step(0);
            host.tick(0.033f);
            for (auto& c : clients)
                c->tick(0.033f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(run(2.0f, [&] { return host.gameId() == 5 && nat.negotiator().hosts() == 1; }));
    const char* names[2] = {"Ann", "Bob"};
    for (int i = 0; i < 2; ++i) {
        online::ServiceNetworkClient& c = *clients[i];
        ASSERT_TRUE(c.search(""));
        ASSERT_TRUE(run(1.0f, [&] { return !c.searching(); }));
        ASSERT_EQ(c.found().size(), 1u);
        ASSERT_TRUE(c.join(0, names[i]));
        ASSERT_TRUE(run(10.0f, [&] { return c.joinState() == net::NetworkClient::Joined; }))
            << names[i] << " did not join: state " << c.joinState() << ", records " << c.natRecords().size()
            << ", negotiation " << (c.natNegotiation() ? int(c.natNegotiation()->state()) : -1)
            << ", cookies " << nat.negotiator().cookies() << ", hosts " << nat.negotiator().hosts();
        // The host's connection runs through its router when it has one.
        EXPECT_EQ(homes[i]->peerAddress(c.hostConnection()).hostIp(), ipOf(Internet::publicIp(hostRouter)));
    }
    EXPECT_TRUE(host.natRecords().empty());
    EXPECT_EQ(nat.negotiator().cookies(), hostBehindRouter ? 3u : 1u);

    // Bob's connection to Ann runs through Ann's router.
    const int toAnn = clients[1]->slot(1).connection;
    ASSERT_GE(toAnn, 0);
    EXPECT_EQ(homes[1]->peerAddress(toAnn).hostIp(), ipOf(Internet::publicIp(Internet::Router1)));
    ASSERT_TRUE(run(2.0f, [&] {
        return clients[0]->slot(2).connection >= 0 && homes[0]->connected(clients[0]->slot(2).connection);
    }));

    // Data both ways over the negotiated connection.
    Received atAnn, atBob;
    homes[0]->addCallbacks(&atAnn);
    homes[1]->addCallbacks(&atBob);
    std::uint8_t message[8] = {};
    for (int i = 0; i < 4; ++i)
        message[i] = std::uint8_t(Received::Id >> (8 * i));
    for (int k = 0; k < 3; ++k) {
        homes[1]->sendToConnection(toAnn, message, sizeof message, net::NetworkSession::Reliable);
        homes[0]->sendToConnection(clients[0]->slot(2).connection, message, sizeof message,
                                   net::NetworkSession::Reliable);
    }
    EXPECT_TRUE(run(3.0f, [&] { return atAnn.count == 3 && atBob.count == 3; }));
    EXPECT_EQ(atAnn.count, 3);
    EXPECT_EQ(atBob.count, 3);
    homes[0]->removeCallbacks(&atAnn);
    homes[1]->removeCallbacks(&atBob);
    for (auto& c : clients)
        c->leave();
    host.stopHosting();
}

TEST(NatNamespaces, TwoGamesBehindRoutersFindEachOtherOnlyThroughTheNegotiation) {
    joinThroughRouters(false);
}

TEST(NatNamespaces, AHostBehindItsOwnRouterIsJoinedThroughTheNegotiation) {
    joinThroughRouters(true);
}

} // namespace
