// Small makers shared by the tests of the libraries that work in points and vectors.
#pragma once

#include "engine/core/math/vec3.h"

namespace engine::test {

// A point (w = 1).
inline Vec3 v(float x, float y, float z) {
    return Vec3{x, y, z, 1.0f};
}

} // namespace engine::test
