// What comes out of the mix, read back from the wave-file writer.
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_result.h"
#include "wave_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {
namespace {

using test::WaveOutput;
using test::WaveRecording;

constexpr double Pi = 3.14159265358979323846;
constexpr float Amplitude = 0.5f;
constexpr float Silence = 0.002f;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

// A sine tone of `hz` written into [offset, offset + bytes) of a buffer, continuing the
// phase from sample `firstSample`.
void writeTone(SoundBuffer& buffer, std::uint32_t offset, std::uint32_t bytes, double hz,
               std::uint64_t firstSample, bool leftOnly = false) {
    SoundLockRegion region;
    ASSERT_EQ(buffer.lock(offset, bytes, &region), SoundOk);
    const SoundFormat& format = buffer.format();
    std::uint64_t sample = firstSample;
    auto fill = [&](std::uint8_t* data, std::uint32_t size) {
        auto* pcm = reinterpret_cast<std::int16_t*>(data);
        for (std::uint32_t frame = 0; frame < size / format.blockAlign(); ++frame, ++sample) {
            const double value =
                Amplitude * std::sin(2.0 * Pi * hz * static_cast<double>(sample) / format.sampleRate);
            for (std::uint32_t c = 0; c < format.channels; ++c)
                pcm[frame * format.channels + c] =
                    (leftOnly && c == 1) ? 0 : static_cast<std::int16_t>(value * 32767);
        }
    };
    fill(region.first, region.firstBytes);
    if (region.second) fill(region.second, region.secondBytes);
    ASSERT_EQ(buffer.unlock(region), SoundOk);
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        WaveOutput::instance();
        open();
    }
    void open() {
        device = SoundDevice::create(nullptr, &result);
        ASSERT_NE(device, nullptr) << "sound device: " << result;
    }
    std::unique_ptr<SoundBuffer> tone(std::uint32_t flags, SoundFormat format, double seconds, double hz,
                                      bool leftOnly = false) {
        std::unique_ptr<SoundBuffer> buffer;
        const auto bytes = static_cast<std::uint32_t>(seconds * format.sampleRate) * format.blockAlign();
        EXPECT_EQ(device->createBuffer({flags, bytes, format}, &buffer), SoundOk);
        if (buffer) writeTone(*buffer, 0, bytes, hz, 0, leftOnly);
        return buffer;
    }
    // Releases the device, which completes the file, and reads it.
    WaveRecording record() {
        buffers.clear();
        device.reset();
        WaveRecording recording;
        EXPECT_TRUE(WaveOutput::instance().read(&recording));
        return recording;
    }
    // The levels of the middle half of the one stretch of sound.
    test::ChannelLevels steadyLevels(const WaveRecording& recording) {
        std::size_t begin = 0, end = 0;
        if (!recording.activeSpan(Silence, &begin, &end)) return {};
        const std::size_t quarter = (end - begin) / 4;
        return test::rmsLevels(recording, begin + quarter, end - quarter);
    }
    // The levels of the middle half of each stretch of sound.
    std::vector<test::ChannelLevels> segmentLevels(const WaveRecording& recording) {
        std::vector<test::ChannelLevels> levels;
        for (const auto& [begin, end] : test::soundSegments(recording, Silence, recording.sampleRate / 20)) {
            const std::size_t quarter = (end - begin) / 4;
            levels.push_back(test::rmsLevels(recording, begin + quarter, end - quarter));
        }
        return levels;
    }

    std::int32_t result = 0;
    std::unique_ptr<SoundDevice> device;
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
};

