#include "engine/race/network_module_packet_recorder.h"

#include "engine/race/recording_stream.h"
#include "engine/race/tests/recorder_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::NetworkModulePacketRecorder;
using Packet = std::vector<std::uint8_t>;

constexpr float Step = 1.0f / 30.0f;

class Session : public engine::PacketRecorderSession {
public:
    void parsePacket(const std::uint8_t* data, std::int32_t length, std::int32_t connection) override {
        parsed.emplace_back(data, data + length);
        connections.push_back(connection);
    }
    std::vector<Packet> parsed;
    std::vector<std::int32_t> connections;
};

class Listener : public engine::NetworkModulePacketRecorderListener {
public:
    void onPlaybackEnded(NetworkModulePacketRecorder* r) override {
        ++ended;
        if (leaveWhenEnded) r->removeListener(this);
    }
    void onPacketReplayed(NetworkModulePacketRecorder*) override { ++replayed; }
    void onRecordingWrapped(NetworkModulePacketRecorder*) override { ++wrapped; }
    int ended = 0, replayed = 0, wrapped = 0;
    bool leaveWhenEnded = false;
};

Packet packet(int n, std::size_t size) {
    Packet p(size);
    for (std::size_t k = 0; k < size; ++k)
        p[k] = static_cast<std::uint8_t>(n * 31 + static_cast<int>(k));
    return p;
}

void send(NetworkModulePacketRecorder& r, const Packet& p) {
    r.onPacketSent(p.data(), static_cast<std::int32_t>(p.size()));
}

class PacketRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(recorder.init(&session, 64, 4096, 0), 1);
        recorder.addListener(&listener);
    }
    // Every packet the session gets from a replay of the whole recording.
    std::vector<Packet> replay(NetworkModulePacketRecorder& r, Session& s) {
        r.rewind();
        r.startPlayback(false);
        for (int n = 0; n < 400 && r.vcr()->isPlaying() && !r.vcr()->endReached(); ++n)
            r.tick(Step);
        r.tick(Step); // the end is told on the tick after it is reached
        return s.parsed;
    }
    Session session;
    Listener listener;
    NetworkModulePacketRecorder recorder;
};

TEST_F(PacketRecorder, RecordedPacketsComeBackAsReceivedOnesInOrder) {
    std::vector<Packet> recorded;
    send(recorder, packet(0, 10)); // not recording yet
    recorder.startRecording();
    for (int frame = 0; frame < 20; ++frame) {
        for (int k = 0; k < 1 + frame % 3; ++k) {
            const Packet p = packet(frame * 3 + k, 1 + static_cast<std::size_t>((frame * 7 + k) % 64));
            if (k == 1) {
                recorder.onPacketReceived(p.data(), static_cast<std::int32_t>(p.size()));
            } else {
                send(recorder, p);
            }
            recorded.push_back(p);
        }
        recorder.tick(Step);
    }
    send(recorder, packet(99, 65)); // longer than the buffer: dropped
    recorder.setFlags(recorder.flags() & ~NetworkModulePacketRecorder::RecordReceived);
    const Packet ignored = packet(98, 4);
    recorder.onPacketReceived(ignored.data(), 4);
    recorder.stopRecording();
    send(recorder, packet(97, 4));
    recorder.finishRecording();

    EXPECT_EQ(replay(recorder, session), recorded);
    EXPECT_EQ(session.connections, std::vector<std::int32_t>(recorded.size(), 0));
    EXPECT_EQ(listener.replayed, static_cast<int>(recorded.size()));
    EXPECT_GE(listener.ended, 1);

    // Packets of one frame share its time: the recording spans the frames, not the packets.
    const recorder_testing::Export e = recorder_testing::exportOf(*recorder.vcr(), true);
    ASSERT_EQ(e.frames.size(), recorded.size());
    EXPECT_FLOAT_EQ(e.frames.back().time, 19 * Step);
    EXPECT_EQ(e.frames[1].time, e.frames[2].time);
}

TEST_F(PacketRecorder, PlaybackOnlyHandsPacketsOnWhilePlayingBack) {
    recorder.startRecording();
    send(recorder, packet(1, 8));
    recorder.tick(Step);
    send(recorder, packet(2, 8));
    recorder.finishRecording();
    recorder.startPlayback(true);
    ASSERT_EQ(session.parsed.size(), 1u);
    recorder.stopPlayback();
    recorder.tick(Step);
    EXPECT_EQ(session.parsed.size(), 1u);
    EXPECT_FALSE(recorder.isPlayingBack());
}

