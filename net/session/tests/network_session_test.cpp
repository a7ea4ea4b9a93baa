#include "net/session/network_object.h"
#include "net/session/network_session.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace net;
using net::testing::SessionRig;

struct Listener : SessionListener {
    int refuse = 0;
    int handleMessages = 0;
    std::vector<std::string> log;
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<int> types;
    std::vector<float> latencies;
    std::vector<std::size_t> sentCounts;
    void onConnectResult(NetworkSession*, int c, bool ok) override {
        log.push_back("result " + std::to_string(c) + (ok ? " yes" : " no"));
    }
    void onConnectionLost(NetworkSession*, int c) override { log.push_back("lost " + std::to_string(c)); }
    int onConnectRequest(NetworkSession*, const NetworkAddress&, int c, int cookie) override {
        log.push_back("request " + std::to_string(c) + " " + std::to_string(cookie));
        return !refuse;
    }
    int onMessage(NetworkSession*, const Message& m, int) override {
        types.push_back(m.type);
        messages.emplace_back(m.payload, m.payload + m.length);
        return handleMessages;
    }
    int onRawData(NetworkSession*, const std::uint8_t* d, std::size_t n, int) override {
        log.push_back("raw " + std::string(reinterpret_cast<const char*>(d), n));
        return 1;
    }
    int onLatency(NetworkSession*, int, float ms) override {
        latencies.push_back(ms);
        return 1;
    }
    void onPacketSent(NetworkSession*, int, const std::uint8_t* d, std::size_t, bool) override {
        sentCounts.push_back(d[0]);
    }
};

struct Peer : NetworkObject {
    std::vector<std::vector<std::uint8_t>> got;
    int sends = 0;
    int receive(NetworkSession*, const std::uint8_t* p, std::size_t n, bool) override {
        got.emplace_back(p, p + n);
        return 1;
    }
    void send(std::int32_t) override { ++sends; }
};

struct Sessions : ::testing::Test {
    SessionRig rig;
    NetworkSession* host = nullptr;
    NetworkSession* client = nullptr;
    Listener hostListener, clientListener;
    int connection = -1;
    void SetUp() override {
        host = &rig.add();
        client = &rig.add();
        ASSERT_TRUE(host->isOpen());
        host->addCallbacks(&hostListener);
        client->addCallbacks(&clientListener);
        connection = client->connect(SessionRig::addressOf(*host), 3);
        ASSERT_GE(connection, 0);
        rig.run(100);
        ASSERT_TRUE(client->connected(connection));
    }
};

std::vector<std::uint8_t> gameMessage(std::uint32_t id, std::size_t length) {
    std::vector<std::uint8_t> m(length, std::uint8_t(id));
    std::memcpy(m.data(), &id, 4);
    return m;
}

TEST_F(Sessions, ConnectRequestsReachTheListenersAndEveryOneMayRefuse) {
    EXPECT_EQ(hostListener.log.at(0), "request 0 3");
    EXPECT_EQ(clientListener.log.at(0), "result 0 yes");
    NetworkSession& third = rig.add();
    Listener refusing;
    refusing.refuse = 1;
    host->addCallbacks(&refusing);
    Listener thirdListener;
    third.addCallbacks(&thirdListener);
    third.connect(SessionRig::addressOf(*host), 4);
    rig.run(100);
    EXPECT_EQ(thirdListener.log, std::vector<std::string>{"result 0 no"});
    EXPECT_EQ(host->connectionCount(), 1);
    host->removeCallbacks(&refusing);
}

TEST_F(Sessions, MessagesOfAFrameArriveInOrderEachKindInItsPacket) {
    for (int i = 0; i < 5; ++i) {
        const auto m = gameMessage(1000 + i, 8);
        ASSERT_TRUE(client->queueGameMessage(m.data(), m.size(), i % 2 ? NetworkSession::Reliable : 0));
    }
    rig.frame();
    ASSERT_EQ(hostListener.messages.size(), 5u);
    // Unreliable first, then reliable, each in queueing order.
    const std::uint32_t order[] = {1000, 1002, 1004, 1001, 1003};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Message({1, 8, hostListener.messages[i].data()}).gameId(), order[i]);
    EXPECT_EQ(clientListener.sentCounts, (std::vector<std::size_t>{3, 2}));
}

