// The camera director: which activity it stages and when it holds a recorder, the intro
// before the countdown, the recording and its pauses, the fade at the finish, the replay's
// start with its TV cameras or a chase view, the cuts' views and effects, and the effects
// by name.
#include "engine/race/game/qv_camera_director.h"

#include "engine/anim/motion_file_writer.h"
#include "engine/anim/motion_library.h"
#include "engine/race/game/qv_animated_camera.h"
#include "engine/race/game/qv_tv_camera.h"
#include "engine/race/game/replay_camera_file.h"
#include "engine/race/motion_list_file.h"
#include "engine/race/tests/director_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

constexpr float Step = 1.0f / 30;

// Hears the director.
class DirectorNews : public VNObject {
public:
    DirectorNews() : VNObject(0) {}
    std::int32_t onMessage(VNObject*, const VNMessage& m) override {
        if (m.kind == QvCameraDirector::MessageKind) types.push_back(m.type);
        return 1;
    }
    std::vector<std::int32_t> types;
};

Motion sweep() {
    Motion m;
    m.name = "Sweep";
    m.duration = 3.0f;
    MotionTrack camera;
    camera.node = "Camera";
    camera.translationTimes = {0.0f, 3.0f};
    camera.translations = {Vec3{0, 50, -100, 1}, Vec3{100, 30, -50, 1}};
    m.tracks = {camera};
    return m;
}

ReplayCameraFile replayCameras() {
    ReplayCameraFile f;
    ReplayCamera first, second;
    first.point.position = Vec3{0, 10, 0, 1};
    first.alt = "Chase Far:100";
    first.fx = "motionblur:100";
    second.point.position = Vec3{0, 10, 200, 1};
    f.cameras = {first, second};
    return f;
}

class Director : public testing::Test {
protected:
    void SetUp() override {
        motionLibrary().clear();
        std::string list, replay, error;
        MotionListEntry e;
        e.name = e.motionFile = "Sweep";
        ASSERT_TRUE(writeMotionListFile({e}, list, &error)) << error;
        ASSERT_TRUE(writeReplayCameraFile(replayCameras(), replay, &error)) << error;
        race.files.add("Cam\\Intro.cs", list);
        race.files.add("Cam\\Replay.rpl", replay);
        race.files.pak.add("data\\Anim\\Sweep.MOT", writeMotionFile(sweep()));
        race.activity.intro = "Cam\\Intro.cs";
        race.activity.replay = "Cam\\Replay.rpl";
    }
    void TearDown() override { motionLibrary().clear(); }
    void start(bool withRecorder = true) {
        race.start(withRecorder);
        race.bus.connect(&news, &race.director, VNConnectMessages);
        race.activityStarts();
    }
    QvCameraDirector& director() { return race.director; }
    bool fading() const { return (race.effects.screenFade->flags & ViewportFade::FadingOut) != 0; }

    test::DirectedRace race;
    DirectorNews news;
};

TEST_F(Director, TheActivityAllLocalPlayersJoinIsStagedWithARecorder) {
    start();
    EXPECT_EQ(director().activity, &race.activity);
    EXPECT_EQ(director().introLoaded, 1);
    EXPECT_EQ(director().replayLoaded, 1);
    EXPECT_EQ(director().tvCameraCount, 2);
    EXPECT_EQ(director().altList(0), "Chase Far:100");
    EXPECT_EQ(director().fxList(1), "");
    EXPECT_EQ(director().recorder, &race.recorder) << "a race that is not a ghost race keeps one";
    EXPECT_EQ(director().keepRecorder, 1);

    // A ghost race gives its recorder back; an activity without every local player is not staged.
    test::StagedActivity ghost;
    ghost.ghost = true;
    race.bus.send(&race.worldNode, 0, 1, static_cast<VNObject*>(&ghost), 0);
    EXPECT_EQ(director().activity, &ghost);
    EXPECT_EQ(director().recorder, nullptr);
    EXPECT_FALSE(race.world.lent);
    EXPECT_EQ(director().introLoaded, 0) << "it names no intro";
    EXPECT_EQ(director().tvCameraCount, 0) << "and nothing of the last activity's cameras is left";
    race.world.allIn = false;
    race.activityStarts();
    EXPECT_EQ(director().activity, nullptr);

    race.world.allIn = true;
    race.activityStarts();
    EXPECT_EQ(director().recorder, &race.recorder);
    // The activity manager destroys it.
    race.bus.send(&race.activityManager, 7, 0, static_cast<VNObject*>(&race.activity), 0);
    EXPECT_EQ(director().activity, nullptr);
    EXPECT_FALSE(race.world.lent);
}