TEST_F(PacketRecorder, ListenersHearTheLoopAndTheWrap) {
    Listener second;
    second.leaveWhenEnded = true;
    recorder.addListener(&second);
    EXPECT_EQ(recorder.addListener(&second), 0);

    NetworkModulePacketRecorder small;
    Listener wraps;
    Session quiet;
    ASSERT_EQ(small.init(&quiet, 64, 400, 0), 1);
    small.addListener(&wraps);
    small.startRecording();
    for (int n = 0; n < 40; ++n) {
        send(small, packet(n, 40));
        small.tick(Step);
    }
    EXPECT_GT(wraps.wrapped, 0);

    recorder.startRecording();
    for (int n = 0; n < 3; ++n) {
        send(recorder, packet(n, 8));
        recorder.tick(Step);
    }
    recorder.finishRecording();
    recorder.startPlayback(true);
    for (int n = 0; n < 12; ++n)
        recorder.tick(Step);
    EXPECT_GE(listener.ended, 2) << "each loop";
    EXPECT_EQ(second.ended, 1) << "it left when first told";
    EXPECT_EQ(listener.wrapped, 0);
    EXPECT_GT(session.parsed.size(), 6u);
}

TEST_F(PacketRecorder, AGhostSaveReplaysThroughAnotherRecorderAndADamagedOneReachesNoParser) {
    std::vector<Packet> recorded;
    recorder.startRecording();
    for (int n = 0; n < 30; ++n) {
        recorded.push_back(packet(n, 5 + static_cast<std::size_t>(n)));
        send(recorder, recorded.back());
        recorder.tick(Step);
    }
    recorder.finishRecording();
    std::vector<std::uint8_t> save(1 + recorder.vcr()->ringSize());
    ASSERT_EQ(recorder.vcr()->exportRecording(save.data(), static_cast<std::uint32_t>(save.size()), false),
              save.size());

    Session ghostSession;
    NetworkModulePacketRecorder ghost;
    ASSERT_EQ(ghost.init(&ghostSession, 64, 4096, 0), 1);
    ASSERT_EQ(ghost.vcr()->importRecording(save.data(), static_cast<std::uint32_t>(save.size())), 1);
    EXPECT_EQ(replay(ghost, ghostSession), recorded);

    // A save whose packet is longer than the recorder's buffer never reaches the parser.
    engine::RecordingWriter w;
    w.keyFrame(0.1f);
    w.blob(packet(0, 65));
    const std::vector<std::uint8_t> forged = w.exported(engine::recording::TagRecordRing, 4096);
    Session victimSession;
    NetworkModulePacketRecorder victim;
    ASSERT_EQ(victim.init(&victimSession, 64, 4096, 0), 1);
    EXPECT_EQ(victim.vcr()->importRecording(forged.data(), static_cast<std::uint32_t>(forged.size())), 0);
    EXPECT_TRUE(replay(victim, victimSession).empty());
}

TEST(PacketRecorderSetUp, ARingThatCannotHoldTwoPacketsIsRefused) {
    NetworkModulePacketRecorder recorder;
    Session session;
    EXPECT_EQ(recorder.init(&session, 1024, 2000, 0), 0);
    EXPECT_EQ(recorder.init(&session, 1024, 2 * (8 + 4 + 1024), 0), 1);
    EXPECT_EQ(recorder.init(&session, 1024, 2 * (8 + 4 + 1024), 1), 0) << "half of it per ring";
    EXPECT_EQ(recorder.bufferSize(), 1024u);
    EXPECT_EQ(recorder.flags(),
              NetworkModulePacketRecorder::RecordSent | NetworkModulePacketRecorder::RecordReceived);
}

// A tree lets a node's children go before the node's destructor runs: a recorder playing
// back stops its VCR while the VCR still stands.
TEST(PacketRecorderSetUp, ARecorderTheTreeLetsGoWhilePlayingBackStopsFirst) {
    Session session;
    auto* parent = new engine::GameObject(true);
    auto* recorder = new NetworkModulePacketRecorder();
    parent->addChild(recorder, engine::EventAll);
    ASSERT_EQ(recorder->init(&session, 64, 4096, 0), 1);
    recorder->startRecording();
    const std::uint8_t packet[4] = {1, 2, 3, 4};
    recorder->onPacketSent(packet, 4);
    recorder->tick(0.1f);
    recorder->finishRecording();
    recorder->rewind();
    recorder->startPlayback(true);
    parent->release();
}

} // namespace
