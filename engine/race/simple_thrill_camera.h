// The thrill camera's common part: once switched on it picks a spot where the vehicle will
// pass and stays there, always looking at the vehicle and zooming in (narrowing the view)
// as the vehicle moves away. The game's thrill camera supplies where the spot is.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/race/tracking_camera_behavior.h"

#include <cstdint>

namespace engine {

class SimpleThrillCamera : public TrackingCameraBehavior {
public:
    // The capability bits a target must have.
    static constexpr std::uint32_t RequiredCapabilities = 139;

    SimpleThrillCamera();

    // The spot is chosen anew at the first step.
    void activateBehavior(std::int32_t blend) override;
    void deactivateBehavior() override;
    // Keeps a position clear; nothing here.
    virtual std::int32_t constrainPosition(Vec3& position);
    // The zoom rule: the widest view up to nearDistance away, the narrowest from farDistance.
    virtual float computeFov(const Vec3& look, float dt);
    // The spot for a vehicle at position moving at velocity: here, where it stands.
    virtual Vec3 placeCamera(const Vec3& position, const Vec3& velocity);

    std::int32_t setFovRange(float maxFovIn, float minFovIn, float farDistanceIn, float nearDistanceIn);

    // The spot once per activation, then the zoom and the look at the target.
    int tick(float seconds) override;

    float fov = 80.0f;
    float maxFov = 0.0f;
    float minFov = 0.0f;
    float farDistance = 0.0f;
    float nearDistance = 0.0f;
    Vec3 cameraPosition{0, 0, 0, 1};
    std::int32_t placed = 0;
    // The zoom reached its narrowest view since the last activation.
    std::int32_t beyondRange = 0;
};

} // namespace engine
