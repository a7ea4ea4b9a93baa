// The game's camera controller of one player: the presets it loads for the player's vehicle
// and shares between players, the change-camera cycle through the helmet view, looking back
// and the thrill view, the wreck view, and the cuts and dips of the race's events.
#include "engine/race/game/qv_camera_controller.h"

#include "engine/core/game.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/control_interface.h"
#include "engine/race/game/qv_camera_audio.h"
#include "engine/race/game/qv_first_person_camera.h"
#include "engine/race/game/qv_first_person_preset_file.h"
#include "engine/race/game/qv_follow_camera.h"
#include "engine/race/game/qv_thrill_camera.h"
#include "engine/race/game/qv_wreck_camera.h"
#include "engine/race/game/qv_wreck_view.h"
#include "engine/race/player.h"
#include "engine/race/race_camera.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/race/tests/director_test_support.h"
#include "engine/race/tests/fake_pads.h"
#include "engine/render/camera.h"
#include "engine/render/screen_transition.h"
#include "engine/render/video_fx_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using test::chasePreset;

class ShellGame : public Game {
public:
    int changeDisplayMode(void*) override { return 1; }
};

class CountingAudio : public QvCameraAudio {
public:
    void pauseGameSounds(std::int32_t paused, std::int32_t withMusic) override {
        pauses.push_back(paused * 10 + withMusic);
    }
    void resetListener(std::int32_t viewport) override { resets.push_back(viewport); }
    std::vector<std::int32_t> pauses, resets;
};

class ThrillView : public CameraBehavior {};

class WreckView : public CameraBehavior, public QvWreckView {
public:
    float heightParameter() const override { return 2.0f; }
    void startWreckView(const Vec3& look, const Vec3& position, const Vec3& positionTimes,
                        const Vec3& lookTimes) override {
        startLook = look;
        startPosition = position;
        positionTimeConstants = positionTimes;
        lookTimeConstants = lookTimes;
        ++starts;
    }
    Vec3 startLook, startPosition, positionTimeConstants, lookTimeConstants;
    int starts = 0;
};

// Hears what the controller announces.
class Announcements : public VNObject {
public:
    Announcements() : VNObject(0) {}
    std::int32_t onMessage(VNObject*, const VNMessage& m) override {
        if (m.kind == QvCameraController::MessagePresetName)
            names.emplace_back(static_cast<const char*>(m.data));
        return 1;
    }
    std::vector<std::string> names;
};

FollowPreset outsideCycle(const char* name, bool lookBack) {
    FollowPreset p = chasePreset(name);
    p.cycleThruThisPreset = 0;
    p.isLookBackCam = lookBack ? 1 : 0;
    return p;
}

constexpr std::int32_t LookBackButton = 20, ChangeButton = 21, ThrillButton = 22;

class CameraControl : public testing::Test {
protected:
    void SetUp() override {
        FollowPresetLayout follow, race;
        follow.presets = {chasePreset("Chase Near"), chasePreset("Chase Far", 35),
                          outsideCycle("Look Back", true), outsideCycle("1P Stunt", false)};
        race.presets = {chasePreset("Race Only"), chasePreset("Chase Near")};
        files.addBundle("Cam\\CameraPresets.res", {{"Cam\\FC_Test.ini", test::presetFileText({follow})},
                                                   {"Cam\\RC_Test.ini", test::presetFileText({race})}});
        files.add("Cam\\FPPreset.ini", writeFirstPersonPresetFile(QvFirstPersonPresets{}));
        QvFirstPersonPresets plain;
        plain.general.reset();
        files.add("Cam\\FPPlain.ini", writeFirstPersonPresetFile(plain));
        files.serve();
        controls.plug(0);
        controls.plug(1);
        player.setControlInterface(&controls);
        player.bindController(0.3f, 0);
        for (auto [action, button] : {std::pair{QvCameraController::ActionLookBack, LookBackButton},
                                      std::pair{QvCameraController::ActionChangeCamera, ChangeButton},
                                      std::pair{QvCameraController::ActionThrillCamera, ThrillButton}})
            controls.actionMap()->setBinding(action, button, 0, InputKindController, -1);

        camera.setScreen(4.0f / 3.0f, 640, 480);
        game.setViewports(&camera, nullptr, nullptr, nullptr);
        effects.init(1, VideoFXManager::WithFades);
        vehicle.record.node = &vehicleNode;
        player.addInputReceiver(&vehicle);

        controller.audio = &audio;
        controller.load(&camera, 0, nullptr, 0, nullptr, "Cam\\FPPreset.ini");
        controller.setThrillCamera(thrill);
        controller.setWreckCamera(wreck, wreck);
        controller.attachPlayer(&player);
        controller.setSelected(controller.chase, 0);
        controller.restoreSelected();
        bus.connect(&heard, &controller, VNConnectMessages);
    }

