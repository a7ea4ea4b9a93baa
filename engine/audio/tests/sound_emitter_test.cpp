// The emitter family: one-shots within their trigger distance, the chance roll, play-once
// emitters that turn themselves off, random picks that never repeat, retired sounds, the
// world-node, key-framed, ambient, response and pitch-bend emitters.
#include "engine/audio/ambient_emitter.h"
#include "engine/audio/key_framed_anim_sound_emitter.h"
#include "engine/audio/pitch_bend_sound_emitter.h"
#include "engine/audio/response_emitter.h"
#include "engine/audio/sound_emitter.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/audio/velmiran_sound_emitter.h"
#include "engine/audio/world_sound_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/world/velmiran_object.h"

#include "platform/os/random.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::FakeSound;
using test::point;

class SoundEmitterTest : public test::ScapeTest {
protected:
    SoundEmitter* oneShot(std::uint32_t flags, float triggerDistance, float chance = 100.0f) {
        Sound3DParams params;
        params.maxDistance = 200.0f;
        const Vec3 at = point(0, 0, 0);
        return scape().createEmitter(group, "bell.wav", &params, &at, nullptr, true, 0, flags,
                                     triggerDistance, chance, 0, false);
    }
    void addFile(const std::string& name, const std::string& text) {
        writer.add("data\\" + name, test::bytesOf(text));
    }
    void mount() { files.addPak(writer, "sounds" + std::to_string(++paks) + ".pak"); }

    test::FileSystemFixture files;
    PakWriter writer;
    int paks = 0;
};

TEST_F(SoundEmitterTest, AOneShotPlaysOncePerApproachOnlyWhenItRearmsOnLeaving) {
    for (const bool rearms : {false, true}) {
        SoundEmitter* e = oneShot(
            SoundEmitter::FlagTriggerDistance | (rearms ? SoundEmitter::FlagResetWhenInaudible : 0u), 20.0f);
        FakeSound* bell = static_cast<FakeSound*>(e->getLastSound());
        addZone(point(0, 0, 30));
        step();
        EXPECT_EQ(bell->plays, 0) << "in range but beyond the trigger distance";
        moveZone(0, point(0, 0, 15));
        step();
        EXPECT_EQ(bell->plays, 1);
        bell->finish();
        step();
        step();
        EXPECT_EQ(bell->plays, 1) << "not again while it stays near";
        moveZone(0, point(0, 0, 30));
        step();
        moveZone(0, point(0, 0, 15));
        step();
        EXPECT_EQ(bell->plays, rearms ? 2 : 1) << (rearms ? "re-armed by leaving" : "once only");
        scape().destroyEmitter(e);
        scape().destroyListenerZones();
    }
}

TEST_F(SoundEmitterTest, TheChanceIsRolledOncePerApproach) {
    SoundEmitter* e = oneShot(SoundEmitter::FlagTriggerDistance, 20.0f, 0.0f);
    FakeSound* bell = static_cast<FakeSound*>(e->getLastSound());
    addZone(point(0, 0, 10));
    step();
    EXPECT_EQ(bell->plays, 0);
    EXPECT_TRUE(e->hasState(SoundEmitter::StateChanceRolled));
    EXPECT_FALSE(e->hasState(SoundEmitter::StatePlayed)) << "a failed roll is not a play";
    moveZone(0, point(0, 0, 30));
    step();
    EXPECT_FALSE(e->hasState(SoundEmitter::StateChanceRolled))
        << "leaving the trigger distance clears the roll";
    moveZone(0, point(0, 0, 10));
    step();
    EXPECT_TRUE(e->hasState(SoundEmitter::StateChanceRolled));
    e->stop();
    EXPECT_FALSE(e->hasState(SoundEmitter::StateChanceRolled)) << "and so does a stop";
}

// Whether a sound plays and which one follow the device's clock: an emitter's chance rolls and
// picks come from its own generator and leave the race's where it was.
TEST_F(SoundEmitterTest, RollsAndPicksLeaveTheRacesGeneratorAlone) {
    SoundEmitter* e = oneShot(SoundEmitter::FlagTriggerDistance, 20.0f, 50.0f);
    addZone(point(0, 0, 10));
    platform::seedRandom(22);
    const int expected = platform::random15();
    platform::seedRandom(22);
    int last = -1;
    for (int i = 0; i < 10; ++i) {
        moveZone(0, point(0, 0, i % 2 == 0 ? 10.0f : 30.0f));
        step();
        e->randomIndexNoRepeat(4, last);
    }
    EXPECT_EQ(platform::random15(), expected);
}

