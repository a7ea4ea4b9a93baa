// What the recorder tests share: a listener that keeps every frame playback applies, a
// recorder of one float, one integer and one byte channel, and a game whose clock and
// pause the tests set.
#pragma once

#include "engine/core/game.h"
#include "engine/race/recording_stream.h"
#include "engine/race/vcr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace recorder_testing {

class TestGame : public engine::Game {
public:
    int changeDisplayMode(void*) override { return 1; }
    std::uint32_t now = 1000;

protected:
    std::uint32_t systemTime() const override { return now; }
};

// The values of three channels: a float, an integer and a byte.
struct Sample {
    float f = 0;
    std::int32_t i = 0;
    std::uint8_t b = 0;
    bool operator==(const Sample& other) const {
        // Bit for bit: a replay must give back exactly what was decoded before.
        return std::memcmp(&f, &other.f, 4) == 0 && i == other.i && b == other.b;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Sample& s) {
    return out << "{" << s.f << ", " << s.i << ", " << int{s.b} << "}";
}

struct AppliedFrame {
    float time;
    Sample values;
    bool operator==(const AppliedFrame& other) const {
        return std::memcmp(&time, &other.time, 4) == 0 && values == other.values;
    }
};

inline std::ostream& operator<<(std::ostream& out, const AppliedFrame& f) {
    return out << "@" << f.time << " " << f.values;
}

// Keeps what each applied frame decoded for the first three channels.
class FrameLog : public engine::VCRPlaybackListener {
public:
    void onPlaybackEnded(engine::VCR*) override { ++ended; }
    void onFrameApplied(engine::VCR* vcr) override {
        applied.push_back(
            {vcr->currentFrameTime(), {vcr->channelFloat(0), vcr->channelInt(1), vcr->channelByte(2)}});
    }
    std::vector<AppliedFrame> applied;
    int ended = 0;
};

// A recorder with the three channels over `live`, decoded into `played`.
struct ThreeChannels {
    ThreeChannels(std::uint32_t bufferBytes, bool doubleBuffered, float precision = 10.0f) {
        vcr.setup(3, bufferBytes, doubleBuffered);
        EXPECT_EQ(vcr.addFloatChannel(precision, &live.f, &played.f, 1, -100, 100, 1), 0);
        EXPECT_EQ(vcr.addIntChannel(1.0f, &live.i, &played.i, 2, -1000, 1000, 1), 1);
        EXPECT_EQ(vcr.addByteChannel(&live.b, &played.b, 1), 2);
    }
    // A wandering course: small changes mostly, now and then a jump that needs the escape.
    void step(int n) {
        live.f = 3.0f * static_cast<float>(n % 17) / 7.0f + (n % 40 == 39 ? 90.0f : 0.0f);
        live.i = n * 7 - (n % 50 == 0 ? 5000 : 0);
        live.b = static_cast<std::uint8_t>(n * 13);
    }
    // Plays the whole recording back in one step, each applied frame logged.
    std::vector<AppliedFrame> playAll(bool loop = false) {
        log.applied.clear();
        vcr.startPlayback(&log, loop);
        if (vcr.isPlaying()) vcr.tick(1.0e6f);
        return log.applied;
    }

    engine::VCR vcr;
    Sample live, played;
    FrameLog log;
};

// The exported bytes and their frames, checked as an import would check them.
struct Export {
    std::vector<std::uint8_t> bytes;
    engine::RecordingSummary summary;
    std::vector<engine::RecordingFrame> frames;
    // Byte `at` of frame `frame`'s payload.
    std::uint8_t payload(std::size_t frame, std::size_t at) const {
        return bytes[1 + frames[frame].offset + engine::recording::HeaderBytes + at];
    }
};

inline Export exportOf(const engine::VCR& vcr, bool fromRecordRing) {
    Export out;
    out.bytes.assign(1 + static_cast<std::size_t>(vcr.ringSize()), 0xEE);
    EXPECT_EQ(
        vcr.exportRecording(out.bytes.data(), static_cast<std::uint32_t>(out.bytes.size()), fromRecordRing),
        out.bytes.size());
    std::string error;
    EXPECT_TRUE(engine::readRecording(out.bytes, vcr.ringSize(), vcr.channelShapes(), out.summary, &error,
                                      &out.frames))
        << error;
    return out;
}

} // namespace recorder_testing
