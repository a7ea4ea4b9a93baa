#include "platform/sound/sound_device.h"

#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_result.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

TEST(SoundDeviceTest, OpensWithTheDefaultMixAndOneDeviceAtATime) {
    std::int32_t result = 1;
    auto device = SoundDevice::create(nullptr, &result);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(result, SoundOk);
    EXPECT_EQ(device->window(), nullptr);
    EXPECT_EQ(device->primaryFormat(), (SoundFormat{2, 44100, 16}));

    std::int32_t second = 0;
    EXPECT_EQ(SoundDevice::create(nullptr, &second), nullptr);
    EXPECT_EQ(second, SoundErrorAllocated);

    device.reset();
    EXPECT_NE(SoundDevice::create(nullptr, &result), nullptr);
    EXPECT_EQ(result, SoundOk);
}

TEST(SoundDeviceTest, PrimaryFormatAcceptsOnlyPlayablePcm) {
    auto device = SoundDevice::create(nullptr);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->setPrimaryFormat({1, 22050, 8}), SoundOk);
    EXPECT_EQ(device->primaryFormat(), (SoundFormat{1, 22050, 8}));
    EXPECT_EQ(device->setPrimaryFormat({2, 44100, 16}), SoundOk);
    for (const SoundFormat& bad :
         {SoundFormat{0, 44100, 16}, SoundFormat{6, 44100, 16}, SoundFormat{2, 44100, 24},
          SoundFormat{2, 50, 16}, SoundFormat{2, 400000, 16}}) {
        EXPECT_TRUE(soundFailed(device->setPrimaryFormat(bad)));
    }
    EXPECT_EQ(device->primaryFormat(), (SoundFormat{2, 44100, 16}));
}

TEST(SoundDeviceTest, PrimaryVolumeIsKeptInRange) {
    auto device = SoundDevice::create(nullptr);
    ASSERT_NE(device, nullptr);
    std::int32_t volume = 1;
    ASSERT_EQ(device->getPrimaryVolume(&volume), SoundOk);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(device->setPrimaryVolume(-2500), SoundOk);
    EXPECT_TRUE(soundFailed(device->setPrimaryVolume(1)));
    EXPECT_TRUE(soundFailed(device->setPrimaryVolume(-10001)));
    ASSERT_EQ(device->getPrimaryVolume(&volume), SoundOk);
    EXPECT_EQ(volume, -2500);
    EXPECT_TRUE(soundFailed(device->getPrimaryVolume(nullptr)));
}

TEST(SoundDeviceTest, PlayingBuffersTakeVoicesAndGiveThemBack) {
    auto device = SoundDevice::create(nullptr);
    ASSERT_NE(device, nullptr);
    SoundDeviceCaps caps;
    ASSERT_EQ(device->getCaps(&caps), SoundOk);
    ASSERT_GT(caps.maxVoices, 2u);
    EXPECT_EQ(caps.freeVoices, caps.maxVoices);
    EXPECT_EQ(caps.free3DVoices, caps.maxVoices);

    std::unique_ptr<SoundBuffer> a, b;
    const SoundBufferDesc desc{SoundBufferCtrl3D | SoundBufferStatic, 44100, {1, 22050, 16}};
    ASSERT_EQ(device->createBuffer(desc, &a), SoundOk);
    ASSERT_EQ(device->duplicateBuffer(*a, &b), SoundOk);
    ASSERT_EQ(a->play(0, SoundPlayLooping), SoundOk);
    ASSERT_EQ(b->play(0, SoundPlayLooping), SoundOk);
    ASSERT_EQ(device->getCaps(&caps), SoundOk);
    EXPECT_EQ(caps.freeVoices, caps.maxVoices - 2);
    a->stop();
    b.reset();
    ASSERT_EQ(device->getCaps(&caps), SoundOk);
    EXPECT_EQ(caps.freeVoices, caps.maxVoices);
}

[[noreturn]] void exitWithSoundPlaying(int code) {
    auto device = SoundDevice::create(nullptr);
    if (!device) std::exit(2);
    std::unique_ptr<SoundBuffer> buffers[64];
    for (auto& buffer : buffers) {
        const SoundBufferDesc desc{SoundBufferCtrl3D, 882, {1, 22050, 16}};
        if (device->createBuffer(desc, &buffer) != SoundOk) std::exit(3);
        buffer->play(0, SoundPlayLooping);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::exit(code);
}

// The sound library cleans up after the program's own exit handlers; a mixer still running then
// aborted the program instead of letting it end with its code.
TEST(SoundDeviceDeathTest, AProgramThatExitsWithSoundPlayingEndsWithItsOwnCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 8; ++round)
        EXPECT_EXIT(exitWithSoundPlaying(7), ::testing::ExitedWithCode(7), "");
}

} // namespace
} // namespace platform
