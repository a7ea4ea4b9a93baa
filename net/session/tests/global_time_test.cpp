#include "net/session/global_time.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace net;
using net::testing::SessionRig;

struct Clocks : ::testing::Test {
    SessionRig rig;
    NetworkSession* host = nullptr;
    NetworkGlobalTime hostClock, clientClock[2];
    int connection[2] = {-1, -1};
    void SetUp() override {
        host = &rig.add();
        hostClock.init(host);
        for (int i = 0; i < 2; ++i) {
            NetworkSession& c = rig.add();
            clientClock[i].init(&c);
            connection[i] = c.connect(SessionRig::addressOf(*host), 1);
        }
        rig.run(100);
    }
    void frame(float dt) {
        rig.frame(std::uint32_t(dt * 1000.0f + 0.5f));
        hostClock.tick(dt);
        for (auto& c : clientClock)
            c.tick(dt);
    }
};

TEST_F(Clocks, AClientTakesTheHostsTimeWithinAFrame) {
    // The host started two seconds earlier.
    hostClock.localClockMs = 2000.0;
    for (int i = 0; i < 2; ++i)
        clientClock[i].setServerConnection(connection[i]);
    for (int i = 0; i < 10; ++i)
        frame(1.0f / 30.0f);
    for (auto& c : clientClock) {
        EXPECT_TRUE(c.synced());
        EXPECT_NEAR(c.getGlobalTime(), hostClock.getGlobalTime(), 0.05);
    }
    // Both requests were answered in the host's tick, one reply each.
    EXPECT_EQ(hostClock.repliesSent, 2u);
}

TEST_F(Clocks, TheClockKeepsTheFractionOfEveryFrame) {
    // 1/60 s frames: a whole-millisecond clock would lose 2/3 ms each frame (4% slow).
    for (int i = 0; i < 3600; ++i)
        hostClock.tick(1.0f / 60.0f);
    EXPECT_NEAR(hostClock.getGlobalTime(), 60.0, 0.01);
}

TEST_F(Clocks, TheOffsetIsWorkedOutAsNtpDoes) {
    NetworkSession& s = *rig.sessions[1];
    (void)s;
    clientClock[0].setServerConnection(connection[0]);
    clientClock[0].localClockMs = 10000.0;
    // Host 2000 ms ahead, 50 ms each way: t1 = 9900 client, t2 = 11950, t3 = 11950, t4 = 10000.
    std::uint32_t w[6] = {TimeMessage, 9900, 11950, 11950, 0, 0x80};
    std::uint8_t payload[24];
    std::memcpy(payload, w, 24);
    std::uint8_t packet[2 + 24 + 1] = {1, 1, 24};
    std::memcpy(packet + 3, payload, 24);
    s.parsePacket(connection[0], packet, 27);
    EXPECT_TRUE(clientClock[0].synced());
    EXPECT_NEAR(clientClock[0].offsetSeconds, 2.0, 1e-9);
    // A reply from another connection than the host's is not taken.
    clientClock[0].resetSync();
    s.parsePacket(connection[0] + 1, packet, 27);
    EXPECT_FALSE(clientClock[0].synced());
    // Nor one of the wrong length.
    packet[2] = 20;
    s.parsePacket(connection[0], packet, 23);
    EXPECT_FALSE(clientClock[0].synced());
}

TEST_F(Clocks, ARequestArrivingTwiceIsAnsweredOnce) {
    std::uint32_t w[6] = {TimeMessage, 100, 0, 0, 0, 0x41};
    std::uint8_t packet[27] = {1, 1, 24};
    std::memcpy(packet + 3, w, 24);
    host->parsePacket(0, packet, 27);
    host->parsePacket(0, packet, 27);
    hostClock.tick(0.01f);
    EXPECT_EQ(hostClock.repliesSent, 1u);
}

// Unanswered, a client asks each second; once answered, once a minute.
TEST_F(Clocks, RequestsGoOutEachSecondUntilAnsweredThenOnceAMinute) {
    clientClock[0].setServerConnection(connection[0]);
    for (int i = 0; i < 30 * 5; ++i)
        clientClock[0].tick(1.0f / 30.0f);
    // At once, then after 1, 2, 3 and 4 s: no host answered.
    EXPECT_FALSE(clientClock[0].synced());
    EXPECT_EQ(clientClock[0].requestCounter, 6);
    for (int i = 0; i < 10; ++i)
        frame(1.0f / 30.0f);
    ASSERT_TRUE(clientClock[0].synced());
    const int answered = clientClock[0].requestCounter;
    for (int i = 0; i < 30 * 125; ++i)
        clientClock[0].tick(1.0f / 30.0f);
    // At 60 s and 120 s.
    EXPECT_EQ(clientClock[0].requestCounter, answered + 2);
}

} // namespace