    void press(std::int32_t button, std::int32_t pad = 0) {
        controller.keyDown(InputEvent{button, InputKindController, -1, pad, 1, 255}, nullptr);
    }
    void release(std::int32_t button) {
        controller.keyUp(InputEvent{button, InputKindController, -1, 0, 0, 255}, nullptr);
    }
    void vehicleSays(std::int32_t type, std::int32_t value = 0) {
        bus.send(&vehicleNode, 8, type, nullptr, value);
    }
    const char* shownPreset() const { return controller.chase->preset(controller.chase->currentPreset).name; }
    ViewportFade& fade() { return *effects.viewportFades[0]; }

    ShellGame game;
    VirtualNetwork bus{true};
    test::CameraFiles files;
    test::DisplayShape shape{1};
    race_testing::FakeControls controls; // outlives the player
    VideoFXManager effects{true};
    Camera camera{false};
    VNObject vehicleNode{0x1};
    test::FollowedVehicle vehicle;
    Player player;
    CountingAudio audio;
    ThrillView* thrill = new ThrillView;
    WreckView* wreck = new WreckView;
    QvCameraController controller;
    Announcements heard;
};

TEST_F(CameraControl, TheVehiclesPresetsAreLoadedOnceAndSharedWithTheNextPlayer) {
    EXPECT_EQ(controller.followCamera->presetFileName, "Cam\\FC_Test.ini");
    ASSERT_EQ(controller.chase->presetCount(), 4);
    EXPECT_EQ(controller.stuntPreset, 3);
    EXPECT_EQ(controller.lookBackPreset, 2);
    EXPECT_EQ(audio.pauses, (std::vector<std::int32_t>{11, 1})) << "the sounds pause around the load";
    EXPECT_EQ(controller.current, controller.followCamera);
    EXPECT_EQ(controller.followCamera->target, &vehicle.camera);

    test::FollowedVehicle sameCar;
    Player second;
    second.addInputReceiver(&sameCar);
    Camera secondView(false);
    CountingAudio secondAudio;
    QvCameraController other;
    other.audio = &secondAudio;
    other.firstPlayer = &controller;
    other.load(&secondView, 0, nullptr, 0, nullptr, "Cam\\FPPreset.ini");
    other.attachPlayer(&second);
    EXPECT_EQ(other.chase->presetCount(), 4);
    EXPECT_TRUE(secondAudio.pauses.empty()) << "shared, not read again";
    // A player without a vehicle gets no presets.
    Player walker;
    QvCameraController third;
    third.load(&secondView, 0, nullptr, 0, nullptr, nullptr);
    third.attachPlayer(&walker);
    EXPECT_EQ(third.chase->presetCount(), 0);
    EXPECT_EQ(third.firstPerson, nullptr) << "no helmet camera without its file";
    QvCameraController fourth;
    fourth.load(&secondView, 0, nullptr, 0, nullptr, "Cam\\Nowhere.ini");
    EXPECT_EQ(fourth.firstPerson, nullptr);
    QvCameraController fifth;
    fifth.load(&secondView, 0, nullptr, 0, nullptr, "Cam\\FPPlain.ini");
    EXPECT_NE(fifth.firstPerson, nullptr) << "a file without General still gives the layouts";
}

TEST_F(CameraControl, HillClimbsTakeTheRaceCameraAndKeepTheChosenViewByName) {
    controller.chooseChaseCamera(QvCameraController::HillClimbActivity);
    EXPECT_EQ(controller.chase, controller.raceCamera);
    EXPECT_EQ(controller.current, controller.raceCamera);
    EXPECT_EQ(controller.raceCamera->presetFileName, "Cam\\RC_Test.ini");
    EXPECT_EQ(controller.selectedPreset, 1);
    EXPECT_STREQ(shownPreset(), "Chase Near");
    controller.chooseChaseCamera(0);
    EXPECT_EQ(controller.current, controller.followCamera);
    EXPECT_STREQ(shownPreset(), "Chase Near");
}

