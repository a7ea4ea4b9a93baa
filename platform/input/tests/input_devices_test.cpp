#include "platform/input/input_devices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace platform {
namespace {

// 8-4-4-4-12 upper-case hex digits.
bool isGuidForm(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

class InputDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        devices = InputDevices::create();
        ASSERT_NE(devices, nullptr);
    }
    void TearDown() override {
        for (int index : virtuals)
            SDL_JoystickDetachVirtual(index);
        devices.reset();
    }
    void key(SDL_Scancode scancode, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // Attaches a virtual pad and returns its device index; its handle goes to `*joystick`.
    int attach(SDL_JoystickType type, int axes, int buttons, int hats, const char* name,
               SDL_Joystick** joystick, int (*rumble)(void*, Uint16, Uint16) = nullptr) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.name = name;
        desc.userdata = this;
        desc.Rumble = rumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        virtuals.push_back(index);
        *joystick = SDL_JoystickOpen(index);
        EXPECT_NE(*joystick, nullptr);
        return index;
    }

    std::unique_ptr<InputDevices> devices;
    std::vector<int> virtuals;
};

TEST_F(InputDevicesTest, KeyEventsGiveTheStoredScanCodes) {
    struct Case {
        SDL_Scancode scancode;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_UP, 0xC8},        {SDL_SCANCODE_DOWN, 0xD0},   {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},     {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_W, 0x11},         {SDL_SCANCODE_A, 0x1E},      {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LSHIFT, 0x2A}};
    for (const Case& c : cases) {
        EXPECT_EQ(keyCodeFromSdlScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
        key(c.scancode, true);
        devices->update();
        EXPECT_TRUE(devices->isKeyDown(c.code)) << c.code;
        EXPECT_FALSE(devices->wasKeyDown(c.code)) << c.code;
        devices->update();
        EXPECT_TRUE(devices->isKeyDown(c.code));
        EXPECT_TRUE(devices->wasKeyDown(c.code));
        key(c.scancode, false);
        devices->update();
        EXPECT_FALSE(devices->isKeyDown(c.code));
        EXPECT_TRUE(devices->wasKeyDown(c.code));
        EXPECT_STRNE(InputDevices::keyName(c.code), "") << c.code;
    }
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_STREQ(InputDevices::keyName(0), "");
    EXPECT_STREQ(InputDevices::keyName(237), "");
    EXPECT_STREQ(InputDevices::keyName(0x1E), "A");
    EXPECT_FALSE(devices->isKeyDown(-1));
    EXPECT_FALSE(devices->isKeyDown(300));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(InputDevicesTest, EveryMappedCodeIsInRangeAndNamed) {
    std::vector<int> seen(KeyCodeCount, 0);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const int code = keyCodeFromSdlScancode(scancode);
        ASSERT_GE(code, 0);
        ASSERT_LT(code, KeyCodeCount);
        if (code) ++seen[static_cast<std::size_t>(code)];
    }
    int mapped = 0;
    for (int code = 1; code < KeyCodeCount; ++code) {
        if (!seen[static_cast<std::size_t>(code)]) continue;
        ++mapped;
        EXPECT_STRNE(InputDevices::keyName(code), "") << code;
    }
    EXPECT_GT(mapped, 130);
}

