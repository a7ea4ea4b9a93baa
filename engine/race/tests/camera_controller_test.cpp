// The camera behaviours' base and the controller that switches them: which behaviour is
// current and which was before, the cut flag, the player's input and wiring following the
// current behaviour, and the order of a step.
#include "engine/race/camera_controller.h"

#include "engine/race/camera_behavior.h"
#include "engine/race/player.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

// A behaviour that moves its camera one foot along x each step.
class Mover : public CameraBehavior {
public:
    int tick(float seconds) override {
        if (camera) {
            Vec3 p = camera->position;
            p.x += 1.0f;
            camera->setPose(&p, nullptr, nullptr, nullptr, nullptr);
        }
        return CameraBehavior::tick(seconds);
    }
};

class Controllers : public testing::Test {
protected:
    void SetUp() override {
        controller.setCamera(&camera);
        for (CameraBehavior* b :
             {static_cast<CameraBehavior*>(&first), static_cast<CameraBehavior*>(&second)}) {
            b->addRef(); // the test owns them; the tree only borrows
            controller.addChild(b, EventTick);
            b->setCamera(&camera);
        }
    }
    void TearDown() override {
        first.detach();
        second.detach();
    }
    bool receives(const Actor* actor) const {
        const auto& r = player.inputReceivers();
        return std::find(r.begin(), r.end(), actor) != r.end();
    }

    Camera camera{false};
    CameraController controller;
    Mover first, second;
    Player player;
};

TEST_F(Controllers, ThePreviousBehaviourIsTheOneBeforeTheLastChange) {
    EXPECT_EQ(controller.setBehavior(&first, 0), 1);
    EXPECT_EQ(controller.current, &first);
    EXPECT_EQ(controller.previous, &first); // nothing was current
    controller.setBehavior(&second, 1);
    EXPECT_EQ(controller.previous, &first);
    controller.setBehavior(&second, 0);
    EXPECT_EQ(controller.previous, &first) << "the same behaviour again keeps previous";
    EXPECT_TRUE(second.isActive());
    EXPECT_FALSE(first.isActive());
}

TEST_F(Controllers, ABlendOfZeroCutsAndABlendDoesNot) {
    first.cut = 0;
    controller.setBehavior(&first, 0);
    EXPECT_EQ(first.cut, 1);
    controller.setBehavior(&second, 1);
    EXPECT_EQ(second.cut, 0);
    controller.restartBehavior();
    EXPECT_EQ(second.cut, 1);
}

TEST_F(Controllers, TheCurrentBehaviourAloneTakesThePlayersInputAndIsWiredToTheVehicle) {
    test::FollowedVehicle vehicle;
    SimpleFollowCamera chase;
    chase.addRef();
    controller.addChild(&chase, EventTick);
    player.addInputReceiver(&vehicle);
    controller.setBehavior(&first, 0);
    controller.setPlayer(&player, -1);
    EXPECT_TRUE(receives(&first));
    controller.setBehavior(&chase, 0);
    EXPECT_FALSE(receives(&first));
    EXPECT_TRUE(receives(&chase));
    EXPECT_EQ(chase.target, &vehicle.camera) << "wired to what the vehicle offers";
    // The camera goes before the vehicle in the player's list.
    EXPECT_EQ(player.inputReceivers().front(), &chase);
    // Another player takes the view over.
    Player other;
    other.addInputReceiver(&vehicle);
    controller.setPlayer(&other, -1);
    EXPECT_FALSE(receives(&chase));
    EXPECT_EQ(other.inputReceivers().front(), &chase);
    controller.setPlayer(nullptr, -1);
    EXPECT_EQ(other.inputReceivers().front(), &vehicle);
    other.removeAllInputReceivers();
    player.removeAllInputReceivers();
    chase.detach();
}

TEST_F(Controllers, ABehaviourPlacesTheCameraBeforeTheCameraSteps) {
    controller.setBehavior(&first, 0);
    camera.tick(0.1f);
    controller.tick(0.1f);
    // The camera measured this step's move: it stepped after the behaviour.
    EXPECT_FLOAT_EQ(camera.distanceMoved, 1.0f);
    EXPECT_FLOAT_EQ(camera.view.m[3][0], -1.0f);
    // Only the current behaviour steps.
    controller.tick(0.1f);
    EXPECT_FLOAT_EQ(camera.position.x, 2.0f);
}

} // namespace
} // namespace engine
