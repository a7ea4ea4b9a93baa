// The game's wreck camera: the framing of the rider and his vehicle, kept above the ground
// and below a ceiling, with the group's centre never below the ground. The game's camera
// controller starts it with the look point and the filters it eases in with.
#pragma once

#include "engine/race/game/qv_wreck_view.h"
#include "engine/race/simple_wreck_camera.h"

#include <cstdint>

namespace engine {

class SearchNode;
class TerrainSurface;

class QvWreckCamera : public SimpleWreckCamera, public QvWreckView {
public:
    QvWreckCamera() = default;

    // On a 16:9 display the wide separation and look-height factor are taken. A hand-over
    // lasts at least a millisecond. The search node is not used: the framing tests no ray.
    std::int32_t init(float fovFilterTime, float yawTargetIn, float pitchTargetIn, float transitionDistanceIn,
                      float transitionFovIn, float minDistanceIn, float maxDistanceIn, float minFovIn,
                      float maxFovIn, float lookFilterTime, float positionFilterTime, float maxSeparationIn,
                      float maxSeparationWide, SearchNode* node, float transitionTimeIn, float lookYScaleIn,
                      float lookYScaleWide, float minimumClearanceIn, float ceilingIn,
                      TerrainSurface* terrainIn);

    void groupCentre(float dt, Vec3& centre, Vec3& velocity) override;
    // The camera at least a clearance above the ground and never above the ceiling.
    std::int32_t constrainPosition(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                                   std::int32_t useRay) override;

    // What the controller sets before it shows a wreck.
    float heightParameter() const override { return lookYScale; }
    void startWreckView(const Vec3& lookTarget, const Vec3& position, const Vec3& positionTimeConstants,
                        const Vec3& lookTimeConstants) override;

    TerrainSurface* terrain = nullptr;
    float minimumClearance = 5.0f;
    float ceiling = 0.0f;
};

} // namespace engine
