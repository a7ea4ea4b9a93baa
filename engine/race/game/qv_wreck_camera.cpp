#include "engine/race/game/qv_wreck_camera.h"

#include "engine/pc/display_mode.h"
#include "engine/render/camera.h"
#include "engine/world/terrain_surface.h"

#include <algorithm>

namespace engine {
namespace {

// The aspect class of the wide displays.
constexpr std::int32_t WideAspect = 2;

} // namespace

std::int32_t QvWreckCamera::init(float fovFilterTime, float yawTargetIn, float pitchTargetIn,
                                 float transitionDistanceIn, float transitionFovIn, float minDistanceIn,
                                 float maxDistanceIn, float minFovIn, float maxFovIn, float lookFilterTime,
                                 float positionFilterTime, float maxSeparationIn, float maxSeparationWide,
                                 SearchNode*, float transitionTimeIn, float lookYScaleIn,
                                 float lookYScaleWide, float minimumClearanceIn, float ceilingIn,
                                 TerrainSurface* terrainIn) {
    const bool wide = pc::displayState().aspectKind == WideAspect;
    yawTarget = yawTargetIn;
    pitchTarget = pitchTargetIn;
    transitionDistance = transitionDistanceIn;
    transitionFov = transitionFovIn;
    minDistance = minDistanceIn;
    maxDistance = maxDistanceIn;
    minFov = minFovIn;
    maxFov = maxFovIn;
    maxSeparation = wide ? maxSeparationWide : maxSeparationIn;
    lookYScale = wide ? lookYScaleWide : lookYScaleIn;
    transitionTime = std::max(transitionTimeIn, 0.001f);
    fovFilter = ScalarFilter(baseFov, fovFilterTime, FltMax);
    lookFilters = {ScalarFilter(0.0f, lookFilterTime, FltMax),
                   ScalarFilter(0.0f, lookFilterTime * lookYScale, FltMax),
                   ScalarFilter(0.0f, lookFilterTime, FltMax)};
    positionFilters.fill(ScalarFilter(0.0f, positionFilterTime, FltMax));
    minimumClearance = minimumClearanceIn;
    ceiling = ceilingIn;
    terrain = terrainIn;
    return 1;
}

void QvWreckCamera::groupCentre(float dt, Vec3& centre, Vec3& velocity) {
    SimpleWreckCamera::groupCentre(dt, centre, velocity);
    if (!terrain) return;
    Vec3 ground = centre;
    terrain->getHeight(ground, nullptr, 0, nullptr);
    centre.y = std::max(centre.y, ground.y);
}

std::int32_t QvWreckCamera::constrainPosition(Vec3& position, const Vec3&, std::int32_t allowLift,
                                              std::int32_t) {
    const float c = std::max(minimumClearance, camera ? camera->nearPlane * 3.0f : 0.0f);
    if (!terrain) return 1;
    Vec3 ground = position;
    terrain->getHeight(ground, nullptr, 0, nullptr);
    position.y = std::min(position.y, ceiling);
    if (position.y - ground.y < c) {
        if (!allowLift) return 0;
        position.y = ground.y + c;
    }
    return 1;
}

void QvWreckCamera::startWreckView(const Vec3& lookTarget, const Vec3& position,
                                   const Vec3& positionTimeConstants, const Vec3& lookTimeConstants) {
    startLook = lookTarget;
    setPositionFilters(&position, &positionTimeConstants);
    setLookFilters(&lookTarget, &lookTimeConstants);
}

} // namespace engine
