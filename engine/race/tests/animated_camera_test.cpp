// The animated cameras: the motion list and its writer, playback forward and backward with
// advance, wrap and hold, the pose from the camera track, the smoothing, the timed screen
// effects and messages, and the motions' events.
#include "engine/race/game/qv_animated_camera.h"

#include "engine/anim/motion_file_writer.h"
#include "engine/anim/motion_library.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/virtual_network.h"
#include "engine/race/motion_list_file.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"
#include "engine/render/video_fx_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

// A flight of `seconds` along +x at height 10, turning from +z to +x, the view narrowing
// from 80 to 40 degrees, with an event half-way.
Motion flight(const char* name, float seconds, float x0 = 0) {
    Motion m;
    m.name = name;
    m.duration = seconds;
    m.flags = Motion::FlagShortRotations;
    MotionTrack camera;
    camera.node = "Camera";
    camera.translationTimes = {0.0f, seconds};
    camera.translations = {Vec3{x0, 10, 0, 1}, Vec3{x0 + 100, 10, 0, 1}};
    Quaternion ahead, right;
    quaternionFromAxisAngle(ahead, 0.0f, Vec3{0, 1, 0, 0});
    quaternionFromAxisAngle(right, 1.5707964f, Vec3{0, 1, 0, 0});
    camera.rotationTimes = {0.0f, seconds};
    camera.rotations = {ahead, right};
    camera.fieldOfViewTimes = {0.0f, seconds};
    camera.fieldOfViews = {80.0f, 40.0f};
    m.tracks = {camera};
    m.events = {{seconds * 0.5f, std::string(name) + " half-way"}};
    return m;
}

MotionListEntry listed(const char* name, std::int32_t effect = MotionListNoEffect, float effectTime = 0,
                       const char* message = "", float messageTime = 0) {
    MotionListEntry e;
    e.name = name;
    e.motionFile = name;
    e.effect = effect;
    e.effectTime = effectTime;
    e.effectDuration = 0.4f;
    e.message = message;
    e.messageTime = messageTime;
    return e;
}

std::string listText(const std::vector<MotionListEntry>& entries) {
    std::string text, error;
    EXPECT_TRUE(writeMotionListFile(entries, text, &error)) << error;
    return text;
}

// What the animated camera says, and the events it passes on.
class Heard : public VNObject, public MotionEventListener {
public:
    Heard() : VNObject(0) {}
    std::int32_t onMessage(VNObject*, const VNMessage& m) override {
        if (m.kind == QvAnimatedCamera::MessageText) messages.emplace_back(static_cast<const char*>(m.data));
        return 1;
    }
    void onMotionEvent(const Motion&, const MotionEvent& e) override { events.push_back(e.name); }
    std::vector<std::string> messages, events;
};

class Animated : public testing::Test {
protected:
    void SetUp() override {
        motionLibrary().clear();
        files.pak.add("data\\Anim\\Fly.MOT", writeMotionFile(flight("Fly", 2.0f)));
        files.pak.add("data\\Anim\\Dive.MOT", writeMotionFile(flight("Dive", 1.0f, 500)));
        files.add("Cam\\Intro.txt",
                  listText({listed("Fly", MotionListFade, -0.5f, "Welcome", 1.0f), listed("Dive")}));
        files.add("Anim\\Loop.txt", listText({listed("Fly")}));
        files.serve();
        view.setScreen(4.0f / 3.0f, 640, 480);
        effects.init(1, VideoFXManager::WithFades | VideoFXManager::WithMotionBlurs);
        intro.setCamera(&view);
        intro.effects = &effects;
        intro.eventListener = &heard;
        bus.connect(&heard, &intro, VNConnectMessages);
    }
    void TearDown() override {
        intro.clear();
        motionLibrary().clear();
    }
    bool fading() const { return (effects.screenFade->flags & ViewportFade::FadingOut) != 0; }
    // Ticks by dt until the time passes `until` or playback stops.
    void runTo(float until, float dt) {
        for (int n = 0; n < 10000 && intro.isPlaying() && intro.time < until; ++n)
            intro.tick(dt);
    }

    VirtualNetwork bus{true};
    test::CameraFiles files;
    Camera view{false};
    VideoFXManager effects{true};
    QvAnimatedCamera intro;
    Heard heard;
};

