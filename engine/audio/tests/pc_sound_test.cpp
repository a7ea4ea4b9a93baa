// The sound interface on the device: opening it, the conversions of volume, pan and
// frequency, static sounds loaded from their files (and refused when damaged), sharing by
// name, sound lists, groups and fades, and what comes out of the mix.
#include "engine/audio/aural_scape.h"
#include "engine/audio/listener.h"
#include "engine/audio/tests/audio_test_support.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"
#include "engine/core/data/string_table.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_result.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::AudioTest;
using test::toneFile;

constexpr float Quiet = 0.003f;

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST(SoundConversion, VolumeTableInHundredthsOfADecibel) {
    const struct {
        std::int32_t volume, attenuation;
    } cases[] = {{1, -4000}, {2, -3397}, {3, -3045},  {50, -602},  {99, -8},
                 {100, 0},   {150, 0},   {0, -10000}, {-5, -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(volumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST(SoundConversion, PanDegreesToDevicePan) {
    const struct {
        std::int32_t degrees, pan;
    } cases[] = {{0, 0}, {90, -10000}, {-90, 10000}, {45, -5000}, {135, -5000}, {10, -1111}};
    for (const auto& c : cases)
        EXPECT_EQ(panToDevicePan(c.degrees), c.pan) << c.degrees;
}

TEST(SoundConversion, DistancesAreRaisedToTheirMinimums) {
    const struct {
        float min, max, wantMin, wantMax;
    } cases[] = {{0.5f, 5.0f, 1.0f, 17.78f},
                 {1.0f, 17.78f, 1.0f, 17.78f},
                 {2.0f, 100.0f, 2.0f, 100.0f},
                 {10.0f, 20.0f, 10.0f, 177.8f}};
    for (const auto& c : cases) {
        Sound3DParams p;
        p.minDistance = c.min;
        p.maxDistance = c.max;
        p.correctDistances();
        EXPECT_FLOAT_EQ(p.minDistance, c.wantMin);
        EXPECT_FLOAT_EQ(p.maxDistance, c.wantMax);
    }
}

TEST(SoundConversion, LostBufferRestoreGivesUp) {
    int calls = 0;
    EXPECT_EQ(restoreWithRetries(
                  [&] {
                      ++calls;
                      return platform::SoundErrorBufferLost;
                  },
                  20, 0),
              0);
    EXPECT_EQ(calls, 20) << "a device that keeps losing the buffer does not hold the caller for ever";
    calls = 0;
    EXPECT_EQ(restoreWithRetries(
                  [&] { return ++calls < 3 ? platform::SoundErrorBufferLost : platform::SoundOk; }, 20, 0),
              1);
    EXPECT_EQ(calls, 3);
}

class PCSoundTest : public AudioTest {};

TEST_F(PCSoundTest, InitTwiceKeepsTheFirstDevice) {
    openSound();
    platform::SoundDevice* device = sound->device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(SoundInterface::instance(), sound.get());
    EXPECT_NE(sound->auralScape(), nullptr);
    EXPECT_FALSE(sound->auralScape()->startingUp());
    EXPECT_EQ(sound->init(4, 44100, 1, 16, 0), platform::SoundErrorAllocated);
    EXPECT_EQ(sound->device(), device);
    EXPECT_GT(sound->getFreeHardware3DVoices(), 0);
    Listener* listener = sound->createListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->front.z, 1.0f);
    listener->release();
    closeSound();
    EXPECT_EQ(SoundInterface::instance(), nullptr);
}

TEST_F(PCSoundTest, NothingHappensBeforeTheDeviceOpens) {
    PCSoundInterface closed(nullptr);
    EXPECT_EQ(closed.createListener(), nullptr);
    EXPECT_EQ(closed.commitListener(), 0);
    PCSoundGroup* g = new PCSoundGroup(true);
    auto* s = new PCSound(g);
    EXPECT_EQ(s->play(0), 1);
    EXPECT_EQ(s->getStatus(), SoundStopped);
    EXPECT_EQ(closed.createSound(g, "tone.wav", SoundFlagStatic, 1, nullptr, 0), nullptr);
    g->release();
}

TEST_F(PCSoundTest, DamagedFilesAreRefusedByTheLoader) {
    std::vector<std::uint8_t> good = toneFile(440, 0.1);
    auto damaged = [&](std::size_t at, std::uint16_t value) {
        std::vector<std::uint8_t> b = good;
        b[at] = static_cast<std::uint8_t>(value);
        b[at + 1] = static_cast<std::uint8_t>(value >> 8);
        return b;
    };
    addSound("short.wav", std::vector<std::uint8_t>(good.begin(), good.begin() + 20));
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 100);
    addSound("truncated.wav", truncated);
    addSound("nochannels.wav", damaged(22, 0));
    addSound("norate.wav", damaged(24, 0));
    addSound("text.wav", test::bytesOf("[Sounds]\nNumSounds = 1\nthis is not a sound file at all, no"));
    addSound("good.wav", good);
    mount();
    openSound();
    for (const char* name :
         {"short.wav", "truncated.wav", "nochannels.wav", "norate.wav", "text.wav", "missing.wav"})
        EXPECT_EQ(create(name, SoundFlagStatic), nullptr) << name;
    EXPECT_EQ(group->soundCount(), 0) << "a refused sound leaves its group";
    EXPECT_EQ(create("", SoundFlagStatic), nullptr);
    PCSound* ok = create("good", SoundFlagStatic);
    ASSERT_NE(ok, nullptr) << "\".wav\" is added to a name without an extension";
    EXPECT_TRUE(ok->isLoaded());
    EXPECT_EQ(ok->getBaseFrequency(), 22050u);
    EXPECT_NEAR(ok->duration(), 0.1f, 0.001f);
}

TEST_F(PCSoundTest, GroupVolumeScalesTheOwnVolume) {
    addSound("tone.wav", toneFile(440, 0.1));
    mount();
    openSound();
    PCSound* s = create("tone.wav", SoundFlagStatic);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(group->setVolume(50), 1);
    s->setVolume(80);
    EXPECT_EQ(s->effectiveVolume(), 40);
    EXPECT_EQ(s->getVolume(), 80);
    EXPECT_EQ(s->attenuation(), volumeToAttenuation(40));
    std::int32_t onDevice = 0;
    ASSERT_EQ(s->activeBuffer()->getVolume(&onDevice), platform::SoundOk);
    EXPECT_EQ(onDevice, volumeToAttenuation(40));
}

TEST_F(PCSoundTest, FadesMoveTheEffectiveVolumeAndStop) {
    addSound("tone.wav", toneFile(440, 0.1));
    mount();
    openSound();
    PCSound* s = create("tone.wav", SoundFlagStatic | SoundFlagLooping);
    ASSERT_NE(s, nullptr);
    s->fadeVolume(0, 1000, false);
    s->update(0.5f);
    EXPECT_EQ(s->effectiveVolume(), 50);
    s->update(0.5f);
    EXPECT_EQ(s->effectiveVolume(), 0);
    EXPECT_FALSE(s->fading());
    s->update(0.5f);
    EXPECT_EQ(s->effectiveVolume(), 0) << "the fade has ended";

    s->applyVolume(80);
    s->fadeVolume(50, 200, true); // to half of 80
    s->update(0.3f);
    EXPECT_EQ(s->effectiveVolume(), 40);

    s->fadeVolume(10, 0, false);
    EXPECT_EQ(s->effectiveVolume(), 10) << "a fade of no length arrives at once";
    EXPECT_FALSE(s->fading());
}

TEST_F(PCSoundTest, FrequencyOutsideTheDeviceRangeChangesNothing) {
    addSound("tone.wav", toneFile(440, 0.1));
    mount();
    openSound();
    PCSound* s = create("tone.wav", SoundFlagStatic, SoundControlVolume | SoundControlFrequency);
    PCSound* fixed = create("tone.wav", SoundFlagStatic, SoundControlVolume);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(s->setFrequency(11025), 1);
    EXPECT_EQ(s->frequency(), 11025u);
    for (std::uint32_t hz : {50u, 250000u}) {
        EXPECT_EQ(s->setFrequency(hz), 1);
        EXPECT_EQ(s->frequency(), 11025u);
    }
    EXPECT_EQ(fixed->setFrequency(11025), 1) << "without the frequency control nothing happens";
    EXPECT_EQ(fixed->frequency(), 0u);
}

TEST_F(PCSoundTest, ThreeDSoundsTakeHardwareVoicesAndTheirDistances) {
    addSound("tone.wav", toneFile(440, 0.3));
    addSound("stereo.wav", toneFile(440, 0.1, 22050, 2));
    mount();
    openSound();
    Sound3DParams params;
    params.minDistance = 0.5f;
    params.maxDistance = 5.0f;
    PCSound* s =
        create("tone.wav", SoundFlagStatic | SoundFlag3D, SoundControlVolume | SoundControlPan, &params);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(params.minDistance, 1.0f) << "the caller's block is corrected too";
    EXPECT_FLOAT_EQ(params.maxDistance, 17.78f);
    EXPECT_EQ(s->setPan(45), 0) << "a 3D sound has no pan control";
    EXPECT_EQ(s->setDistances(0.5f, 5.0f), 1);
    EXPECT_FLOAT_EQ(s->params3D().minDistance, 1.0f);
    EXPECT_FLOAT_EQ(s->params3D().maxDistance, 17.78f);
    platform::SoundBufferParams3D onDevice;
    ASSERT_EQ(s->active3DBuffer()->getAllParameters(&onDevice), platform::SoundOk);
    EXPECT_FLOAT_EQ(onDevice.maxDistance, 17.78f);

    ASSERT_EQ(s->play(0), 1);
    std::uint32_t status = 0;
    s->activeBuffer()->getStatus(&status);
    EXPECT_TRUE(status & platform::SoundStatusLocHardware);
    s->stop(true);
    sound->setAllowHardware3D(false);
    ASSERT_EQ(s->play(0), 1);
    s->activeBuffer()->getStatus(&status);
    EXPECT_TRUE(status & platform::SoundStatusLocSoftware);
    EXPECT_NE(s->dumpInfo().find("SoundFile 'Aud\\tone.wav'"), std::string::npos);
    EXPECT_LE(s->dumpInfo().size(), 255u);

    EXPECT_EQ(create("stereo.wav", SoundFlagStatic | SoundFlag3D), nullptr) << "3D sounds are mono";
}

TEST_F(PCSoundTest, SoundsOfOneNameShareTheFirstOnesData) {
    addSound("engine.wav", toneFile(440, 0.1));
    addSound("other.wav", toneFile(660, 0.1));
    addFile("AppStart\\AudioStr.txt", test::bytesOf("; names\nAud\\engine\nAud\\gone\n"));
    mount();
    openSound();
    ASSERT_EQ(sound->loadNameTable("AppStart\\AudioStr.txt"), 2);

    PCSound* first = create("engine.wav", SoundFlagStatic);
    PCSound* second = create("Engine.wav", SoundFlagStatic);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->isLoaded()) << "the first of a name waits for loadPendingSounds";
    EXPECT_FALSE(second->isLoaded());
    EXPECT_EQ(second->shareSource(), first);
    PCSound* unlisted = create("other.wav", SoundFlagStatic);
    ASSERT_NE(unlisted, nullptr);
    EXPECT_TRUE(unlisted->isLoaded()) << "a name the table does not list loads at once, unshared";

    sound->loadPendingSounds();
    EXPECT_TRUE(first->isLoaded());
    EXPECT_TRUE(second->isLoaded());
    EXPECT_EQ(sound->nameTable()->useCount(0), 0);
    PCSound* third = create("engine.wav", SoundFlagStatic);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->isLoaded()) << "with the chain loaded a new sound duplicates at once";
    EXPECT_EQ(third->shareSource(), first);

    // The first goes: the next takes its place, and the rest still play.
    group->releaseSound(first);
    EXPECT_EQ(static_cast<PCSound*>(sound->nameTable()->column(0, 1)), second);
    EXPECT_EQ(second->shareSource(), nullptr);
    EXPECT_EQ(third->shareSource(), second);
    EXPECT_EQ(third->play(0), 1);
    EXPECT_EQ(third->getStatus(), SoundPlaying);

    // A listed name whose file is missing: its sounds never play.
    PCSound* gone = create("gone.wav", SoundFlagStatic);
    PCSound* goneToo = create("gone.wav", SoundFlagStatic);
    ASSERT_NE(gone, nullptr);
    sound->loadPendingSounds();
    EXPECT_FALSE(gone->isLoaded());
    EXPECT_TRUE(gone->path().empty());
    EXPECT_EQ(gone->play(0), 0);
    EXPECT_FALSE(goneToo->isLoaded());

    sound->resetNameTable();
    EXPECT_EQ(sound->nameTable()->column(0, 1), nullptr);
    PCSound* fresh = create("engine.wav", SoundFlagStatic);
    EXPECT_FALSE(fresh->isLoaded()) << "after a reset a new sound is the first of its name again";
}

