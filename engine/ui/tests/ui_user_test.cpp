#include "engine/ui/ui_user.h"

#include "engine/pc/control_interface.h"
#include "engine/pc/joystick_device.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

// Controls whose bindings, plugs and held buttons the test sets.
struct FakeInput : UIInputSource {
    std::map<std::pair<int, int>, int> buttons; // (action, slot) -> button
    std::set<int> plugged{0, 1, 2, 3};
    std::set<std::pair<int, int>> held; // (button, slot)
    int buttonForAction(int action, int slot) const override {
        auto it = buttons.find({action, slot});
        return it == buttons.end() ? -1 : it->second;
    }
    bool hasDevice(int slot) const override { return slot >= 0 && slot < 4; }
    bool isConnected(int slot) const override { return plugged.count(slot) != 0; }
    bool isButtonHeld(int button, int slot) const override { return held.count({button, slot}) != 0; }
    const pc::JoystickDevice* device(int slot) const override {
        return slot >= 0 && slot < 4 ? pads[std::size_t(slot)] : nullptr;
    }
    std::array<const pc::JoystickDevice*, 4> pads{};
};

// A pad that is there and does nothing.
class Pad : public pc::JoystickDevice {
public:
    Pad(pc::ControlInterface& owner, int slot) : JoystickDevice(owner, slot, 4) {}
    int stopRumble() override { return 0; }
    int isBound() const override { return 1; }
    int allReleased() override { return 1; }
    int advanceRelease() override { return 1; }
    int hasChanged() override { return 0; }
    int resetState() override { return 1; }
    int poll(float) override { return 0; }
};

struct Heard : UIInputEventListener, UIControllerEventListener {
    std::vector<std::string> events;
    void onInputPressed(UIInputEvent* e) override { events.push_back(describe("press", *e)); }
    void onInputReleased(UIInputEvent* e) override { events.push_back(describe("release", *e)); }
    void onControllerRemoved(UIControllerEvent* e) override {
        events.push_back("removed " + std::to_string(e->controller));
    }
    void onControllerInserted(UIControllerEvent* e) override {
        events.push_back("inserted " + std::to_string(e->controller));
    }
    static std::string describe(const char* what, const UIInputEvent& e) {
        std::string s = what;
        s += " slot " + std::to_string(e.controller);
        for (int i = 0; i < e.count; ++i)
            s += " " + std::to_string(e.codes[i]) + ":" + std::to_string(e.states[i]);
        return s;
    }
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

struct Users : ::testing::Test {
    FakeInput input;
    UIUser user{&input};
    Heard heard;

    void SetUp() override {
        user.init();
        user.active = 1;
        user.addInputListener(&heard);
        user.addControllerListener(&heard);
        user.addControllerMask(0x1);
        // Bound: left (52) to button 3 on slot 0; accept (56) and start (59) to button 7.
        input.buttons[{52, 0}] = 3;
        input.buttons[{56, 0}] = 7;
        input.buttons[{59, 0}] = 7;
        input.buttons[{52, 1}] = 3;
        user.update(0); // slot 0 is reported plugged in
        heard.take();
    }
    static InputEvent record(int button, int slot, int kind = InputKindController) {
        InputEvent e;
        e.code = button;
        e.kind = kind;
        e.pad = slot;
        return e;
    }
    void press(int button, int slot = 0, int kind = InputKindController) {
        user.onButtonDown(record(button, slot, kind), nullptr);
        input.held.insert({button, slot});
    }
    void release(int button, int slot = 0) {
        input.held.erase({button, slot});
        user.onButtonUp(record(button, slot), nullptr);
    }
};

TEST_F(Users, DefaultBindingsSkipCode61AndRepeatOnlyDirections) {
    EXPECT_EQ(user.bindingCount, 25);
    std::vector<int> codes;
    for (int i = 0; i < 25; ++i)
        codes.push_back(user.binding(0, i).code);
    EXPECT_EQ(codes[8], 60);
    EXPECT_EQ(codes[9], 62);
    EXPECT_EQ(codes[24], 77);
    EXPECT_EQ(user.binding(8, 3).repeats, 1);
    EXPECT_EQ(user.binding(8, 4).repeats, 0);
    EXPECT_EQ(user.binding(0, 25).code, -1);
}

TEST_F(Users, PressesAndReleasesBecomeCodes) {
    press(7);
    EXPECT_EQ(heard.take(), (Events{"press slot 0 56:1 59:1"})); // two bindings on one button
    release(7);
    EXPECT_EQ(heard.take(), (Events{"release slot 0 56:4 59:4"}));
    release(7); // never pressed again: nothing
    release(3);
    EXPECT_EQ(heard.take(), Events{});
    press(9); // bound to nothing
    EXPECT_EQ(heard.take(), Events{});
    // Keyboard and mouse presses map like the pad's; other kinds and slots are ignored.
    press(3, 0, InputKindKeyboard);
    press(3, 0, 5);
    press(3, -1);
    press(3, 1000);
    EXPECT_EQ(heard.take(), (Events{"press slot 0 52:1"}));
}

TEST_F(Users, ASlotOutsideTheMaskChangesStateButSaysNothing) {
    press(3, 1);
    EXPECT_EQ(heard.take(), Events{});
    EXPECT_EQ(user.binding(1, 0).down, 1);
    user.active = 0;
    release(3, 1);
    EXPECT_EQ(user.binding(1, 0).down, 1);
    user.active = 1;
    user.addControllerMask(0x2);
    release(3, 1);
    EXPECT_EQ(heard.take(), (Events{"release slot 1 52:4"}));
    user.update(0);
    // The next update reports every controller of the new mask, the one there before too.
    EXPECT_EQ(heard.take(), (Events{"inserted 0", "inserted 1"}));
}

TEST_F(Users, HeldDirectionsRepeatAfterTheDelayThenAtTheInterval) {
    press(3);
    heard.take();
    struct Step {
        float dt;
        int repeats;
    };
    // Held 0.4, 0.5, 0.55, 0.6, 0.7 s: repeats at 0.5, 0.6 and 0.7.
    const Step steps[] = {{0.4f, 0}, {0.1f, 1}, {0.05f, 0}, {0.05f, 1}, {0.1f, 1}};
    for (const Step& s : steps) {
        user.update(s.dt);
        EXPECT_EQ(heard.take().size(), std::size_t(s.repeats)) << s.dt;
    }
    // A long frame gives one repeat, and the count catches up.
    user.update(2.0f);
    EXPECT_EQ(heard.take(), (Events{"press slot 0 52:3"}));
    user.update(0.05f);
    EXPECT_EQ(heard.take(), Events{});
    // Non-finite steps neither repeat nor stall.
    for (const float dt :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f})
        user.update(dt);
    EXPECT_EQ(heard.take(), Events{});
    user.update(0.1f);
    EXPECT_EQ(heard.take().size(), 1u);
    // A button let go without its release record stops repeating.
    input.held.clear();
    user.update(1.0f);
    EXPECT_EQ(heard.take(), Events{});
}

