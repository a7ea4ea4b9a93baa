#include "platform/sound/sound_buffer.h"

#include "platform/sound/sound_device.h"
#include "platform/sound/sound_result.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace platform {
namespace {

constexpr std::uint32_t AllControls =
    SoundBufferCtrlVolume | SoundBufferCtrlPan | SoundBufferCtrlFrequency | SoundBufferCtrlPositionNotify;

class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = SoundDevice::create(nullptr);
        ASSERT_NE(device, nullptr);
    }
    std::unique_ptr<SoundBuffer> make(std::uint32_t flags, std::uint32_t bytes = 4096,
                                      SoundFormat format = {1, 22050, 16}) {
        std::unique_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device->createBuffer({flags, bytes, format}, &buffer), SoundOk);
        return buffer;
    }
    std::unique_ptr<SoundDevice> device;
};

TEST_F(SoundBufferTest, CreationRefusesWhatCannotPlay) {
    struct Case {
        const char* what;
        SoundBufferDesc desc;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"no bytes", {0, 0, {1, 22050, 16}}, SoundErrorInvalidParam},
        {"too few bytes", {0, 2, {1, 22050, 16}}, SoundErrorInvalidParam},
        {"a single frame", {0, 4, {2, 22050, 16}}, SoundOk},
        {"no channels", {0, 4096, {0, 22050, 16}}, SoundErrorBadFormat},
        {"24 bit", {0, 4096, {1, 22050, 24}}, SoundErrorBadFormat},
        {"rate too low", {0, 4096, {1, 50, 16}}, SoundErrorBadFormat},
        {"stereo in 3D", {SoundBufferCtrl3D, 4096, {2, 22050, 16}}, SoundErrorInvalidParam},
        {"unknown flag", {0x1000, 4096, {1, 22050, 16}}, SoundErrorInvalidParam},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device->createBuffer(c.desc, &buffer), c.expected) << c.what;
        EXPECT_EQ(buffer != nullptr, c.expected == SoundOk) << c.what;
    }
    EXPECT_EQ(device->createBuffer({0, 4096, {1, 22050, 16}}, nullptr), SoundErrorInvalidParam);
}

TEST_F(SoundBufferTest, ControlsNotAskedForAreUnavailable) {
    auto buffer = make(SoundBufferStatic);
    ASSERT_NE(buffer, nullptr);
    std::int32_t value = 0;
    std::uint32_t hz = 0;
    const SoundNotification note{0, [] {}};
    EXPECT_EQ(buffer->setVolume(-100), SoundErrorControlUnavailable);
    EXPECT_EQ(buffer->getVolume(&value), SoundErrorControlUnavailable);
    EXPECT_EQ(buffer->setPan(100), SoundErrorControlUnavailable);
    EXPECT_EQ(buffer->getPan(&value), SoundErrorControlUnavailable);
    EXPECT_EQ(buffer->setFrequency(11025), SoundErrorControlUnavailable);
    EXPECT_EQ(buffer->getFrequency(&hz), SoundErrorControlUnavailable);
    EXPECT_EQ(buffer->setNotificationPositions({&note, 1}), SoundErrorControlUnavailable);
    EXPECT_EQ(buffer->buffer3D(), nullptr);
}

TEST_F(SoundBufferTest, OutOfRangeSettingsFailAndKeepTheStoredValue) {
    auto buffer = make(AllControls);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->setVolume(-1234), SoundOk);
    ASSERT_EQ(buffer->setPan(2500), SoundOk);
    ASSERT_EQ(buffer->setFrequency(8000), SoundOk);
    for (std::int32_t volume : {1, -10001})
        EXPECT_EQ(buffer->setVolume(volume), SoundErrorInvalidParam) << volume;
    for (std::int32_t pan : {-10001, 10001})
        EXPECT_EQ(buffer->setPan(pan), SoundErrorInvalidParam) << pan;
    for (std::uint32_t hz : {99u, 200001u})
        EXPECT_EQ(buffer->setFrequency(hz), SoundErrorInvalidParam) << hz;
    std::int32_t volume = 0, pan = 0;
    std::uint32_t hz = 0;
    ASSERT_EQ(buffer->getVolume(&volume), SoundOk);
    ASSERT_EQ(buffer->getPan(&pan), SoundOk);
    ASSERT_EQ(buffer->getFrequency(&hz), SoundOk);
    EXPECT_EQ(volume, -1234);
    EXPECT_EQ(pan, 2500);
    EXPECT_EQ(hz, 8000u);
    EXPECT_EQ(buffer->setFrequency(SoundFrequencyOriginal), SoundOk);
    ASSERT_EQ(buffer->getFrequency(&hz), SoundOk);
    EXPECT_EQ(hz, 22050u);
}

