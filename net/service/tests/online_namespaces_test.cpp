// Two games and the service, each in a network namespace of its own on one bridge: both sign
// in over TLS, one hosts, the other finds it in the game list at the address the service saw
// and joins it, and the race both report shows on the track's leaderboard. Needs root for
// the namespaces.
#include "net/modules/join_messages.h"
#include "net/online/game_filter.h"
#include "net/online/race_reporter.h"
#include "net/online/service_client.h"
#include "net/online/service_game.h"
#include "net/online/tls.h"
#include "net/service/tcp_server.h"
#include "net/service/tests/service_stores.h"
#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace service {
namespace {

bool sh(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The service's namespace (0) and the two games' (1, 2) on a bridge of their own.
class Namespaces {
public:
    static constexpr int Count = 3;
    static std::string ipOf(int i) { return "10.202.79." + std::to_string(i + 1); }

    Namespaces() {
        const std::string id = std::to_string(getpid() % 100000);
        bridge_ = "kestrun-ob-" + id;
        bool ok = sh("ip netns add " + bridge_) && sh("ip -n " + bridge_ + " link add br0 type bridge") &&
                  sh("ip -n " + bridge_ + " link set br0 up");
        for (int i = 0; ok && i < Count; ++i) {
            names_[i] = "kestrun-on" + std::to_string(i) + "-" + id;
            const std::string v = "kov" + std::to_string(i) + "x" + id,
                              p = "kop" + std::to_string(i) + "x" + id;
            ok = sh("ip netns add " + names_[i]) && sh("ip link add " + v + " type veth peer name " + p) &&
                 sh("ip link set " + v + " netns " + names_[i] + " name eth0") &&
                 sh("ip link set " + p + " netns " + bridge_ + " name p" + std::to_string(i)) &&
                 sh("ip -n " + names_[i] + " addr add " + ipOf(i) + "/24 dev eth0") &&
                 sh("ip -n " + names_[i] + " link set eth0 up") &&
                 sh("ip -n " + names_[i] + " link set lo up") &&
                 sh("ip -n " + bridge_ + " link set p" + std::to_string(i) + " master br0 up");
        }
        ok_ = ok;
        home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    }
    ~Namespaces() {
        back();
        if (home_ >= 0) close(home_);
        for (const std::string& n : names_)
            if (!n.empty()) sh("ip netns del " + n);
        sh("ip netns del " + bridge_);
    }
    bool ok() const { return ok_ && home_ >= 0; }
    // Sockets made on this thread until back() belong to namespace i.
    bool enter(int i) {
        const int fd = open(("/var/run/netns/" + names_[i]).c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) close(fd);
        return entered;
    }
    void back() {
        if (home_ >= 0) setns(home_, CLONE_NEWNET);
    }

private:
    std::string bridge_;
    std::string names_[Count];
    int home_ = -1;
    bool ok_ = false;
};

struct JoinResult : net::NetworkClientListener {
    int result = 99;
    void onJoinResult(int, int r, const char*, int) override { result = r; }
};

TEST(OnlineNamespaces, TwoGamesSignInHostFindJoinAndShareTheLeaderboard) {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root; CI runs this as root";
    if (!sh("ip -V")) GTEST_SKIP() << "no ip (iproute2) on this machine";
    Namespaces net;
    ASSERT_TRUE(net.ok()) << "could not make the namespaces";
    const std::uint32_t serviceIp = platform::parseIPv4(Namespaces::ipOf(0).c_str());

    // The service, on its store and a certificate naming its address.
    testing::TempFolder folder;
    std::string why;
    auto db = testing::freshStore("sqlite", folder, &why);
    ASSERT_TRUE(db) << why;
    ServiceConfig config;
    config.cost.log2N = 10;
    Service service(std::move(db), config);
    ASSERT_TRUE(service.migrate(&why)) << why;
    const std::string cert = folder.path() + "/service.crt", key = folder.path() + "/service.key";
    ASSERT_TRUE(online::makeSelfSignedCertificate(cert, key, {serviceIp}, why)) << why;
    auto tls = online::TlsContext::forService(cert, key, why);
    ASSERT_TRUE(tls) << why;
    TcpServer server(service);
    server.useTls(tls.get());
    ASSERT_TRUE(net.enter(0));
    ASSERT_TRUE(server.listen(serviceIp, 0, &why)) << why;
    net.back();
    std::atomic<bool> stop{false};
    std::thread serving([&] {
        while (!stop)
            server.step(5);
    });

    // The games: a session and the service's client each, made inside its namespace; the
    // client checks the service by the CA file and the address.
    online::OnlineSettings settings{Namespaces::ipOf(0) + ":" + std::to_string(server.port()), cert, ""};
    std::uint32_t clock = 50000;
    struct Game {
        std::unique_ptr<net::NetworkSession> session;
        std::shared_ptr<online::OnlineService> online;
        online::SignedIn who;
    };
    Game games[2];
    const char* names[2] = {"hoster", "joiner"};
    auto settle = [&](online::OnlineService& s, const bool& done) {
        for (int i = 0; i < 5000 && !done; ++i) {
            s.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done;
    };
    for (int i = 0; i < 2; ++i) {
        Game& g = games[i];
        ASSERT_TRUE(net.enter(i + 1));
        g.session = std::make_unique<net::NetworkSession>([&clock] { return clock; });
        g.session->init(59);
        net::NetworkSession::Settings s;
        s.port = 0;
        s.bindIp = platform::parseIPv4(Namespaces::ipOf(i + 1).c_str());
        s.threaded = false;
        ASSERT_TRUE(g.session->open(1, s));
        g.online = std::shared_ptr<online::OnlineService>(online::makeOnlineService(settings));
        bool done = false;
        online::Status got = online::Status::ServerError;
        // The first call opens the connection, here in the namespace.
        g.online->createAccount(names[i], "password1", [&](online::Status st) { got = st, done = true; });
        net.back();
        ASSERT_TRUE(settle(*g.online, done)) << names[i];
        ASSERT_EQ(got, online::Status::Ok) << names[i];
        done = false;
        g.online->signIn(names[i], "password1",
                         [&](online::Status st, online::SignedIn w) { got = st, g.who = w, done = true; });
        ASSERT_TRUE(settle(*g.online, done));
        ASSERT_EQ(got, online::Status::Ok);
        // The address the service saw: the game's own, no router between.
        EXPECT_EQ(g.who.publicIp, s.bindIp) << names[i];
    }

    net::NetworkServer attributes;
    for (const char* k : {"gamename", "hostname", "maxplayers"})
        attributes.declareAttribute(k);
    attributes.setStringAttribute("gamename", "qvfa05pc");
    attributes.setStringAttribute("hostname", "hoster");
    attributes.setIntAttribute("maxplayers", 6);
    online::ServiceNetworkHost host(games[0].online);
    host.attachTo(games[0].session.get(), &attributes);
    int registered = -1;
    host.onRegistered = [&](bool ok) { registered = ok; };
    ASSERT_TRUE(host.startHosting("hoster"));
    for (int i = 0; i < 5000 && registered < 0; ++i) {
        host.tick(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(registered, 1);

    online::ServiceNetworkClient client(games[1].online);
    client.attachTo(games[1].session.get());
    client.ownPublicIp = games[1].who.publicIp;
    JoinResult result;
    client.addListener(&result);
    int complete = 0;
    client.onSearchComplete = [&] { ++complete; };
    ASSERT_TRUE(client.search(online::buildFilter({{"hostname", "hoster"}})));
    for (int i = 0; i < 5000 && !complete; ++i) {
        client.tick(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(client.found().size(), 1u);
    EXPECT_EQ(client.found()[0].publicIp, games[0].who.publicIp);
    ASSERT_TRUE(client.join(0, "joiner"));
    for (int i = 0; i < 300 && result.result == 99; ++i) {
        clock += 33;
        for (Game& g : games) {
            for (int k = 0; k < 3; ++k)
                g.session->transport().turn();
            g.session->flush();
        }
        host.tick(0.033f);
        client.tick(0.033f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(result.result, net::JoinAdmitted);
    EXPECT_EQ(client.joinState(), net::NetworkClient::Joined);
    client.removeListener(&result);

    // The race each reports: the leaderboard shows both, the faster first.
    const std::int64_t times[2] = {201250, 199000};
    for (int i = 0; i < 2; ++i) {
        online::RaceReporter reporter(games[i].online);
        reporter.submit({online::RaceReporter::newReportId(), "valley", times[i], 2 - i, false});
        for (int k = 0; k < 5000 && reporter.delivered() == 0; ++k) {
            reporter.tick(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(reporter.delivered(), 1u) << names[i];
    }
    std::vector<online::LeaderboardRow> board;
    bool done = false;
    games[0].online->leaderboard("valley", 10, [&](online::Status, std::vector<online::LeaderboardRow> rows) {
        board = std::move(rows);
        done = true;
    });
    ASSERT_TRUE(settle(*games[0].online, done));
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].name, "joiner");
    EXPECT_EQ(board[0].bestMs, 199000);
    EXPECT_EQ(board[1].name, "hoster");
    EXPECT_EQ(board[1].rank, 2);

    host.stopHosting();
    host.tick(0.0f);
    stop = true;
    serving.join();
}

} // namespace
} // namespace service