// A tree lets a node's children go before the node's destructor runs: the director must
// be done with its intro camera and its recorder by then.
TEST_F(Director, ADirectorTheTreeLetsGoGivesItsRecorderBackWhileItsCamerasStand) {
    start();
    auto* parent = new GameObject(true);
    auto* staged = new QvCameraDirector();
    parent->addChild(staged, EventAll);
    QvCameraController* const controllers[1] = {&race.controller};
    staged->setup(&race.world, nullptr, controllers, 1);
    race.world.lent = false;
    staged->setActivity(&race.activity, 1);
    ASSERT_EQ(staged->recorder, &race.recorder);
    ASSERT_EQ(staged->introLoaded, 1);
    const int returned = race.world.returned;
    parent->release();
    EXPECT_EQ(race.world.returned, returned + 1);
    EXPECT_FALSE(race.world.lent);
}

TEST_F(Director, TheIntroFliesUntilTheCountdownAndTheRecordingStartsThen) {
    start();
    race.activity.says(15);
    ASSERT_EQ(race.controller.current, director().introCamera);
    EXPECT_TRUE(director().introCamera->isPlaying());
    EXPECT_EQ(director().state, QvCameraDirector::IntroPlaying);
    EXPECT_EQ(race.world.splitModes.back(), 0) << "full screen for the flight";
    EXPECT_EQ(race.world.menuInput, QvCameraDirector::IntroMenuInput);
    EXPECT_EQ(news.types, (std::vector<std::int32_t>{QvCameraDirector::IntroStarted}));
    for (int n = 0; n < 10; ++n)
        race.tick(Step);
    // The camera flies the sweep, a little behind it through the director's smoothing.
    EXPECT_GT(race.camera.position.x, 2.0f);
    EXPECT_LT(race.camera.position.x, 100.0f * 10 * Step / 3);
    EXPECT_EQ(director().state, QvCameraDirector::IntroPlaying);

    race.activity.says(16);
    EXPECT_EQ(race.controller.current, static_cast<CameraBehavior*>(race.controller.chase))
        << "back to the player's own view";
    EXPECT_EQ(director().state, QvCameraDirector::Idle);
    EXPECT_EQ(race.world.splitModes.back(), 1) << "the split screen of the settings again";
    EXPECT_EQ(race.world.menuInput, 0u);
    EXPECT_TRUE(race.recorder.isRecording());
    EXPECT_EQ(news.types.back(), QvCameraDirector::IntroEnded);
}