TEST_F(SoundEmitterTest, APlayOnceEmitterTurnsItselfOffWhenItsSoundEnds) {
    SoundEmitter* e = oneShot(SoundEmitter::FlagPlayOnce, 0.0f);
    FakeSound* bell = static_cast<FakeSound*>(e->getLastSound());
    addZone(point(0, 0, 10));
    step();
    EXPECT_EQ(bell->plays, 1);
    EXPECT_TRUE(e->isEnabled());
    bell->finish();
    step();
    EXPECT_FALSE(e->isEnabled());
    e->enable();
    step();
    EXPECT_EQ(bell->plays, 2) << "enabling it again lets it play once more";
}

TEST_F(SoundEmitterTest, RandomPicksNeverRepeatTheLastPick) {
    struct Case {
        int count;
        int last;
    };
    platform::RandomStream random(5);
    for (const Case c : {Case{0, -1}, Case{1, 0}}) {
        int last = c.last;
        EXPECT_EQ(SoundEmitter::randomIndexNoRepeat(c.count, last, random), 0) << c.count;
    }
    for (const int count : {2, 3, 5}) {
        int last = -1, previous = -1;
        for (int i = 0; i < 500; ++i) {
            const int pick = SoundEmitter::randomIndexNoRepeat(count, last, random);
            ASSERT_GE(pick, 0);
            ASSERT_LT(pick, count);
            ASSERT_NE(pick, previous) << "count " << count << ", pick " << i;
            ASSERT_EQ(last, pick);
            previous = pick;
        }
    }
}

TEST_F(SoundEmitterTest, AnEmitterOutlivesTheGroupThatLetItsSoundsGo) {
    addZone(point(0, 0, 0));
    SoundEmitter* e = oneShot(0, 0.0f);
    Sound* bell = e->getLastSound();
    step();
    group->releaseAll(); // a race world let its groups' sounds go before its emitters
    EXPECT_EQ(bell->group(), nullptr);
    EXPECT_EQ(bell->getRefCount(), 1) << "the emitter's own reference";
    step();
    e->stop();
    scape().destroyEmitter(e);
}

TEST_F(SoundEmitterTest, AReplacedSoundIsPlacedUntilItEnds) {
    addZone(point(0, 0, 0));
    SoundEmitter* e = oneShot(0, 0.0f);
    FakeSound* first = static_cast<FakeSound*>(e->getLastSound());
    step();
    ASSERT_EQ(first->getStatus(), SoundPlaying);
    Sound* second = system.createSound(group, "next.wav", SoundFlagStatic | SoundFlag3D, 1, nullptr, 0);
    e->setSound(second, false);
    ASSERT_EQ(e->retired().size(), 1u);
    const int placed = first->placements;
    step();
    EXPECT_GT(first->placements, placed) << "still sounding, still placed";
    first->finish();
    step();
    EXPECT_TRUE(e->retired().empty());
    e->setSound(second, true);
    EXPECT_TRUE(e->retired().empty()) << "the current sound is not retired by coming back";
}

TEST_F(SoundEmitterTest, AWorldNodeEmitterFollowsItsNodeAndWaitsBetweenPlays) {
    auto* root = new VelmiranObject(true);
    auto* body = new VelmiranObject(true);
    body->setName("Body");
    root->addChild(body);
    root->setLocalPosition(100, 0, 0);
    body->setLocalPosition(0, 5, 0);
    Sound3DParams params;
    params.maxDistance = 500.0f;
    VelmiranSoundEmitter* e = scape().createVelmiranEmitter(
        "body", root, group, "horn.wav", &params, nullptr, nullptr, true, 0, 0, 0.0f, 100.0f, 2.0f, 0, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->node(), body) << "found without regard to case";
    EXPECT_EQ(e->position().x, 100.0f);
    EXPECT_EQ(e->position().y, 5.0f);
    addZone(point(100, 0, 0));
    FakeSound* horn = fake("horn.wav");
    step(0.5f);
    EXPECT_EQ(horn->plays, 0) << "the retrigger interval has not passed";
    root->setLocalPosition(110, 0, 0);
    step(0.5f);
    EXPECT_FLOAT_EQ(e->velocity().x, 20.0f) << "its velocity is its move";
    step(0.5f);
    step(0.5f);
    EXPECT_EQ(horn->plays, 0) << "2 seconds have passed only once this step is over";
    step(0.5f);
    EXPECT_EQ(horn->plays, 1);
    horn->finish();
    step(0.5f);
    EXPECT_EQ(horn->plays, 1) << "it waits the interval again";

    auto* other = new VelmiranObject(true);
    other->setName("body");
    other->setLocalPosition(-40, 0, 0);
    e->rebind(other);
    EXPECT_EQ(e->position().x, -40.0f);
    scape().destroyEmitter(e);
    root->release();
    other->release();
}