TEST_F(SoundOutputTest, VolumeAndPanSetLevelAndBalance) {
    struct Case {
        std::int32_t volume;
        std::int32_t pan;
    };
    const Case cases[] = {{0, 0}, {-600, 0}, {-2000, 0}, {0, SoundPanLeft}, {0, SoundPanRight}, {0, -3000}};
    std::vector<test::ChannelLevels> levels;
    for (const Case& c : cases) {
        if (!device) open();
        auto buffer =
            tone(SoundBufferStatic | SoundBufferCtrlVolume | SoundBufferCtrlPan, {1, 44100, 16}, 0.25, 441);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->setVolume(c.volume), SoundOk);
        ASSERT_EQ(buffer->setPan(c.pan), SoundOk);
        ASSERT_EQ(buffer->play(0, 0), SoundOk);
        sleepMs(350);
        buffers.push_back(std::move(buffer));
        levels.push_back(steadyLevels(record()));
    }
    // DirectSound's pan law: the pan, in hundredths of a decibel, attenuates the far channel
    // (the left one for a pan to the right) by |pan| / 100 dB, and the near channel stays at
    // full level. A centred mono sound is therefore at full level in both channels, as loud
    // as each channel of a stereo sound (its RMS is the tone's, Amplitude / sqrt 2).
    const auto& centre = levels[0];
    EXPECT_NEAR(centre.left, Amplitude / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(decibels(centre.left / centre.right), 0.0, 0.2);
    EXPECT_NEAR(decibels(levels[1].left / centre.left), -6.0, 0.3);
    EXPECT_NEAR(decibels(levels[2].left / centre.left), -20.0, 0.3);
    EXPECT_LT(levels[3].right, levels[3].left * 0.001); // -100 dB: silence
    EXPECT_NEAR(levels[3].left, centre.left, centre.left * 0.02);
    EXPECT_LT(levels[4].left, levels[4].right * 0.001);
    EXPECT_NEAR(levels[4].right, centre.right, centre.right * 0.02);
    EXPECT_NEAR(levels[5].left, centre.left, centre.left * 0.02);
    EXPECT_NEAR(decibels(levels[5].right / levels[5].left), -30.0, 0.3);
}

TEST_F(SoundOutputTest, StereoBufferPansByAttenuatingTheFarChannel) {
    auto buffer = tone(SoundBufferStatic | SoundBufferCtrlPan, {2, 44100, 16}, 0.25, 441);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->setPan(2000), SoundOk);
    ASSERT_EQ(buffer->play(0, 0), SoundOk);
    sleepMs(350);
    buffers.push_back(std::move(buffer));
    const auto levels = steadyLevels(record());
    EXPECT_NEAR(levels.right, Amplitude / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(decibels(levels.left / levels.right), -20.0, 0.3);
}

TEST_F(SoundOutputTest, StereoBufferKeepsItsChannelsAtFullLevel) {
    auto buffer = tone(SoundBufferStatic | SoundBufferCtrlVolume, {2, 44100, 16}, 0.25, 441, true);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->play(0, 0), SoundOk);
    sleepMs(350);
    buffers.push_back(std::move(buffer));
    const auto levels = steadyLevels(record());
    EXPECT_NEAR(levels.left, Amplitude / std::sqrt(2.0), 0.01);
    EXPECT_LT(levels.right, 0.001);
}

TEST_F(SoundOutputTest, FrequencyChangesThePitch) {
    struct Case {
        std::uint32_t hz;
        double expected;
    };
    const Case cases[] = {{SoundFrequencyOriginal, 441.0}, {44100, 882.0}, {11025, 220.5}};
    for (const Case& c : cases) {
        if (!device) open();
        auto buffer = tone(SoundBufferStatic | SoundBufferCtrlFrequency, {1, 22050, 16}, 1.0, 441);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->setFrequency(c.hz), SoundOk);
        std::uint32_t hz = 0;
        ASSERT_EQ(buffer->getFrequency(&hz), SoundOk);
        EXPECT_EQ(hz, c.hz == SoundFrequencyOriginal ? 22050u : c.hz);
        ASSERT_EQ(buffer->play(0, SoundPlayLooping), SoundOk);
        sleepMs(250);
        buffers.push_back(std::move(buffer));
        const WaveRecording recording = record();
        std::size_t begin = 0, end = 0;
        ASSERT_TRUE(recording.activeSpan(Silence, &begin, &end));
        EXPECT_NEAR(test::dominantFrequency(recording, begin, end), c.expected, c.expected * 0.01) << c.hz;
    }
}