TEST_F(Sessions, MoreThan254MessagesOrAFullPacketStartANewPacket) {
    for (int i = 0; i < 600; ++i) {
        const std::uint8_t m[2] = {std::uint8_t(i), std::uint8_t(i >> 8)};
        ASSERT_TRUE(client->queueMessage(5, m, 2, NetworkSession::Reliable));
    }
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(client->queueGameMessage(gameMessage(7, 200).data(), 200, 0));
    rig.run(200);
    ASSERT_EQ(hostListener.messages.size(), 620u);
    for (std::size_t c : clientListener.sentCounts)
        EXPECT_LE(c, 254u);
    int reliableSeen = 0;
    for (std::size_t i = 0; i < hostListener.messages.size(); ++i)
        if (hostListener.types[i] == 5) {
            const auto& m = hostListener.messages[i];
            EXPECT_EQ(m[0] | m[1] << 8, reliableSeen);
            ++reliableSeen;
        }
    EXPECT_EQ(reliableSeen, 600);
}

TEST_F(Sessions, QueueingRefusesWhatCannotBeSent) {
    std::vector<std::uint8_t> big(256, 1);
    EXPECT_FALSE(client->queueMessage(1, big.data(), 256, 0));
    EXPECT_FALSE(client->queueMessage(0, big.data(), 4, 0));
    EXPECT_FALSE(client->queueMessage(0x80, big.data(), 4, 0));
    EXPECT_TRUE(client->queueMessage(1, big.data(), 255, 0));
    EXPECT_FALSE(client->sendToConnection(9, big.data(), 4, 0)); // no such connection
    EXPECT_FALSE(client->sendRawBroadcast(big.data(), MaxPayload, NetworkSession::Raw));
}

TEST_F(Sessions, RegisteredTypesGoToTheirObjectUnlessItTakesNoMessages) {
    Peer taking, deaf;
    deaf.flags &= ~NetworkObject::ReceivesMessages;
    ASSERT_TRUE(host->registerObjectType(&taking));
    ASSERT_TRUE(host->registerObjectType(&deaf));
    EXPECT_EQ(taking.typeNumber, 2);
    EXPECT_EQ(deaf.typeNumber, 3);
    const std::uint8_t m[3] = {1, 2, 3};
    client->queueMessage(2, m, 3, 0);
    client->queueMessage(3 | 0x80, m, 3, 0);
    client->queueMessage(9, m, 3, 0); // no object
    rig.frame();
    EXPECT_EQ(taking.got.size(), 1u);
    EXPECT_EQ(hostListener.types, (std::vector<int>{3 | 0x80, 9}));
    host->unregisterObjectType(&taking);
    host->unregisterObjectType(&deaf);
    EXPECT_EQ(host->objectOfType(2), nullptr);
}

TEST_F(Sessions, ARawPacketGoesOnlyToTheRawListeners) {
    ASSERT_TRUE(client->sendRawBroadcast("abc", 3, NetworkSession::Raw | NetworkSession::Reliable));
    rig.frame();
    EXPECT_EQ(hostListener.log.back(), "raw abc");
    EXPECT_TRUE(hostListener.messages.empty());
    EXPECT_TRUE(client->sendRawBroadcast("abc", 3, 0)); // without the flag: nothing
}

TEST_F(Sessions, TheThrottledChannelKeepsToItsWindowAndDeliversTheRestLater) {
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(client->queueMessage(4, gameMessage(i, 250).data(), 250, NetworkSession::Throttled));
    rig.frame();
    const std::size_t first = hostListener.messages.size();
    EXPECT_GT(first, 0u);
    EXPECT_LE(first * 252, NetworkSession::ThrottleWindowBytes);
    rig.run(3000);
    EXPECT_EQ(hostListener.messages.size(), 30u);
}

