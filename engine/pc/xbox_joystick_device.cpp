#include "engine/pc/xbox_joystick_device.h"

#include "engine/core/game.h"
#include "engine/pc/control_interface.h"
#include "platform/input/direct_input_manager.h"

#include <algorithm>

namespace pc {
namespace {

constexpr int AnalogButtons = 6;
constexpr int FirstTrigger = 6;
constexpr int FirstDigital = 8;
constexpr std::uint8_t ButtonThreshold = 25;
constexpr std::uint8_t TriggerThreshold = 57;
constexpr float MaxRumbleSeconds = 5.0f;

float stickAxis(std::int16_t value) {
    return std::clamp((static_cast<float>(value) * 1.095f + 32768.0f) / 65535.0f, 0.0f, 1.0f);
}

} // namespace

InjectedPadInput& injectedPadInput() {
    static InjectedPadInput input;
    return input;
}

XboxJoystickDevice::XboxJoystickDevice(ControlInterface& owner, platform::DirectInputManager& input,
                                       std::int32_t padSlot)
    : JoystickDevice(owner, padSlot, ControlCount), input_(input) {}

int XboxJoystickDevice::bind(int joystick) {
    if (isBound() && boundJoystick_ == joystick) return 1;
    unbind();
    for (StateRecord& record : stateRecords_)
        record = StateRecord{RecordBound, {}};
    digitalButtons_ = 0;
    if (!input_.joystickHandle(joystick)) return 0;
    joystickHandle_ = joystick + 1;
    boundJoystick_ = joystick;
    return 1;
}

int XboxJoystickDevice::unbind() {
    const int wasBound = isBound();
    joystickHandle_ = 0;
    boundJoystick_ = 255;
    return wasBound;
}

bool XboxJoystickDevice::canVibrate() const {
    return isBound() && isVibrationEnabled() && input_.canRumble(boundJoystick_);
}

int XboxJoystickDevice::rumble(int motor, float seconds, float strength) {
    const engine::Game* game = engine::Game::instance();
    if (game && !(game->gameFlags & engine::Game::GameFlagVibrate)) return 1;
    if (!canVibrate() || motor < 0 || motor > 1) return 0;
    Motor& m = motors_[static_cast<std::size_t>(motor)];
    m.seconds = std::clamp(seconds, 0.0f, MaxRumbleSeconds);
    m.strength = std::clamp(strength, 0.0f, 255.0f);
    return 0;
}

int XboxJoystickDevice::stopMotor(int motor) {
    if (motor >= 0 && motor <= 1) motors_[static_cast<std::size_t>(motor)].seconds = 0;
    return 0;
}

int XboxJoystickDevice::stopRumble() {
    stopMotor(0);
    stopMotor(1);
    return 0;
}

std::uint16_t XboxJoystickDevice::motorSpeed(int motor) const {
    return motor >= 0 && motor <= 1 ? motors_[static_cast<std::size_t>(motor)].speed : 0;
}

int XboxJoystickDevice::resetState() {
    digitalButtons_ = 0;
    return 1;
}

void XboxJoystickDevice::setActive(bool active) {
    JoystickDevice::setActive(active);
    if (active) resetState();
}

void XboxJoystickDevice::feedAllAxes(float raw) {
    for (int k = 0; k < AxisCount; ++k)
        feedAxis(k, raw, 1.0f);
}

int XboxJoystickDevice::poll(float dt) {
    platform::VirtualGamepad pad;
    if (!isBound() || !input_.readVirtualGamepad(boundJoystick_, &pad)) {
        // Unbound, or pulled out: centred axes and nothing down, and the game hears what
        // was down go up.
        for (const std::size_t k : {0, 1, 2, 5})
            axes_[k] = 0.5f;
        feedAllAxes(0.5f);
        digitalButtons_ = 0;
        updateControls(platform::VirtualGamepad{}, false, dt);
        return 0;
    }
    digitalButtons_ = pad.digitalButtons;
    InjectedPadInput& injected = injectedPadInput();
    if (injected.pending) {
        injected.pending = false;
        if (injected.index >= 0 && injected.index < 8) {
            pad.analogButtons[static_cast<std::size_t>(injected.index)] = 255;
        } else if (injected.index >= 8 && injected.index < 24) {
            pad.digitalButtons = static_cast<std::uint16_t>(pad.digitalButtons | 1u << (injected.index - 8));
        }
    }

    axes_[0] = stickAxis(pad.sticks[0]);
    axes_[1] = 1.0f - stickAxis(pad.sticks[1]);
    axes_[2] = stickAxis(pad.sticks[2]);
    axes_[5] = 1.0f - stickAxis(pad.sticks[3]);
    for (int k = 0; k < AxisCount; ++k)
        feedAxis(k, k == 2 ? 1.0f - axes_[2] : axes_[static_cast<std::size_t>(k)], 1.0f);

    updateControls(pad, input_.virtualInput(boundJoystick_, platform::VirtualReset) != 0.0f, dt);
    runMotors(dt);
    return 1;
}

void XboxJoystickDevice::updateControls(const platform::VirtualGamepad& pad, bool resetDown, float dt) {
    std::array<std::int32_t, ControlCount> previous;
    for (int c = 0; c < ControlCount; ++c) {
        engine::ControlState& control = controls_[static_cast<std::size_t>(c)];
        previous[static_cast<std::size_t>(c)] = control.state;
        control.state = 0;
        control.value = 0;
    }
    auto press = [&](int c, float value) {
        controls_[static_cast<std::size_t>(c)].state = 1;
        controls_[static_cast<std::size_t>(c)].value = value;
    };
    for (int b = 0; b < 8; ++b) {
        const std::uint8_t level = pad.analogButtons[static_cast<std::size_t>(b)];
        if (level > (b < FirstTrigger ? ButtonThreshold : TriggerThreshold)) press(b, level / 255.0f);
    }
    static_assert(AnalogButtons + 2 == FirstDigital);
    for (int bit = 0; bit < 9; ++bit)
        if (pad.digitalButtons & (1u << bit)) press(FirstDigital + bit, 1.0f);
    engine::ControlState& reset = controls_[ResetControl];
    reset.state = resetDown ? 1 : 0;
    reset.value = resetDown ? 1.0f : 0.0f;

    const auto ms = static_cast<std::int32_t>(dt * 1000.0f);
    for (int c = 0; c < ControlCount; ++c) {
        engine::ControlState& control = controls_[static_cast<std::size_t>(c)];
        if (control.state == previous[static_cast<std::size_t>(c)]) {
            if (control.state) {
                control.previousHeldMs = control.heldMs;
                control.heldMs += ms;
            } else {
                control.previousReleasedMs = control.releasedMs;
                control.releasedMs += ms;
            }
            continue;
        }
        if (control.state) {
            control.heldMs = control.previousHeldMs = 0;
        } else {
            control.releasedMs = control.previousReleasedMs = 0;
        }
        owner_.queueEvent(c, engine::InputKindController, eventSubKind_, control.state, padSlot());
    }
}

void XboxJoystickDevice::runMotors(float dt) {
    bool changed = false;
    for (Motor& motor : motors_) {
        if (motor.running) {
            motor.seconds -= dt;
            if (motor.seconds <= 0) {
                motor = Motor{0, motor.strength, false, 0};
                changed = true;
            }
        } else if (motor.seconds > 0) {
            motor.running = true;
            motor.speed = static_cast<std::uint16_t>(static_cast<std::uint32_t>(motor.strength * 256.0f));
            changed = true;
        }
    }
    if (changed) input_.rumble(boundJoystick_, motors_[0].speed, motors_[1].speed);
}

} // namespace pc
