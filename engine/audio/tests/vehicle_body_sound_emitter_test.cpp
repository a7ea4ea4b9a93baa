// The vehicle body's wreck sounds by the jolt, and the touchdown and suspension sounds of a
// landing by speed and vertical jolt, from sections our writer makes.
#include "engine/audio/tests/scape_test_support.h"
#include "engine/audio/vehicle_body_sound_emitter.h"
#include "engine/audio/vehicle_sound_writer.h"
#include "engine/audio/vehicle_suspension_sound_emitter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::FakeSound;
using test::point;

class VehicleBodyTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        addZone(point(0, 0, 0));
    }
    VehicleBodySoundEmitter* body(std::initializer_list<const char*> sounds) {
        VehicleBodySoundSource source;
        source.prefix = "Car";
        source.maxDistance = 300.0f;
        source.minImpulse = 5.0f;
        source.maxImpulse = 40.0f;
        source.wrecks = test::soundList(sounds);
        std::string text;
        EXPECT_TRUE(writeVehicleBodySoundSections(text, source));
        auto file = test::paramText(text);
        auto* e = new VehicleBodySoundEmitter(group, 0, true);
        EXPECT_EQ(e->load(file.get(), "Car", &position, &velocity, &wrecked, &contact), 1);
        e->setImpulseSource(&jolt);
        scape().addEmitter(e, true);
        step();
        return e;
    }
    int playsOf(const char* name) {
        int n = 0;
        for (FakeSound* s : system.all(name))
            n += s->plays;
        return n;
    }
    void finishAll() {
        for (FakeSound* s : system.made)
            s->finish();
    }
    Vec3 position = point(0, 0, 20), velocity{0, 0, 10, 1}, jolt{0, 0, 0, 0};
    std::int32_t wrecked = 0, contact = 0;
};

TEST_F(VehicleBodyTest, AHardEnoughJoltInAWreckPlaysAWreckSoundAtItsVolume) {
    body({"crash1.wav", "crash2.wav"});
    EXPECT_EQ(playsOf("crash1.wav") + playsOf("crash2.wav"), 0) << "never started by range";
    struct Case {
        float jolt;
        int volume; // -1: nothing
    };
    wrecked = contact = 1;
    for (const Case c : {Case{4.9f, -1}, Case{5.0f, 12}, Case{20.0f, 50}, Case{80.0f, 100}}) {
        finishAll();
        const int before = playsOf("crash1.wav") + playsOf("crash2.wav");
        jolt = Vec3{0, c.jolt, 0, 0};
        step();
        const int after = playsOf("crash1.wav") + playsOf("crash2.wav");
        if (c.volume < 0) {
            EXPECT_EQ(after, before) << c.jolt;
            continue;
        }
        ASSERT_EQ(after, before + 1) << c.jolt;
        for (FakeSound* s : system.made)
            if (s->getStatus() == SoundPlaying) {
                EXPECT_EQ(s->getVolume(), c.volume) << c.jolt;
            }
    }
    finishAll();
    contact = 0;
    step();
    for (FakeSound* s : system.made)
        EXPECT_EQ(s->getStatus(), SoundStopped) << "without contact";
}

TEST_F(VehicleBodyTest, WithOneWreckSoundEveryJoltPlaysIt) {
    body({"crash.wav"});
    wrecked = contact = 1;
    jolt = Vec3{0, 30, 0, 0};
    for (int i = 0; i < 3; ++i) {
        step();
        finishAll();
    }
    EXPECT_EQ(playsOf("crash.wav"), 3);
}

TEST_F(VehicleBodyTest, AFileWithoutTheWreckSectionMakesNoBody) {
    auto file = test::paramText("[CarTireParams]\nMinDistance = 1\n");
    VehicleBodySoundEmitter e(group, 0, true);
    EXPECT_EQ(e.load(file.get(), "Car", &position, &velocity, &wrecked, &contact), 0);
    EXPECT_EQ(e.load(nullptr, "Car", &position, &velocity, &wrecked, &contact), 0);
}

class VehicleSuspensionTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        addZone(point(0, 0, 0));
        source.prefix = "Car";
        source.maxDistance = 300.0f;
        VehicleSuspensionSoundSource::Touchdown touchdown;
        touchdown.minLevelVelocityMph = 10.0f;
        touchdown.maxLevelVelocityMph = 60.0f;
        touchdown.minLevel = 30;
        touchdown.maxLevel = 90;
        touchdown.sounds = test::soundList({"tire1.wav", "tire2.wav"});
        source.touchdown = touchdown;
        VehicleSuspensionSoundSource::Suspension suspension;
        suspension.minLevelVelocity = 5.0f;
        suspension.maxLevelVelocity = 25.0f;
        suspension.minLevel = 20;
        suspension.maxLevel = 100;
        suspension.sounds = test::soundList({"thump1.wav", "thump2.wav", "thump3.wav"});
        suspension.tierStarts = {5.0f, 10.0f, 20.0f};
        source.suspension = suspension;
    }
    VehicleSuspensionSoundEmitter* make() {
        std::string text;
        EXPECT_TRUE(writeVehicleSuspensionSoundSections(text, source));
        auto file = test::paramText(text);
        auto* e = new VehicleSuspensionSoundEmitter(group, 0, true);
        EXPECT_EQ(e->load(file.get(), "Car", &position, &velocity), 1);
        scape().addEmitter(e, true);
        step();
        return e;
    }
    VehicleSuspensionSoundSource source;
    Vec3 position = point(0, 0, 20), velocity{0, 0, 0, 1};
};

TEST_F(VehicleSuspensionTest, TheTouchdownVolumeFollowsTheLandingSpeed) {
    VehicleSuspensionSoundEmitter* e = make();
    EXPECT_FLOAT_EQ(e->touchdownMinVelocity(), 10.0f * 1.46666f) << "read in miles per hour";
    struct Case {
        float mph;
        int volume;
    };
    for (const Case c : {Case{5, 30}, Case{10, 30}, Case{35, 60}, Case{60, 90}, Case{100, 90}})
        EXPECT_EQ(e->touchdownVolume(c.mph * 1.46666f), c.volume) << c.mph;
    velocity = Vec3{0, 0, 35 * 1.46666f, 1};
    step();
    e->onTouchdown(false, nullptr);
    int playing = 0;
    for (FakeSound* s : system.made)
        if (s->getStatus() == SoundPlaying) {
            ++playing;
            EXPECT_EQ(s->getVolume(), 60);
            EXPECT_EQ(s->name().rfind("tire", 0), 0u);
        }
    EXPECT_EQ(playing, 1) << "no jolt, no suspension sound";
    e->onTouchdown(true, nullptr);
}

TEST_F(VehicleSuspensionTest, TheVerticalJoltPicksTheSuspensionTier) {
    VehicleSuspensionSoundEmitter* e = make();
    struct Case {
        float jolt;
        int tier;
        int volume;
    };
    for (const Case c : {Case{4.0f, -1, 0}, Case{5.0f, 0, 20}, Case{15.0f, 1, 60}, Case{-15.0f, 1, 60},
                         Case{20.0f, 2, 80}, Case{40.0f, 2, 100}}) {
        EXPECT_EQ(e->suspensionTier(std::fabs(c.jolt)), c.tier) << c.jolt;
        if (c.tier >= 0) {
            EXPECT_EQ(e->suspensionVolume(std::fabs(c.jolt)), c.volume) << c.jolt;
        }
    }
    const Vec3 jolt{0, -15.0f, 3.0f, 0};
    e->onTouchdown(false, &jolt);
    EXPECT_EQ(fake("thump2.wav")->plays, 1) << "between the second and third tier starts";
    EXPECT_EQ(fake("thump2.wav")->getVolume(), 60);
}

TEST_F(VehicleSuspensionTest, EqualLevelVelocitiesUseTheMinimumLevel) {
    source.touchdown->minLevelVelocityMph = source.touchdown->maxLevelVelocityMph = 20.0f;
    source.suspension->minLevelVelocity = source.suspension->maxLevelVelocity = 12.0f;
    VehicleSuspensionSoundEmitter* e = make();
    for (const float speed : {0.0f, 29.3f, 100.0f})
        EXPECT_EQ(e->touchdownVolume(speed), 30) << speed;
    for (const float jolt : {5.0f, 12.0f, 30.0f})
        EXPECT_EQ(e->suspensionVolume(jolt), 20) << jolt;
}

TEST_F(VehicleSuspensionTest, ATierStartTheFileLeavesOutIsZeroAndOptionalSectionsMayBeMissing) {
    source.suspension->tierStarts.clear();
    source.touchdown.reset();
    VehicleSuspensionSoundEmitter* e = make();
    ASSERT_EQ(e->tierStarts().size(), 3u);
    for (const float start : e->tierStarts())
        EXPECT_EQ(start, 0.0f);
    EXPECT_TRUE(e->touchdownSounds().empty());
    EXPECT_EQ(e->suspensionTier(0.0f), 2) << "every tier starts at 0: the last one";
    VehicleSuspensionSoundEmitter none(group, 0, true);
    auto file = test::paramText("[CarWreck]\nMinImpulse = 1\n");
    EXPECT_EQ(none.load(file.get(), "Car", &position, &velocity), 0) << "no \"CarTireParams\"";
}

} // namespace
} // namespace engine
