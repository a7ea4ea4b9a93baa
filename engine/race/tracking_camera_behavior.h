// What the cameras share that stand apart from the vehicle they show (the thrill camera,
// the television cameras): the one camera record they are bound to, which must carry every
// capability they need, and the point they look at, raised by the record's camera offset.
#pragma once

#include "engine/race/camera_behavior.h"

#include <cstdint>

namespace engine {

class CameraInterface;
struct Vec3;

class TrackingCameraBehavior : public CameraBehavior {
public:
    explicit TrackingCameraBehavior(std::uint32_t requiredCapabilitiesIn);

    // The target's position raised by lookHeight (w kept).
    virtual Vec3 lookTarget(const Vec3& position) const;

    // Actor: binds one camera record that has every required capability, and takes the
    // height of its camera offset as the look height. No player controls.
    std::int32_t getInterfaceCount() override { return 1; }
    std::int32_t getInterfaceMask(std::int32_t index, std::uint32_t* bit) override;
    void bindInterface(std::uint32_t bit, ActorInterface* interface) override;
    void unbindInterface(std::uint32_t bit) override;
    void unbindAll() override;

    std::uint32_t cameraInterfaceBit;
    CameraInterface* target = nullptr;
    std::uint32_t requiredCapabilities;
    float lookHeight = 3.0f;
};

} // namespace engine
