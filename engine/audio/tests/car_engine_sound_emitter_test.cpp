// The car engine's sound: loops heard over their bands of engine speed, their volume and rate
// from the keys (exact or interpolated, with the loop gain), the throttle's ramps, and the
// shift sound; read from sections our writer makes.
#include "engine/audio/car_engine_sound_emitter.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/audio/vehicle_sound_writer.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::FakeSound;
using test::point;

class CarEngineTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        source.prefix = "Buggy";
        source.minDistance = 5.0f;
        source.maxDistance = 400.0f;
        source.minRPM = 1000;
        source.maxRPM = 7000;
        source.sampleRateBase = 22050;
        source.shiftSound = "shift.wav";
        source.loops = {{"low.wav", {{1000, 40, -2000}, {3000, 50, 0}, {5000, 30, 1000}}},
                        {"high.wav", {{4000, 20, 0}, {7000, 60, 4000}}}};
        addZone(point(0, 0, 0));
    }
    CarEngineSoundEmitter* make() {
        std::string text;
        EXPECT_TRUE(writeCarEngineSoundSections(text, source));
        auto file = test::paramText(text);
        auto* e = new CarEngineSoundEmitter(group);
        EXPECT_EQ(
            e->initialise(file.get(), source.prefix.c_str(), &rpm, &position, &velocity, 7000.0f, &throttle),
            1);
        scape().addEmitter(e, true);
        return e;
    }
    // Ticks until the loops of this speed play and have their volumes.
    void settle(float newRpm) {
        rpm = newRpm;
        step();
        step();
        step();
    }

    CarEngineSoundSource source;
    float rpm = 2000.0f, throttle = 1.0f;
    Vec3 position = point(0, 0, 30), velocity{0, 0, 0, 1};
};

TEST_F(CarEngineTest, ReadsItsSectionsAndMakesLoopingThreeDimensionalLoops) {
    CarEngineSoundEmitter* e = make();
    EXPECT_EQ(e->id(), 3);
    ASSERT_EQ(e->loops().size(), 2u);
    EXPECT_EQ(e->loops()[0].keys[0].rate, 20050) << "the sample rate base is added to every key's rate";
    EXPECT_EQ(e->loops()[1].keys[1].rpm, 7000);
    const Sound* low = e->loops()[0].sound;
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->creationFlags(), SoundFlagStatic | SoundFlag3D | SoundFlagLooping);
    EXPECT_EQ(static_cast<const FakeSound*>(low)->controls(), SoundControlVolume | SoundControlFrequency);
    EXPECT_EQ(low->params3D().maxDistance, 400.0f);
    ASSERT_NE(e->shiftSound(), nullptr);
    EXPECT_EQ(e->shiftSound()->creationFlags(), SoundFlagStatic | SoundFlag3D);
    EXPECT_EQ(e->flags(), SoundEmitter::FlagFollowSources);
}

TEST_F(CarEngineTest, AnExactKeyTakesItsVolumeWithTheGainAndItsRateWithoutInterpolation) {
    make();
    settle(3000.0f);
    FakeSound* low = fake("low.wav");
    EXPECT_EQ(low->getStatus(), SoundPlaying);
    EXPECT_EQ(low->getVolume(), 60) << "50 x 1.2";
    EXPECT_EQ(low->frequency(), 22050u);
    EXPECT_EQ(fake("high.wav")->getStatus(), SoundStopped) << "below its band";

    settle(4500.0f); // three quarters from 3000 to 5000 on the low loop, a sixth of the high one
    EXPECT_EQ(low->getVolume(),
              static_cast<int>(static_cast<int>(50 + static_cast<int>(0.75f * -20)) * 1.2f));
    EXPECT_EQ(low->frequency(), 22050u + 750u);
    FakeSound* high = fake("high.wav");
    EXPECT_EQ(high->getStatus(), SoundPlaying) << "the loops cross over";
    EXPECT_EQ(high->getVolume(), static_cast<int>((20 + static_cast<int>(500.0f / 3000.0f * 40)) * 1.2f));
}