TEST_F(Director, SkippingTheIntroEndsItWithinOneStep) {
    start();
    race.activity.says(15);
    race.world.splitModes.clear();
    race.controller.restoreSelected(); // the player's view taken back
    race.tick(Step);
    EXPECT_EQ(director().state, QvCameraDirector::Idle);
    EXPECT_EQ(race.world.splitModes, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(race.world.menuInput, 0u);

    // Without an intro nothing is staged before the countdown.
    race.activity.intro.clear();
    test::StagedActivity plain;
    race.bus.send(&race.worldNode, 0, 1, static_cast<VNObject*>(&plain), 0);
    plain.says(15);
    EXPECT_EQ(director().state, QvCameraDirector::Idle);
    EXPECT_EQ(race.controller.current, static_cast<CameraBehavior*>(race.controller.chase));
}

TEST_F(Director, PausingStopsTheRecordingAndResumingGoesOnWithIt) {
    start();
    race.activity.says(16);
    ASSERT_TRUE(race.recorder.isRecording());
    race.bus.send(&race.worldNode, 0, 0, nullptr, 1);
    EXPECT_FALSE(race.recorder.isRecording());
    race.bus.send(&race.worldNode, 0, 0, nullptr, 0);
    EXPECT_TRUE(race.recorder.isRecording());

    // A replay paused and resumed is not recorded over.
    race.activity.says(19);
    ASSERT_EQ(director().state, QvCameraDirector::Replaying);
    race.bus.send(&race.worldNode, 0, 0, nullptr, 1);
    race.bus.send(&race.worldNode, 0, 0, nullptr, 0);
    EXPECT_FALSE(race.recorder.isRecording());
    EXPECT_TRUE(race.recorder.isPlayingBack());
}

TEST_F(Director, TheScreenFadesOutOnceTheFinishHasLastedLongEnough) {
    start();
    race.activity.says(18);
    EXPECT_EQ(director().state, QvCameraDirector::WaitingToFade);
    race.activity.inState = 1.0f;
    race.tick(Step);
    EXPECT_FALSE(fading());
    race.activity.inState = 1.1f;
    race.tick(Step);
    EXPECT_TRUE(fading());
    EXPECT_NEAR(race.effects.screenFade->duration, 0.75f, 1e-6f);
    EXPECT_EQ(race.effects.screenFade->fadeInMs, 1330);
    EXPECT_EQ(director().state, QvCameraDirector::Idle);
}

TEST_F(Director, TheReplayIsShownThroughTheTVCamerasWhoseCutsBringTheirViewsAndEffects) {
    start();
    race.activity.says(16);
    race.activity.says(19);
    ASSERT_EQ(director().state, QvCameraDirector::Replaying);
    EXPECT_EQ(race.controller.current, director().tvCamera);
    EXPECT_EQ(race.activity.replaysBegun, 1);
    EXPECT_TRUE(race.recorder.isPlayingBack());
    EXPECT_EQ(race.world.splitModes.back(), 0);
    EXPECT_EQ(director().replayVehicle, &race.vehicle.camera);

    // The first cut, to the first camera: its chase view (certain at 100) and its blur.
    race.vehicle.place(Vec3{0, 0, 10, 1}, Vec3{0, 0, 1, 0}, 40);
    race.tick(Step);
    EXPECT_EQ(director().tvCamera->currentPoint, 0);
    ASSERT_EQ(race.controller.current, static_cast<CameraBehavior*>(race.controller.chase));
    EXPECT_STREQ(race.controller.chase->currentPresetRecord()->name, "Chase Far");
    EXPECT_TRUE(race.effects.screenMotionBlur->isActive());
    EXPECT_FLOAT_EQ(race.effects.screenMotionBlur->amount, 1.0f);
    EXPECT_FLOAT_EQ(race.effects.screenMotionBlur->duration, 3.0f);

    // The cameras go on choosing while the chase is shown; the second has no view of its own.
    race.vehicle.place(Vec3{0, 0, 190, 1}, Vec3{0, 0, 1, 0}, 40);
    for (int n = 0; n < 100 && director().tvCamera->currentPoint == 0; ++n)
        race.tick(Step);
    EXPECT_EQ(director().tvCamera->currentPoint, 1);
    EXPECT_EQ(race.controller.current, director().tvCamera);

    // The recording starts over with a cross fade and the choice anew.
    director().onPlaybackEnded(&race.recorder);
    EXPECT_EQ(director().tvCamera->currentPoint, -1);
    EXPECT_TRUE(race.effects.screenCrossFade->isActive());
    EXPECT_NEAR(race.effects.screenCrossFade->duration, 1.2f, 1e-6f);
    EXPECT_EQ(news.types.back(), QvCameraDirector::ReplayRestarted);

    // A new activity ends the replay: the player's view and the participants come back.
    race.bus.send(&race.worldNode, 0, 2, nullptr, 0);
    EXPECT_EQ(race.activity.replaysEnded, 1);
    EXPECT_EQ(race.controller.current, static_cast<CameraBehavior*>(race.controller.chase));
    EXPECT_FALSE(race.recorder.isPlayingBack());
    EXPECT_EQ(race.world.splitModes.back(), 1);
}

TEST_F(Director, WithoutReplayCamerasTheReplayIsShownFromARandomChaseView) {
    race.activity.replay.clear();
    start();
    race.activity.says(16);
    race.activity.says(19);
    EXPECT_EQ(race.controller.current, static_cast<CameraBehavior*>(race.controller.chase));
    EXPECT_GE(race.controller.chase->currentPreset, 0);
    EXPECT_LT(race.controller.chase->currentPreset, race.controller.chase->presetCount());
    EXPECT_EQ(director().state, QvCameraDirector::Replaying);
}

TEST_F(Director, WithoutARecorderThereIsNoReplay) {
    start(false);
    EXPECT_EQ(director().recorder, nullptr);
    race.activity.says(16);
    race.activity.says(19);
    EXPECT_EQ(director().state, QvCameraDirector::Idle);
    EXPECT_EQ(race.activity.replaysBegun, 0);
}

TEST_F(Director, EffectsGoByNameAndAnUnknownNameChangesNothing) {
    start();
    VideoFXManager& fx = race.effects;
    fx.fadeScreen(100, 100, true);
    fx.startCrossFade(500);
    director().applyEffect("sparkle", 3.0f, 1.0f);
    EXPECT_TRUE(fading()) << "not even the fades";
    EXPECT_TRUE(fx.screenCrossFade->isActive());

    director().applyEffect("MotionBlur", 2.0f, 0.5f);
    EXPECT_FALSE(fading()) << "every effect ends the fades and the cross fade first";
    EXPECT_FALSE(fx.screenCrossFade->isActive());
    EXPECT_FLOAT_EQ(fx.screenMotionBlur->amount, 0.5f);
    EXPECT_FLOAT_EQ(fx.screenMotionBlur->duration, 2.0f);
    director().applyEffect("fade", 3.0f, 1.0f);
    EXPECT_TRUE(fading());
    EXPECT_NEAR(fx.screenFade->duration, 1.5f, 1e-6f);
    EXPECT_EQ(fx.screenFade->fadeInMs, 1500);
    director().applyEffect("crossfade", 1.2f, 1.0f);
    EXPECT_NEAR(fx.screenCrossFade->duration, 1.2f, 1e-6f);
    director().applyEffect("gaussianblur", 0.8f, 1.0f);
    EXPECT_TRUE(fx.screenGaussianBlur->isActive());
    EXPECT_FLOAT_EQ(fx.screenGaussianBlur->duration, 0.8f);
    director().applyEffect("DEPTHOFFIELD", 3.0f, 1.0f);
    EXPECT_TRUE(fx.screenDepthOfField->isActive());
    director().applyEffect("hdrbloom", 3.0f, 0.5f);
    EXPECT_TRUE(fx.screenHdrBloom->isActive());
    EXPECT_FLOAT_EQ(fx.screenHdrBloom->progress, 0.5f);
}

} // namespace
} // namespace engine