TEST_F(Animated, AListLoadsItsMotionsAndKeepsOneEntryForAMotionNamedTwice) {
    files.add("Cam\\Twice.txt", listText({listed("Fly", MotionListFade), listed("Dive"), [] {
                                              MotionListEntry again =
                                                  listed("Fly", MotionListMotionBlur, 0.25f);
                                              again.effectPercent = 70;
                                              return again;
                                          }()}));
    files.add("Cam\\Partial.txt", listText({listed("Fly"), listed("Gone"), listed("Dive")}));
    files.serve();
    ASSERT_EQ(intro.loadMotionList("Cam\\Twice.txt", "Anim\\", 1), 1);
    ASSERT_EQ(intro.entryCount(), 2);
    const AnimatedCamera::Entry& fly = *intro.entry(0);
    EXPECT_EQ(fly.motion->name, "Fly") << "the entry keeps its place";
    EXPECT_EQ(fly.effect, MotionListMotionBlur) << "with the later section's settings";
    EXPECT_EQ(fly.effectPercent, 70.0f);
    EXPECT_EQ(fly.effectTime, 0.25f);
    EXPECT_EQ(motionLibrary().motionReferences(fly.motion), 1) << "one reference, the entry's";

    // A motion that cannot be loaded gives no entry; the list is read from its own folder
    // when none is given.
    ASSERT_EQ(intro.loadMotionList("Cam\\Partial.txt", "Anim\\", 1), 1);
    EXPECT_EQ(intro.entryCount(), 2) << "no Gone.MOT";
    ASSERT_EQ(intro.loadMotionList("Anim\\Loop.txt", nullptr, 1), 1);
    EXPECT_EQ(intro.entryCount(), 1);
    EXPECT_EQ(intro.loadMotionList("Cam\\Missing.txt", "Anim\\", 1), 0);
    EXPECT_EQ(intro.entryCount(), 0) << "cleared first";
    intro.play(0, AnimatedCamera::LastEntry, 0, 0);
    EXPECT_FALSE(intro.isPlaying()) << "an empty list plays nothing";
}

TEST_F(Animated, TheCameraFliesAlongTheCameraTrack) {
    ASSERT_EQ(intro.loadMotionList("Cam\\Intro.txt", "Anim\\", 1), 1);
    intro.play(0, AnimatedCamera::LastEntry, 0, 0);
    intro.tick(0.5f);
    EXPECT_NEAR(view.position.x, 25.0f, 1e-3f);
    EXPECT_NEAR(view.position.y, 10.0f, 1e-4f);
    EXPECT_NEAR(view.forward.x, std::sin(0.25f * 1.5707964f), 2e-3f) << "a quarter of the turn";
    EXPECT_NEAR(view.fieldOfView, 70.0f, 1e-3f);
    intro.tick(1.0f);
    EXPECT_NEAR(view.position.x, 75.0f, 1e-3f);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"Fly half-way"}));
    intro.motionEvents = 0;
    intro.play(0, -1, 0, 0);
    intro.tick(1.5f);
    EXPECT_EQ(heard.events.size(), 1u) << "events can be switched off";
}

TEST_F(Animated, AnEffectAtMinusHalfASecondStartsHalfASecondBeforeTheEnd) {
    ASSERT_EQ(intro.loadMotionList("Cam\\Intro.txt", "Anim\\", 1), 1);
    intro.play(0, 0, 0, 0);
    runTo(1.5f, 0.0625f);
    EXPECT_EQ(intro.time, 1.5f);
    EXPECT_FALSE(fading()) << "not yet at exactly half a second before";
    EXPECT_EQ(heard.messages, (std::vector<std::string>{"Welcome"})) << "the message at 1 s";
    intro.tick(0.0625f);
    EXPECT_TRUE(fading());
    EXPECT_NEAR(effects.screenFade->duration, 0.2f, 1e-6f) << "half the duration out, in milliseconds";
    EXPECT_EQ(intro.activeEffect, intro.entry(0));
    // Played out without advance or hold: it stops at the end.
    runTo(5.0f, 0.0625f);
    EXPECT_FALSE(intro.isPlaying());
    EXPECT_EQ(intro.time, 2.0f);
}

