// Cameras for the tests of the libraries that see through one: a camera at a point looking
// at another, with its view and view-projection.
#pragma once

#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/world/portal.h"

namespace engine::test {

// A camera at eye looking at target (up is +y), with a horizontal field of view in degrees.
inline SearchCamera lookingAt(const Vec3& eye, const Vec3& target, float fovDegrees = 60.0f,
                              float farPlane = 5000.0f) {
    buildMathTables();
    SearchCamera camera;
    camera.position = eye;
    camera.nearPlane = 1.0f;
    camera.farPlane = farPlane;
    camera.fieldOfView = fovDegrees;
    camera.aspect = 0.75f;
    Vec3 forward{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0}, side, up;
    normalize3(forward, forward);
    cross3(side, UnitY, forward);
    normalize3(side, side);
    cross3(up, forward, side);
    viewMatrixFromAxes(camera.view, eye, side, up, forward);
    Matrix4 projection;
    perspectiveMatrix(projection, fovDegrees * 0.017453292f, 4.0f / 3.0f, camera.nearPlane, farPlane, 0);
    multiplyMatrix4(camera.viewProjection, camera.view, projection);
    return camera;
}

} // namespace engine::test
