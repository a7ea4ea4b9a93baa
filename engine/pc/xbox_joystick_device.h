// The PC pad device: once a step it reads the virtual gamepad that the input layer builds
// for its joystick, turns it into control states, axis values and input events, and runs
// its two rumble motors.
#pragma once

#include "engine/pc/joystick_device.h"

#include <array>
#include <cstdint>

namespace platform {
class DirectInputManager;
struct VirtualGamepad;
} // namespace platform

namespace pc {

// Pad input the user interface injects from the mouse; the next pad poll takes it: an
// index below 8 presses that analog button, 8 and above digital bit index - 8.
struct InjectedPadInput {
    bool pending = false;
    int index = 0;
};
InjectedPadInput& injectedPadInput();

class XboxJoystickDevice : public JoystickDevice {
public:
    // Analog buttons A, B, X, Y, black, white; the triggers; the eight digital buttons;
    // the reset button.
    static constexpr std::int32_t ControlCount = 17;
    static constexpr std::int32_t ResetControl = 16;

    XboxJoystickDevice(ControlInterface& owner, platform::DirectInputManager& input, std::int32_t padSlot);

    // 1 when bound afterwards; binding again to the same joystick changes nothing.
    int bind(int joystick);
    // 1 when it was bound.
    int unbind();
    int isBound() const override { return joystickHandle_ != 0; }
    int boundJoystick() const { return boundJoystick_; }

    // 1 and nothing done while the game's vibration setting is off; 0 otherwise, with the
    // request stored only when the pad has motors and vibration is enabled. Seconds are
    // limited to 0-5, strength to 0-255.
    int rumble(int motor, float seconds, float strength) override;
    int stopMotor(int motor) override;
    int stopRumble() override;
    std::uint16_t motorSpeed(int motor) const;

    int allReleased() override { return 1; }
    int advanceRelease() override { return 1; }
    int hasChanged() override { return 1; }
    int resetState() override;
    int poll(float dt) override;
    void setActive(bool active) override;

    std::uint16_t digitalButtons() const { return digitalButtons_; }

private:
    struct Motor {
        float seconds = 0;
        float strength = 200.0f;
        bool running = false;
        std::uint16_t speed = 0;
    };

    bool canVibrate() const;
    void feedAllAxes(float raw);
    // The controls from a read of the pad: their states, timers and the events of changes.
    void updateControls(const platform::VirtualGamepad& pad, bool resetDown, float dt);
    void runMotors(float dt);

    platform::DirectInputManager& input_;
    std::int32_t joystickHandle_ = 0;
    std::int32_t boundJoystick_ = 255;
    std::uint16_t digitalButtons_ = 0;
    std::array<Motor, 2> motors_{};
};

} // namespace pc
