#include "engine/race/game/qv_follow_camera.h"

#include "engine/anim/camera_interface.h"
#include "engine/core/game.h"
#include "engine/core/math/geometry.h"
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool gamePaused() {
    const Game* game = Game::instance();
    return game && game->enginePaused();
}

} // namespace

std::int32_t QvFollowCamera::init(const Vec3& start, SearchNode* node, float fovFilterTime,
                                  const char* fileName, float ceilingIn, float rollFilterTime,
                                  float minimumClearanceIn, SimpleFollowCamera* source, std::int32_t withRay,
                                  TerrainSurface* terrainIn) {
    minimumClearance = minimumClearanceIn;
    ceiling = ceilingIn;
    terrain = terrainIn;
    return SimpleFollowCamera::init(start, node, fovFilterTime, fileName, rollFilterTime, withRay, 5.0f,
                                    splitMode, source)
               ? 1
               : 0;
}

void QvFollowCamera::createCollisionRay(const Vec3& start, SearchNode* node) {
    makeRay(start, node);
}

std::int32_t QvFollowCamera::constrainPosition(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                                               std::int32_t trackHeight) {
    const float nearPlane = camera ? camera->nearPlane : 0.0f;
    return keepClear(position, reference, allowLift, trackHeight, std::max(minimumClearance, nearPlane * 2));
}

float QvFollowCamera::getLookGroundOffset(const Vec3& probe) {
    return groundRaise(probe);
}

Vec3 QvFollowCamera::lookTarget(const Vec3& F, const Vec3& H, const Vec3& V, float s, float ratio,
                                float turn) {
    const FollowPreset& P = *currentPresetRecord();
    const float a = 1.0f + ratio * distance * 0.011111111f;
    float L0 = 1.8f * a * a * (1.0f - distance * 0.0016666667f) *
               (s / (referenceSpeed > 0.0f ? referenceSpeed : 1.0f));
    // Falling fast: look less far ahead.
    if (V.y < -9.0f) L0 *= V.y / s * 0.5555556f + 1.0f;
    float ahead = P.isLookBackCam ? 0.0f : std::max(0.0f, L0 * P.lookAheadDistance);
    // Side and front views look ahead less, and not at all below swingStartAngle.
    ahead *= remapClamped(std::fabs(yaw), swingStartAngle, 0.0f, swingFullAngle, 1.0f);
    Vec3 R;
    rotateVectorAboutAxis(wrapFollowAngle(P.lookSwing * -0.7f * turn), UnitY, H, &R);
    Vec3 L{F.x + R.x * ahead, F.y + R.y * ahead, F.z + R.z * ahead, F.w};
    const float m = std::fabs(pitch) * 0.63661975f * 1.2f + 0.3f;
    const Vec3 probe{F.x + R.x * m, F.y + R.y * m, F.z + R.z * m, F.w};
    const float g = getLookGroundOffset(probe);
    L.y += V.y * 0.25f * (1.0f - ratio) + g + lookHeight;
    return L;
}

void QvFollowCamera::filterPose(Vec3& C, Vec3& L, float& fov, float dt, const Vec3& B, float s) {
    const FollowPreset& P = *currentPresetRecord();
    constrainPosition(C, B, 1, 1);
    if (P.filterThisPreset && !cut) {
        // Side and front views react up to four times faster at 20 mph and above.
        const float w = remapClamped(std::fabs(yaw), swingStartAngle, 0.25f, swingFullAngle, 1.0f);
        const float k = remapClamped(s, 0.0f, 1.0f, 29.3332f, w);
        Vec3 look, position;
        scale3(look, P.lookFilters, k);
        scale3(position, P.positionFilters, k);
        setLookFilter(nullptr, &look);
        setPositionFilter(nullptr, &position);
        smoothPose(C, L, fov, dt, B);
    } else if (cut) {
        snapPose(C, L, fov);
    }
}

int QvFollowCamera::tick(float dt) {
    const FollowPreset* preset = currentPresetRecord();
    // Without a target or a preset there is no law to follow.
    if (!target || !preset || !camera || !lookFilter) return CameraBehavior::tick(dt);
    const FollowPreset& P = *preset;
    const CameraInterface& T = *target;
    float fov = getFieldOfView();
    const Vec3 B = bodyPoint(P);

    // The heading: the velocity in a real jump, else where the vehicle points; level.
    Vec3 H = T.forward;
    if (T.airborne && T.speed > 20.0f && std::fabs(T.speed - std::fabs(T.velocity.y)) > 0.01f) H = T.velocity;
    H.y = 0.0f;
    normalize3(H, H);

    // Reversing: no prediction and no look-ahead.
    Vec3 V = T.velocity;
    float s = T.speed;
    if (T.speed > 4.0f && !P.isLookBackCam && dot3(H, T.velocity) < 0.0f) {
        V = Vec3{0, 0, 0, T.velocity.w};
        s = 0.0f;
    }

    const float ratio = P.maxFov != 0.0f ? fov / P.maxFov : 1.0f;
    const float turn = ratio * T.angularVelocity.y * -0.21f;
    updateAngles(P, turn, s, std::fabs(T.forward.y));
    distance = clampDistance(P, std::max(camera->nearPlane * 4.5f, P.minFollowingDistance));

    Vec3 F = B, L = B;
    if (gamePaused() || s < 0.0001f) {
        L.y += lookHeight;
    } else {
        const float ahead = std::min(dt, 0.2f);
        F = Vec3{B.x + V.x * ahead, B.y + V.y * ahead, B.z + V.z * ahead, B.w};
        L = lookTarget(F, H, V, s, ratio, turn);
    }

    const Vec3 axis{-H.z, 0.0f, H.x, 1.0f};
    Vec3 D;
    rotateVectorAboutAxis(wrapFollowAngle(pitch), axis, H, &D);
    rotateVectorAboutAxis(wrapFollowAngle(yaw), UnitY, D, &D);
    Vec3 C{F.x + distance * D.x, F.y + distance * D.y, F.z + distance * D.z, F.w};
    // Stopped or reversing, the camera slides along the vehicle's motion.
    if (s < 0.0001f) {
        C.x += T.velocity.x * dt * 10.0f;
        C.y += T.velocity.y * dt * 10.0f;
        C.z += T.velocity.z * dt * 10.0f;
    }

    filterPose(C, L, fov, dt, B, s);
    if (rayHit) keepLookInProportion(L, B, C);
    lookPoint_ = L;
    camera->setPose(&C, nullptr, nullptr, nullptr, &fov);
    camera->lookAt(L, UnitY);
    return CameraBehavior::tick(dt);
}

} // namespace engine