TEST_F(SoundBufferTest, LockWrapsAndDuplicatesShareTheData) {
    auto buffer = make(SoundBufferStatic, 64);
    ASSERT_NE(buffer, nullptr);
    SoundLockRegion region;
    ASSERT_EQ(buffer->lock(60, 8, &region), SoundOk);
    ASSERT_EQ(region.firstBytes, 4u);
    ASSERT_EQ(region.secondBytes, 4u);
    std::memcpy(region.first, "ABCD", 4);
    std::memcpy(region.second, "EFGH", 4);
    SoundLockRegion other;
    EXPECT_EQ(buffer->lock(0, 4, &other), SoundErrorInvalidCall);
    EXPECT_EQ(buffer->unlock(SoundLockRegion{}), SoundErrorInvalidParam);
    ASSERT_EQ(buffer->unlock(region), SoundOk);

    std::unique_ptr<SoundBuffer> duplicate;
    ASSERT_EQ(device->duplicateBuffer(*buffer, &duplicate), SoundOk);
    ASSERT_EQ(duplicate->lock(0, 0, &region, SoundLockEntireBuffer), SoundOk);
    ASSERT_EQ(region.firstBytes, 64u);
    EXPECT_EQ(std::memcmp(region.first, "EFGH", 4), 0);
    EXPECT_EQ(std::memcmp(region.first + 60, "ABCD", 4), 0);
    ASSERT_EQ(duplicate->unlock(region), SoundOk);

    for (auto [offset, bytes] : {std::pair{64u, 4u}, {0u, 0u}, {0u, 65u}})
        EXPECT_EQ(buffer->lock(offset, bytes, &region), SoundErrorInvalidParam) << offset << " " << bytes;
    EXPECT_EQ(buffer->lock(0, 4, nullptr), SoundErrorInvalidParam);
}

TEST_F(SoundBufferTest, PlayAndPositionChecks) {
    auto plain = make(SoundBufferStatic, 4096, {2, 22050, 16});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->play(0, SoundPlayLocHardware), SoundErrorInvalidParam);
    EXPECT_EQ(plain->setCurrentPosition(4096), SoundErrorInvalidParam);
    ASSERT_EQ(plain->setCurrentPosition(6), SoundOk);
    std::uint32_t play = 0, write = 0;
    ASSERT_EQ(plain->getCurrentPosition(&play, &write), SoundOk);
    EXPECT_EQ(play, 4u); // whole frames only
    EXPECT_EQ(plain->restore(), SoundOk);

    auto deferred = make(SoundBufferStatic | SoundBufferLocDefer | SoundBufferCtrl3D);
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(deferred->play(0, SoundPlayLocHardware | SoundPlayLocSoftware), SoundErrorInvalidParam);
    ASSERT_EQ(deferred->play(0, SoundPlayLocHardware | SoundPlayLooping), SoundOk);
    std::uint32_t status = 0;
    ASSERT_EQ(deferred->getStatus(&status), SoundOk);
    EXPECT_EQ(status, SoundStatusPlaying | SoundStatusLooping | SoundStatusLocHardware);
    EXPECT_EQ(deferred->getStatus(nullptr), SoundErrorInvalidParam);
}

TEST_F(SoundBufferTest, StopKeepsThePositionAndPlayGoesOnFromIt) {
    for (std::uint32_t flags : {SoundBufferStatic, SoundBufferCtrlPositionNotify}) {
        auto buffer = make(flags, 88200);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->play(0, SoundPlayLooping), SoundOk);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(buffer->stop(), SoundOk);
        std::uint32_t stopped = 0, again = 0;
        ASSERT_EQ(buffer->getCurrentPosition(&stopped, nullptr), SoundOk);
        EXPECT_GT(stopped, 0u) << flags;
        EXPECT_EQ(stopped % 2, 0u);
        ASSERT_EQ(buffer->play(0, SoundPlayLooping), SoundOk);
        ASSERT_EQ(buffer->stop(), SoundOk);
        ASSERT_EQ(buffer->getCurrentPosition(&again, nullptr), SoundOk);
        EXPECT_GE(again, stopped) << flags;
        ASSERT_EQ(buffer->setCurrentPosition(1000), SoundOk);
        ASSERT_EQ(buffer->getCurrentPosition(&again, nullptr), SoundOk);
        EXPECT_EQ(again, 1000u);
    }
}

