// Two hosts in network namespaces of their own, joined by a veth pair: one hosts a game on
// the session's default port, the other joins it. Needs root for the namespaces.
#include "net/modules/network_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace net;

bool sh(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class Namespaces {
public:
    Namespaces() {
        const std::string id = std::to_string(getpid());
        names_[0] = "kestrun-na-" + id;
        names_[1] = "kestrun-nb-" + id;
        const std::string va = "kna" + id, vb = "knb" + id;
        ok_ = sh("ip netns add " + names_[0]) && sh("ip netns add " + names_[1]) &&
              sh("ip link add " + va + " type veth peer name " + vb) &&
              sh("ip link set " + va + " netns " + names_[0]) &&
              sh("ip link set " + vb + " netns " + names_[1]) &&
              sh("ip -n " + names_[0] + " addr add 10.201.77.1/24 dev " + va) &&
              sh("ip -n " + names_[1] + " addr add 10.201.77.2/24 dev " + vb) &&
              sh("ip -n " + names_[0] + " link set " + va + " up") &&
              sh("ip -n " + names_[1] + " link set " + vb + " up") &&
              sh("ip -n " + names_[0] + " link set lo up") && sh("ip -n " + names_[1] + " link set lo up");
        home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    }
    ~Namespaces() {
        back();
        if (home_ >= 0) close(home_);
        for (const std::string& n : names_)
            sh("ip netns del " + n);
    }
    bool ok() const { return ok_ && home_ >= 0; }
    // Sockets made after this belong to the namespace.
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
    std::string names_[2];
    int home_ = -1;
    bool ok_ = false;
};

struct Joined : NetworkClientListener {
    int result = 99;
    int all = 0;
    void onJoinResult(int, int r, const char*, int) override { result = r; }
    void onAllPlayersConnected() override { ++all; }
};

TEST(NetworkNamespaces, AHostInOneNamespaceIsJoinedFromAnother) {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root; CI runs this as root";
    if (!sh("ip -V")) GTEST_SKIP() << "no ip (iproute2) on this machine";
    Namespaces ns;
    ASSERT_TRUE(ns.ok()) << "could not make the namespaces";
    std::uint32_t clock = 1000;
    NetworkSession hostSession([&] { return clock; }), clientSession([&] { return clock; });
    hostSession.init(59);
    clientSession.init(59);
    NetworkSession::Settings settings; // the default port on both hosts
    settings.threaded = false;
    ASSERT_TRUE(ns.enter(0));
    settings.bindIp = platform::parseIPv4("10.201.77.1");
    const bool hostOpen = hostSession.open(1, settings);
    ASSERT_TRUE(ns.enter(1));
    settings.bindIp = platform::parseIPv4("10.201.77.2");
    const bool clientOpen = clientSession.open(1, settings);
    ns.back();
    ASSERT_TRUE(hostOpen);
    ASSERT_TRUE(clientOpen);
    EXPECT_EQ(hostSession.localPort(), NetworkSession::Settings{}.port);

    NetworkHost host;
    host.attach(&hostSession);
    host.attributes().addString("track", "Valley", 1);
    ASSERT_TRUE(host.startHosting("Host"));
    NetworkClient client;
    Joined joined;
    client.addListener(&joined);
    client.attach(&clientSession);
    ASSERT_TRUE(client.join(
        NetworkAddress::fromSocket({platform::parseIPv4("10.201.77.1"), hostSession.localPort()}), "Guest"));
    // The fake clock moves a frame at a time; the real pause only lets the veth pair carry
    // what was sent, so a slow machine takes more frames, never fails.
    for (int frame = 0; frame < 600 && client.joinState() != NetworkClient::Joined; ++frame) {
        clock += 33;
        for (NetworkSession* s : {&hostSession, &clientSession})
            s->transport().turn();
        for (NetworkSession* s : {&hostSession, &clientSession})
            s->flush();
        host.tick(0.033f);
        client.tick(0.033f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(joined.result, JoinAdmitted);
    EXPECT_EQ(joined.all, 1);
    EXPECT_EQ(client.joinState(), NetworkClient::Joined);
    EXPECT_STREQ(client.slot(0).name, "Host");
    EXPECT_STREQ(host.slot(1).name, "Guest");
    EXPECT_EQ(host.slot(1).addresses[2].hostIp(), platform::parseIPv4("10.201.77.2"));
    ASSERT_NE(client.attributes().find("track"), nullptr);
    EXPECT_STREQ(client.attributes().find("track")->value, "Valley");
}

} // namespace
