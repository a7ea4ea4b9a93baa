#include "platform/input/direct_input_manager.h"

#include "platform/input/tests/virtual_pad.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform {
namespace {

using testing::pushKey;
using testing::VirtualPad;

class InputLayer : public ::testing::Test {
protected:
    void SetUp() override {
        layer = DirectInputManager::create();
        ASSERT_NE(layer, nullptr);
        set.clear();
        layer->setInputMode(1, &set);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        pads.clear();
        layer.reset();
    }
    VirtualPad& attach(const char* name) {
        VirtualPad::Desc desc;
        desc.name = name;
        pads.push_back(std::make_unique<VirtualPad>(desc));
        return *pads.back();
    }

    std::unique_ptr<DirectInputManager> layer;
    BindingSet set;
    std::vector<std::unique_ptr<VirtualPad>> pads;
};

TEST(BindingSet, KeepsSixSlotsPerInputAndRefusesOthers) {
    BindingSet set;
    EXPECT_EQ(set.get(4, 0).kind, BindingNone);
    EXPECT_EQ(set.get(4, 0).code, -1);
    EXPECT_TRUE(set.set(4, 5, BindingController, 21));
    EXPECT_TRUE(set.set(49, 0, BindingKeyboard, 0x39));
    EXPECT_TRUE(set.set(16, 1, BindingController + 1, 4));
    EXPECT_FALSE(set.set(50, 0, BindingKeyboard, 1));
    EXPECT_FALSE(set.set(4, 6, BindingKeyboard, 1));
    EXPECT_FALSE(set.set(-1, 0, BindingKeyboard, 1));
    EXPECT_EQ(set.get(4, 5).code, 21);
    EXPECT_EQ(set.get(50, 0).kind, BindingNone);

    set.removeKind(BindingController);
    EXPECT_EQ(set.get(4, 5).kind, BindingNone);
    EXPECT_EQ(set.get(16, 1).kind, BindingController + 1); // another controller's stay
    EXPECT_EQ(set.get(49, 0).code, 0x39);
    set.clear();
    EXPECT_EQ(set, BindingSet{});
}

TEST_F(InputLayer, AVirtualInputReadsItsLargestBoundInput) {
    VirtualPad& first = attach("First Pad");
    VirtualPad& second = attach("Second Pad");
    layer->update();
    ASSERT_TRUE(layer->hasController(1));
    set.set(VirtualButtonA, 0, BindingKeyboard, KeySpace);
    set.set(VirtualButtonA, 1, BindingController, controllerAxisInput(0, true));
    set.set(VirtualButtonA, 2, BindingController + 1, ControllerButton1);
    set.set(VirtualButtonA, 3, BindingMouse, MouseButton1);

    struct Case {
        bool space;
        Sint16 firstStickX;
        bool secondButtonA;
        float first, second;
    };
    const Case cases[] = {
        {false, 0, false, 0.0f, 0.0f},
        {false, 9830, false, 0.3f, 0.0f},
        {true, 9830, false, 1.0f, 0.0f},
        {false, 26214, true, 0.8f, 1.0f}, // the keyboard, the mouse and controller 0 count for joystick 0
                                          // only
        {false, -32768, true, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        pushKey(SDL_SCANCODE_SPACE, c.space);
        first.axis(SDL_CONTROLLER_AXIS_LEFTX, c.firstStickX);
        second.button(SDL_CONTROLLER_BUTTON_A, c.secondButtonA);
        layer->update();
        EXPECT_NEAR(layer->virtualInput(0, VirtualButtonA), c.first, 0.001) << c.firstStickX;
        EXPECT_NEAR(layer->virtualInput(1, VirtualButtonA), c.second, 0.001) << c.firstStickX;
    }
    EXPECT_EQ(layer->virtualInput(0, 50), 0.0f);
    EXPECT_EQ(layer->virtualInput(5, VirtualButtonA), 0.0f);
    layer->setInputMode(0, nullptr);
    EXPECT_EQ(layer->virtualInput(1, VirtualButtonA), 0.0f);
}

TEST_F(InputLayer, TheGamepadIsBuiltFromTheVirtualInputs) {
    VirtualPad& pad = attach("Stick Pad");
    layer->update();
    set.set(VirtualPadUp, 0, BindingKeyboard, KeyUp);
    set.set(VirtualStart, 0, BindingKeyboard, KeyEnter);
    set.set(VirtualLeftRight, 0, BindingKeyboard, KeyD);
    set.set(VirtualLeftLeft, 0, BindingController, controllerAxisInput(0, false));
    set.set(VirtualRightTrigger, 0, BindingController, controllerAxisInput(1, true));
    set.set(VirtualRightUp, 0, BindingController, controllerAxisInput(4, false));

    pushKey(SDL_SCANCODE_UP, true);
    pushKey(SDL_SCANCODE_RETURN, true);
    pushKey(SDL_SCANCODE_D, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    layer->update();
    VirtualGamepad state;
    ASSERT_TRUE(layer->readVirtualGamepad(0, &state));
    EXPECT_EQ(state.digitalButtons, 0x01 | 0x10);
    EXPECT_EQ(state.analogButtons[7], 255);
    EXPECT_EQ(state.analogButtons[0], 0);
    EXPECT_EQ(state.sticks[0], 32767); // the key's full right beats the stick's half left
    EXPECT_EQ(state.sticks[2], 0);
    EXPECT_EQ(state.sticks[3], 32767);

    pushKey(SDL_SCANCODE_D, false);
    layer->update();
    ASSERT_TRUE(layer->readVirtualGamepad(0, &state));
    EXPECT_EQ(state.sticks[0], -16383);
    EXPECT_FALSE(layer->readVirtualGamepad(3, &state));
}

TEST_F(InputLayer, JoystickZeroIsTheKeyboardWithOrWithoutAController) {
    EXPECT_EQ(layer->joystickCount(), 1);
    EXPECT_EQ(layer->joystickHandle(0), 1);
    EXPECT_EQ(layer->joystickHandle(1), 0);
    EXPECT_EQ(layer->attachedMask(), 1u);
    EXPECT_FALSE(layer->hasController(0));
    EXPECT_STREQ(layer->joystickName(0), "");
    EXPECT_EQ(layer->joystickGuidString(0), "00000000-0000-0000-0000-000000000000");

    std::uint32_t attached = 0, removed = 0;
    attach("Pad Zero");
    attach("Pad One");
    layer->update();
    layer->takeConnectionChanges(&attached, &removed);
    EXPECT_EQ(attached, 0b10u); // joystick 0 neither comes nor goes
    EXPECT_EQ(layer->joystickCount(), 2);
    EXPECT_EQ(layer->attachedMask(), 0b11u);
    EXPECT_STREQ(layer->joystickName(0), "Pad Zero");
    EXPECT_EQ(layer->joystickHandle(1), 2);

    pads[0]->detach();
    layer->update();
    layer->takeConnectionChanges(&attached, &removed);
    EXPECT_EQ(removed, 0u);
    EXPECT_EQ(layer->joystickHandle(0), 1);
    EXPECT_EQ(layer->joystickCount(), 2);
    EXPECT_STREQ(layer->joystickName(1), "Pad One");
}

TEST_F(InputLayer, ARescanGivesExpectedControllersTheirNumbers) {
    attach("Left Hand Pad");
    attach("Right Hand Pad");
    layer->update();
    const std::string left = layer->joystickGuidString(0);
    const std::string right = layer->joystickGuidString(1);
    ASSERT_NE(left, right);

    layer->setExpectedGuid(0, right);
    layer->createDevices(true);
    EXPECT_STREQ(layer->joystickName(0), "Right Hand Pad");
    EXPECT_STREQ(layer->joystickName(1), "Left Hand Pad");

    struct Case {
        const char* text;
        bool kept;
    };
    const Case texts[] = {{"00000000-0000-0000-0000-000000000000", false},
                          {"1234", false},
                          {"0123456789abcdef0123456789abcdef0123", false},
                          {"0123abcd-4567-89AB-cdef-0123456789AB", true}};
    for (const Case& c : texts) {
        layer->setExpectedGuid(2, c.text);
        EXPECT_EQ(layer->expectedGuid(2).empty(), !c.kept) << c.text;
    }
    EXPECT_EQ(layer->expectedGuid(2), "0123ABCD-4567-89AB-CDEF-0123456789AB");
    layer->setExpectedGuid(0, "");
    layer->createDevices(false); // no rescan: the numbers stay
    EXPECT_STREQ(layer->joystickName(0), "Right Hand Pad");
}

} // namespace
} // namespace platform
