// Test support for the audio tests: sound files made by our writer from sine tones, a PAK
// archive of them as the data folder, the sound interface opened on OpenAL Soft's
// wave-file output, and a pump that runs the stream pool and the groups in real time.
#pragma once

#include "engine/audio/pc/pc_sound.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/audio/pc/pc_stream.h"
#include "engine/audio/pc/sound_file_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "wave_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine::test {

inline constexpr double TwoPiD = 6.283185307179586;

// A sine tone; a stereo tone has `rightHz` on its right channel (0: silence there).
inline PcmSound tone(double hz, double seconds, std::uint32_t rate = 22050, std::uint16_t channels = 1,
                     double amplitude = 0.5, double rightHz = -1.0) {
    PcmSound pcm;
    pcm.channels = channels;
    pcm.sampleRate = rate;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    pcm.samples.resize(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        pcm.samples[i * channels] = static_cast<std::int16_t>(amplitude * 32767 * std::sin(TwoPiD * hz * t));
        if (channels == 2) {
            const double r = rightHz < 0 ? hz : rightHz;
            pcm.samples[i * 2 + 1] =
                static_cast<std::int16_t>(r > 0 ? amplitude * 32767 * std::sin(TwoPiD * r * t) : 0.0);
        }
    }
    return pcm;
}

inline std::vector<std::uint8_t> toneFile(double hz, double seconds, std::uint32_t rate = 22050,
                                          std::uint16_t channels = 1, double amplitude = 0.5) {
    return writeSoundFile(tone(hz, seconds, rate, channels, amplitude));
}

inline void sleepFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { platform::test::WaveOutput::instance(); }
    void TearDown() override { closeSound(); }

    // A file below the data folder ("Aud\x.wav" for a sound named "x.wav").
    void addFile(const std::string& name, std::vector<std::uint8_t> bytes) {
        ASSERT_TRUE(writer_.add("data\\" + name, std::move(bytes))) << name;
    }
    void addSound(const std::string& name, std::vector<std::uint8_t> bytes) {
        addFile("Aud\\" + name, std::move(bytes));
    }
    // Writes the archive of the files added so far; the next mount writes another.
    std::string mount() {
        const std::string path = files_.addPak(writer_, "sounds" + std::to_string(++paks_) + ".pak");
        writer_ = PakWriter{};
        return path;
    }
    void openSound(int streamSlots = 4) {
        sound = std::make_unique<PCSoundInterface>(nullptr);
        ASSERT_EQ(sound->init(streamSlots, 44100, 1, 16, 0), 0);
        group = new PCSoundGroup(true);
    }
    void closeSound() {
        if (group) group->release();
        group = nullptr;
        sound.reset();
    }
    // Releases the groups and the device, which completes the recording, and reads it.
    platform::test::WaveRecording record() {
        closeSound();
        platform::test::WaveRecording recording;
        EXPECT_TRUE(platform::test::WaveOutput::instance().read(&recording));
        return recording;
    }
    PCSound* create(const char* name, std::uint32_t flags, std::uint32_t controls = SoundControlVolume,
                    Sound3DParams* params = nullptr) {
        return static_cast<PCSound*>(sound->createSound(group, name, flags, controls, params, 0));
    }
    // Runs the stream pool and ticks the group about every 10 ms until the condition holds or
    // the time is up; true when it held.
    bool pumpUntil(const std::function<bool()>& done, double seconds, GameObject* ticked = nullptr) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        auto last = std::chrono::steady_clock::now();
        for (;;) {
            if (done && done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            sleepFor(10);
            const auto now = std::chrono::steady_clock::now();
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            sound->processStreams();
            if (group) group->tick(dt);
            if (ticked) ticked->tick(dt);
        }
    }
    void pump(double seconds, GameObject* ticked = nullptr) { pumpUntil(nullptr, seconds, ticked); }

    std::unique_ptr<PCSoundInterface> sound;
    PCSoundGroup* group = nullptr;

private:
    FileSystemFixture files_;
    PakWriter writer_;
    int paks_ = 0;
};

} // namespace engine::test
