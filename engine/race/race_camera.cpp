#include "engine/race/race_camera.h"

#include "engine/anim/camera_interface.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/geometry.h"
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec3 RaceCamera::targetLookNormalFilter = RaceCamera::DefaultLookFilter;
Vec3 RaceCamera::targetLookAirborneFilter = RaceCamera::DefaultLookFilter;
float RaceCamera::stabilizerThreshold = RaceCamera::DefaultStabilizerThreshold;

RaceCamera::RaceCamera() {
    targetLookNormalFilter = DefaultLookFilter;
    targetLookAirborneFilter = DefaultLookFilter;
    stabilizerThreshold = DefaultStabilizerThreshold;
}

std::int32_t RaceCamera::init(const Vec3& start, SearchNode* node, float fovFilterTime, const char* fileName,
                              float ceilingIn, float rollFilterTime, float minimumClearanceIn,
                              SimpleFollowCamera* source, std::int32_t withRay, TerrainSurface* terrainIn) {
    if (!lookDirectionFilter)
        lookDirectionFilter = std::make_unique<VectorFilter>(targetLookNormalFilter, 0.1f, FltMax);
    if (!upFilter) upFilter = std::make_unique<VectorFilter>(Vec3{0.1f, 0.1f, 0.1f, 1.0f}, 0.1f, FltMax);
    terrain = terrainIn;
    minimumClearance = std::max(camera ? camera->nearPlane * 2 : 0.0f, minimumClearanceIn);
    ceiling = ceilingIn;
    return SimpleFollowCamera::init(start, node, fovFilterTime, fileName, rollFilterTime, withRay, 5.0f,
                                    splitMode, source)
               ? 1
               : 0;
}

void RaceCamera::takeGroundConstants() {
    normalPositionY = airbornePositionY = positionFilter ? positionFilter->y().timeConstant() : 0.0f;
    normalLookY = airborneLookY = lookFilter ? lookFilter->y().timeConstant() : 0.0f;
}

std::int32_t RaceCamera::loadPresets(const char* fileName, SimpleFollowCamera* source) {
    SimpleFollowCamera::loadPresets(fileName, source);
    if (!fileName || !*fileName) return 0;
    ParamFile file;
    if (!file.load(fileName)) return 0;
    takeGroundConstants();
    if (file.selectSection("General")) {
        Vec3 normal = targetLookNormalFilter, airborne = targetLookAirborneFilter;
        float threshold = stabilizerThreshold, positionY = airbornePositionY, lookY = airborneLookY;
        file.readFloat("Y_Pos_AirborneFilter", positionY, &positionY);
        file.readFloat("Y_Look_AirborneFilter", lookY, &lookY);
        file.readVector("TargetLook_NormalFilter", &normal, &normal);
        file.readVector("TargetLook_AirborneFilter", &airborne, &airborne);
        file.readFloat("Y_StabilizerThreshold", threshold, &threshold);
        file.readBool("RenderDebugGraphics", renderDebugGraphics, &renderDebugGraphics);
        // Numbers that are not finite are refused one by one: the camera keeps what it had.
        const auto finiteVector = [](const Vec3& v) {
            return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        };
        if (std::isfinite(positionY)) airbornePositionY = positionY;
        if (std::isfinite(lookY)) airborneLookY = lookY;
        if (finiteVector(normal)) targetLookNormalFilter = normal;
        if (finiteVector(airborne)) targetLookAirborneFilter = airborne;
        if (std::isfinite(threshold)) stabilizerThreshold = threshold;
    }
    return 1;
}

std::int32_t RaceCamera::copyPresets(SimpleFollowCamera* source) {
    SimpleFollowCamera::copyPresets(source);
    takeGroundConstants();
    return 1;
}

void RaceCamera::applyFilterSet(const Vec3& lookDirectionConstants, float positionY, float lookY) {
    if (lookDirectionFilter) lookDirectionFilter->set(nullptr, &lookDirectionConstants, nullptr);
    const Vec3 position{FltMax, positionY, FltMax, FltMax}, look{FltMax, lookY, FltMax, FltMax};
    setPositionFilter(nullptr, &position);
    setLookFilter(nullptr, &look);
}

void RaceCamera::enterAirborne() {
    applyFilterSet(targetLookAirborneFilter, airbornePositionY, airborneLookY);
    airborneState = 1;
}

void RaceCamera::leaveAirborne() {
    applyFilterSet(targetLookNormalFilter, normalPositionY, normalLookY);
    airborneState = 0;
}