TEST_F(CameraControl, ChangingCameraCyclesThroughTheHelmetViewAndSaysWhichIsShown) {
    press(ChangeButton);
    EXPECT_STREQ(shownPreset(), "Chase Far");
    press(ChangeButton);
    EXPECT_EQ(controller.current, controller.firstPerson);
    press(ChangeButton);
    EXPECT_EQ(controller.current, controller.followCamera);
    EXPECT_STREQ(shownPreset(), "Chase Near");
    EXPECT_EQ(heard.names, (std::vector<std::string>{"Chase Far", "Helmet Cam", "Chase Near"}));
    EXPECT_TRUE(controller.isChaseSelected());
    // The buttons of another pad do nothing; the helmet camera is chosen by name.
    press(ChangeButton, 1);
    EXPECT_EQ(heard.names.size(), 3u);
    EXPECT_EQ(controller.selectPresetByName("first person", 1), 1);
    EXPECT_EQ(controller.current, controller.firstPerson);
    EXPECT_EQ(controller.selectPresetByName("chase far", 0), 1);
    EXPECT_STREQ(shownPreset(), "Chase Far");
    EXPECT_EQ(controller.selectPresetByName("Orbit", 0), 0);
}

TEST_F(CameraControl, ReleasingTheThrillButtonReturnsToTheLookBackThatIsStillHeld) {
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 30);
    press(LookBackButton);
    EXPECT_STREQ(shownPreset(), "Look Back");
    press(ThrillButton);
    EXPECT_EQ(controller.current, thrill);
    release(ThrillButton);
    EXPECT_EQ(controller.current, controller.followCamera);
    EXPECT_STREQ(shownPreset(), "Look Back");
    release(LookBackButton);
    EXPECT_STREQ(shownPreset(), "Chase Near");
    EXPECT_EQ(controller.followCamera->cut, 1);
    // Too slow for the thrill view.
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 2);
    press(ThrillButton);
    EXPECT_EQ(controller.current, controller.followCamera);
}

TEST_F(CameraControl, AWreckDuringTheThrillViewWaitsForTheButton) {
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 30);
    press(ThrillButton);
    vehicle.record.wreck = 13;
    vehicleSays(11);
    EXPECT_EQ(controller.current, thrill);
    release(ThrillButton);
    EXPECT_EQ(controller.current, wreck);
    EXPECT_EQ(wreck->cut, 0) << "from the thrill view the wreck view blends";
    EXPECT_FLOAT_EQ(wreck->lookTimeConstants.y, 2.0f * 0.207f);
    EXPECT_FLOAT_EQ(wreck->positionTimeConstants.x, 0.2f);
}

TEST_F(CameraControl, AWreckFromTheChaseBlendsFromWhereTheChaseLooked) {
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 30);
    controller.tick(1.0f / 30);
    const Vec3 looked = controller.chase->lookPoint();
    vehicle.record.wreck = 4;
    vehicleSays(11);
    EXPECT_EQ(controller.current, wreck);
    EXPECT_EQ(wreck->cut, 0);
    EXPECT_FLOAT_EQ(wreck->startLook.z, looked.z);
    EXPECT_FLOAT_EQ(wreck->lookTimeConstants.y, 2.0f * 0.3f);
    EXPECT_FLOAT_EQ(wreck->positionTimeConstants.y, 0.28f);
    EXPECT_FLOAT_EQ(wreck->startPosition.z, camera.position.z);
    // The change-camera button does nothing in the wreck view; its end returns to the choice.
    press(ChangeButton);
    EXPECT_EQ(controller.current, wreck);
    vehicleSays(13);
    EXPECT_EQ(controller.current, controller.followCamera);
    // From the helmet view the wreck view cuts.
    controller.selectPresetByName("First Person", 1);
    vehicleSays(11);
    EXPECT_EQ(controller.current, wreck);
    EXPECT_EQ(wreck->cut, 1);
    EXPECT_FLOAT_EQ(wreck->startLook.z, 0.0f);
}

