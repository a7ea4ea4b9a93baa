#include "net/modules/racer_replication.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace net;
using net::testing::SessionRig;

RacerState stateOf(std::uint8_t slot, float t) {
    RacerState s;
    s.slot = slot;
    s.lap = 2;
    s.raceTime = t;
    s.position[0] = 10.0f + t;
    s.position[1] = -3.5f;
    s.position[2] = 1000.25f * float(slot + 1);
    s.speed = 21.0f;
    // A quarter turn about the vertical, moving along x.
    s.orientation[1] = std::sqrt(0.5f);
    s.orientation[3] = std::sqrt(0.5f);
    s.velocity[0] = 21.0f;
    return s;
}

TEST(RacerState, RoundTripsAndRefusesWhatNoRacerIs) {
    std::uint8_t bytes[RacerStateSize];
    const RacerState s = stateOf(5, 12.5f);
    ASSERT_TRUE(writeRacerState(s, bytes));
    RacerState back;
    ASSERT_TRUE(readRacerState(bytes, sizeof bytes, back));
    EXPECT_EQ(back.slot, 5);
    EXPECT_EQ(back.lap, 2);
    EXPECT_EQ(back.raceTime, 12.5f);
    EXPECT_EQ(back.position[2], s.position[2]);
    EXPECT_EQ(back.speed, 21.0f);
    EXPECT_FLOAT_EQ(back.orientation[1], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(back.orientation[3], std::sqrt(0.5f));
    EXPECT_EQ(back.velocity[0], 21.0f);
    EXPECT_FALSE(readRacerState(bytes, sizeof bytes - 1, back)) << "short";
    EXPECT_FALSE(readRacerState(nullptr, sizeof bytes, back));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (*spoil)(RacerState&, float, float);
    };
    const Case cases[] = {
        {"slot 6", [](RacerState& r, float, float) { r.slot = 6; }},
        {"slot 255", [](RacerState& r, float, float) { r.slot = 255; }},
        {"NaN position", [](RacerState& r, float n, float) { r.position[1] = n; }},
        {"infinite time", [](RacerState& r, float, float i) { r.raceTime = i; }},
        {"negative time", [](RacerState& r, float, float) { r.raceTime = -1.0f; }},
        {"NaN speed", [](RacerState& r, float n, float) { r.speed = n; }},
        {"out of reach", [](RacerState& r, float, float) { r.position[0] = 2.0e6f; }},
        {"NaN orientation", [](RacerState& r, float n, float) { r.orientation[2] = n; }},
        {"zero orientation", [](RacerState& r, float, float) { r.orientation[1] = r.orientation[3] = 0.0f; }},
        {"orientation far from unit", [](RacerState& r, float, float) { r.orientation[0] = 1.0f; }},
        {"infinite velocity", [](RacerState& r, float, float i) { r.velocity[2] = -i; }},
        {"velocity out of reach", [](RacerState& r, float, float) { r.velocity[1] = 3.0e6f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RacerState bad = s;
        c.spoil(bad, nan, inf);
        std::uint8_t out[RacerStateSize];
        EXPECT_FALSE(writeRacerState(bad, out)) << "not sent";
        // The same damage from the wire: the good bytes with the field overwritten.
        ASSERT_TRUE(writeRacerState(s, out));
        out[0] = bad.slot;
        // Every float of the state follows the next from byte 2 on.
        const float f[12] = {bad.raceTime,       bad.position[0],    bad.position[1],    bad.position[2],
                             bad.speed,          bad.orientation[0], bad.orientation[1], bad.orientation[2],
                             bad.orientation[3], bad.velocity[0],    bad.velocity[1],    bad.velocity[2]};
        for (int i = 0; i < 12; ++i) {
            std::uint32_t w = 0;
            std::memcpy(&w, &f[i], 4);
            for (int b = 0; b < 4; ++b)
                out[2 + 4 * i + b] = std::uint8_t(w >> (8 * b));
        }
        EXPECT_FALSE(readRacerState(out, sizeof out, back)) << "not taken";
    }
}

// Two machines on loopback, slot 0 the host's and slot 1 the client's: each hears the
// other's racer about ten times a second, and a state of a slot its sender does not own is
// dropped.
TEST(RacerReplication, EachMachineHearsTheRacerTheOtherOwnsAndOnlyFromItsOwner) {
    SessionRig rig;
    NetworkSession& a = rig.add();
    NetworkSession& b = rig.add();
    RacerReplication ra(a), rb(b);
    ASSERT_TRUE(ra.registered());
    ASSERT_TRUE(rb.registered());
    EXPECT_EQ(ra.typeNumber, rb.typeNumber) << "the same type on every machine";
    a.connect(SessionRig::addressOf(b), 1);
    rig.run(100);
    ASSERT_EQ(a.connectionCount(), 1);
    ASSERT_EQ(b.connectionCount(), 1);
    float time = 0.0f;
    std::uint8_t claimB = 1;
    ra.localRacer = [&](RacerState& s) {
        s = stateOf(0, time);
        return true;
    };
    rb.localRacer = [&](RacerState& s) {
        s = stateOf(claimB, time);
        return true;
    };
    ra.slotOf = [](int connection) { return connection == 0 ? 1 : -1; };
    rb.slotOf = [](int connection) { return connection == 0 ? 0 : -1; };
    int heardOnA = 0;
    ra.heard = [&](const RacerState& s, int connection) {
        ++heardOnA;
        EXPECT_EQ(connection, 0);
        EXPECT_EQ(s.slot, 1);
    };
    for (int i = 0; i < 90; ++i) {
        time += 1.0f / 30.0f;
        ra.update(1.0f / 30.0f);
        rb.update(1.0f / 30.0f);
        rig.frame();
    }
    rig.frame();
    EXPECT_GE(ra.sent, 29u);
    EXPECT_LE(ra.sent, 31u) << "ten a second, never twice a frame";
    EXPECT_EQ(rb.heardCount[0], ra.sent);
    EXPECT_EQ(ra.heardCount[1], rb.sent);
    EXPECT_EQ(heardOnA, int(rb.sent));
    EXPECT_NEAR(ra.last[1].raceTime, time, 0.15f);
    EXPECT_EQ(ra.last[1].position[2], 2000.5f);
    // The client claims the host's slot: the host drops it.
    claimB = 0;
    const std::uint64_t before = ra.refused;
    for (int i = 0; i < 30; ++i) {
        rb.update(1.0f / 30.0f);
        rig.frame();
    }
    EXPECT_GT(ra.refused, before);
    EXPECT_EQ(ra.heardCount[0], 0u) << "nobody speaks for the host's racer but the host";
    // A damaged state under the object's type is the object's, and dropped.
    const std::uint8_t cut[] = {1, 2, 3};
    a.queueMessage(std::uint8_t(ra.typeNumber), cut, sizeof cut, 0);
    const std::uint64_t refusedOnB = rb.refused;
    rig.frame();
    rig.frame();
    EXPECT_EQ(rb.refused, refusedOnB + 1);
}

} // namespace
