// Value forms of the engine's vector operations that the vehicles' physics reads best in:
// a turn by a body's orientation and back, sums, differences and products.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/core/math/vec3.h"

namespace game {

inline engine::Vec3 rotated(const engine::Quaternion& q, const engine::Vec3& v) {
    engine::Vec3 out;
    engine::rotateByQuaternion(out, q, v);
    return out;
}

inline engine::Vec3 unrotated(const engine::Quaternion& q, const engine::Vec3& v) {
    engine::Vec3 out;
    engine::inverseRotateByQuaternion(out, q, v);
    return out;
}

// Directions: w is 0.
inline engine::Vec3 minus(const engine::Vec3& a, const engine::Vec3& b) {
    return engine::Vec3{a.x - b.x, a.y - b.y, a.z - b.z, 0};
}

// w of a.
inline engine::Vec3 plus(const engine::Vec3& a, const engine::Vec3& b) {
    return engine::Vec3{a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}

inline engine::Vec3 scaled(const engine::Vec3& v, float s) {
    return engine::Vec3{v.x * s, v.y * s, v.z * s, v.w};
}

inline engine::Vec3 crossed(const engine::Vec3& a, const engine::Vec3& b) {
    engine::Vec3 out;
    engine::cross3(out, a, b);
    return out;
}

} // namespace game
