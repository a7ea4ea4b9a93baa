#include "engine/race/simple_thrill_camera.h"

#include "engine/anim/camera_interface.h"
#include "engine/render/camera.h"

#include <cmath>

namespace engine {

SimpleThrillCamera::SimpleThrillCamera() : TrackingCameraBehavior(RequiredCapabilities) {}

void SimpleThrillCamera::activateBehavior(std::int32_t blend) {
    placed = 0;
    CameraBehavior::activateBehavior(blend);
}

void SimpleThrillCamera::deactivateBehavior() {
    beyondRange = 0;
    CameraBehavior::deactivateBehavior();
}

std::int32_t SimpleThrillCamera::constrainPosition(Vec3&) {
    return 1;
}

float SimpleThrillCamera::computeFov(const Vec3& look, float) {
    const float d = std::hypot(look.x - cameraPosition.x, look.z - cameraPosition.z);
    const float span = farDistance - nearDistance;
    // Without a range between the two distances the view is one or the other.
    float f = span != 0.0f      ? minFov + (farDistance - d) / span * (maxFov - minFov)
              : d < farDistance ? maxFov
                                : minFov;
    if (f < minFov) {
        beyondRange = 1;
        f = minFov;
    } else if (f > maxFov) {
        f = maxFov;
    }
    return f;
}

Vec3 SimpleThrillCamera::placeCamera(const Vec3& position, const Vec3&) {
    return position;
}

std::int32_t SimpleThrillCamera::setFovRange(float maxFovIn, float minFovIn, float farDistanceIn,
                                             float nearDistanceIn) {
    maxFov = maxFovIn;
    minFov = minFovIn;
    farDistance = farDistanceIn;
    nearDistance = nearDistanceIn;
    return 1;
}

int SimpleThrillCamera::tick(float dt) {
    if (!target || !camera) return CameraBehavior::tick(dt);
    const Vec3 look = lookTarget(target->position);
    if (!placed) {
        cameraPosition = placeCamera(target->position, target->velocity);
        placed = 1;
    }
    fov = computeFov(look, dt);
    camera->setPose(&cameraPosition, nullptr, nullptr, nullptr, &fov);
    camera->lookAt(look, UnitY);
    return CameraBehavior::tick(dt);
}

} // namespace engine
