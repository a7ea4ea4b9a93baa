#include "engine/pc/tests/controls_fixture.h"

#include "engine/pc/control_tables.h"
#include "engine/pc/input_control.h"

#include <cmath>

namespace pc {
namespace {

using namespace pc::testing;
using platform::BindingController;

// A pad SDL knows, configured with the common layout's row, driving the race set.
class Pad : public PadControls {
protected:
    void SetUp() override {
        PadControls::SetUp();
        VirtualPad::Desc desc;
        desc.motors = withMotors();
        stick = &attach(desc);
        step();
        ASSERT_TRUE(pad(0).isBound());
        controls->applyKnownPadDefaults(0, 0, false);
        controls->setInputMode(1);
    }
    virtual bool withMotors() const { return false; }
    VirtualPad* stick = nullptr;
};

class PadWithMotors : public Pad {
protected:
    bool withMotors() const override { return true; }
};

TEST_F(Pad, SticksAreScaledIntoTheAxesAndClamped) {
    struct Case {
        Sint16 leftX, leftY, rightX, rightY; // SDL's sense: down positive
        float axis0, axis1, axis2, axis5;    // 0..1; both Y axes read 0 at the top
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.500008f, 0.499992f, 0.500008f, 0.499992f},
        {30000, -30000, 0, 0, 1.0f, 0.0f, 0.500008f, 0.499992f},
        {-30000, 30000, -30000, 30000, 0.0f, 1.0f, 0.0f, 1.0f},
        {16384, 0, 30000, -30000, 0.773762f, 0.499992f, 1.0f, 0.0f},
    };
    InputControl steer, camera;
    steer.init(-1, 1, 0, InputControl::allocateId(), 0, 0);
    camera.init(-1, 1, 0, InputControl::allocateId(), 2, 0);
    ASSERT_EQ(pad(0).addControl(&steer, 0.01f, 0.01f), 1);
    ASSERT_EQ(pad(0).addControl(&camera, 0.01f, 0.01f), 1);
    EXPECT_EQ(steer.lowCode, -2);
    EXPECT_EQ(steer.highCode, -3);
    EXPECT_EQ(camera.lowCode, -7);
    for (const Case& c : cases) {
        stick->axis(SDL_CONTROLLER_AXIS_LEFTX, c.leftX);
        stick->axis(SDL_CONTROLLER_AXIS_LEFTY, c.leftY);
        stick->axis(SDL_CONTROLLER_AXIS_RIGHTX, c.rightX);
        stick->axis(SDL_CONTROLLER_AXIS_RIGHTY, c.rightY);
        step();
        SCOPED_TRACE(::testing::Message()
                     << c.leftX << ", " << c.leftY << ", " << c.rightX << ", " << c.rightY);
        EXPECT_NEAR(pad(0).axis(0), c.axis0, 1e-4);
        EXPECT_NEAR(pad(0).axis(1), c.axis1, 1e-4);
        EXPECT_NEAR(pad(0).axis(2), c.axis2, 1e-4);
        EXPECT_NEAR(pad(0).axis(5), c.axis5, 1e-4);
        EXPECT_NEAR(steer.value, c.axis0 * 2 - 1, 1e-3);
        EXPECT_NEAR(camera.value, (1 - c.axis2) * 2 - 1, 1e-3); // its list is fed reversed
    }
    steer.unregister();
    EXPECT_EQ(steer.device, nullptr);
    stick->axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    step();
    EXPECT_NEAR(steer.value, 2 * 0.773762f - 1, 1e-3); // no longer fed
}

TEST_F(Pad, ButtonsAndTriggersGoDownAboveTheirThresholds) {
    // Analog levels from the stick: button A and the left trigger both read its X+ half.
    controls->raceSet().set(platform::VirtualButtonA, 2, BindingController, 1);
    controls->raceSet().set(platform::VirtualButtonA + 6, 2, BindingController, 1);
    struct Case {
        int level;
        bool a, trigger;
    };
    const Case cases[] = {
        {25, false, false}, {26, true, false}, {57, true, false}, {58, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        stick->axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(std::ceil(c.level * 32767.0 / 255.0)));
        step();
        EXPECT_EQ(control(0, 0).state, c.a ? 1 : 0) << c.level;
        EXPECT_EQ(control(0, 6).state, c.trigger ? 1 : 0) << c.level;
        EXPECT_NEAR(control(0, 0).value, c.a ? c.level / 255.0f : 0.0f, 1e-6) << c.level;
    }
}

TEST_F(Pad, ControlsCountTheirTimeAndQueueEachChange) {
    KeyGame game;
    std::string error;
    ASSERT_EQ(game.init(error, nullptr, 0), 1);
    auto* recorder = new EventRecorder;
    game.root()->addChild(recorder, engine::EventKeyDown | engine::EventKeyUp);

    const std::int32_t bReleased = control(0, 1).releasedMs;
    stick->button(SDL_CONTROLLER_BUTTON_A, true);
    step();
    EXPECT_EQ(control(0, 0).state, 1);
    EXPECT_EQ(control(0, 0).heldMs, 0);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(control(0, 0).heldMs, 99);
    EXPECT_EQ(control(0, 0).previousHeldMs, 66);
    EXPECT_EQ(control(0, 1).releasedMs, bReleased + 4 * 33); // B stays up
    stick->button(SDL_CONTROLLER_BUTTON_A, false);
    step();
    EXPECT_EQ(control(0, 0).state, 0);
    EXPECT_EQ(control(0, 0).releasedMs, 0);

    ASSERT_EQ(recorder->seen.size(), 2u);
    const EventRecorder::Seen& down = recorder->seen[0];
    EXPECT_TRUE(down.down);
    EXPECT_EQ(down.event.code, 0);
    EXPECT_EQ(down.event.kind, engine::InputKindController);
    EXPECT_EQ(down.event.subKind, -1);
    EXPECT_EQ(down.event.pad, 0);
    EXPECT_EQ(down.event.state, 1);
    EXPECT_EQ(down.event.extra, 0);
    ASSERT_TRUE(down.control);
    EXPECT_EQ(down.control->state, 1);
    EXPECT_FALSE(recorder->seen[1].down);
    EXPECT_EQ(recorder->seen[1].control->state, 0);
    game.shutdown();
}

// Pulled out while held: the game hears each control go up, and the pad reads centred.
TEST_F(Pad, APadPulledOutWhileHeldReleasesItsControlsAndCentresItsAxes) {
    KeyGame game;
    std::string error;
    ASSERT_EQ(game.init(error, nullptr, 0), 1);
    auto* recorder = new EventRecorder;
    game.root()->addChild(recorder, engine::EventKeyDown | engine::EventKeyUp);
    VirtualPad& second = attach();
    step();
    ASSERT_TRUE(pad(1).isBound());
    controls->applyKnownPadDefaults(1, 1, false);
    InputControl steer;
    steer.init(-1, 1, 0, InputControl::allocateId(), 0, 0);
    ASSERT_EQ(pad(1).addControl(&steer, 0.01f, 0.01f), 1);

    second.button(SDL_CONTROLLER_BUTTON_A, true);
    second.button(SDL_CONTROLLER_BUTTON_B, true);
    second.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    step();
    ASSERT_EQ(control(1, 0).state, 1);
    ASSERT_EQ(control(1, 1).state, 1);
    ASSERT_GT(pad(1).axis(0), 0.9f);
    ASSERT_GT(steer.value, 0.9f);
    recorder->seen.clear();

    second.detach();
    step();
    EXPECT_FALSE(pad(1).isBound());
    for (int c = 0; c < XboxJoystickDevice::ControlCount; ++c)
        EXPECT_EQ(control(1, c).state, 0) << "control " << c;
    for (int k : {0, 1, 2, 5})
        EXPECT_FLOAT_EQ(pad(1).axis(k), 0.5f) << "axis " << k;
    EXPECT_FLOAT_EQ(steer.value, 0.0f);
    ASSERT_EQ(recorder->seen.size(), 2u);
    for (const EventRecorder::Seen& seen : recorder->seen) {
        EXPECT_FALSE(seen.down);
        EXPECT_EQ(seen.event.pad, 1);
        EXPECT_EQ(seen.event.state, 0);
    }
    EXPECT_EQ(recorder->seen[0].event.code, 0);
    EXPECT_EQ(recorder->seen[1].event.code, 1);
    // Once up, they stay up and count their time.
    step();
    EXPECT_EQ(recorder->seen.size(), 2u);
    EXPECT_EQ(control(1, 0).releasedMs, 33);
    pad(1).removeControl(steer.id);
    game.shutdown();
}

TEST_F(Pad, ActionsAskTheControlsOfTheirPadSlot) {
    controls->actionMap()->setBinding(14, 0, 0, engine::InputKindController, -1); // action 14 on A
    controls->actionMap()->setBinding(15, 9, -1, engine::InputKindController, AxisSubKind);
    stick->button(SDL_CONTROLLER_BUTTON_A, true);
    step();
    EXPECT_EQ(controls->isPadActionDown(14, 0), 1);
    EXPECT_EQ(controls->isPadActionDown(14, 1), 0);
    EXPECT_EQ(controls->isActionDown(14, KindMaskController, -1, INT_MIN, 0), 1);
    EXPECT_EQ(controls->isActionDown(14, KindMaskController, -1, 128, 0), 0); // not a value it accepts
    EXPECT_EQ(controls->isActionDown(14, KindMaskKeyboard, -1, 255, 0), 0);
    EXPECT_EQ(controls->isActionDown(14, KindMaskController, AxisSubKind, 255, 0), 0); // no axis pads
    EXPECT_EQ(controls->isPadControlDown(0, 0), 1);
    EXPECT_EQ(controls->isPadActionDown(15, 0), 0);
    controls->strictValues = 1;
    EXPECT_EQ(controls->isActionDown(14, KindMaskController, -1, 128, 0), 1);
}

TEST_F(Pad, ControlsAndPadsMayGoInEitherOrder) {
    {
        InputControl early;
        early.init(-1, 1, 0, InputControl::allocateId(), 0, 0);
        ASSERT_EQ(pad(0).addControl(&early, 0.01f, 0.01f), 1);
    }
    step(); // the pad no longer feeds it
    InputControl late;
    late.init(-1, 1, 0, InputControl::allocateId(), 3, 0);
    ASSERT_EQ(pad(0).addControl(&late, 0.01f, 0.01f), 1);
    EXPECT_EQ(late.device, &pad(0));
    EXPECT_EQ(late.lowCode, -9);
    late.init(0, 1, 0.5f, late.id, 7, 0); // init again leaves the pad, and no kind above 5 joins one
    EXPECT_EQ(late.device, nullptr);
    EXPECT_EQ(pad(0).addControl(&late, 0.01f, 0.01f), 0);
    late.kind = 4;
    ASSERT_EQ(pad(0).addControl(&late, 0.01f, 0.01f), 1);
    pads.clear();
    controls.reset();
    EXPECT_EQ(late.device, nullptr);
}

TEST_F(Pad, BindingAgainToTheSameJoystickChangesNothing) {
    controls->setInputMode(0); // the pad's directions navigate the menus
    stick->button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    controls->pollConnections();
    pad(0).poll(Step); // the interface's update resets the pads after their polls
    ASSERT_EQ(pad(0).digitalButtons(), 0x01);
    EXPECT_EQ(pad(0).bind(0), 1);
    EXPECT_EQ(pad(0).digitalButtons(), 0x01);
    EXPECT_EQ(pad(0).bind(7), 0); // no such joystick: left unbound
    EXPECT_FALSE(pad(0).isBound());
    EXPECT_EQ(pad(0).boundJoystick(), 255);
    EXPECT_EQ(pad(0).unbind(), 0);

    InputControl control;
    control.init(0, 10, 5, InputControl::allocateId(), 1, 1);
    pad(0).addControl(&control, 0.01f, 0.01f);
    control.value = 0;
    EXPECT_EQ(pad(0).poll(Step), 0);
    EXPECT_EQ(control.value, 5.0f); // an unbound pad reads centred
}

TEST_F(Pad, InjectedInputPressesOneControlForOnePoll) {
    injectedPadInput() = {true, 2};
    step();
    EXPECT_EQ(control(0, 2).state, 1);
    EXPECT_FALSE(injectedPadInput().pending);
    step();
    EXPECT_EQ(control(0, 2).state, 0);
    injectedPadInput() = {true, 8 + 4};
    step();
    EXPECT_EQ(control(0, 12).state, 1); // start
}

TEST_F(PadWithMotors, RumbleRunsAtMostFiveSecondsAtItsStrength) {
    EXPECT_EQ(pad(0).rumble(0, 8.0f, 300.0f), 0);
    step();
    EXPECT_EQ(pad(0).motorSpeed(0), 65280);
    EXPECT_EQ(stick->low, 65280);
    EXPECT_EQ(stick->high, 0);
    float elapsed = 0;
    while (elapsed < 4.9f) {
        step();
        elapsed += Step;
    }
    EXPECT_EQ(pad(0).motorSpeed(0), 65280);
    while (elapsed < 5.1f) {
        step();
        elapsed += Step;
    }
    EXPECT_EQ(pad(0).motorSpeed(0), 0);
    EXPECT_EQ(stick->low, 0);

    pad(0).rumble(1, 1.0f, 1.0f);
    step();
    EXPECT_EQ(stick->high, 256);
    controls->stopRumble();
    step();
    EXPECT_EQ(stick->high, 0);
}

TEST_F(PadWithMotors, RumbleIsRefusedWhenOffAndSwallowedWhenTheGameSaysSo) {
    const int calls = stick->rumbleCalls;
    pad(0).setVibrationEnabled(false);
    EXPECT_EQ(pad(0).isVibrationEnabled(), 0);
    EXPECT_EQ(pad(0).rumble(0, 1.0f, 100.0f), 0);
    pad(0).setVibrationEnabled(true);
    EXPECT_EQ(pad(0).isVibrationEnabled(), 2);
    EXPECT_EQ(pad(0).rumble(2, 1.0f, 100.0f), 0); // only motors 0 and 1
    {
        KeyGame game;
        game.gameFlags = 0;
        EXPECT_EQ(pad(0).rumble(0, 1.0f, 100.0f), 1);
        step();
    }
    step();
    EXPECT_EQ(pad(0).motorSpeed(0), 0);
    EXPECT_EQ(stick->rumbleCalls, calls);
}

TEST_F(Pad, RumbleOnAPadWithoutMotorsFailsCleanly) {
    EXPECT_EQ(pad(0).rumble(0, 2.0f, 255.0f), 0);
    step();
    EXPECT_EQ(pad(0).motorSpeed(0), 0);
    EXPECT_EQ(pad(1).rumble(0, 2.0f, 255.0f), 0); // no joystick at all
}

} // namespace
} // namespace pc