TEST_F(Sessions, ProbesMeasureTheRoundTrip) {
    client->latencyEnabled = true;
    rig.run(5200);
    ASSERT_FALSE(clientListener.latencies.empty());
    for (float ms : clientListener.latencies) {
        EXPECT_GE(ms, 0.0f);
        EXPECT_LE(ms, 2 * 33.0f);
    }
    // The host answered without measuring anything.
    EXPECT_TRUE(hostListener.latencies.empty());
}

TEST_F(Sessions, ADamagedPacketDeliversWhatIsWholeAndNoMore) {
    const std::uint8_t packet[] = {3, 1, 4, 9, 0, 0, 0, 1, 200, 1, 2};
    host->parsePacket(0, packet, sizeof packet);
    EXPECT_EQ(hostListener.messages.size(), 1u);
    EXPECT_EQ(host->malformedPackets, 1u);
    const std::uint8_t empty[] = {0, 1, 2};
    host->parsePacket(0, empty, sizeof empty);
    EXPECT_EQ(hostListener.messages.size(), 1u);
    // A short probe is not echoed (its fields are not there).
    const std::uint8_t probe[] = {1, 1, 6, 4, 0x80, 0x10, 0, 0, 0};
    host->parsePacket(0, probe, sizeof probe);
}

TEST_F(Sessions, ConnectingToItselfOrWhileClosedFails) {
    NetworkAddress self = SessionRig::addressOf(*client);
    client->localAddress = self;
    EXPECT_EQ(client->connect(self, 1), -1);
    NetworkSession closed;
    EXPECT_EQ(closed.connect(SessionRig::addressOf(*host), 1), -1);
    EXPECT_FALSE(closed.queueMessage(1, "abcd", 4, NetworkSession::Throttled));
}

TEST_F(Sessions, ALostPeerIsReported) {
    client->disconnect(connection);
    rig.frame();
    EXPECT_EQ(hostListener.log.back(), "lost 0");
    EXPECT_EQ(host->connectionCount(), 0);
}

TEST_F(Sessions, EachFlushCallsTheSendsOfDueObjectsWhenAsked) {
    Peer p;
    host->registerObjectType(&p);
    p.flags |= NetworkObject::SendDue;
    host->flush();
    EXPECT_EQ(p.sends, 0);
    host->options |= NetworkSession::OptionObjectSends;
    host->flush();
    EXPECT_EQ(p.sends, 1);
    host->unregisterObjectType(&p);
}

// The transports' own threads and the session's service thread flush while the main thread
// waits; its tick ends the service thread and takes over.
TEST(SessionServiceThread, FlushesWhileTheGameLoadsAndEndsJoinedAtTheTick) {
    NetworkSession a, b;
    a.init(59);
    b.init(59);
    NetworkSession::Settings s;
    s.port = 0;
    s.bindIp = platform::LoopbackIPv4;
    ASSERT_TRUE(a.open(1, s));
    ASSERT_TRUE(b.open(1, s));
    Listener la, lb;
    a.addCallbacks(&la);
    b.addCallbacks(&lb);
    const int c = b.connect(SessionRig::addressOf(a), 1);
    ASSERT_GE(c, 0);
    ASSERT_TRUE(a.startServiceThread());
    ASSERT_TRUE(b.startServiceThread());
    EXPECT_TRUE(a.serviceThreadRunning());
    // Only the transports' state is read here: it is guarded; the listeners are not.
    for (int i = 0; i < 2000 && !b.connected(c); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(b.connected(c));
    b.tick(0.0f); // ends b's thread: the main thread has the session again
    EXPECT_FALSE(b.serviceThreadRunning());
    for (int i = 0; i < 100; ++i) {
        b.queueGameMessage(gameMessage(3000 + i, 8).data(), 8, NetworkSession::Reliable);
        b.tick(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 2000 && a.transport().pendingEvents() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    a.tick(0.0f);
    EXPECT_FALSE(a.serviceThreadRunning());
    for (int i = 0; i < 400 && la.messages.size() < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        a.tick(0.0f);
    }
    ASSERT_EQ(la.messages.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Message({1, 8, la.messages[i].data()}).gameId(), 3000u + i);
}

} // namespace