TEST_F(Users, AcceptDoesNotRepeatUntilAskedAndNotWhileHeld) {
    press(7);
    heard.take();
    user.update(1.0f);
    EXPECT_EQ(heard.take(), Events{});
    user.setRepeat(56, 1);
    EXPECT_EQ(user.binding(0, 4).repeats, 0); // held on slot 0
    EXPECT_EQ(user.binding(1, 4).repeats, 1);
    user.setRepeat(61, 1); // no binding: nothing
    EXPECT_EQ(user.binding(0, 9).repeats, 0);
}

TEST_F(Users, PullingAControllerStopsItsBindings) {
    press(3);
    heard.take();
    input.plugged.erase(0);
    user.update(0.6f);
    EXPECT_EQ(heard.take(), (Events{"removed 0"}));
    EXPECT_EQ(user.binding(0, 0).down, 0);
    release(3);
    user.update(1.0f);
    EXPECT_EQ(heard.take(), Events{});
    input.plugged.insert(0);
    user.update(0);
    EXPECT_EQ(heard.take(), (Events{"inserted 0"}));
    EXPECT_TRUE(user.isAnyControllerConnected());
}

TEST_F(Users, RawCaptureSendsTheButtonWithoutCodes) {
    UIUser::rawCapture = true;
    UIInputEvent seen;
    struct Keep : UIInputEventListener {
        UIInputEvent* out;
        void onInputPressed(UIInputEvent* e) override { *out = *e; }
        void onInputReleased(UIInputEvent*) override {}
    } keep;
    keep.out = &seen;
    user.addInputListener(&keep);
    press(42, 0, InputKindKeyboard);
    UIUser::rawCapture = false;
    EXPECT_EQ(seen.count, 0);
    EXPECT_EQ(seen.rawButton, 42);
    EXPECT_EQ(seen.deviceKind, InputKindKeyboard);
    EXPECT_EQ(user.binding(0, 0).down, 0);
}

TEST_F(Users, ListenersAndMasks) {
    UIUser idle{&input};
    idle.init();
    idle.addInputListener(&heard); // inactive: not added
    EXPECT_EQ(idle.inputListenerCount(), 0);
    EXPECT_FALSE(user.removeInputListener(nullptr));
    user.addInputListener(&heard);
    EXPECT_EQ(user.inputListenerCount(), 1);
    EXPECT_TRUE(user.removeInputListener(&heard));
    EXPECT_FALSE(user.removeInputListener(&heard));
    user.addControllerMask(0x8 | 0x2);
    EXPECT_EQ(user.getControllerSlot(0), 0);
    EXPECT_EQ(user.getControllerSlot(1), 1);
    EXPECT_EQ(user.getControllerSlot(2), 3);
    EXPECT_EQ(user.getControllerSlot(3), -1);
    // The devices of those slots, in the same order.
    pc::ControlInterface controls;
    const Pad first(controls, 0), second(controls, 1), fourth(controls, 3);
    input.pads = {&first, &second, nullptr, &fourth};
    EXPECT_EQ(user.getInputDevice(0), &first);
    EXPECT_EQ(user.getInputDevice(1), &second);
    EXPECT_EQ(user.getInputDevice(2), &fourth);
    EXPECT_EQ(user.getInputDevice(3), nullptr);
    EXPECT_EQ(user.getInputDevice(-1), nullptr);
    UIUser noInput;
    noInput.init();
    noInput.addControllerMask(0x1);
    EXPECT_EQ(noInput.getInputDevice(0), nullptr);
    // The hub's own source hands out its pads by slot.
    ControlInterfaceInputSource hub(controls);
    EXPECT_EQ(hub.device(-1), nullptr);
    EXPECT_EQ(hub.device(0), controls.pad(0));
    user.removeControllerMask(0xF);
    EXPECT_EQ(user.getControllerSlot(0), -1);
    EXPECT_EQ(user.getInputDevice(0), nullptr);
    EXPECT_FALSE(user.isAnyControllerConnected());
}

} // namespace
} // namespace engine