TEST_F(InputDevicesTest, ATapBetweenUpdatesStillReadsDownOnce) {
    key(SDL_SCANCODE_X, true);
    key(SDL_SCANCODE_X, false);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    click.type = SDL_MOUSEBUTTONUP;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    devices->update();
    EXPECT_TRUE(devices->isKeyDown(KeyX));
    EXPECT_EQ(devices->mouseInput(MouseButton1 + 1), 1.0f);
    devices->update();
    EXPECT_FALSE(devices->isKeyDown(KeyX));
    EXPECT_EQ(devices->mouseInput(MouseButton1 + 1), 0.0f);
    EXPECT_EQ(devices->previousMouseInput(MouseButton1 + 1), 1.0f);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(InputDevicesTest, MouseMotionWheelAndButtonsReadAsTheirInputs) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 8;
    event.motion.yrel = -64;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    event.wheel.preciseY = 1.0f;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    event.button.button = SDL_BUTTON_MIDDLE;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    devices->update();
    const float expected[MouseInputCount] = {1.0f, 1.0f, 0.0f, -1.0f, 0.25f, 1.0f, 0.0f, 0.0f, 0.25f,
                                             1.0f, 0.0f, 1.0f, 0.0f,  0.0f,  0.0f, 0.0f, 0.0f};
    for (int input = 0; input < MouseInputCount; ++input)
        EXPECT_FLOAT_EQ(devices->mouseInput(input), expected[input]) << InputDevices::mouseInputName(input);
    devices->update();
    EXPECT_EQ(devices->mouseInput(MouseX), 0.0f);
    EXPECT_EQ(devices->mouseInput(MouseWheel), 0.0f);
    EXPECT_EQ(devices->mouseInput(MouseButton1), 1.0f); // still held
    EXPECT_EQ(devices->previousMouseInput(MouseXPlus), 0.25f);
    EXPECT_EQ(devices->mouseInput(17), 0.0f);
    EXPECT_STREQ(InputDevices::mouseInputName(MouseWheelDown), "Wheel Down");
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(InputDevicesTest, PadsAttachAndDetachWithNameIdentifierAndMasks) {
    std::uint32_t attached = 0, removed = 0;
    devices->takeConnectionChanges(&attached, &removed);
    EXPECT_EQ(devices->controllerCount(), 0);
    SDL_Joystick* first = nullptr;
    SDL_Joystick* second = nullptr;
    const int firstIndex = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                  SDL_CONTROLLER_BUTTON_MAX, 0, "Kestrun Test Pad", &first);
    attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0,
           "Kestrun Test Pad", &second);
    devices->update();
    devices->takeConnectionChanges(&attached, &removed);
    EXPECT_EQ(attached, 0b11u);
    EXPECT_EQ(removed, 0u);
    EXPECT_EQ(devices->controllerCount(), 2);
    EXPECT_EQ(devices->attachedMask(), 0b11u);
    EXPECT_STREQ(devices->controllerName(0), "Kestrun Test Pad");
    EXPECT_TRUE(isGuidForm(devices->controllerGuidString(0))) << devices->controllerGuidString(0);
    EXPECT_NE(devices->controllerGuidString(0), devices->controllerGuidString(1));
    EXPECT_EQ(devices->controllerGuidString(5), "00000000-0000-0000-0000-000000000000");
    EXPECT_STREQ(devices->controllerName(5), "");

    SDL_JoystickClose(first);
    ASSERT_EQ(SDL_JoystickDetachVirtual(firstIndex), 0);
    std::erase(virtuals, firstIndex);
    devices->update();
    devices->takeConnectionChanges(&attached, &removed);
    EXPECT_EQ(attached, 0u);
    EXPECT_EQ(removed, 0b01u);
    EXPECT_EQ(devices->controllerCount(), 1);
    EXPECT_EQ(devices->attachedMask(), 0b10u);
    EXPECT_FALSE(devices->isControllerAttached(0));
    EXPECT_EQ(devices->controllerInput(0, ControllerButton1), 0.0f);

    // Numbers close up again on a rescan.
    devices->rescanControllers();
    devices->takeConnectionChanges(&attached, &removed);
    EXPECT_EQ(removed, 0b10u);
    EXPECT_EQ(attached, 0b01u);
    EXPECT_STREQ(devices->controllerName(0), "Kestrun Test Pad");
    SDL_JoystickClose(second);
}

TEST_F(InputDevicesTest, KnownPadReadsAxesTriggersHatAndButtonsAsInputs) {
    SDL_Joystick* pad = nullptr;
    attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0,
           "Kestrun Test Pad", &pad);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -16384);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_BACK, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    devices->update();
    ASSERT_TRUE(devices->isControllerAttached(0));
    struct Case {
        int input;
        float value;
    };
    const Case cases[] = {
        {1, 1.0f},
        {2, 0.0f},
        {3, 0.0f},
        {4, 0.5f}, // left stick: right, up half way
        {5, 1.0f},
        {6, 0.0f}, // left trigger on Z+
        {9, 1.0f},
        {10, 0.0f}, // right stick down (Ry+)
        {ControllerHatRight, 1.0f},
        {ControllerHatLeft, 0.0f},
        {ControllerHatUp, 1.0f},
        {ControllerHatDown, 0.0f},
        {21, 1.0f},
        {22, 0.0f},
        {27, 1.0f},
        {28, 0.0f}, // A, B, back, start
    };
    for (const Case& c : cases)
        EXPECT_NEAR(devices->controllerInput(0, c.input), c.value, 0.001)
            << InputDevices::controllerInputName(c.input);
    EXPECT_EQ(devices->previousControllerInput(0, 21), 0.0f);

    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    devices->update();
    EXPECT_EQ(devices->controllerInput(0, 5), 0.0f); // both triggers cancel on the shared axis
    EXPECT_EQ(devices->controllerInput(0, 21), 0.0f);
    EXPECT_EQ(devices->previousControllerInput(0, 21), 1.0f);
    EXPECT_EQ(devices->controllerInput(0, 0), 0.0f);
    EXPECT_EQ(devices->controllerInput(0, 50), 0.0f);
    SDL_JoystickClose(pad);
}

