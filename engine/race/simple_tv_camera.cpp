#include "engine/race/simple_tv_camera.h"

#include "engine/anim/camera_interface.h"
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

SimpleTVCamera::SimpleTVCamera()
    : TrackingCameraBehavior(RequiredCapabilities),
      fovFilter(std::make_unique<ScalarFilter>(0.0f, 0.4f, FltMax)) {}

Vec3 SimpleTVCamera::updateCameraPosition(float dt, const Vec3& position, const Vec3&) {
    Vec3 out = cameraPosition;
    choosePoint(dt, position, out);
    return out;
}

float SimpleTVCamera::computeFov(const Vec3& look, float dt) {
    const TVCameraPoint* p = point(currentPoint);
    if (!p) return FirstFov;
    if (p->minFov == p->maxFov) return p->minFov;
    float f = p->maxFov;
    if (!stationaryShot) {
        const float d = std::hypot(cameraPosition.x - look.x, cameraPosition.z - look.z);
        const float span = p->maxFovDistance - p->minFovDistance;
        // A point without a range between its two distances has one view or the other.
        f = span != 0.0f             ? p->minFov + (p->maxFovDistance - d) / span * (p->maxFov - p->minFov)
            : d <= p->minFovDistance ? p->maxFov
                                     : p->minFov;
        f = std::clamp(f, std::min(p->minFov, p->maxFov), std::max(p->minFov, p->maxFov));
    }
    if (cut) {
        fovFilter->set(f, FltMax, FltMax);
        cut = 0;
        return f;
    }
    return fovFilter->update(f, dt);
}

std::int32_t SimpleTVCamera::setPoint(std::int32_t index, const Vec3& position, float maxFov, float minFov,
                                      float maxFovDistance, float minFovDistance, const Vec3& look,
                                      const Vec3& up, float stationary) {
    if (index < 0 || index >= pointCount()) return 0;
    TVCameraPoint& p = points[std::size_t(index)];
    p.position = position;
    p.maxFov = maxFov;
    p.minFov = minFov;
    p.maxFovDistance = maxFovDistance;
    p.minFovDistance = minFovDistance;
    p.look = look;
    p.up = up;
    p.stationary = stationary;
    return 1;
}

void SimpleTVCamera::resizePoints(std::int32_t count) {
    points.assign(std::size_t(std::max(count, 0)), TVCameraPoint{});
}

const TVCameraPoint* SimpleTVCamera::point(std::int32_t index) const {
    return index >= 0 && index < pointCount() ? &points[std::size_t(index)] : nullptr;
}

int SimpleTVCamera::tick(float dt) {
    if (!target || points.empty() || !camera) return CameraBehavior::tick(dt);
    const Vec3 look = lookTarget(target->position);
    cameraPosition = updateCameraPosition(dt, target->position, target->velocity);
    fov = computeFov(look, dt);
    const TVCameraPoint* p = point(currentPoint);
    if (stationaryShot && p) {
        camera->setPose(&cameraPosition, &p->look, &p->up, nullptr, &fov);
    } else {
        camera->setPose(&cameraPosition, nullptr, nullptr, nullptr, &fov);
        camera->lookAt(look, UnitY);
    }
    return CameraBehavior::tick(dt);
}

} // namespace engine