TEST_F(SoundOutputTest, OneShotEndsAndRewindsWhileLoopPlaysUntilStopped) {
    auto once = tone(SoundBufferStatic, {1, 44100, 16}, 0.1, 441);
    ASSERT_NE(once, nullptr);
    ASSERT_EQ(once->play(0, 0), SoundOk);
    std::uint32_t status = 0;
    ASSERT_EQ(once->getStatus(&status), SoundOk);
    EXPECT_EQ(status & SoundStatusPlaying, SoundStatusPlaying);
    sleepMs(300);
    ASSERT_EQ(once->getStatus(&status), SoundOk);
    EXPECT_EQ(status, 0u);
    std::uint32_t position = 1;
    ASSERT_EQ(once->getCurrentPosition(&position, nullptr), SoundOk);
    EXPECT_EQ(position, 0u);

    auto loop = tone(SoundBufferStatic, {1, 44100, 16}, 0.1, 441);
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(loop->play(0, SoundPlayLooping), SoundOk);
    sleepMs(400);
    ASSERT_EQ(loop->getStatus(&status), SoundOk);
    EXPECT_EQ(status, SoundStatusPlaying | SoundStatusLooping);
    ASSERT_EQ(loop->stop(), SoundOk);
    ASSERT_EQ(loop->getStatus(&status), SoundOk);
    EXPECT_EQ(status, 0u);
    sleepMs(200);
    buffers.push_back(std::move(once));
    buffers.push_back(std::move(loop));

    const WaveRecording recording = record();
    const auto segments = test::soundSegments(recording, Silence, recording.sampleRate / 20);
    ASSERT_EQ(segments.size(), 2u);
    const double onceSeconds =
        static_cast<double>(segments[0].second - segments[0].first) / recording.sampleRate;
    const double loopSeconds =
        static_cast<double>(segments[1].second - segments[1].first) / recording.sampleRate;
    EXPECT_NEAR(onceSeconds, 0.1, 0.01);
    EXPECT_GT(loopSeconds, 0.3);
    EXPECT_LT(loopSeconds, 1.5);
    // Looping joins the ends without a break.
    EXPECT_LT(test::longestQuietRun(recording, segments[1].first, segments[1].second, Silence), 90u);
}

// A looping ring plays on without a break, whatever its length: the mixer must keep
// enough queued however the ring divides, across its wrap and for rings shorter than one
// of the output's updates.
TEST_F(SoundOutputTest, LoopingStreamsPlayWithoutGapsForAnyRingSize) {
    const struct {
        const char* what;
        std::uint32_t frames;
    } cases[] = {{"a second, not a multiple of 16 frames", 44101},
                 {"a tenth of a second", 4410},
                 {"30 ms", 1323},
                 {"37 frames", 37},
                 {"two frames", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!device) open();
        auto stream = tone(SoundBufferCtrlVolume, {1, 44100, 16}, c.frames / 44100.0, 441);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->play(0, SoundPlayLooping), SoundOk);
        sleepMs(700);
        ASSERT_EQ(stream->stop(), SoundOk);
        buffers.push_back(std::move(stream));
        const WaveRecording recording = record();
        std::size_t begin = 0, end = 0;
        ASSERT_TRUE(recording.activeSpan(Silence, &begin, &end));
        EXPECT_GT(end - begin, recording.sampleRate * 6 / 10);
        EXPECT_LT(test::longestQuietRun(recording, begin, end, Silence), 90u);
    }
}

// Played once from within a later lap, a looping ring goes on to its end, as a ring does,
// instead of stopping where the mixer happened to have queued up to.
TEST_F(SoundOutputTest, ClearingTheLoopPlaysOnToTheEndOfTheRing) {
    auto stream = tone(SoundBufferCtrlVolume, {1, 44100, 16}, 0.5, 441);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->play(0, SoundPlayLooping), SoundOk);
    sleepMs(650); // into the second lap
    ASSERT_EQ(stream->play(0, 0), SoundOk);
    std::uint32_t status = 0;
    ASSERT_EQ(stream->getStatus(&status), SoundOk);
    EXPECT_EQ(status, SoundStatusPlaying);
    // A loaded machine may wake late, into a later lap: wait for the end rather than guess it.
    for (int waited = 0; waited < 3000; waited += 50) {
        sleepMs(50);
        ASSERT_EQ(stream->getStatus(&status), SoundOk);
        if (status == 0u) break;
    }
    EXPECT_EQ(status, 0u);
    buffers.push_back(std::move(stream));
    const WaveRecording recording = record();
    const auto segments = test::soundSegments(recording, Silence, recording.sampleRate / 20);
    ASSERT_EQ(segments.size(), 1u);
    const double seconds = static_cast<double>(segments[0].second - segments[0].first) / recording.sampleRate;
    // Whole laps, at least two: stopping where the mixer had queued up to leaves a part lap.
    const double laps = std::round(seconds / 0.5);
    EXPECT_GE(laps, 2.0);
    EXPECT_NEAR(seconds, laps * 0.5, 0.02);
}