class Animation : public KeyFrameAnimationState {
public:
    bool isAnimationActive() const override { return active; }
    bool isAnimationFinished() const override { return finished; }
    float animationTime() const override { return time; }
    bool active = true, finished = false;
    float time = 0.0f;
};

TEST_F(SoundEmitterTest, KeyFramedStartPointsFireOnEveryPassOfTheAnimation) {
    KeyFrameSoundSource config;
    config.sounds = {{"whoosh.wav", false, true}, {"clank.wav", false, false}, {"lost.wav", false, false}};
    config.startPoints = {{1, 0.5f}, {2, 1.0f}, {7, 0.1f}};
    addFile("Aud\\door.kfe", writeKeyFrameSoundConfig(config));
    mount();
    Animation animation;
    Sound3DParams params;
    params.maxDistance = 500.0f;
    auto* e = scape().createKeyFramedEmitter("door.kfe", &animation, "none", nullptr, group, nullptr, &params,
                                             nullptr, nullptr, true, 5, 0, 0.0f, 100.0f, 0, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind(), SoundEmitter::KindKeyFramed);
    ASSERT_EQ(e->entries().size(), 3u);
    ASSERT_EQ(e->startPoints().size(), 3u);
    addZone(point(0, 0, 10));
    FakeSound* whoosh = fake("whoosh.wav");
    FakeSound* clank = fake("clank.wav");

    animation.time = 0.6f;
    step();
    EXPECT_EQ(e->getLastSound(), whoosh) << "the primary sound became the emitter's";
    step();
    EXPECT_EQ(whoosh->plays, 1) << "the scape started it";
    animation.time = 1.1f;
    step();
    EXPECT_EQ(clank->plays, 1) << "the secondary plays over the primary";
    EXPECT_EQ(clank->hints.back(), 4);

    animation.time = 0.2f; // the animation started over
    step();
    EXPECT_FALSE(e->startPoints()[1].fired) << "a new pass re-arms every start point";
    animation.time = 0.7f;
    step();
    animation.time = 1.1f;
    step();
    EXPECT_EQ(clank->plays, 2) << "fired again on the next pass";

    animation.active = false;
    step();
    EXPECT_EQ(e->getStatus(), SoundStopped) << "an inactive animation stops it";
    e->disable();
    e->enable();
    EXPECT_FALSE(e->isEnabled()) << "enabled only while the animation runs";
    animation.active = true;
    e->enable();
    EXPECT_TRUE(e->isEnabled());

    EXPECT_EQ(scape().createKeyFramedEmitter("absent.kfe", &animation, "none", nullptr, group, nullptr,
                                             &params, nullptr, nullptr, true, 5, 0, 0.0f, 100.0f, 0, false),
              nullptr)
        << "an emitter whose configuration is missing is not made";
}

