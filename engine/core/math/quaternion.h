// Rotation quaternions (x, y, z, w), w the scalar part, held in a Vec3; q and -q are the
// same rotation, and rotating v by q is q v q* (a positive angle about +z turns +x to +y).
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/core/math/vec3.h"

namespace engine {

using Quaternion = Vec3;

// Two Hamilton products without normalisation: a quaternion of length L also scales by L^2.
inline void rotateByQuaternion(Vec3& out, const Quaternion& q, const Vec3& v) {
    const float tw = -q.x * v.x - q.y * v.y - q.z * v.z;
    const float tx = q.w * v.x + q.y * v.z - q.z * v.y;
    const float ty = q.w * v.y + q.z * v.x - q.x * v.z;
    const float tz = q.w * v.z + q.x * v.y - q.y * v.x;
    out = Vec3{-tw * q.x + tx * q.w - ty * q.z + tz * q.y, -tw * q.y + ty * q.w - tz * q.x + tx * q.z,
               -tw * q.z + tz * q.w - tx * q.y + ty * q.x, v.w};
}
// q* v q: world to local for the rotation q, with the same scaling rule.
inline void inverseRotateByQuaternion(Vec3& out, const Quaternion& q, const Vec3& v) {
    rotateByQuaternion(out, Quaternion{-q.x, -q.y, -q.z, q.w}, v);
}
// Hamilton product a b: rotating by it rotates by b first, then a. out may be a or b.
inline void multiplyQuaternion(Quaternion& out, const Quaternion& a, const Quaternion& b) {
    out = Quaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                     a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

} // namespace engine
