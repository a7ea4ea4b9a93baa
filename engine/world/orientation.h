// Orientation of data-placed objects from yaw, pitch and roll, the convention the track
// editor and the game share; and a point through a full 4 by 4 matrix.
#pragma once

#include "engine/core/math/matrix4.h"

namespace engine {

// Angles in radians, sines and cosines from the engine's tables. 1, or 0 (nothing written)
// when either output is missing.
int orientationFromAngles(Vec3* lookOut, Vec3* upOut, float yaw, float pitch, float roll);

// (x', y', z', w') of the point taken with w = 1; no division by w'.
void transformPointHomogeneous(Vec3& out, const Vec3& point, const Matrix4& matrix);

} // namespace engine
