// The player on the PC layer's own pads: virtual joysticks plugged into the control
// interface, read through the race bindings.
#include "engine/pc/tests/controls_fixture.h"
#include "engine/race/player.h"
#include "engine/race/tests/fake_pads.h"

#include <gtest/gtest.h>

namespace {

using pc::testing::Step;
using pc::testing::VirtualPad;
using race_testing::InputLog;

class PlayerOnPads : public pc::testing::PadControls {
protected:
    void SetUp() override {
        PadControls::SetUp();
        VirtualPad::Desc first, second;
        first.name = "First Pad";
        second.name = "Second Pad";
        attach(first);
        stick = &attach(second);
        step();
        ASSERT_EQ(controls->padCount, 2);
        // The second joystick's A button and stick, bound by hand in the race set.
        using namespace platform;
        BindingSet& race = controls->raceSet();
        race.set(VirtualButtonA, 2, BindingController + 1, ControllerButton1);
        race.set(VirtualLeftRight, 2, BindingController + 1, controllerAxisInput(0, true));
        race.set(VirtualLeftLeft, 2, BindingController + 1, controllerAxisInput(0, false));
        controls->setInputMode(1);
    }
    VirtualPad* stick = nullptr;
};

TEST_F(PlayerOnPads, TheSecondPortsPadDrivesItsPlayerUntilItIsUnplugged) {
    engine::Player player;
    player.setControlInterface(controls.get());
    player.setup(1, 0.3f, 1, 0);
    ASSERT_EQ(player.primaryDevice(), &pad(1));
    InputLog vehicle("Vehicle", 0);
    player.addInputReceiver(&vehicle);

    stick->button(SDL_CONTROLLER_BUTTON_A, true);
    stick->axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    step();
    player.tick(Step);
    ASSERT_EQ(vehicle.inputs.size(), 1u);
    EXPECT_EQ(vehicle.inputs[0].port, 1);
    EXPECT_EQ(vehicle.inputs[0].controls[0].state, 1) << "button A";
    EXPECT_EQ(vehicle.inputs[0].axis[0], 1.0f);

    stick->detach();
    step();
    ASSERT_FALSE(pad(1).isBound());
    player.tick(Step);
    const InputLog::Seen& after = vehicle.inputs.back();
    EXPECT_EQ(after.controls[0].state, 0) << "not the pad's last state";
    EXPECT_EQ(after.controls[0].value, 0.0f);
    EXPECT_EQ(after.axis[0], 0.0f);
}

} // namespace