TEST_F(SoundBufferTest, RewritingAPlayingStaticBufferKeepsItAndItsDuplicatePlaying) {
    auto buffer = make(SoundBufferStatic, 88200);
    ASSERT_NE(buffer, nullptr);
    std::unique_ptr<SoundBuffer> duplicate;
    ASSERT_EQ(device->duplicateBuffer(*buffer, &duplicate), SoundOk);
    ASSERT_EQ(buffer->play(0, SoundPlayLooping), SoundOk);
    ASSERT_EQ(duplicate->play(0, 0), SoundOk);
    SoundLockRegion region;
    ASSERT_EQ(buffer->lock(0, 0, &region, SoundLockEntireBuffer), SoundOk);
    std::memset(region.first, 0x11, region.firstBytes);
    ASSERT_EQ(buffer->unlock(region), SoundOk);
    for (SoundBuffer* b : {buffer.get(), duplicate.get()}) {
        std::uint32_t status = 0;
        ASSERT_EQ(b->getStatus(&status), SoundOk);
        EXPECT_NE(status & SoundStatusPlaying, 0u);
    }
    ASSERT_EQ(duplicate->lock(0, 4, &region), SoundOk);
    EXPECT_EQ(region.first[3], 0x11);
    ASSERT_EQ(duplicate->unlock(region), SoundOk);
}

TEST_F(SoundBufferTest, StreamPlayedOnceEndsAndSignalsItsStop) {
    auto stream = make(SoundBufferCtrlPositionNotify, 4410); // 0.1 s
    ASSERT_NE(stream, nullptr);
    std::atomic<int> stops{0}, halves{0};
    const SoundNotification positions[] = {{2204, [&] { ++halves; }}, {SoundNotifyOnStop, [&] { ++stops; }}};
    ASSERT_EQ(stream->setNotificationPositions(positions), SoundOk);
    ASSERT_EQ(stream->play(0, 0), SoundOk);
    std::uint32_t status = 0;
    for (int wait = 0; wait < 100; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(stream->getStatus(&status), SoundOk);
        if (!status && stops) break;
    }
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(stops.load(), 1);
    EXPECT_EQ(halves.load(), 1);
    std::uint32_t position = 1;
    ASSERT_EQ(stream->getCurrentPosition(&position, nullptr), SoundOk);
    EXPECT_EQ(position, 0u);
}

// Nobody asks after a sound played once: its voice still comes back when it has ended, at
// its own rate, while a loop keeps its voice. Both kinds of buffer: those the mixer plays
// whole, and those fed to it in pieces.
TEST_F(SoundBufferTest, SoundsPlayedOnceGiveTheirVoicesBackByThemselves) {
    for (const std::uint32_t kind :
         {SoundBufferStatic | SoundBufferCtrl3D, std::uint32_t{SoundBufferStatic}}) {
        SCOPED_TRACE(kind);
        SoundDeviceCaps caps;
        ASSERT_EQ(device->getCaps(&caps), SoundOk);
        const std::uint32_t before = caps.freeVoices;
        auto loop = make(kind, 4410);
        auto once = make(kind | SoundBufferCtrlFrequency, 4410); // 0.1 s at 22050 Hz
        auto slow = make(kind | SoundBufferCtrlFrequency, 4410);
        ASSERT_TRUE(loop && once && slow);
        ASSERT_EQ(slow->setFrequency(8820), SoundOk); // a quarter of a second
        ASSERT_EQ(loop->play(0, SoundPlayLooping), SoundOk);
        ASSERT_EQ(once->play(0, 0), SoundOk);
        ASSERT_EQ(slow->play(0, 0), SoundOk);
        for (int waited = 0; waited < 3000 && caps.freeVoices != before - 2; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(device->getCaps(&caps), SoundOk);
        }
        EXPECT_EQ(caps.freeVoices, before - 2) << "the short sound gives its voice back";
        for (int waited = 0; waited < 3000 && caps.freeVoices != before - 1; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(device->getCaps(&caps), SoundOk);
        }
        EXPECT_EQ(caps.freeVoices, before - 1) << "so does the slow one, later, and the loop keeps its own";
    }
}

TEST_F(SoundBufferTest, NotificationPositionsAreChecked) {
    auto stream = make(SoundBufferCtrlPositionNotify);
    ASSERT_NE(stream, nullptr);
    const SoundNotification beyond[] = {{4096, [] {}}};
    const SoundNotification empty[] = {{0, nullptr}};
    const SoundNotification good[] = {{0, [] {}}, {2048, [] {}}, {SoundNotifyOnStop, [] {}}};
    EXPECT_EQ(stream->setNotificationPositions(beyond), SoundErrorInvalidParam);
    EXPECT_EQ(stream->setNotificationPositions(empty), SoundErrorInvalidParam);
    EXPECT_EQ(stream->setNotificationPositions(good), SoundOk);
    ASSERT_EQ(stream->play(0, SoundPlayLooping), SoundOk);
    EXPECT_EQ(stream->setNotificationPositions(good), SoundErrorInvalidCall);
}