TEST_F(Animated, AnEffectLaterThanTheMotionStartsWhenTheMotionEnds) {
    files.add("Cam\\Late.txt", listText({listed("Fly", MotionListFade, 5.0f, "Late", 9.0f)}));
    files.serve();
    ASSERT_EQ(intro.loadMotionList("Cam\\Late.txt", "Anim\\", 1), 1);
    intro.play(0, 0, 0, 0);
    runTo(2.0f, 0.25f);
    EXPECT_FALSE(fading());
    EXPECT_TRUE(heard.messages.empty());
    intro.tick(0.25f);
    EXPECT_FALSE(intro.isPlaying());
    EXPECT_TRUE(fading());
    EXPECT_EQ(heard.messages, (std::vector<std::string>{"Late"}));
}

TEST_F(Animated, HoldingOneMotionStartsItsEffectAndSendsItsMessageOnce) {
    ASSERT_EQ(intro.loadMotionList("Cam\\Intro.txt", "Anim\\", 1), 1);
    intro.play(0, 0, AnimatedCamera::Hold, 0);
    runTo(1.9f, 0.1f);
    runTo(2.1f, 0.1f);
    ASSERT_TRUE(fading());
    effects.resetViewportFades();
    for (int n = 0; n < 100; ++n)
        intro.tick(0.1f);
    EXPECT_TRUE(intro.isPlaying());
    EXPECT_LT(intro.time, 2.0f) << "held: the motion starts over";
    EXPECT_FALSE(fading()) << "five passes, one effect";
    EXPECT_EQ(heard.messages.size(), 1u);
}

TEST_F(Animated, AReversedCameraNeverStartsEffectsOrSendsMessages) {
    ASSERT_EQ(intro.loadMotionList("Cam\\Intro.txt", "Anim\\", 1), 1);
    intro.play(0, 0, AnimatedCamera::Reverse, 0);
    EXPECT_EQ(intro.time, 2.0f) << "from the end";
    intro.tick(0.5f);
    EXPECT_NEAR(view.position.x, 75.0f, 1e-3f);
    for (int n = 0; n < 40; ++n)
        intro.tick(0.1f);
    EXPECT_FALSE(intro.isPlaying());
    EXPECT_EQ(intro.time, 0.0f);
    EXPECT_FALSE(fading());
    EXPECT_TRUE(heard.messages.empty());
}

TEST_F(Animated, AdvanceRunsThroughTheRangeAndWrapLoopsIt) {
    ASSERT_EQ(intro.loadMotionList("Cam\\Intro.txt", "Anim\\", 1), 1);
    intro.play(0, AnimatedCamera::LastEntry, AnimatedCamera::Advance | AnimatedCamera::Wrap, 0);
    EXPECT_EQ(intro.lastIndex, 1);
    runTo(2.0f, 0.25f);
    intro.tick(0.25f);
    EXPECT_EQ(intro.current, 1) << "the dive after the flight";
    EXPECT_NEAR(view.position.x, 500.0f, 1e-3f) << "from the dive's start, cut";
    for (int n = 0; n < 5; ++n)
        intro.tick(0.25f);
    EXPECT_EQ(intro.current, 0) << "wrapped";
    EXPECT_TRUE(intro.isPlaying());

    intro.play(0, AnimatedCamera::LastEntry, AnimatedCamera::Advance, 0);
    for (int n = 0; n < 20; ++n)
        intro.tick(0.25f);
    EXPECT_FALSE(intro.isPlaying()) << "without wrap the range plays once";
    EXPECT_EQ(intro.current, 1);
}

TEST_F(Animated, FiltersSmoothTheFlightAfterAFreshStart) {
    ASSERT_EQ(intro.loadMotionList("Cam\\Intro.txt", "Anim\\", 1), 1);
    intro.setPositionFilter(1, nullptr, 0.3f);
    intro.setLookFilter(1, nullptr, 0.3f);
    intro.play(0, 0, 0, 0);
    intro.tick(0.5f);
    EXPECT_NEAR(view.position.x, 25.0f, 1e-3f) << "a fresh start places the filters";
    intro.tick(0.1f);
    EXPECT_LT(view.position.x, 30.0f - 1e-3f) << "then they lag";
    EXPECT_GT(view.position.x, 25.0f);
    intro.setPositionFilter(0, nullptr, 0);
    EXPECT_EQ(intro.positionFilter, nullptr);
}