void RaceCamera::createCollisionRay(const Vec3& start, SearchNode* node) {
    makeRay(start, node);
}

std::int32_t RaceCamera::constrainPosition(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                                           std::int32_t trackHeight) {
    return keepClear(position, reference, allowLift, trackHeight, minimumClearance);
}

float RaceCamera::getLookGroundOffset(const Vec3& probe) {
    return groundRaise(probe);
}

float RaceCamera::stabilizeSlope(float y, float threshold) {
    if (y > 0.0f) return y - threshold > 0.0f ? y - threshold : 0.0f;
    return y + threshold < 0.0f ? y + threshold : 0.0f;
}

Vec3 RaceCamera::rawDirection(const CameraInterface& T) {
    Vec3 D = T.velocity;
    if (!T.airborne) {
        D = T.forward;
        if (stabilizerThreshold > 0.0f) D.y = stabilizeSlope(D.y, stabilizerThreshold);
    }
    // The camera dips less than the nose.
    if (D.y < 0.0f) D.y *= 0.67f;
    return D;
}

int RaceCamera::tick(float dt) {
    const FollowPreset* preset = currentPresetRecord();
    // Without a target or a preset there is no law to follow.
    if (!target || !preset || !camera || !lookFilter || !lookDirectionFilter) return CameraBehavior::tick(dt);
    const FollowPreset& P = *preset;
    const CameraInterface& T = *target;
    float fov = getFieldOfView();
    const Vec3 B = bodyPoint(P);
    bodyPointNow = B;

    if (T.airborne && airborneState == 0) enterAirborne();
    if (!T.airborne && airborneState == 1) leaveAirborne();
    Vec3 D = rawDirection(T);
    normalize3(D, D);
    const Vec3 U{(UnitY.x + T.up.x) * 0.5f, (UnitY.y + T.up.y) * 0.5f, (UnitY.z + T.up.z) * 0.5f, 1.0f};
    // A cut starts the direction from the vehicle's own, not from where the filters were.
    if (cut) {
        lookDirectionFilter->set(&T.forward, nullptr, nullptr);
        upFilter->set(&T.up, nullptr, nullptr);
    }
    lookDirectionFilter->update(lookDirection, D, dt);
    upFilter->update(upVector, U, dt);
    normalize3(lookDirection, lookDirection);
    normalize3(upVector, upVector);

    const bool reversing = !P.isLookBackCam && dot3(lookDirection, T.velocity) < 0.0f;
    const float s = T.speed > 4.0f && reversing ? 0.0f : T.speed;
    updateAngles(P, T.angularVelocity.y * -0.21f, s, 0.0f);
    distance = clampDistance(P, std::max(P.minFollowingDistance, camera->nearPlane * 4.5f));
    // Reversing, the camera falls back up to 2.3 times as far.
    if (reversing) distance *= remapClamped(T.speed, 0.1f, 1.0f, 70.0f, 2.3f);

    const float ahead =
        P.isLookBackCam ? -P.lookAheadDistance : remapClamped(s, 0.0f, 0.0f, referenceSpeed, 90.0f);
    lookTargetNow = Vec3{B.x + lookDirection.x * ahead, B.y + lookDirection.y * ahead + lookHeight,
                         B.z + lookDirection.z * ahead, B.w};

    Vec3 axis, v;
    cross3(axis, upVector, lookDirection);
    normalize3(axis, axis);
    rotateVectorAboutAxis(wrapFollowAngle(pitch), axis, lookDirection, &v);
    rotateVectorAboutAxis(P.isLookBackCam ? Pi : wrapFollowAngle(yaw - Pi), UnitY, v, &v);
    Vec3 C{B.x - distance * v.x, B.y - distance * v.y, B.z - distance * v.z, B.w};

    constrainPosition(C, B, 1, 1);
    if (P.filterThisPreset && !cut) {
        smoothPose(C, lookTargetNow, fov, dt, B);
    } else if (cut) {
        snapPose(C, lookTargetNow, fov);
        lookDirectionFilter->set(&T.forward, nullptr, nullptr);
        upFilter->set(&T.up, nullptr, nullptr);
    }
    if (rayHit) keepLookInProportion(lookTargetNow, B, C);
    lookPoint_ = lookTargetNow;
    camera->setPose(&C, nullptr, nullptr, nullptr, &fov);
    camera->lookAt(lookTargetNow, UnitY);
    return CameraBehavior::tick(dt);
}

} // namespace engine
