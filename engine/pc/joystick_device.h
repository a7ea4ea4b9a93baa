// Pad devices: the state of one player pad slot's controls and analog axes, and the
// analog input controls that game objects register on it. The PC pad fills the state
// from the input layer (XboxJoystickDevice).
#pragma once

#include "engine/core/input_event.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

class ControlInterface;
struct InputControl;

class InputDevice {
public:
    InputDevice(std::int32_t deviceKind, std::int32_t controlCount);
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    virtual void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    std::int32_t deviceKind() const { return deviceKind_; }
    std::int32_t controlCount() const { return static_cast<std::int32_t>(stateRecords_.size()); }
    std::int32_t eventSubKind() const { return eventSubKind_; }

protected:
    enum : std::uint8_t { RecordBound = 0x1, RecordHeld = 0x2 };
    struct StateRecord {
        std::uint8_t flags = 0;
        std::int32_t values[3] = {};
    };

    std::vector<StateRecord> stateRecords_;
    std::uint8_t axisPresent_ = 0; // bit k: axis k is fed
    std::int32_t eventSubKind_ = -1;

private:
    std::int32_t deviceKind_;
    bool active_ = true;
};

// The PC form of the device base; it adds nothing.
class XboxInputDevice : public InputDevice {
public:
    using InputDevice::InputDevice;
};

class JoystickDevice : public XboxInputDevice {
public:
    static constexpr int ControlSlots = 32;
    static constexpr int AxisCount = 6;

    JoystickDevice(ControlInterface& owner, std::int32_t padSlot, std::int32_t controlCount);
    // Controls still registered are left with no device.
    ~JoystickDevice() override;

    // 1; 0 for a control kind outside 0-5.
    int addControl(InputControl* control, float rateA, float rateB);
    void removeControl(std::int32_t id);
    void feedAxis(int kind, float raw, float fullScale);
    int setVibrationEnabled(bool enabled);
    // 2 when enabled, 0 otherwise.
    int isVibrationEnabled() const { return vibrationEnabled_ ? 2 : 0; }

    // value: the required value (0, 255 or the most negative number unless the control
    // interface asks for strict values).
    virtual int isActionDown(std::int32_t action, std::int32_t value) const;
    virtual int isControlDown(std::int32_t code, std::int32_t value) const;
    virtual int getControlState(std::int32_t index, engine::ControlState* out) const;
    virtual int isActionHeld(std::int32_t action) const;
    virtual int isControlHeld(std::int32_t index) const;
    // Null outside the controls.
    const engine::ControlState* control(std::int32_t index) const;

    virtual int stopMotor(int) { return 0; }
    virtual int rumble(int, float, float) { return 0; }
    virtual int stopRumble() = 0;
    virtual int isBound() const = 0;
    virtual int allReleased() = 0;
    virtual int advanceRelease() = 0;
    virtual int hasChanged() = 0;
    virtual int resetState() = 0;
    // Reads the pad once a step; 0 when it could not be read.
    virtual int poll(float dt) = 0;

    std::int32_t padSlot() const { return padSlot_; }
    float axis(int k) const { return k >= 0 && k < AxisCount ? axes_[static_cast<std::size_t>(k)] : 0.0f; }

protected:
    ControlInterface& owner_;
    std::array<engine::ControlState, ControlSlots> controls_{};
    std::array<float, AxisCount> axes_{};

private:
    std::int32_t padSlot_;
    std::array<std::vector<InputControl*>, AxisCount> controlLists_;
    bool vibrationEnabled_ = true;
};

} // namespace pc
