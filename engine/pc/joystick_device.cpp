#include "engine/pc/joystick_device.h"

#include "engine/pc/control_interface.h"
#include "engine/pc/input_control.h"

#include <algorithm>
#include <climits>

namespace pc {
namespace {

// The axis-direction codes bound to a control of each axis kind: (low, high).
constexpr std::int32_t AxisCodes[JoystickDevice::AxisCount][2] = {{-2, -3}, {-5, -4},   {-7, -6},
                                                                  {-9, -8}, {-11, -10}, {-13, -12}};

} // namespace

InputDevice::InputDevice(std::int32_t deviceKind, std::int32_t controlCount)
    : stateRecords_(static_cast<std::size_t>(std::max(controlCount, 0))), deviceKind_(deviceKind) {}

JoystickDevice::JoystickDevice(ControlInterface& owner, std::int32_t padSlot, std::int32_t controlCount)
    : XboxInputDevice(2, controlCount), owner_(owner), padSlot_(padSlot) {
    for (auto& list : controlLists_)
        list.reserve(8);
}

JoystickDevice::~JoystickDevice() {
    for (auto& list : controlLists_)
        for (InputControl* control : list)
            control->device = nullptr;
}

int JoystickDevice::addControl(InputControl* control, float rateA, float rateB) {
    if (!control || control->kind < 0 || control->kind >= AxisCount) return 0;
    control->device = this;
    control->rateA = rateA;
    control->rateB = rateB;
    controlLists_[static_cast<std::size_t>(control->kind)].push_back(control);
    control->setAxisCodes(AxisCodes[control->kind][0], AxisCodes[control->kind][1]);
    return 1;
}

void JoystickDevice::removeControl(std::int32_t id) {
    for (auto& list : controlLists_) {
        for (std::size_t i = 0; i < list.size();) {
            if (list[i]->id != id) {
                ++i;
                continue;
            }
            list[i]->device = nullptr;
            list[i] = list.back(); // the last one moves into the gap
            list.pop_back();
        }
    }
}

void JoystickDevice::feedAxis(int kind, float raw, float fullScale) {
    if (kind < 0 || kind >= AxisCount) return;
    for (InputControl* control : controlLists_[static_cast<std::size_t>(kind)])
        control->setRawValue(raw, fullScale);
}

int JoystickDevice::setVibrationEnabled(bool enabled) {
    vibrationEnabled_ = enabled;
    return 1;
}

int JoystickDevice::isActionDown(std::int32_t action, std::int32_t value) const {
    const ActionMap* map = owner_.actionMap();
    if (action < 0 || !map) return 0;
    const std::int32_t button = map->getButtonBinding(action, padSlot_);
    const std::int32_t axisCode = map->getAxisBinding(action, padSlot_);
    if (button == -1 && axisCode == -1) return 0;
    return isControlDown(button, value) || isControlDown(axisCode, value) ? 1 : 0;
}

int JoystickDevice::isControlDown(std::int32_t code, std::int32_t value) const {
    if (!owner_.strictValues && value != 0 && value != 255 && value != INT_MIN) return 0;
    if (code == -1) return 0;
    if (code < 0) {
        // -(2k + 2): axis k pushed low; -(2k + 3): pushed high.
        const std::int32_t k = (-code - 2) / 2;
        if (k >= AxisCount || !(axisPresent_ & (1u << k))) return 0;
        const float level = axes_[static_cast<std::size_t>(k)] * 255.0f;
        return (-code) % 2 == 0 ? level < 64.0f : level > 192.0f;
    }
    return code < ControlSlots && controls_[static_cast<std::size_t>(code)].state == 1 ? 1 : 0;
}

int JoystickDevice::getControlState(std::int32_t index, engine::ControlState* out) const {
    const engine::ControlState* state = control(index);
    if (!state || !out) return 0;
    *out = *state;
    return 1;
}

const engine::ControlState* JoystickDevice::control(std::int32_t index) const {
    return index >= 0 && index < ControlSlots ? &controls_[static_cast<std::size_t>(index)] : nullptr;
}

int JoystickDevice::isActionHeld(std::int32_t action) const {
    const ActionMap* map = owner_.actionMap();
    if (action < 0 || !map) return 0;
    return isControlHeld(map->getButtonBinding(action, padSlot_)) ||
                   isControlHeld(map->getAxisBinding(action, padSlot_))
               ? 1
               : 0;
}

int JoystickDevice::isControlHeld(std::int32_t index) const {
    if (index < 0 || index >= controlCount()) return 0;
    return stateRecords_[static_cast<std::size_t>(index)].flags & RecordHeld ? 1 : 0;
}

} // namespace pc