TEST_F(SoundEmitterTest, AnAmbientEmitterPlaysACandidateEachIntervalAndFadesBackInAfterAFadeOut) {
    auto* e = new AmbientEmitter(group, 10, true);
    Sound3DParams params;
    params.maxDistance = 300.0f;
    const Vec3 at = point(0, 0, 20);
    ASSERT_EQ(e->configureList({"wind1.wav", "wind2.wav"}, &params, &at, &ZeroPoint, 0x80, false, 20.0f,
                               100.0f, 0, false),
              1);
    e->setInterval(2.5f);
    scape().addEmitter(e, true);
    addZone(point(0, 0, 0));
    step(1.0f);
    step(1.0f);
    EXPECT_EQ(e->getStatus(), SoundStopped) << "2 of its 2.5 seconds";
    step(1.0f);
    ASSERT_EQ(e->getStatus(), SoundPlaying);
    EXPECT_EQ(static_cast<FakeSound*>(e->getLastSound())->position().z, 20.0f)
        << "placed relative to the listener though the scape does not start it";

    e->fadeOut(400);
    EXPECT_FALSE(e->isEnabled());
    for (Sound* s : e->candidates())
        EXPECT_EQ(s->getVolume(), 0);
    e->enable();
    e->play();
    Sound* current = e->getLastSound();
    EXPECT_EQ(current->getVolume(), 100) << "its own volume is full again";
    EXPECT_EQ(current->effectiveVolume(), 0) << "but it rises from silence";
    group->tick(0.2f);
    EXPECT_EQ(current->effectiveVolume(), 50);
    group->tick(0.3f);
    EXPECT_EQ(current->effectiveVolume(), 100);

    auto* missing = new AmbientEmitter(group, 10, true);
    system.missing.insert("gone.wav");
    EXPECT_EQ(missing->configureList({"wind1.wav", "gone.wav", "wind2.wav"}, &params, &at, &ZeroPoint, 0x80,
                                     false, 20.0f, 100.0f, 0, false),
              0);
    EXPECT_EQ(missing->candidates().size(), 2u) << "a candidate that cannot be made ends the list";
    EXPECT_EQ(missing->candidates()[1], nullptr);
    missing->release();
}

TEST_F(SoundEmitterTest, AResponseEmitterPlaysItsNamedSoundsAndStopsThemAll) {
    std::string text;
    ResponseEmitterSource source;
    source.prefix = "Menu";
    source.sounds.sounds = {{"click.wav"}, {}, {"back.wav"}};
    source.eventNames = {"Select", "", "Back"};
    ASSERT_TRUE(writeResponseEmitterSection(text, source));
    addFile("Aud\\ui.aud", text);
    mount();
    auto* e = new ResponseEmitter(group, 0, true, true);
    ASSERT_EQ(e->load("ui.aud", "Menu"), 1);
    ASSERT_EQ(e->entries().size(), 2u);
    EXPECT_EQ(e->findByName("back")->number, 3) << "numbered as the list numbers them";
    EXPECT_EQ(e->findById(2), nullptr);
    EXPECT_EQ(e->trigger(1, true, false), 1);
    EXPECT_EQ(e->trigger(3, false, true), 1);
    EXPECT_EQ(fake("click.wav")->hints.back(), 1);
    EXPECT_EQ(fake("back.wav")->hints.back(), 2);
    EXPECT_EQ(e->getStatus(), SoundPlaying);
    EXPECT_EQ(e->activeCount(), 2);
    EXPECT_EQ(e->trigger(2, false, false), 0);
    e->stop();
    EXPECT_EQ(e->activeCount(), 0);
    EXPECT_EQ(fake("click.wav")->getStatus(), SoundStopped);
    EXPECT_EQ(fake("back.wav")->getStatus(), SoundStopped);
    const int before = group->soundCount();
    e->release();
    EXPECT_EQ(group->soundCount(), before - 2) << "it owned its sounds";

    auto* none = new ResponseEmitter(group, 0, true, false);
    EXPECT_EQ(none->load("ui.aud", "Pause"), 1) << "a missing section gives no entries, not a failure";
    EXPECT_TRUE(none->entries().empty());
    EXPECT_EQ(none->load("absent.aud", "Menu"), 0);
    none->release();
}

TEST_F(SoundEmitterTest, APitchBendSpansItsInputRangeAroundTheBaseFrequency) {
    auto* e = new PitchBendSoundEmitter(group, 0, true);
    float input = 10.0f;
    Sound3DParams params;
    params.maxDistance = 300.0f;
    const Vec3 at = point(0, 0, 5);
    e->configure(10.0f, 20.0f, &input, 1000, &params, &at, nullptr, 0, 0.0f, 100.0f, 0.0f, 0, false);
    e->addSound("whine.wav", true, false);
    scape().addEmitter(e, true);
    addZone(point(0, 0, 0));
    FakeSound* whine = fake("whine.wav");
    EXPECT_NE(whine->controls() & SoundControlFrequency, 0u) << "made so that its frequency can change";
    struct Case {
        float input;
        std::uint32_t hz;
    };
    for (const Case c : {Case{10.0f, 21050}, Case{20.0f, 22050}, Case{30.0f, 23050}}) {
        input = c.input;
        step();
        EXPECT_EQ(whine->frequency(), c.hz) << c.input;
    }
}

} // namespace
} // namespace engine
