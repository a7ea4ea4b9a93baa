// The input layer the control mappings drive. A binding set maps keyboard keys, mouse
// inputs and controller inputs onto the 50 virtual inputs of a pad; each joystick's
// virtual gamepad is built from them. Joystick 0 is the keyboard and the mouse together
// with the first game controller, so the first pad plays without a controller.
#pragma once

#include "platform/input/input_devices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Kinds of a binding: kind BindingController + n is game controller n (0-9).
enum BindingKind : std::int32_t {
    BindingNone = 0,     // code -1; code 0 of a controller kind is bound to nothing too
    BindingKeyboard = 1, // code: scan code
    BindingMouse = 2,    // code: mouse input 0-16
    BindingController = 3,
    BindingLastController = BindingController + MaxControllers - 1,
};

// The virtual inputs a pad is built from.
enum VirtualInput : int {
    VirtualButtonA = 4, // 4-11: A, B, X, Y, black, white, left trigger, right trigger
    VirtualRightTrigger = 11,
    VirtualStart = 12, // 12-15: start, back, left stick, right stick
    VirtualRightStickButton = 15,
    VirtualLeftUp = 16,
    VirtualLeftDown = 17,
    VirtualLeftLeft = 18,
    VirtualLeftRight = 19,
    VirtualRightUp = 20,
    VirtualRightDown = 21,
    VirtualRightLeft = 22,
    VirtualRightRight = 23,
    VirtualPadUp = 24, // 24-27: pad up, down, left, right
    VirtualPadRight = 27,
    VirtualReset = 28,
};
inline constexpr int VirtualInputCount = 50;
inline constexpr int BindingSlotCount = 6;

struct Binding {
    std::int32_t kind = BindingNone;
    std::int32_t code = -1;
    bool operator==(const Binding&) const = default;
};

class BindingSet {
public:
    void clear();
    // False, changing nothing, for an input outside 0-49 or a slot outside 0-5.
    bool set(int input, int slot, std::int32_t kind, std::int32_t code);
    // An empty binding outside the set.
    Binding get(int input, int slot) const;
    void removeKind(std::int32_t kind);
    bool operator==(const BindingSet&) const = default;

private:
    std::array<std::array<Binding, BindingSlotCount>, VirtualInputCount> inputs_{};
};

struct VirtualGamepad {
    // Bits 0-3 pad up, down, left, right; 0x10 start, 0x20 back, 0x40 and 0x80 the sticks.
    std::uint16_t digitalButtons = 0;
    // A, B, X, Y, black, white, left trigger, right trigger.
    std::array<std::uint8_t, 8> analogButtons{};
    // Left X, left Y, right X, right Y; right and up positive.
    std::array<std::int16_t, 4> sticks{};
};

class DirectInputManager {
public:
    // A pad direction reads as pressed above this.
    static constexpr float DirectionThreshold = 0.5f;

    // Null when SDL's input cannot be started.
    static std::unique_ptr<DirectInputManager> create();

    // Numbers the attached controllers again (expected identifiers first) when asked to.
    void createDevices(bool rescan);
    // The set whose bindings the gamepads read from now on (none: nothing reads as bound).
    void setInputMode(int mode, const BindingSet* set);
    int inputMode() const { return mode_; }
    // A text in the form 8-4-4-4-12 hex digits; anything else expects no controller.
    void setExpectedGuid(int joystick, std::string_view text);
    const std::string& expectedGuid(int joystick) const;

    void update();

    // Joysticks that exist (joystick 0 always); numbers need not be contiguous.
    int joystickCount() const;
    // joystick + 1, or 0 when there is no such joystick.
    int joystickHandle(int joystick) const;
    // Bit n for each joystick n below 4 that exists.
    std::uint32_t attachedMask() const;
    // Joysticks that came and went since the previous call (never joystick 0).
    void takeConnectionChanges(std::uint32_t* attached, std::uint32_t* removed);
    // The game controller of the joystick: its name ("" for none), identifier (all zeros
    // for none), layout and motors.
    bool hasController(int joystick) const;
    const char* joystickName(int joystick) const;
    std::string joystickGuidString(int joystick) const;
    bool hasStandardLayout(int joystick) const;
    // The input of the common layout that reads the controller's raw input (InputDevices).
    int commonInput(int joystick, int rawInput) const { return devices_->commonInput(joystick, rawInput); }
    bool canRumble(int joystick) const;

    bool isKeyDown(int code) const { return devices_->isKeyDown(code); }
    bool wasKeyDown(int code) const { return devices_->wasKeyDown(code); }
    float mouseInput(int input) const { return devices_->mouseInput(input); }
    float joystickInput(int joystick, int input) const { return devices_->controllerInput(joystick, input); }
    float previousJoystickInput(int joystick, int input) const {
        return devices_->previousControllerInput(joystick, input);
    }

    // The virtual input of a joystick, 0..1: of its bound inputs, the one of the largest
    // magnitude. The keyboard and the mouse count for joystick 0 only.
    float virtualInput(int joystick, int input) const;
    // False when there is no such joystick.
    bool readVirtualGamepad(int joystick, VirtualGamepad* out) const;
    // Motor speeds 0..65535; false when the joystick has no motors.
    bool rumble(int joystick, std::uint16_t left, std::uint16_t right);

    // The names the game shows in its own language: of keys by scan code, of the seven mouse
    // inputs (left, right, middle, a further button, an axis, wheel up, wheel down) and of a
    // pad's axis, hat and button. A key without one is shown by the device's name.
    static constexpr int MouseNameCount = 7;
    static constexpr int PadNameCount = 3;
    // False, changing nothing, for a code or index outside the table.
    bool setKeyName(int code, std::string_view name);
    bool setMouseName(int index, std::string_view name);
    bool setPadName(int index, std::string_view name);
    const char* keyDisplayName(int code) const;
    // "" when none was given.
    const char* mouseName(int index) const;
    const char* padName(int index) const;

private:
    explicit DirectInputManager(std::unique_ptr<InputDevices> devices) : devices_(std::move(devices)) {}
    float bindingValue(int joystick, const Binding& binding) const;

    std::unique_ptr<InputDevices> devices_;
    const BindingSet* set_ = nullptr;
    int mode_ = 0;
    std::array<std::string, MaxControllers> expected_;
    std::array<std::string, KeyCodeCount> keyNames_;
    std::array<std::string, MouseNameCount> mouseNames_;
    std::array<std::string, PadNameCount> padNames_;
};

} // namespace platform