TEST_F(CameraControl, TheScreenDipsJustBeforeTheRiderIsReset) {
    vehicle.record.wreck = 4;
    vehicleSays(11);
    vehicle.record.reset = 2.0f;
    vehicle.record.wrecked = 1.0f;
    vehicleSays(12);
    EXPECT_FLOAT_EQ(controller.resetTimer, 1.0f);
    int ticks = 0;
    while (!effects.isViewportFading(0) && ticks < 100) {
        controller.tick(0.1f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 7); // 1.0 down to 0.34 or less
    EXPECT_EQ(fade().fadeInMs, 400);
    EXPECT_FLOAT_EQ(fade().duration, 0.4f);
}

TEST_F(CameraControl, AnEarlyResetDipsOnceAndShortly) {
    vehicle.record.wreck = 4;
    vehicleSays(11);
    vehicle.record.reset = 3.0f;
    vehicleSays(12);
    vehicle.record.placement = 1.0f;
    vehicleSays(13);
    EXPECT_EQ(controller.current, controller.followCamera);
    EXPECT_EQ(fade().fadeInMs, 150);
    effects.resetViewportFades();
    for (int i = 0; i < 40; ++i)
        controller.tick(0.1f);
    EXPECT_FALSE(effects.isViewportFading(0)) << "no second dip";
    // The placement at a new spot cut for two steps.
    EXPECT_EQ(controller.cutTicks, 0);
}

TEST_F(CameraControl, AStuntFromTheHelmetViewIsWatchedFromOutside) {
    controller.selectPresetByName("First Person", 0);
    controller.setSelected(controller.firstPerson, -1);
    vehicleSays(6, 41);
    EXPECT_EQ(controller.current, controller.firstPerson);
    vehicleSays(6, 12);
    EXPECT_EQ(controller.current, controller.followCamera);
    EXPECT_STREQ(shownPreset(), "1P Stunt");
    vehicleSays(7);
    EXPECT_EQ(controller.current, controller.firstPerson);
}

TEST_F(CameraControl, AStartingActivityCutsForTwoStepsAndTheWorldPausesTheCamera) {
    VNObject world(0x20);
    effects.fadeViewport(0, 100, 100);
    bus.send(&world, 0, 1, nullptr, 0);
    EXPECT_FALSE(effects.isViewportFading(0));
    for (int i = 0; i < 3; ++i) {
        controller.current->cut = 0;
        controller.tick(1.0f / 30);
        EXPECT_EQ(audio.resets.size(), std::size_t(i < 2 ? i + 1 : 2));
    }
    bus.send(&world, 0, 0, nullptr, 1);
    EXPECT_TRUE(camera.isPaused());
    bus.send(&world, 0, 0, nullptr, 0);
    EXPECT_FALSE(camera.isPaused());
    // A vehicle placed at a reset position cuts at once.
    controller.current->cut = 0;
    vehicleSays(21);
    EXPECT_EQ(controller.current->cut, 1);
}

// The views the controller makes itself: a wreck frames the rider and his vehicle.
TEST(CameraControlViews, AWreckIsFramedWithTheRiderLeadingAndTheThrillViewIsTheGames) {
    test::DirectedRace race;
    VNObject vehicleNode(0x1);
    race.vehicle.record.node = &vehicleNode;
    race.start(false);
    // The rider's own record (it offers the vehicle's too, so it comes after the vehicle).
    test::FollowedVehicle rider(1);
    rider.camera.kind = CameraInterface::KindRider;
    race.player.addInputReceiver(&rider);
    auto* thrill = dynamic_cast<QvThrillCamera*>(race.controller.thrill);
    ASSERT_NE(thrill, nullptr);
    EXPECT_EQ(thrill->maxFov, 75.0f);
    EXPECT_EQ(thrill->minFov, 18.0f);
    EXPECT_EQ(thrill->clearance, 5.0f);
    EXPECT_EQ(thrill->ceiling, FltMax) << "no scene, no far fog";
    auto* wreck = dynamic_cast<QvWreckCamera*>(race.controller.wreck);
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(race.controller.wreckView, static_cast<QvWreckView*>(wreck));

    race.vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 40);
    rider.place(Vec3{3, 1, 4, 1}, Vec3{0, 0, 1, 0}, 20);
    race.controller.tick(1.0f / 30);
    race.vehicle.record.wreck = 5;
    race.bus.send(&vehicleNode, 8, 11, nullptr, 0);
    ASSERT_EQ(race.controller.current, race.controller.wreck);
    ASSERT_EQ(wreck->memberCount(), 2);
    EXPECT_EQ(wreck->members[0], &rider.camera);
    EXPECT_NEAR(wreck->lookFilters[0].timeConstant(), 0.3f, 1e-6f)
        << "the filters the controller eases in with";
    for (int n = 0; n < 60; ++n)
        race.controller.tick(1.0f / 30);
    Vec3 toGroup{1.5f - race.camera.position.x, 0.5f - race.camera.position.y, 2 - race.camera.position.z, 0};
    normalize3(toGroup, toGroup);
    EXPECT_GT(dot3(toGroup, race.camera.forward), 0.95f) << "the group in view";
    EXPECT_GT(length3(Vec3{race.camera.position.x, 0, race.camera.position.z, 0}), 15.0f);
}

} // namespace
} // namespace engine
