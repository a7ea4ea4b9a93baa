// The race follow camera: its view follows the vehicle's smoothed direction of travel. In
// the air it looks along the velocity with filters of their own, slower on the height, and
// on the ground a dead zone keeps small slopes of the nose from tilting the view.
#pragma once

#include "engine/race/simple_follow_camera.h"

namespace engine {

class RaceCamera : public SimpleFollowCamera {
public:
    // The settings every race camera shares, as each construction resets them.
    static constexpr Vec3 DefaultLookFilter{0.15f, 0.38f, 0.15f, 1.0f};
    static constexpr float DefaultStabilizerThreshold = 0.15f;
    static Vec3 targetLookNormalFilter;
    static Vec3 targetLookAirborneFilter;
    static float stabilizerThreshold;

    RaceCamera();

    // The camera and the split mode must be set first. 0 when the presets cannot be loaded.
    std::int32_t init(const Vec3& start, SearchNode* node, float fovFilterTime, const char* fileName,
                      float ceiling, float rollFilterTime, float minimumClearance, SimpleFollowCamera* source,
                      std::int32_t withRay, TerrainSurface* terrain);

    // The presets, then the airborne filters of the file's "General" section. 1 whenever the
    // file opens, even without presets for the display.
    std::int32_t loadPresets(const char* fileName, SimpleFollowCamera* source) override;
    std::int32_t copyPresets(SimpleFollowCamera* source) override;
    void enterAirborne();
    void leaveAirborne();

    int tick(float seconds) override;
    void createCollisionRay(const Vec3& start, SearchNode* node) override;
    std::int32_t constrainPosition(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                                   std::int32_t trackHeight) override;
    float getLookGroundOffset(const Vec3& probe) override;

    // The dead zone of the nose's slope: |y| loses the threshold, down to 0.
    static float stabilizeSlope(float y, float threshold);
    // The direction the view turns to before smoothing and normalising: the velocity in the
    // air, else the vehicle's forward through the dead zone; downwards dipping less.
    static Vec3 rawDirection(const CameraInterface& target);

    std::unique_ptr<VectorFilter> lookDirectionFilter;
    std::unique_ptr<VectorFilter> upFilter;
    Vec3 lookDirection{0, 0, 1, 1};
    Vec3 upVector{0, 1, 0, 1};
    Vec3 bodyPointNow{0, 0, 0, 1};
    std::int32_t airborneState = 0;
    float normalPositionY = 0.0f, airbornePositionY = 0.0f;
    float normalLookY = 0.0f, airborneLookY = 0.0f;
    std::int32_t renderDebugGraphics = 0;
    Vec3 lookTargetNow{0, 0, 0, 1};

private:
    // The y time constants of the position and look filters as they stand, for both states.
    void takeGroundConstants();
    void applyFilterSet(const Vec3& lookDirectionConstants, float positionY, float lookY);
};

} // namespace engine
