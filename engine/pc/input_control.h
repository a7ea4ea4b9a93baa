// One analog control a game object registers on a pad device: the device feeds it an
// axis, and it maps the raw value into its output range around a dead zone.
#pragma once

#include <cstdint>

namespace pc {

class JoystickDevice;

struct InputControl {
    // Process-wide; the first id is 1.
    static std::int32_t allocateId();

    InputControl() = default;
    // A control going away leaves its device first.
    ~InputControl() { unregister(); }
    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;

    InputControl& init(float min, float max, float centre, std::int32_t id, std::int32_t kind,
                       float halfWidth);
    void setAxisCodes(std::int32_t low, std::int32_t high);
    // The dead zone maps to the centre; each side is stretched to reach min and max.
    void setRawValue(float raw, float fullScale);
    // Leaves the device it is registered on (nothing when it is on none).
    void unregister();

    JoystickDevice* device = nullptr; // set by JoystickDevice::addControl
    std::int32_t id = 0;
    std::int32_t kind = 0; // the axis list 0-5 that feeds it
    std::int32_t lowCode = -1;
    std::int32_t highCode = -1;
    float rateA = 0, rateB = 0;
    float value = 0;
    float centre = 0;
    float min = 0, max = 0;
    float deadZoneHigh = 0, deadZoneLow = 0;
};

} // namespace pc