TEST_F(InputDevicesTest, OtherJoysticksReadTheirOwnAxesHatAndButtons) {
    SDL_Joystick* stick = nullptr;
    attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 12, 1, "Kestrun Test Stick", &stick);
    SDL_JoystickSetVirtualAxis(stick, 3, -32768);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFTDOWN);
    SDL_JoystickSetVirtualButton(stick, 11, 1);
    devices->update();
    ASSERT_TRUE(devices->isControllerAttached(0));
    EXPECT_STREQ(devices->controllerName(0), "Kestrun Test Stick");
    EXPECT_EQ(devices->controllerInput(0, controllerAxisInput(3, false)), 1.0f);
    EXPECT_EQ(devices->controllerInput(0, controllerAxisInput(3, true)), 0.0f);
    EXPECT_EQ(devices->controllerInput(0, ControllerHatLeft), 1.0f);
    EXPECT_EQ(devices->controllerInput(0, ControllerHatDown), 1.0f);
    EXPECT_EQ(devices->controllerInput(0, ControllerButton1 + 11), 1.0f);
    EXPECT_EQ(devices->controllerInput(0, ControllerButton1 + 12), 0.0f);
    EXPECT_STREQ(InputDevices::controllerInputName(controllerAxisInput(3, false)), "X Rotation -");
    EXPECT_STREQ(InputDevices::controllerInputName(49), "Button 29");
    SDL_JoystickClose(stick);
}

// A pad read in the common layout through a mapping: each of its raw inputs is found where
// the mapping puts it, the triggers on the shared axis whether a button or an axis feeds them.
TEST_F(InputDevicesTest, ThePadsRawInputsAreFoundInTheCommonLayoutThroughItsMapping) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 6;
    desc.nbuttons = 12;
    desc.nhats = 1;
    desc.vendor_id = 0x1209; // an identifier of its own, so that the mapping is found by it
    desc.product_id = 0x4b53;
    desc.name = "Kestrun Mapped Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    virtuals.push_back(index);
    SDL_Joystick* raw = SDL_JoystickOpen(index);
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    const std::string mapping =
        std::string(guid) + ",Kestrun Mapped Pad,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
                            "dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,lefttrigger:a2,leftx:a0,"
                            "lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:b11,rightx:a3,righty:a4,"
                            "start:b7,x:b2,y:b3";
    ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    devices->update();
    ASSERT_TRUE(devices->hasStandardLayout(0));
    struct Case {
        int raw, common;
    };
    const Case cases[] = {
        {ControllerButton1 + 0, ControllerButton1 + 0},                 // a
        {ControllerButton1 + 2, ControllerButton1 + 2},                 // x
        {ControllerButton1 + 6, ControllerButton1 + 6},                 // back
        {ControllerButton1 + 7, ControllerButton1 + 7},                 // start
        {ControllerButton1 + 8, ControllerButton1 + 10},                // guide
        {controllerAxisInput(2, true), controllerAxisInput(2, true)},   // left trigger on an axis
        {controllerAxisInput(2, false), 0},                             // that axis's other half
        {ControllerButton1 + 11, controllerAxisInput(2, false)},        // right trigger on a button
        {controllerAxisInput(3, true), controllerAxisInput(3, true)},   // right stick X
        {controllerAxisInput(4, false), controllerAxisInput(4, false)}, // right stick Y, up
        {controllerAxisInput(0, false), controllerAxisInput(0, false)},
        {controllerAxisInput(5, true), 0}, // an axis the layout leaves out
        {ControllerHatUp, ControllerHatUp},
        {ControllerHatRight, ControllerHatRight},
        {0, 0},
        {ControllerInputCount, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(devices->commonInput(0, c.raw), c.common) << "raw input " << c.raw;
    EXPECT_EQ(devices->commonInput(1, ControllerButton1), 0); // no such controller
    SDL_JoystickClose(raw);
}

struct RumbleLog {
    int calls = 0;
    Uint16 low = 0, high = 0;
};
RumbleLog rumbleLog;

TEST_F(InputDevicesTest, RumbleReachesPadsWithMotorsAndFailsCleanlyWithout) {
    SDL_Joystick* quiet = nullptr;
    SDL_Joystick* shaker = nullptr;
    attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0,
           "No Motors", &quiet);
    attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0, "Motors",
           &shaker, [](void*, Uint16 low, Uint16 high) {
               ++rumbleLog.calls;
               rumbleLog.low = low;
               rumbleLog.high = high;
               return 0;
           });
    devices->update();
    EXPECT_FALSE(devices->rumble(0, 1000, 1000));
    EXPECT_TRUE(devices->rumble(1, 65280, 256));
    EXPECT_EQ(rumbleLog.calls, 1);
    EXPECT_EQ(rumbleLog.low, 65280);
    EXPECT_EQ(rumbleLog.high, 256);
    EXPECT_TRUE(devices->rumble(1, 0, 0));
    EXPECT_EQ(rumbleLog.low, 0);
    EXPECT_FALSE(devices->rumble(7, 1, 1));
    SDL_JoystickClose(quiet);
    SDL_JoystickClose(shaker);
}

} // namespace
} // namespace platform
