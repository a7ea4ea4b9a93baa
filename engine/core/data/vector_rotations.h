// Rotations of a vector about the y and z axes through the table sine and cosine.
#pragma once

#include "engine/core/math/vec3.h"

namespace engine {

// x' = cos x + sin z, z' = cos z - sin x.
void rotateAboutY(Vec3& out, const Vec3& v, float angle);
// x' = cos x - sin y, y' = sin x + cos y.
void rotateAboutZ(Vec3& out, const Vec3& v, float angle);

} // namespace engine
