// Pads for the player tests: a control interface whose pad slots the test fills with
// devices it sets by hand (buttons, the analog controls registered on them, plugged in
// or not), and an actor that keeps the input it is handed.
#pragma once

#include "engine/core/actor.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/input_control.h"
#include "engine/pc/joystick_device.h"
#include "engine/race/player.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace race_testing {

class FakePad : public pc::JoystickDevice {
public:
    FakePad(pc::ControlInterface& owner, int slot) : JoystickDevice(owner, slot, ControlSlots) {}

    void press(int button, float value = 1.0f) {
        controls_[static_cast<std::size_t>(button)].state = 1;
        controls_[static_cast<std::size_t>(button)].value = value;
        controls_[static_cast<std::size_t>(button)].heldMs = 40;
    }
    void release(int button) { controls_[static_cast<std::size_t>(button)] = {}; }
    // An axis kind fed as the pad layer feeds it: 0..1 across the range.
    void stick(int kind, float value) { feedAxis(kind, (value + 1.0f) * 0.5f, 1.0f); }

    int stopRumble() override { return 0; }
    int isBound() const override { return plugged ? 1 : 0; }
    int allReleased() override { return 1; }
    int advanceRelease() override { return 1; }
    int hasChanged() override { return 0; }
    int resetState() override { return 1; }
    int poll(float) override { return 0; }

    bool plugged = true;
};

class FakeControls : public pc::ControlInterface {
public:
    FakeControls() { init(); }
    FakePad& plug(int slot) {
        pads_[static_cast<std::size_t>(slot)] = std::make_unique<FakePad>(*this, slot);
        return static_cast<FakePad&>(*pads_[static_cast<std::size_t>(slot)]);
    }
    FakePad& plugSecondary(int slot) {
        axisPads_[static_cast<std::size_t>(slot)] = std::make_unique<FakePad>(*this, slot);
        return static_cast<FakePad&>(*axisPads_[static_cast<std::size_t>(slot)]);
    }
    void unplugAll() {
        for (auto& pad : pads_)
            pad.reset();
        for (auto& pad : axisPads_)
            pad.reset();
    }
};

// Sets a player's analog control as its device would have left it.
inline void setControlValue(const pc::InputControl* control, float value) {
    const_cast<pc::InputControl*>(control)->value = value;
}

// Keeps every input it is handed, and the order in which receivers were handed it.
class InputLog : public engine::Actor {
public:
    InputLog(std::string_view name, std::int32_t priority, std::vector<InputLog*>* order = nullptr)
        : Actor(name, priority), order_(order) {}
    void applyControls(const engine::PlayerInput& input) override {
        Seen seen;
        seen.port = input.port;
        for (int i = 0; i < engine::Player::ControlCount; ++i)
            seen.controls[static_cast<std::size_t>(i)] = input.controls[i];
        for (int a = 0; a < engine::Player::AxisCount; ++a)
            seen.axis[static_cast<std::size_t>(a)] = input.axis[a];
        seen.controlsAt = input.controls;
        inputs.push_back(seen);
        if (order_ != nullptr) order_->push_back(this);
    }
    struct Seen {
        std::int32_t port = 0;
        std::array<engine::ControlState, engine::Player::ControlCount> controls{};
        std::array<float, engine::Player::AxisCount> axis{};
        const engine::ControlState* controlsAt = nullptr;
    };
    std::vector<Seen> inputs;

private:
    std::vector<InputLog*>* order_;
};

} // namespace race_testing