// A worker refills the half just played each time a notification wakes it, the way the
// game streams its music.
class AutoResetEvent {
public:
    void set() {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        cv_.notify_one();
    }
    bool wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        const bool got = cv_.wait_for(lock, timeout, [&] { return signalled_; });
        signalled_ = false;
        return got;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

TEST_F(SoundOutputTest, StreamRefilledOnItsTwoNotificationsPlaysWithoutGaps) {
    const SoundFormat format{1, 44100, 16};
    const std::uint32_t bytes = 35280 * format.blockAlign(); // 0.8 s
    const std::uint32_t half = bytes / 2;
    std::unique_ptr<SoundBuffer> stream;
    ASSERT_EQ(
        device->createBuffer({SoundBufferCtrlPositionNotify | SoundBufferCtrlVolume, bytes, format}, &stream),
        SoundOk);
    writeTone(*stream, 0, bytes, 441, 0);

    AutoResetEvent wake;
    std::atomic<int> signals{0};
    const SoundNotification positions[] = {{0, [&] { ++signals, wake.set(); }},
                                           {half, [&] { ++signals, wake.set(); }}};
    ASSERT_EQ(stream->setNotificationPositions(positions), SoundOk);

    std::atomic<bool> done{false};
    std::uint64_t written = bytes / format.blockAlign();
    std::uint32_t lastFilled = half;
    std::thread worker([&] {
        while (!done) {
            if (!wake.wait(std::chrono::milliseconds(50))) continue;
            std::uint32_t play = 0;
            stream->getCurrentPosition(&play, nullptr);
            const std::uint32_t fill = play < half ? half : 0;
            if (fill == lastFilled) continue;
            writeTone(*stream, fill, half, 441, written);
            written += half / format.blockAlign();
            lastFilled = fill;
        }
    });
    ASSERT_EQ(stream->play(0, SoundPlayLooping), SoundOk);
    sleepMs(2000);
    ASSERT_EQ(stream->stop(), SoundOk);
    done = true;
    worker.join();
    EXPECT_GE(signals.load(), 4);
    buffers.push_back(std::move(stream));

    const WaveRecording recording = record();
    std::size_t begin = 0, end = 0;
    ASSERT_TRUE(recording.activeSpan(Silence, &begin, &end));
    EXPECT_GT(end - begin, recording.sampleRate * 19 / 10);
    EXPECT_LT(test::longestQuietRun(recording, begin, end, Silence), 90u);
    // A half played twice, or not refilled, breaks the phase: every period must match the tone.
    std::size_t previous = 0;
    for (std::size_t i = begin + 1; i + 1 < end; ++i) {
        if (recording.left[i - 1] < 0.0f && recording.left[i] >= 0.0f) {
            if (previous) {
                ASSERT_NEAR(static_cast<double>(i - previous), 100.0, 1.5) << "at frame " << i;
            }
            previous = i;
        }
    }
}

TEST_F(SoundOutputTest, DistanceFollowsTheRolloffAndMutesBeyondTheMaximum) {
    struct Case {
        float distance;
        float rolloff;
        std::uint32_t extraFlags;
    };
    // Straight ahead (+z) of a listener at the origin; minimum distance 2, maximum 20.
    const Case cases[] = {{2.0f, 1.0f, 0}, {4.0f, 1.0f, 0},  {4.0f, 2.0f, 0},
                          {1.0f, 1.0f, 0}, {40.0f, 1.0f, 0}, {40.0f, 1.0f, SoundBufferMute3DAtMaxDistance}};
    std::vector<double> levels;
    for (const Case& c : cases) {
        if (!device) open();
        auto buffer = tone(SoundBufferStatic | SoundBufferCtrl3D | c.extraFlags, {1, 44100, 16}, 0.25, 441);
        ASSERT_NE(buffer, nullptr);
        Sound3DBuffer* sound3D = buffer->buffer3D();
        ASSERT_NE(sound3D, nullptr);
        ASSERT_EQ(sound3D->setMinDistance(2.0f, SoundApply::Deferred), SoundOk);
        ASSERT_EQ(sound3D->setMaxDistance(20.0f, SoundApply::Deferred), SoundOk);
        ASSERT_EQ(sound3D->setPosition({0.0f, 0.0f, c.distance}, SoundApply::Deferred), SoundOk);
        ASSERT_EQ(device->listener().setRolloffFactor(c.rolloff, SoundApply::Deferred), SoundOk);
        ASSERT_EQ(device->commitDeferredSettings(), SoundOk);
        ASSERT_EQ(buffer->play(0, 0), SoundOk);
        sleepMs(350);
        buffers.push_back(std::move(buffer));
        const auto level = steadyLevels(record());
        levels.push_back(level.left + level.right);
    }
    ASSERT_GT(levels[0], 0.1);
    EXPECT_NEAR(decibels(levels[1] / levels[0]), -6.0, 0.3);
    EXPECT_NEAR(decibels(levels[2] / levels[0]), -12.0, 0.3);
    EXPECT_NEAR(decibels(levels[3] / levels[0]), 0.0, 0.3);
    EXPECT_NEAR(decibels(levels[4] / levels[0]), -20.0, 0.3);
    EXPECT_EQ(levels[5], 0.0);
}

// Voices pass from sound to sound; each is heard with its own settings, never with what the
// voice kept from the sound before it. Here the near sound comes back on the voice a muted
// one had, with nothing of its own changed since it last played.
TEST_F(SoundOutputTest, AVoiceHandedOnPlaysEachSoundWithItsOwnSettings) {
    const std::uint32_t flags = SoundBufferStatic | SoundBufferCtrl3D | SoundBufferMute3DAtMaxDistance;
    auto near = tone(flags, {1, 44100, 16}, 0.25, 441);
    auto muted = tone(flags, {1, 44100, 16}, 0.25, 441);
    auto other = tone(flags, {1, 44100, 16}, 0.25, 441);
    ASSERT_TRUE(near && muted && other);
    ASSERT_EQ(near->buffer3D()->setPosition({0.0f, 0.0f, 1.0f}, SoundApply::Immediate), SoundOk);
    for (SoundBuffer* far : {muted.get(), other.get()}) {
        ASSERT_EQ(far->buffer3D()->setMaxDistance(10.0f, SoundApply::Immediate), SoundOk);
        ASSERT_EQ(far->buffer3D()->setPosition({-50.0f, 0.0f, 0.0f}, SoundApply::Immediate), SoundOk);
    }
    ASSERT_EQ(near->play(0, 0), SoundOk);
    ASSERT_EQ(other->play(0, SoundPlayLooping), SoundOk);
    sleepMs(400);
    ASSERT_EQ(near->stop(), SoundOk);
    ASSERT_EQ(other->stop(), SoundOk); // its voice is the next one handed out
    ASSERT_EQ(muted->play(0, SoundPlayLooping), SoundOk);
    sleepMs(50);
    ASSERT_EQ(muted->stop(), SoundOk);
    ASSERT_EQ(near->setCurrentPosition(0), SoundOk);
    ASSERT_EQ(near->play(0, 0), SoundOk);
    sleepMs(400);
    buffers.push_back(std::move(near));
    buffers.push_back(std::move(muted));
    buffers.push_back(std::move(other));

    const WaveRecording recording = record();
    const auto levels = segmentLevels(recording);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(decibels(levels[1].left / levels[0].left), 0.0, 0.3);
    EXPECT_NEAR(decibels(levels[1].right / levels[0].right), 0.0, 0.3);
}

TEST_F(SoundOutputTest, AxesAreLeftHandedAndListenerChangesWaitForTheCommit) {
    auto buffer = tone(SoundBufferStatic | SoundBufferCtrl3D, {1, 44100, 16}, 0.2, 441);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->buffer3D()->setPosition({0.0f, 0.0f, 1.0f}, SoundApply::Immediate), SoundOk);
    // Facing +x with y up, +z is on the left; not heard so until committed.
    ASSERT_EQ(device->listener().setOrientation({1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, SoundApply::Deferred),
              SoundOk);
    ASSERT_EQ(buffer->play(0, 0), SoundOk);
    sleepMs(500);
    ASSERT_EQ(device->commitDeferredSettings(), SoundOk);
    ASSERT_EQ(buffer->play(0, 0), SoundOk);
    sleepMs(500);
    ASSERT_EQ(buffer->buffer3D()->setPosition({1.0f, 0.0f, 0.0f}, SoundApply::Immediate), SoundOk);
    ASSERT_EQ(
        device->listener().setOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, SoundApply::Immediate),
        SoundOk);
    ASSERT_EQ(buffer->play(0, 0), SoundOk);
    sleepMs(500);
    buffers.push_back(std::move(buffer));

    const WaveRecording recording = record();
    const auto levels = segmentLevels(recording);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_NEAR(decibels(levels[0].left / levels[0].right), 0.0, 0.3); // ahead
    EXPECT_LT(levels[1].right, levels[1].left * 0.01);                 // left
    EXPECT_LT(levels[2].left, levels[2].right * 0.01);                 // +x is right
}

} // namespace
} // namespace platform
