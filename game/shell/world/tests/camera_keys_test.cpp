// The camera keys of a race: key events go into the input layer as the window would hand
// them over, through the race set to the pad's buttons, the game's dispatch and the tree to
// the player's camera controller: change camera steps through the follow views and then the
// helmet camera, look back and the thrill camera show their views while held.
#include "engine/core/game.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_first_person_camera.h"
#include "engine/race/simple_follow_camera.h"
#include "game/shell/tests/key_events.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/world/qv_world.h"
#include "platform/os/random.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

constexpr float Step = 1.0f / 30.0f;

// The game's dispatch hands the events to the tree it runs.
class ShellGame : public engine::Game {
public:
    explicit ShellGame(engine::GameObject& t) : tree(t) {}
    int changeDisplayMode(void*) override { return 1; }
    int keyDown(const engine::InputEvent& event, const engine::ControlState* control) override {
        return tree.keyDown(event, control);
    }
    int keyUp(const engine::InputEvent& event, const engine::ControlState* control) override {
        return tree.keyUp(event, control);
    }
    engine::GameObject& tree;
};

class CameraKeys : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        platform::seedRandom(5);
        for (const char* archive : {"Common.pak", "Valley.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0) << archive;
        if (!test::setUpDrivingKeys(controls)) GTEST_SKIP() << "no input layer";
        previous = QvWorld::vehicleMaker;
        QvWorld::vehicleMaker = &test::KinematicCar::make;
        world = new QvWorld();
        world->controls = &controls;
        world->cameraWithoutPicture = true;
        RaceSetup setup;
        setup.opponents = 0;
        setup.computerDrivesPlayer = computerDrives;
        std::string error;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
        cameras = world->cameraController();
        ASSERT_NE(cameras, nullptr);
        ASSERT_NE(cameras->firstPerson, nullptr) << "the helmet camera's presets are in the content";
        step(1.0f);
    }
    void TearDown() override {
        if (world) {
            world->detach();
            world->release();
        }
        QvWorld::vehicleMaker = previous;
    }
    // Input, the game's dispatch of its events and the tree's step, as a frame of the game.
    void step(float seconds) {
        for (float t = 0; t < seconds; t += Step) {
            controls.pollConnections();
            controls.update(Step, 1);
            root.tick(Step);
        }
    }
    void tap(SDL_Scancode key) {
        test::pushKey(key, true);
        step(Step);
        test::pushKey(key, false);
        step(Step);
    }
    engine::SimpleFollowCamera* chase() const { return cameras->chase; }
    void hold(SDL_Scancode key, float seconds) {
        test::pushKey(key, true);
        step(seconds);
        test::pushKey(key, false);
        step(Step);
    }

    // A computer drives the player's car (the game's --ai-player).
    bool computerDrives = false;

    engine::GameObject root{true};
    ShellGame game{root};
    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    pc::XboxControlInterface controls{nullptr};
    QvWorld* world = nullptr;
    engine::QvCameraController* cameras = nullptr;
    QvWorld::VehicleMaker previous = nullptr;
};

TEST_F(CameraKeys, ChangeCameraCyclesTheFollowViewsThenTheHelmetCamera) {
    ASSERT_EQ(cameras->current, chase()) << "the race starts behind the car";
    const int first = chase()->currentPreset;
    std::vector<int> shown;
    for (int n = 0; n < 8 && cameras->current == chase(); ++n) {
        tap(SDL_SCANCODE_C);
        if (cameras->current == chase()) shown.push_back(chase()->currentPreset);
    }
    ASSERT_EQ(cameras->current, cameras->firstPerson) << "the cycle ends in the helmet camera";
    ASSERT_FALSE(shown.empty()) << "C showed no other follow view";
    EXPECT_NE(shown.front(), first);
    EXPECT_EQ(cameras->selected, cameras->firstPerson);
    tap(SDL_SCANCODE_F);
    EXPECT_EQ(cameras->current, chase()) << "the second key changes the camera too";
    EXPECT_EQ(chase()->currentPreset, first);
}

TEST_F(CameraKeys, LookBackAndTheThrillCameraShowWhileHeld) {
    ASSERT_GE(cameras->lookBackPreset, 0);
    const int selected = chase()->currentPreset;
    test::pushKey(SDL_SCANCODE_B, true);
    step(Step);
    EXPECT_EQ(cameras->current, chase());
    EXPECT_EQ(chase()->currentPreset, cameras->lookBackPreset);
    test::pushKey(SDL_SCANCODE_B, false);
    step(Step);
    EXPECT_EQ(chase()->currentPreset, selected) << "letting go looks ahead again";

    // The thrill camera wants a car that moves.
    test::pushKey(SDL_SCANCODE_UP, true);
    step(4.0f);
    ASSERT_GT(world->playerVehicle()->speed, 3.0f);
    test::pushKey(SDL_SCANCODE_V, true);
    step(Step);
    EXPECT_EQ(cameras->current, cameras->thrill);
    test::pushKey(SDL_SCANCODE_V, false);
    step(Step);
    EXPECT_EQ(cameras->current, chase());
    test::pushKey(SDL_SCANCODE_UP, false);
    step(Step);
}

// A computer drives the player's car: the player's camera keys still work.
class CameraKeysUnderAComputerDriver : public CameraKeys {
protected:
    void SetUp() override {
        computerDrives = true;
        CameraKeys::SetUp();
    }
};

TEST_F(CameraKeysUnderAComputerDriver, ChangeCameraAndTheKeypadStillMoveTheView) {
    ASSERT_EQ(cameras->current, chase());
    const int first = chase()->currentPreset;
    tap(SDL_SCANCODE_C);
    EXPECT_TRUE(cameras->current != chase() || chase()->currentPreset != first) << "C changed nothing";
    for (int n = 0; n < 8 && (cameras->current != chase() || chase()->currentPreset != first); ++n)
        tap(SDL_SCANCODE_C);
    ASSERT_EQ(cameras->current, chase());
    const float yaw = chase()->yawOffset;
    hold(SDL_SCANCODE_KP_4, 0.5f);
    EXPECT_NE(chase()->yawOffset, yaw) << "keypad 4 did not turn the view";
}

} // namespace
} // namespace game