TEST_F(SoundBufferTest, Invalid3DSettingsFailAndLeaveTheOldOnes) {
    auto buffer = make(SoundBufferCtrl3D);
    ASSERT_NE(buffer, nullptr);
    Sound3DBuffer& sound = *buffer->buffer3D();
    ASSERT_EQ(sound.setPosition({1, 2, 3}, SoundApply::Deferred), SoundOk);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(sound.setPosition({nan, 0, 0}, SoundApply::Deferred), SoundErrorInvalidParam);
    EXPECT_EQ(sound.setConeAngles(90, 45, SoundApply::Deferred), SoundErrorInvalidParam);
    EXPECT_EQ(sound.setConeAngles(90, 361, SoundApply::Deferred), SoundErrorInvalidParam);
    EXPECT_EQ(sound.setMinDistance(0.0f, SoundApply::Deferred), SoundErrorInvalidParam);
    EXPECT_EQ(sound.setMaxDistance(-1.0f, SoundApply::Immediate), SoundErrorInvalidParam);
    EXPECT_EQ(sound.setConeOutsideVolume(1, SoundApply::Deferred), SoundErrorInvalidParam);
    EXPECT_EQ(sound.setMode(static_cast<Sound3DMode>(3), SoundApply::Deferred), SoundErrorInvalidParam);
    SoundBufferParams3D params;
    ASSERT_EQ(sound.getAllParameters(&params), SoundOk);
    SoundBufferParams3D expected;
    expected.position = {1, 2, 3};
    EXPECT_EQ(params, expected);

    SoundListener& listener = device->listener();
    EXPECT_EQ(listener.setOrientation({0, 1, 0}, {0, 2, 0}, SoundApply::Deferred), SoundErrorInvalidParam);
    EXPECT_EQ(listener.setDistanceFactor(0.0f, SoundApply::Deferred), SoundErrorInvalidParam);
    EXPECT_EQ(listener.setRolloffFactor(10.5f, SoundApply::Deferred), SoundErrorInvalidParam);
    EXPECT_EQ(listener.setDopplerFactor(-1.0f, SoundApply::Deferred), SoundErrorInvalidParam);
    ASSERT_EQ(listener.setDistanceFactor(0.3048f, SoundApply::Deferred), SoundOk);
    SoundListenerParams listenerParams;
    ASSERT_EQ(listener.getAllParameters(&listenerParams), SoundOk);
    SoundListenerParams expectedListener;
    expectedListener.distanceFactor = 0.3048f;
    EXPECT_EQ(listenerParams, expectedListener);
}

TEST_F(SoundBufferTest, WithNoVoiceLeftADistantSoundGivesItsVoiceUp) {
    SoundDeviceCaps caps;
    ASSERT_EQ(device->getCaps(&caps), SoundOk);
    const std::uint32_t flags = SoundBufferStatic | SoundBufferCtrl3D | SoundBufferLocDefer;
    std::vector<std::unique_ptr<SoundBuffer>> playing;
    for (std::uint32_t i = 0; i < caps.maxVoices; ++i) {
        playing.push_back(make(flags, 64));
        ASSERT_NE(playing.back(), nullptr);
        ASSERT_EQ(playing.back()->buffer3D()->setMaxDistance(10.0f, SoundApply::Immediate), SoundOk);
        const float z = i == 7 ? 50.0f : 5.0f;
        ASSERT_EQ(playing.back()->buffer3D()->setPosition({0, 0, z}, SoundApply::Immediate), SoundOk);
        ASSERT_EQ(
            playing.back()->play(0, SoundPlayLooping | SoundPlayLocSoftware | SoundPlayTerminateByDistance),
            SoundOk);
    }
    ASSERT_EQ(device->getCaps(&caps), SoundOk);
    EXPECT_EQ(caps.freeVoices, 0u);

    auto plain = make(SoundBufferStatic, 64);
    EXPECT_EQ(plain->play(0, SoundPlayLooping), SoundErrorAllocated);
    auto late = make(flags, 64);
    ASSERT_EQ(late->play(0, SoundPlayLooping | SoundPlayLocHardware), SoundOk);
    std::uint32_t status = 0;
    ASSERT_EQ(playing[7]->getStatus(&status), SoundOk);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(playing[6]->getStatus(&status), SoundOk);
    EXPECT_NE(status & SoundStatusPlaying, 0u);
    EXPECT_EQ(late->play(0, SoundPlayLooping), SoundOk); // already playing
    EXPECT_EQ(make(flags, 64)->play(0, SoundPlayLooping | SoundPlayLocSoftware), SoundErrorAllocated);
}

} // namespace
} // namespace platform
