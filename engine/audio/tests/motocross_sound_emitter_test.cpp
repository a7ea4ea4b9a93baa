// The motocross engine's layers (acceleration, power and sputter handing over before their
// ends, deceleration, clutch dumps and the held free rev) and the rider's fall and impact
// sounds, driven through the values a bike binds, from files our writer makes.
#include "engine/audio/motocross_engine_sound_emitter.h"
#include "engine/audio/motocross_rider_sound_emitter.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/audio/vehicle_sound_writer.h"
#include "engine/core/tests/data_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Engine = MotocrossEngineSoundEmitter;
using test::FakeSound;
using test::point;

constexpr float Tick = 0.125f;

class MotocrossEngineTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        source.maxDistance = 500.0f;
        source.overlapTime = 0.25f;
        source.revMidpoint = 0.5f;
        source.idle = test::soundList({"idle.wav"}, true);
        source.lowAccel = test::soundList({"low1.wav", "low2.wav"});
        source.highAccel = test::soundList({"high1.wav", "high2.wav"});
        source.decel = test::soundList({"decel.wav"});
        source.power = test::soundList({"power.wav"});
        source.sputter = test::soundList({"sputter.wav"});
        source.panic = test::soundList({"rev.wav", "hold.wav"});
        source.clutch = test::soundList({"clutch.wav"});
        system.durations["low1.wav"] = system.durations["low2.wav"] = 0.5f;
        system.durations["power.wav"] = 2.0f;
        system.durations["rev.wav"] = 2.0f;
        addZone(point(0, 0, 0));
    }
    Engine* make(bool ai = false) {
        std::string text;
        EXPECT_TRUE(writeMotocrossEngineSoundSections(text, source));
        auto file = test::paramText(text);
        auto* e = new Engine(group, 0, true);
        EXPECT_EQ(e->load(file.get(), &position, &velocity, ai), 1);
        e->bindInputs({&ground, &bodyMode, &throttle, &speed, &clutch});
        scape().addEmitter(e, true);
        return e;
    }
    static bool accelerating(const Engine* e) {
        return e->layer() >= Engine::LayerLowAccel && e->layer() <= Engine::LayerSputter;
    }
    FakeSound* playing(Engine* e) {
        return static_cast<FakeSound*>(e->sounds().empty() ? nullptr : e->sounds()[0]);
    }

    MotocrossEngineSoundSource source;
    Vec3 position = point(0, 0, 10), velocity{0, 0, 0, 1};
    std::int32_t ground = 1, bodyMode = 1;
    float throttle = 0.0f, speed = 0.0f, clutch = 0.0f;
};

TEST_F(MotocrossEngineTest, StartsInIdleAndKeepsPlayingOutOfRange) {
    Engine* e = make();
    EXPECT_EQ(e->layer(), Engine::LayerIdle);
    EXPECT_EQ(e->flags(), SoundEmitter::FlagFollowSources | SoundEmitter::FlagKeepPlayingOutOfRange);
    EXPECT_FLOAT_EQ(e->lowTorqueSpeed(), 15.0f * Engine::MphToFeetPerSecond);
    step(Tick);
    EXPECT_EQ(fake("idle.wav")->getStatus(), SoundPlaying) << "the scape starts the idle";
    EXPECT_EQ(fake("idle.wav")->creationFlags() & (SoundFlag3D | SoundFlagLooping),
              SoundFlag3D | SoundFlagLooping);
    EXPECT_NE(fake("power.wav")->controls() & SoundControlFrequency, 0u) << "its pitch can stray";
}

TEST_F(MotocrossEngineTest, EachLayerHandsOverItsOverlapBeforeItsEnd) {
    Engine* e = make();
    step(Tick);
    throttle = 1.0f;
    step(Tick);
    EXPECT_EQ(e->layer(), Engine::LayerLowAccel) << "slow: the low-torque acceleration";
    EXPECT_EQ(fake("idle.wav")->getStatus(), SoundStopped) << "from idle the acceleration takes over";
    // The acceleration of 0.5 s hands over to the power 0.25 s into it.
    step(Tick);
    EXPECT_EQ(e->layer(), Engine::LayerLowAccel);
    step(Tick);
    ASSERT_EQ(e->layer(), Engine::LayerPower);
    FakeSound* power = fake("power.wav");
    ASSERT_EQ(power->getStatus(), SoundPlaying);
    // The power of 2.0 s hands over to the sputter 1.75 s after it started.
    int ticks = 0;
    while (e->layer() == Engine::LayerPower && ticks < 100) {
        step(Tick);
        ++ticks;
    }
    EXPECT_EQ(ticks, 14);
    EXPECT_EQ(e->layer(), Engine::LayerSputter);
    EXPECT_EQ(e->nextAction(), 4) << "sputter then power again";

    speed = 40.0f;
    throttle = 0.0f;
    step(Tick);
    EXPECT_EQ(e->layer(), Engine::LayerDecel)
        << "a human rider decelerates on the first tick off the throttle";
    throttle = 1.0f;
    step(Tick);
    EXPECT_EQ(e->layer(), Engine::LayerHighAccel) << "fast: the high acceleration";
}

