#include "engine/race/tracking_camera_behavior.h"

#include "engine/anim/camera_interface.h"
#include "engine/core/bit_field_registry.h"

namespace engine {

TrackingCameraBehavior::TrackingCameraBehavior(std::uint32_t requiredCapabilitiesIn)
    : cameraInterfaceBit(interfaceRegistry().getBit("CameraInterface", true)),
      requiredCapabilities(requiredCapabilitiesIn) {}

Vec3 TrackingCameraBehavior::lookTarget(const Vec3& position) const {
    return Vec3{position.x, position.y + lookHeight, position.z, position.w};
}

std::int32_t TrackingCameraBehavior::getInterfaceMask(std::int32_t index, std::uint32_t* bit) {
    if (index != 0) return 0;
    if (bit) *bit = cameraInterfaceBit;
    return 1;
}

void TrackingCameraBehavior::bindInterface(std::uint32_t bit, ActorInterface* interface) {
    if (target || !(bit & cameraInterfaceBit)) return;
    auto* record = dynamic_cast<CameraInterface*>(interface);
    if (!record || (record->capabilities & requiredCapabilities) != requiredCapabilities) return;
    target = record;
    lookHeight = record->cameraOffset.y;
}

void TrackingCameraBehavior::unbindInterface(std::uint32_t bit) {
    if (bit & cameraInterfaceBit) target = nullptr;
}

void TrackingCameraBehavior::unbindAll() {
    target = nullptr;
}

} // namespace engine
