// Six games, each in a network namespace of its own on one bridge: one hosts, five find it by
// a broadcast search, join, and the host's start record gives all six the same race. Then the
// same with every link delayed 80 ms and losing 5% (vde's wirefilter), where the games that joined
// agree on it. Needs root for the namespaces; the figures go to standard output.
#include "net/manager/net_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace net;
using Clock = std::chrono::steady_clock;

bool sh(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a command prints inside a namespace.
std::string output(const std::string& command, const std::string& ns) {
    std::string line;
    if (FILE* p = popen(("ip netns exec " + ns + " " + command + " 2>/dev/null").c_str(), "r")) {
        char buffer[128] = {};
        if (std::fgets(buffer, sizeof buffer, p)) line = buffer;
        pclose(p);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

constexpr int Games = 6;

std::string ipOf(int i) {
    return "10.202.78." + std::to_string(i + 1);
}

// The bridge in a namespace of its own, and a namespace a game.
class Network {
public:
    explicit Network(bool lossy) {
        const std::string id = std::to_string(getpid() % 100000);
        id_ = id;
        bridge_ = "kestrun-lb-" + id;
        bool ok = sh("ip netns add " + bridge_) && sh("ip -n " + bridge_ + " link add br0 type bridge") &&
                  sh("ip -n " + bridge_ + " link set br0 up");
        for (int i = 0; ok && i < Games; ++i) {
            names_[i] = "kestrun-lg" + std::to_string(i) + "-" + id;
            const std::string v = "klv" + std::to_string(i) + "x" + id,
                              p = "klp" + std::to_string(i) + "x" + id;
            ok = sh("ip netns add " + names_[i]) && sh("ip link add " + v + " type veth peer name " + p) &&
                 sh("ip link set " + v + " netns " + names_[i] + " name eth0") &&
                 sh("ip link set " + p + " netns " + bridge_ + " name p" + std::to_string(i)) &&
                 sh("ip -n " + names_[i] + " addr add " + ipOf(i) + "/24 broadcast 10.202.78.255 dev eth0") &&
                 sh("ip -n " + names_[i] + " link set eth0 up") &&
                 sh("ip -n " + names_[i] + " link set lo up");
            if (!ok) break;
            const std::string port = "p" + std::to_string(i);
            if (!lossy) {
                ok = sh("ip -n " + bridge_ + " link set " + port + " master br0 up");
                continue;
            }
            // The game's link on a bridge of its own with tap A; tap B on the network's
            // bridge; wirefilter between the two delays and drops both ways.
            const std::string a = "ta" + std::to_string(i), b = "tb" + std::to_string(i),
                              own = "bx" + std::to_string(i);
            dirs_[i] =
                std::filesystem::temp_directory_path() / ("kestrun-wf-" + id + "-" + std::to_string(i));
            std::filesystem::create_directories(dirs_[i]);
            const std::string dir = dirs_[i].string();
            const std::string in = "ip netns exec " + bridge_ + " ";
            ok = sh("ip -n " + bridge_ + " link add " + own + " type bridge") &&
                 sh("ip -n " + bridge_ + " tuntap add " + a + " mode tap") &&
                 sh("ip -n " + bridge_ + " tuntap add " + b + " mode tap") &&
                 sh("ip -n " + bridge_ + " link set " + port + " master " + own + " up") &&
                 sh("ip -n " + bridge_ + " link set " + a + " master " + own + " up") &&
                 sh("ip -n " + bridge_ + " link set " + b + " master br0 up") &&
                 sh("ip -n " + bridge_ + " link set " + own + " up") &&
                 sh(in + "vde_switch --daemon --hub --tap " + a + " --sock " + dir + "/sw --pidfile " + dir +
                    "/sw.pid </dev/null >" + dir + "/sw.log 2>&1") &&
                 sh(in + "setsid -f sh -c 'echo $$ > " + dir + "/wf.pid; sleep infinity | wirefilter -v " +
                    dir + "/sw:tap://" + b + " -d 80 -l 5' </dev/null >" + dir + "/wf.log 2>&1");
        }
        // Static neighbours: an address resolution lost on a lossy link would otherwise cost
        // a second, longer than a connection's first attempts wait.
        std::string macs[Games];
        for (int i = 0; ok && i < Games; ++i)
            ok = !(macs[i] = output("cat /sys/class/net/eth0/address", names_[i])).empty();
        for (int i = 0; ok && i < Games; ++i)
            for (int j = 0; ok && j < Games; ++j)
                if (i != j)
                    ok = sh("ip -n " + names_[j] + " neigh replace " + ipOf(i) + " lladdr " + macs[i] +
                            " dev eth0 nud permanent");
        ok_ = ok;
        home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    }
    ~Network() {
        back();
        if (home_ >= 0) close(home_);
        for (const std::filesystem::path& dir : dirs_) {
            if (dir.empty()) continue;
            // Only what this test started, by the ids it wrote down.
            for (const char* file : {"/wf.pid", "/sw.pid"}) {
                std::ifstream in(dir.string() + file);
                long pid = 0;
                if (in >> pid && pid > 1)
                    sh(std::string(file[1] == 'w' ? "kill -- -" : "kill ") + std::to_string(pid));
            }
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
        for (const std::string& n : names_)
            if (!n.empty()) sh("ip netns del " + n);
        sh("ip netns del " + bridge_);
    }
    bool ok() const { return ok_ && home_ >= 0; }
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
    std::string id_, bridge_;
    std::string names_[Games];
    std::filesystem::path dirs_[Games];
    int home_ = -1;
    bool ok_ = false;
};

struct Log : NetManagerListener {
    std::vector<int> codes;
    void onNetEvent(std::int32_t code, const void* data) override {
        codes.push_back(code == EventJoinResult ? 1000 + *static_cast<const int*>(data) : code);
    }
};

struct Game {
    Log log;
    NetworkSession session;
    NetworkGlobalTime clock;
    LanNetworkStack stack;
    std::unique_ptr<NetManager> manager;
    std::uint64_t bytesSent = 0;
    int launched = 0;
    PreparedRace race;
    double foundAfter = -1.0, launchedAfter = -1.0;
    int searches = 0;
    int joins = 0;
};

void runSixGames(bool lossy) {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root; CI runs this as root";
    if (!sh("ip -V")) GTEST_SKIP() << "no ip (iproute2) on this machine";
    if (lossy && !sh("command -v wirefilter")) GTEST_SKIP() << "no wirefilter (vde2) on this machine";
    Network net(lossy);
    ASSERT_TRUE(net.ok()) << "could not make the namespaces";
    std::vector<std::unique_ptr<Game>> games;
    for (int i = 0; i < Games; ++i) {
        games.push_back(std::make_unique<Game>());
        Game& g = *games.back();
        ASSERT_TRUE(net.enter(i));
        g.session.init(59);
        NetworkSession::Settings settings;
        settings.threaded = false;
        settings.bindIp = platform::parseIPv4(ipOf(i).c_str());
        ASSERT_TRUE(g.session.open(1, settings)) << i;
        g.clock.init(&g.session);
        g.manager = std::make_unique<NetManager>(g.session, g.clock);
        NetManager& m = *g.manager;
        m.init();
        m.addListener(&g.log);
        g.stack.onLocalAddress = [&m](std::uint32_t ip) { m.setLocalAddress(ip); };
        ASSERT_TRUE(g.stack.start(&m.lan)) << "the namespace's interface is found";
        EXPECT_EQ(g.stack.lanInterface().ip, platform::parseIPv4(ipOf(i).c_str()));
        m.broadcastIp = g.stack.lanInterface().broadcast;
        m.localName = "Racer" + std::to_string(i);
        m.buildLocalRecord = [i](std::uint8_t* r) { r[4 * 30] = std::uint8_t(i % 2); };
        m.launchRace = [&g](const PreparedRace& r) {
            ++g.launched;
            g.race = r;
        };
        g.session.transport().setSendFilter(
            [&g](int, const platform::SocketAddress&, const std::uint8_t*, std::size_t n) {
                g.bytesSent += n;
                return true;
            });
        if (i == 0) {
            m.setup.trackId = 0;
            m.setup.laps = 2;
            ASSERT_TRUE(m.startHosting());
        } else {
            ASSERT_TRUE(m.createClient());
        }
    }
    net.back();

    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    auto since = [&](Clock::time_point t) { return std::chrono::duration<double>(t - start).count(); };
    auto frame = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Clock::time_point now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        for (auto& g : games) {
            for (int k = 0; k < 3; ++k)
                g->session.transport().turn();
            g->session.flush();
            g->manager->update(dt);
        }
    };
    // Every client searches by broadcast; one that found nothing searches again (a lost
    // datagram on a lossy link), at most four times.
    for (int i = 1; i < Games; ++i) {
        games[std::size_t(i)]->searches = 1;
        ASSERT_TRUE(games[std::size_t(i)]->manager->joinServer({0, 0}));
    }
    for (int n = 0; n < 2000; ++n) {
        frame();
        bool allJoined = true;
        for (int i = 1; i < Games; ++i) {
            Game& g = *games[std::size_t(i)];
            NetManager& m = *g.manager;
            if (g.foundAfter < 0 && !m.lanClient()->found().empty()) g.foundAfter = since(Clock::now());
            if (m.localSlot() < 0 && !m.lanClient()->searching() &&
                m.lanClient()->joinState() == NetworkClient::Idle) {
                if (!m.lanClient()->found().empty() && g.joins < 4) {
                    ++g.joins;
                    m.readServerAttributes(0);
                    m.joinServerByIndex(0);
                } else if (g.searches < 4) {
                    ++g.searches;
                    m.joinServer({0, 0});
                }
            }
            allJoined = allJoined && m.lanClient()->joinState() == NetworkClient::Joined;
        }
        int full = 0;
        for (int i = 0; i < Games; ++i)
            full += games[0]->manager->getSlot(i)->kind == LobbySlot::Full;
        if (allJoined && full == Games) break;
    }
    const double lobbyFull = since(Clock::now());
    for (int i = 1; i < Games; ++i) {
        NetManager& m = *games[std::size_t(i)]->manager;
        std::printf("  client %d: found %zu, slot %d, join state %d, searches %d, joins %d\n", i,
                    m.lanClient()->found().size(), m.localSlot(), m.lanClient()->joinState(),
                    games[std::size_t(i)]->searches, games[std::size_t(i)]->joins);
    }
    // Through loss, a join that does not meet every other player within the join's time fails,
    // and its machine cannot join again until the host has dropped its old connection: there
    // the test measures and checks the race of those who joined.
    const int players = games[0]->manager->countPlayers();
    if (!lossy) {
        ASSERT_EQ(players, Games);
    }
    ASSERT_GE(players, 2);
    const Clock::time_point startGame = Clock::now();
    const std::uint64_t before = [&] {
        std::uint64_t b = 0;
        for (auto& g : games)
            b += g->bytesSent;
        return b;
    }();
    (void)before;
    games[0]->manager->startGame();
    for (int n = 0; n < 1000; ++n) {
        frame();
        bool all = true;
        for (auto& g : games) {
            if (g->launched && g->launchedAfter < 0)
                g->launchedAfter = std::chrono::duration<double>(Clock::now() - startGame).count();
            all = all && g->launched;
        }
        if (all) break;
    }
    const double seconds = since(Clock::now());
    std::printf("six games%s: lobby full after %.2f s\n", lossy ? " (80 ms, 5% loss)" : "", lobbyFull);
    std::printf("  %d of %d games in the race\n", players, Games);
    for (int i = 0; i < Games; ++i) {
        const Game& g = *games[std::size_t(i)];
        if (g.manager->localSlot() < 0) {
            EXPECT_TRUE(lossy) << i;
            EXPECT_EQ(g.launched, 0) << i;
            continue;
        }
        EXPECT_EQ(g.launched, 1) << i;
        // Through loss the host may count a joiner whose last acknowledgement was lost and who
        // gave up: the race is then of the machines the start record names, the same on all.
        if (lossy)
            ASSERT_EQ(g.race.participants.size(), games[0]->race.participants.size()) << i;
        else
            ASSERT_EQ(g.race.participants.size(), std::size_t(players)) << i;
        EXPECT_EQ(g.race.setup, games[0]->race.setup) << i;
        // The same racers in the same slots everywhere; the own one is the local one.
        for (std::size_t p = 0; p < g.race.participants.size(); ++p) {
            const RaceParticipant& r = g.race.participants[p];
            const RaceParticipant& onHost = games[0]->race.participants[p];
            EXPECT_STREQ(r.name, onHost.name);
            EXPECT_EQ(r.slot, onHost.slot);
            const bool own = std::string(r.name) == "Racer" + std::to_string(i);
            EXPECT_EQ(r.kind, own ? RaceParticipant::Local : RaceParticipant::Remote) << i << " " << p;
            EXPECT_EQ(r.plateMaterial, (r.name[5] - '0') % 2 ? "atvplate" : "qvplate");
        }
        if (i > 0) {
            EXPECT_GE(g.foundAfter, 0.0) << i;
            // The host answers within the search's 4 seconds (searched again after a loss).
            EXPECT_LE(g.foundAfter, 4.0 * g.searches + 0.5) << i;
        }
        std::printf("  game %d: found the host after %.3f s (%d search%s), race prepared %.3f s after the "
                    "host's start, %.0f bytes a second sent\n",
                    i, g.foundAfter, g.searches, g.searches == 1 ? "" : "es", g.launchedAfter,
                    double(g.bytesSent) / seconds);
    }
}

TEST(LanNamespaces, SixGamesFindTheHostJoinAndPrepareTheSameRace) {
    runSixGames(false);
}

TEST(LanNamespaces, ThroughDelayAndLossOnEveryLinkTheGamesInTheRaceAgreeOnIt) {
    runSixGames(true);
}

} // namespace