TEST_F(Animated, SwitchingToTheCameraStopsItsEffectAndTellsItsListeners) {
    struct Told : ActorListener {
        void onActorNotify(Actor*) override { ++count; }
        int count = 0;
    } told;
    intro.addListener(&told);
    ASSERT_EQ(intro.loadMotionList("Cam\\Intro.txt", "Anim\\", 1), 1);
    intro.play(0, 0, 0, 0);
    runTo(1.75f, 0.125f);
    ASSERT_TRUE(fading());
    intro.removeEntry(0);
    EXPECT_EQ(intro.entryCount(), 2) << "not while playing";
    intro.activateBehavior(0);
    EXPECT_FALSE(fading());
    EXPECT_EQ(intro.activeEffect, nullptr);
    EXPECT_EQ(told.count, 1);
    intro.stop(0);
    intro.removeEntry(0);
    EXPECT_EQ(intro.entryCount(), 1);
    EXPECT_EQ(intro.entry(0)->motion->name, "Dive") << "the last entry takes the place";
}

TEST(MotionListFile, ItReadsBackWhatWasWrittenAndRefusesWhatItCannotHold) {
    MotionListEntry blur = listed("Sweep Left", MotionListMotionBlur, -1.5f, "Go go go", 0.5f);
    blur.motionFile = "Intro\\Sweep";
    blur.effectPercent = 35;
    const std::vector<MotionListEntry> written = {blur, listed("Pan", MotionListDepthOfField)};
    ParamFile parsed;
    parsed.loadText(listText(written));
    std::vector<MotionListEntry> read;
    std::string error;
    ASSERT_EQ(readMotionListFile(parsed, read, &error), 1) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "Sweep Left");
    EXPECT_EQ(read[0].motionFile, "Intro\\Sweep");
    EXPECT_EQ(read[0].effect, MotionListMotionBlur);
    EXPECT_EQ(read[0].effectTime, -1.5f);
    EXPECT_EQ(read[0].effectPercent, 35.0f);
    EXPECT_EQ(read[0].message, "Go go go");
    EXPECT_EQ(read[1].effect, MotionListDepthOfField);
    EXPECT_EQ(read[1].message, "");

    // Defaults: names from the section, no effect, half blur.
    ParamFile sparse;
    sparse.loadText("[Motion1]\nFX = CrossFade\n[Motion2]\nFX = sparkle\n[Motion4]\n");
    ASSERT_EQ(readMotionListFile(sparse, read, &error), 1);
    ASSERT_EQ(read.size(), 2u) << "counting stops at the first gap";
    EXPECT_EQ(read[0].name, "Motion1");
    EXPECT_EQ(read[0].motionFile, "Motion1");
    EXPECT_EQ(read[0].effect, MotionListCrossFade) << "names without case";
    EXPECT_EQ(read[1].effect, MotionListNoEffect);
    EXPECT_EQ(read[1].effectPercent, 50.0f);
    ParamFile longMessage;
    longMessage.loadText("[Motion1]\nMessage = " + std::string(40, 'm') + "\n");
    ASSERT_EQ(readMotionListFile(longMessage, read, &error), 1);
    EXPECT_EQ(read[0].message.size(), 32u);
    ParamFile broken;
    broken.loadText("[Motion1]\nFXTime = inf\n");
    EXPECT_EQ(readMotionListFile(broken, read, &error), 0);

    std::string text;
    const struct {
        const char* what;
        MotionListEntry entry;
    } refused[] = {{"long message", listed("A", 0, 0, "a message of more than thirty-two letters")},
                   {"quote", listed("Say \"A\"")},
                   {"unnamed effect", listed("A", MotionListHdrBloom)},
                   {"no name", listed("")},
                   {"infinite time", listed("A", MotionListFade, std::numeric_limits<float>::infinity())}};
    for (const auto& c : refused)
        EXPECT_FALSE(writeMotionListFile({c.entry}, text, &error)) << c.what;
}

TEST(EffectMilliseconds, TimesAreTruncatedAndKeptInRange) {
    EXPECT_EQ(effectMilliseconds(0.4f, 500.0f), 200);
    EXPECT_EQ(effectMilliseconds(1.2f, 1000.0f), 1200);
    EXPECT_EQ(effectMilliseconds(-1.0f, 500.0f), 0);
    EXPECT_EQ(effectMilliseconds(std::numeric_limits<float>::quiet_NaN(), 500.0f), 0);
    EXPECT_EQ(effectMilliseconds(1e30f, 1000.0f), std::numeric_limits<std::int32_t>::max());
}

} // namespace
} // namespace engine