TEST_F(CarEngineTest, ALoopIsHeardOnTheEdgesOfItsBandAndRewoundOneStepOutside) {
    CarEngineSoundEmitter* e = make();
    settle(5000.0f);
    FakeSound* low = fake("low.wav");
    EXPECT_EQ(low->getStatus(), SoundPlaying) << "the last key keeps it audible";
    EXPECT_EQ(low->getVolume(), 36);
    low->setPlayed(2.0f);
    rpm = 5001.0f;
    step();
    EXPECT_EQ(low->getStatus(), SoundStopped);
    EXPECT_EQ(low->getPlayTime(), 0.0f) << "rewound";
    EXPECT_EQ(low->getVolume(), 0);
    EXPECT_TRUE(std::find(e->sounds().begin(), e->sounds().end(), low) == e->sounds().end());

    rpm = 4000.0f;
    step();
    EXPECT_EQ(low->getStatus(), SoundPlaying) << "back in its band it starts in that tick";
    EXPECT_EQ(low->getVolume(), 0) << "its volume comes a tick later";
    step();
    EXPECT_GT(low->getVolume(), 0);

    rpm = 99999.0f;
    step();
    step();
    EXPECT_EQ(fake("high.wav")->frequency(), 26050u) << "the speed is held at the top of the scale";
}

TEST_F(CarEngineTest, TheThrottleEasesTheVolumeDownAndUpOverItsRamps) {
    source.offThrottleVolume = 0.5f;
    source.onThrottleRampTime = 1.0f;
    source.offThrottleRampTime = 0.5f;
    CarEngineSoundEmitter* e = make();
    rpm = 3000.0f;
    step(0.5f);
    step(0.5f);
    FakeSound* low = fake("low.wav");
    EXPECT_EQ(low->getVolume(), 44) << "the first tick on the throttle started the on ramp at the half";
    step(0.5f);
    EXPECT_EQ(low->getVolume(), 60);
    throttle = 0.0f;
    step(0.25f);
    EXPECT_EQ(low->getVolume(), 60) << "the off ramp starts at full";
    step(0.25f);
    EXPECT_EQ(low->getVolume(), static_cast<int>(static_cast<int>(0.75f * 50) * 1.2f)) << "half way down";
    step(0.25f);
    step(0.25f);
    EXPECT_EQ(low->getVolume(), 30) << "at the off-throttle volume";
    throttle = 0.95f;
    step(0.5f);
    EXPECT_EQ(low->getVolume(), 30) << "the on ramp starts at the off-throttle volume";
    step(0.5f);
    EXPECT_EQ(low->getVolume(), static_cast<int>(static_cast<int>(0.75f * 50) * 1.2f));
    (void)e;
}

TEST_F(CarEngineTest, RampsOfNoLengthChangeTheVolumeAtOnce) {
    source.offThrottleVolume = 0.5f; // both ramp times are 0
    make();
    settle(3000.0f);
    FakeSound* low = fake("low.wav");
    throttle = 0.0f;
    step();
    EXPECT_EQ(low->getVolume(), 30);
    throttle = 1.0f;
    step();
    EXPECT_EQ(low->getVolume(), 60);
}

TEST_F(CarEngineTest, WithAFullOffThrottleVolumeTheThrottleChangesNothing) {
    make();
    settle(3000.0f);
    throttle = 0.0f;
    step();
    step();
    EXPECT_EQ(fake("low.wav")->getVolume(), 60);
}

TEST_F(CarEngineTest, EnablingStartsAfreshAndTheShiftSoundPlaysAtTheEngine) {
    CarEngineSoundEmitter* e = make();
    settle(3000.0f);
    e->enable();
    EXPECT_TRUE(e->sounds().empty());
    EXPECT_EQ(fake("low.wav")->getVolume(), 0);
    e->playShiftSound(true);
    EXPECT_EQ(fake("shift.wav")->plays, 0) << "suppressed";
    e->playShiftSound(false);
    EXPECT_EQ(fake("shift.wav")->plays, 1);
    EXPECT_EQ(fake("shift.wav")->position().z, 30.0f);
}

TEST_F(CarEngineTest, MissingSectionsAndFilesLeaveLoopsSilent) {
    system.missing.insert("high.wav");
    std::string text;
    ASSERT_TRUE(writeCarEngineSoundSections(text, source));
    // The first loop's section goes missing.
    const std::size_t at = text.find("[BuggyLoop1]");
    text.replace(at, 12, "[Elsewhere]");
    auto file = test::paramText(text);
    auto* e = new CarEngineSoundEmitter(group);
    ASSERT_EQ(e->initialise(file.get(), "Buggy", &rpm, &position, &velocity, 7000.0f, &throttle), 1);
    scape().addEmitter(e, true);
    ASSERT_EQ(e->loops().size(), 2u);
    EXPECT_EQ(e->loops()[0].sound, nullptr);
    EXPECT_TRUE(e->loops()[0].keys.empty());
    EXPECT_EQ(e->loops()[1].sound, nullptr);
    settle(5000.0f);
    EXPECT_TRUE(e->sounds().empty());
    EXPECT_EQ(CarEngineSoundEmitter(group).initialise(nullptr, "Buggy", &rpm, &position, &velocity, 1.0f,
                                                      &throttle),
              0);
}

} // namespace
} // namespace engine
