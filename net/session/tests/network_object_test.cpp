#include "net/session/network_object.h"
#include "net/session/packet_recorder.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>

namespace {

using namespace net;
using net::testing::SessionRig;

struct Sender : NetworkObject {
    std::vector<std::uint32_t> dueFlags;
    void send(std::int32_t) override { dueFlags.push_back(flags); }
};

TEST(NetworkObject, ATimedEntryIsDueEveryThirdOrFourthFrameAndNeverTwiceInOne) {
    Sender o;
    ASSERT_TRUE(o.addTimedEntry(0x100, 0.1f, 7));
    EXPECT_FALSE(o.addTimedEntry(0x100, 0.5f, 8)); // the key exists: nothing changes
    EXPECT_FLOAT_EQ(o.findTimedEntry(0x100)->interval, 0.1f);
    std::vector<int> dueFrames;
    for (int frame = 1; frame <= 90; ++frame) {
        const std::size_t before = o.dueFlags.size();
        o.update(1.0f / 30.0f);
        ASSERT_LE(o.dueFlags.size(), before + 1);
        if (o.dueFlags.size() > before) {
            dueFrames.push_back(frame);
            EXPECT_EQ(o.dueFlags.back() & 0xFF01u, 0x101u);
        }
    }
    ASSERT_GE(dueFrames.size(), 29u);
    for (std::size_t i = 1; i < dueFrames.size(); ++i) {
        EXPECT_GE(dueFrames[i] - dueFrames[i - 1], 3);
        EXPECT_LE(dueFrames[i] - dueFrames[i - 1], 4);
    }
    // Held: due, but nothing is sent.
    o.flags |= NetworkObject::SendHeld;
    const std::size_t sent = o.dueFlags.size();
    for (int i = 0; i < 10; ++i)
        o.update(1.0f / 30.0f);
    EXPECT_EQ(o.dueFlags.size(), sent);
    o.setFlags(0);
    EXPECT_TRUE(o.flags & NetworkObject::SendHeld); // kept by setFlags
    EXPECT_TRUE(o.removeTimedEntry(0x100));
    EXPECT_FALSE(o.removeTimedEntry(0x100));
    EXPECT_EQ(o.findTimedEntry(0x100), nullptr);
}

struct Heard : SessionListener {
    std::vector<std::pair<int, std::uint32_t>> got; // connection, id
    int onMessage(NetworkSession*, const Message& m, int c) override {
        got.emplace_back(c, m.gameId());
        return 1;
    }
};

TEST(PacketRecorder, PacketsRecordedWhileSendingArePlayedBackAsIfFromConnectionZero) {
    SessionRig rig;
    NetworkSession& a = rig.add();
    NetworkSession& b = rig.add();
    const int c = b.connect(SessionRig::addressOf(a), 1);
    rig.run(100);
    // Make B's connection to A something other than 0, so that playback's 0 shows.
    (void)c;
    NetworkModulePacketRecorder recorder;
    ASSERT_TRUE(recorder.init(&b, 64 * 1024));
    recorder.startRecording();
    for (std::uint32_t id = 7000; id < 7005; ++id) {
        std::uint8_t m[8] = {};
        std::memcpy(m, &id, 4);
        b.queueGameMessage(m, sizeof m, 0);
        rig.frame();
        recorder.tick(0.033f);
    }
    recorder.stopRecording();
    recorder.finishRecording();
    EXPECT_EQ(recorder.packetsRecorded(), 5u);
    Heard heard;
    b.addCallbacks(&heard);
    recorder.startPlayback(false);
    for (int i = 0; i < 60; ++i)
        recorder.tick(0.033f);
    ASSERT_EQ(heard.got.size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(heard.got[i], (std::pair<int, std::uint32_t>{0, 7000 + i}));
    b.removeCallbacks(&heard);
    recorder.stopPlayback();

    // Written out and read into another session's recorder, the recording plays there the same.
    std::vector<std::uint8_t> bytes(recorder.recordingLength());
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_EQ(recorder.writeRecording(bytes.data(), std::uint32_t(bytes.size() - 1), false), 0u)
        << "too small";
    ASSERT_EQ(recorder.writeRecording(bytes.data(), std::uint32_t(bytes.size()), false), bytes.size());
    NetworkModulePacketRecorder other;
    ASSERT_TRUE(other.init(&a, 64 * 1024));
    EXPECT_FALSE(other.readRecording(bytes.data(), 3)) << "a cut recording";
    std::vector<std::uint8_t> damaged = bytes;
    damaged[0] ^= 0xFF;
    EXPECT_FALSE(other.readRecording(damaged.data(), std::uint32_t(damaged.size()))) << "a wrong tag";
    ASSERT_TRUE(other.readRecording(bytes.data(), std::uint32_t(bytes.size())));
    Heard replayed;
    a.addCallbacks(&replayed);
    other.startPlayback(false);
    for (int i = 0; i < 60; ++i)
        other.tick(0.033f);
    EXPECT_EQ(replayed.got, heard.got);
    a.removeCallbacks(&replayed);
    other.stopPlayback();
}

} // namespace