TEST_F(PCSoundTest, SoundListSectionsMakeTheirSounds) {
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        addSound(name, toneFile(440, 0.05));
    std::string text;
    writeParamSection(text, "Gaps",
                      ParamSectionSource().set("NumSounds", 3).set("Sound1", "a.wav").set("Sound3", "c.wav"));
    writeParamSection(text, "Streams",
                      ParamSectionSource()
                          .set("Streaming", 1)
                          .set("Looping", 1)
                          .set("NumSounds", 3)
                          .set("Sound1", "a.wav")
                          .set("Sound2", "b.wav")
                          .set("Sound2Streaming", 0)
                          .set("Sound2Looping", 0)
                          .set("Sound3", "c.wav"));
    writeParamSection(text, "Huge", ParamSectionSource().set("NumSounds", 2000000000).set("Sound1", "a.wav"));
    addFile("list.txt", test::bytesOf(text));
    mount();
    openSound();
    ParamFile file;
    ASSERT_TRUE(file.load("list.txt"));
    std::vector<Sound*> list;
    EXPECT_EQ(sound->loadSoundList(list, group, file, "Missing", 0, nullptr), 0);
    ASSERT_EQ(sound->loadSoundList(list, group, file, "Gaps", 0, nullptr), 1);
    ASSERT_EQ(list.size(), 2u) << "number 2 has no key and is skipped";
    EXPECT_EQ(list[1]->path(), "Aud\\c.wav");
    list.clear();
    ASSERT_EQ(sound->loadSoundList(list, group, file, "Streams", 0, nullptr), 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->creationFlags() & (SoundFlagStreaming | SoundFlagLooping),
              SoundFlagStreaming | SoundFlagLooping);
    EXPECT_EQ(list[1]->creationFlags() & (SoundFlagStatic | SoundFlagStreaming | SoundFlagLooping),
              SoundFlagStatic);
    EXPECT_TRUE(list[2]->creationFlags() & SoundFlagStreaming);
    list.clear();
    ASSERT_EQ(sound->loadSoundList(list, group, file, "Huge", 0, nullptr), 1);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(PCSoundTest, PausedOrDisabledGroupsPlayNothing) {
    addSound("tone.wav", toneFile(440, 0.5));
    mount();
    openSound();
    PCSound* s = create("tone.wav", SoundFlagStatic);
    ASSERT_NE(s, nullptr);
    group->setPaused(true);
    EXPECT_EQ(s->play(0), 1);
    EXPECT_EQ(s->getStatus(), SoundStopped);
    group->setPaused(false);
    group->setEnabled(false);
    EXPECT_EQ(s->play(0), 1);
    EXPECT_EQ(s->getStatus(), SoundStopped);
    group->setEnabled(true);
    ASSERT_EQ(s->play(0), 1);
    EXPECT_EQ(s->getStatus(), SoundPlaying);
    group->tick(0.25f);
    EXPECT_FLOAT_EQ(s->getPlayTime(), 0.25f);
    s->pause(true);
    group->tick(0.25f);
    EXPECT_FLOAT_EQ(s->getPlayTime(), 0.25f) << "a paused sound's play time stands still";
    s->pause(false);
    group->deactivate();
    EXPECT_EQ(s->getStatus(), SoundStopped) << "a deactivated group pauses its sounds";
    EXPECT_TRUE(s->hasState(Sound::StatePaused));
    group->activate();
    EXPECT_EQ(s->getStatus(), SoundPlaying);
    group->stopAll();
    EXPECT_EQ(s->getStatus(), SoundStopped);
    EXPECT_EQ(s->getPlayTime(), 0.0f);
}

// Volume, group volume and pan as heard: 0.15 s of the tone at each setting, one
// after another in one recording.
TEST_F(PCSoundTest, MixCarriesVolumeGroupVolumeAndPan) {
    addSound("tone.wav", toneFile(441, 0.15, 22050, 1, 0.5));
    mount();
    openSound();
    PCSound* s = create("tone.wav", SoundFlagStatic, SoundControlVolume | SoundControlPan);
    ASSERT_NE(s, nullptr);
    struct Step {
        std::int32_t groupVolume, volume, pan;
    };
    const Step steps[] = {{100, 100, 0}, {100, 50, 0}, {50, 80, 0}, {100, 100, 90}};
    for (const Step& step : steps) {
        group->setVolume(step.groupVolume);
        s->setVolume(step.volume);
        s->setPan(step.pan);
        ASSERT_EQ(s->play(0), 1);
        ASSERT_TRUE(pumpUntil([&] { return s->getStatus() == SoundStopped; }, 2.0));
        test::sleepFor(80);
    }
    const platform::test::WaveRecording recording = record();
    const auto segments = platform::test::soundSegments(recording, Quiet, recording.sampleRate / 20);
    ASSERT_EQ(segments.size(), 4u);
    std::vector<platform::test::ChannelLevels> levels;
    for (const auto& [begin, end] : segments) {
        const std::size_t quarter = (end - begin) / 4;
        levels.push_back(platform::test::rmsLevels(recording, begin + quarter, end - quarter));
    }
    EXPECT_NEAR(levels[0].left, 0.5 / std::sqrt(2.0), 0.03) << "a centred mono sound at full level";
    EXPECT_NEAR(decibels(levels[1].left / levels[0].left), -6.02, 0.3);
    EXPECT_NEAR(decibels(levels[2].left / levels[0].left), -7.96, 0.3) << "volume 80 in a group at 50";
    EXPECT_LT(levels[3].right, levels[3].left * 0.001) << "90 degrees is full left";
}

} // namespace
} // namespace engine
