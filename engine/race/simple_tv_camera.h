// The television camera's common part: a table of fixed trackside camera points, each with
// its zoom range and a direction for stationary shots. Every step it stands at the point
// its choice rule gives, looks at the vehicle (or, for a stationary shot, along the point's
// own direction) and zooms by the vehicle's distance. The game's TV camera supplies the
// choice rule.
#pragma once

#include "engine/core/math/scalar_filter.h"
#include "engine/race/tracking_camera_behavior.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct TVCameraPoint {
    Vec3 position{0, 0, 0, 1};
    Vec3 look{0, 0, 0, 1}; // the view direction of a stationary shot
    Vec3 up{0, 0, 0, 1};
    float stationary = 0.0f; // percent: the chance that a cut to the point gives a stationary shot
    float maxFov = 70.0f;    // degrees, at minFovDistance and closer
    float minFov = 10.0f;    // degrees, at maxFovDistance and farther
    float maxFovDistance = 200.0f;
    float minFovDistance = 20.0f;
};

class SimpleTVCamera : public TrackingCameraBehavior {
public:
    static constexpr std::uint32_t RequiredCapabilities = 139;
    // The view before the first point is chosen.
    static constexpr float FirstFov = 70.0f;

    SimpleTVCamera();

    // Where the camera stands: the position of the point the choice gives.
    virtual Vec3 updateCameraPosition(float dt, const Vec3& position, const Vec3& velocity);
    // The zoom rule of the current point.
    virtual float computeFov(const Vec3& look, float dt);
    // Writes the chosen point's position to out; 1 when the point changed.
    virtual std::int32_t choosePoint(float dt, const Vec3& position, Vec3& out) = 0;

    std::int32_t setPoint(std::int32_t index, const Vec3& position, float maxFov, float minFov,
                          float maxFovDistance, float minFovDistance, const Vec3& look, const Vec3& up,
                          float stationary);
    // The table holds count points, all of them defaults.
    void resizePoints(std::int32_t count);
    std::int32_t pointCount() const { return static_cast<std::int32_t>(points.size()); }
    const TVCameraPoint* point(std::int32_t index) const;

    // Without a target or points only the base step runs.
    int tick(float seconds) override;

    float fov = 60.0f;
    Vec3 cameraPosition{0, 0, 0, 1};
    // -1 before the first choice.
    std::int32_t currentPoint = -1;
    std::int32_t previousPoint = 0;
    std::vector<TVCameraPoint> points;
    std::int32_t stationaryShot = 1;
    // Seconds since the last cut.
    float switchTimer = 0.0f;
    std::unique_ptr<ScalarFilter> fovFilter;
};

} // namespace engine