TEST_F(MotocrossEngineTest, AComputerRiderLiftingBrieflyKeepsAccelerating) {
    Engine* e = make(true);
    throttle = 1.0f;
    step(Tick);
    ASSERT_EQ(e->layer(), Engine::LayerLowAccel);
    throttle = 0.0f;
    step(Tick);
    step(Tick * 0.5f);
    EXPECT_TRUE(accelerating(e)) << "less than 0.25 s off the throttle";
    throttle = 1.0f;
    step(Tick);
    throttle = 0.0f;
    step(Tick);
    EXPECT_TRUE(accelerating(e));
    step(Tick);
    EXPECT_EQ(e->layer(), Engine::LayerDecel) << "a quarter of a second off the throttle";
}

TEST_F(MotocrossEngineTest, PicksOfTwoAlternateAndAPickOfOneRepeats) {
    Engine* e = make();
    std::vector<Sound*> lows;
    for (int i = 0; i < 8; ++i) {
        throttle = 1.0f;
        step(Tick);
        lows.push_back(e->sounds()[0]);
        throttle = 0.0f;
        step(Tick);
        EXPECT_EQ(e->sounds()[0], fake("decel.wav"));
    }
    for (std::size_t i = 1; i < lows.size(); ++i)
        EXPECT_NE(lows[i], lows[i - 1]) << i;
}

TEST_F(MotocrossEngineTest, PitchVarianceSpreadsTheFrequencyAroundTheBase) {
    for (const int variance : {0, 300}) {
        source.pitchVariance = variance;
        Engine* e = make();
        for (int i = 0; i < 6; ++i) {
            throttle = 1.0f;
            step(Tick);
            FakeSound* s = playing(e);
            const auto hz = static_cast<std::int64_t>(s->frequency());
            if (variance == 0)
                EXPECT_EQ(hz, 22050);
            else
                EXPECT_LE(std::abs(hz - 22050), variance);
            throttle = 0.0f;
            step(Tick);
        }
        EXPECT_EQ(fake("idle.wav")->frequencies.size(), 0u) << "the idle plays at its base";
        scape().destroyEmitter(e);
    }
}

TEST_F(MotocrossEngineTest, AClutchDumpRevsFreelyAndHoldsTheRevWhileTheThrottleStaysOpen) {
    Engine* e = make();
    throttle = 1.0f;
    speed = 30.0f;
    step(Tick); // driving
    clutch = 1.0f;
    step(Tick);
    ASSERT_EQ(e->layer(), Engine::LayerClutch);
    fake("clutch.wav")->finish();
    step(Tick);
    ASSERT_EQ(e->layer(), Engine::LayerPanicRev);
    FakeSound* rev = fake("rev.wav");
    EXPECT_EQ(rev->getStatus(), SoundPlaying);
    for (int i = 0; i < 5; ++i)
        step(Tick);
    ASSERT_EQ(e->layer(), Engine::LayerPanicHold) << "past the rev's midpoint";
    ASSERT_TRUE(e->holdingRev());
    FakeSound* hold = fake("hold.wav");
    EXPECT_TRUE(rev->hasState(Sound::StatePaused));
    EXPECT_EQ(hold->getStatus(), SoundPlaying);
    for (int i = 0; i < 10; ++i)
        step(Tick);
    EXPECT_EQ(e->layer(), Engine::LayerPanicHold) << "held while the throttle is open";
    throttle = 0.0f;
    step(Tick);
    EXPECT_EQ(e->layer(), Engine::LayerPanicRelease);
    EXPECT_FALSE(e->holdingRev());
    EXPECT_EQ(rev->getStatus(), SoundPlaying) << "the rev runs down";
    EXPECT_EQ(hold->getStatus(), SoundStopped);

    e->pause(true);
    EXPECT_TRUE(rev->hasState(Sound::StatePaused));
    e->pause(false);
    EXPECT_EQ(rev->getStatus(), SoundPlaying);
}

TEST_F(MotocrossEngineTest, InTheAirTheAccelerationGivesWayToDecelerationAfterAWhile) {
    Engine* e = make();
    throttle = 1.0f;
    speed = 40.0f;
    step(Tick);
    ASSERT_EQ(e->layer(), Engine::LayerHighAccel);
    ground = 0;
    for (int i = 0; i < 7; ++i)
        step(Tick);
    EXPECT_NE(e->layer(), Engine::LayerDecel) << "0.875 of its second in the air";
    step(Tick);
    EXPECT_EQ(e->layer(), Engine::LayerDecel);
}

class MotocrossRiderTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        MotocrossRiderSoundSource rider;
        rider.maxDistance = 300.0f;
        rider.minImpulse = 10.0f;
        rider.falls = test::soundList({"fall.wav"});
        rider.impacts = test::soundList({"thud1.wav", "thud2.wav"});
        std::string text;
        ASSERT_TRUE(writeMotocrossRiderSoundSections(text, rider));
        PakWriter writer;
        writer.add("data\\Riders\\rider.aud", test::bytesOf(text));
        writer.add("data\\Riders\\empty.aud", test::bytesOf("[Other]\nA = 1\n"));
        files.addPak(writer);
        addZone(point(0, 0, 0));
    }
    MotocrossRiderSoundEmitter* make(bool noSpeedRepeats = false) {
        auto* e = new MotocrossRiderSoundEmitter(group, 0, true);
        EXPECT_EQ(e->load("Riders\\rider.aud", nullptr, nullptr, noSpeedRepeats), 1);
        e->setSources(&body, &bodyVelocity);
        e->bindWreckState(&wreckKind, &wreckActive, &motion);
        scape().addEmitter(e, true);
        step();
        return e;
    }
    test::FileSystemFixture files;
    Vec3 body = point(0, 0, 20), bodyVelocity{0, 0, 0, 1}, motion{0, 0, 0, 0};
    std::int32_t wreckKind = 0, wreckActive = 0;
};

TEST_F(MotocrossRiderTest, AWreckPlaysAnImpactOrAFallByItsKind) {
    MotocrossRiderSoundEmitter* e = make();
    EXPECT_EQ(fake("fall.wav")->plays, 0) << "never started by range";
    struct Case {
        std::int32_t kind;
        const char* sound; // null: nothing
    };
    for (const Case c : {Case{3, "thud"}, Case{12, "thud"}, Case{9, "fall"}, Case{14, "fall"},
                         Case{13, nullptr}, Case{15, nullptr}, Case{0, nullptr}}) {
        for (FakeSound* s : system.made)
            s->finish();
        int before = 0;
        for (FakeSound* s : system.made)
            before += s->plays;
        wreckKind = c.kind;
        e->onWreck(false);
        int after = 0;
        std::string which;
        for (FakeSound* s : system.made)
            if (s->getStatus() == SoundPlaying) which = s->name();
        for (FakeSound* s : system.made)
            after += s->plays;
        if (c.sound) {
            EXPECT_EQ(after, before + 1) << c.kind;
            EXPECT_EQ(which.rfind(c.sound, 0), 0u) << c.kind << " played " << which;
        } else {
            EXPECT_EQ(after, before) << c.kind;
        }
    }
    wreckKind = 1;
    for (FakeSound* s : system.made)
        s->finish();
    e->onWreck(true);
    for (FakeSound* s : system.made)
        EXPECT_EQ(s->getStatus(), SoundStopped) << "suppressed";
}

TEST_F(MotocrossRiderTest, ARiderStillTumblingFastThudsAgainUnlessTold) {
    for (const bool noRepeats : {false, true}) {
        MotocrossRiderSoundEmitter* e = make(noRepeats);
        wreckKind = 2;
        wreckActive = 1;
        motion = Vec3{0, 0, 30, 0};
        int plays = 0;
        for (int i = 0; i < 4; ++i) {
            step();
            for (FakeSound* s : system.made)
                if (s->name().rfind("thud", 0) == 0 && s->getStatus() == SoundPlaying) {
                    ++plays;
                    s->finish();
                }
        }
        EXPECT_EQ(plays, noRepeats ? 0 : 4) << noRepeats;
        motion = Vec3{0, 0, 5, 0};
        step();
        for (FakeSound* s : system.made)
            EXPECT_EQ(s->getStatus(), SoundStopped) << "slower than the minimum impulse";
        EXPECT_GT(system.streamSteps, 0) << "the rider steps the stream pool";
        scape().destroyEmitter(e);
        wreckActive = 0;
    }
}

TEST_F(MotocrossRiderTest, AFileWithoutItsParametersLoadsNothing) {
    MotocrossRiderSoundEmitter e(group, 0, true);
    EXPECT_EQ(e.load("Riders\\empty.aud", nullptr, nullptr, false), 0);
    EXPECT_EQ(e.load("Riders\\absent.aud", nullptr, nullptr, false), 0);
    EXPECT_FALSE(e.hasSounds());
}

} // namespace
} // namespace engine
