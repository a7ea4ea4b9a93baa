#include "engine/pc/input_control.h"

#include "engine/pc/joystick_device.h"

#include <atomic>

namespace pc {

std::int32_t InputControl::allocateId() {
    static std::atomic<std::int32_t> next{1};
    return next++;
}

InputControl& InputControl::init(float minimum, float maximum, float rest, std::int32_t controlId,
                                 std::int32_t axisKind, float halfWidth) {
    unregister();
    id = controlId;
    kind = axisKind;
    lowCode = highCode = -1;
    min = minimum;
    max = maximum;
    centre = rest;
    value = rest;
    deadZoneHigh = rest + halfWidth;
    deadZoneLow = rest - halfWidth;
    return *this;
}

void InputControl::setAxisCodes(std::int32_t low, std::int32_t high) {
    lowCode = low;
    highCode = high;
}

void InputControl::setRawValue(float raw, float fullScale) {
    if (fullScale == 0) return;
    const float e = min + (max - min) * raw / fullScale;
    if (e >= deadZoneHigh) {
        // A dead zone that reaches the end leaves no side to stretch.
        value =
            max == deadZoneHigh ? max : centre + (max - centre) / (max - deadZoneHigh) * (e - deadZoneHigh);
    } else if (e <= deadZoneLow) {
        value = min == deadZoneLow ? min : centre + (centre - min) / (deadZoneLow - min) * (e - deadZoneLow);
    } else {
        value = centre;
    }
}

void InputControl::unregister() {
    if (device) device->removeControl(id);
}

} // namespace pc
