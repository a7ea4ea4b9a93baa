// The game's chase camera: it follows a point on the vehicle's body along a level heading,
// predicts a little along the velocity, looks further ahead the faster the vehicle goes,
// swings with the vehicle's turns, and keeps out of walls and off the ground.
#pragma once

#include "engine/race/simple_follow_camera.h"

namespace engine {

class QvFollowCamera : public SimpleFollowCamera {
public:
    QvFollowCamera() = default;

    // The split mode must be set first. 0 when the presets cannot be loaded.
    std::int32_t init(const Vec3& start, SearchNode* node, float fovFilterTime, const char* fileName,
                      float ceiling, float rollFilterTime, float minimumClearance, SimpleFollowCamera* source,
                      std::int32_t withRay, TerrainSurface* terrain);

    int tick(float seconds) override;
    void createCollisionRay(const Vec3& start, SearchNode* node) override;
    std::int32_t constrainPosition(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                                   std::int32_t trackHeight) override;
    float getLookGroundOffset(const Vec3& probe) override;

    // The look target for the followed point F, heading H, travel vector V and speed s.
    Vec3 lookTarget(const Vec3& F, const Vec3& H, const Vec3& V, float s, float ratio, float turn);

    // Up to this yaw there is no look-ahead and the filters speed up the most; from the
    // second the look-ahead is full and the filters keep the preset's time constants.
    float swingStartAngle = 1.0471975f;
    float swingFullAngle = 1.5707964f;

private:
    void filterPose(Vec3& C, Vec3& L, float& fov, float dt, const Vec3& B, float s);
};

} // namespace engine
