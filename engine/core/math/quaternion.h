// Rotation quaternions (x, y, z, w), w the scalar part, held in a Vec3; q and -q are the
// same rotation, and rotating v by q is q v q* (a positive angle about +z turns +x to +y).
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/core/math/simd4.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/math/vec3.h"

namespace engine {

using Quaternion = Vec3;

// Two Hamilton products without normalisation: a quaternion of length L also scales by L^2.
inline void rotateByQuaternion(Vec3& out, const Quaternion& q, const Vec3& v) {
#if KESTRUN_SIMD4
    using namespace simd4;
    const F4 Q = load(&q.x), V = load(&v.x);
    // t = q v: (tx, ty, tz, tw) in the lanes, each summed as the plain form below.
    const F4 a = mul(negateW(shuffle<3, 3, 3, 0>(Q)), shuffle<0, 1, 2, 0>(V));
    const F4 b = mul(negateW(shuffle<1, 2, 0, 1>(Q)), shuffle<2, 0, 1, 1>(V));
    const F4 c = mul(shuffle<2, 0, 1, 2>(Q), shuffle<1, 2, 0, 2>(V));
    const F4 t = sub(add(a, b), c);
    // t q*, lane by lane.
    const F4 s1 = mul(negate(shuffle<3, 3, 3, 3>(t)), Q);
    const F4 s2 = mul(t, shuffle<3, 3, 3, 3>(Q));
    const F4 s3 = mul(shuffle<1, 2, 0, 3>(t), shuffle<2, 0, 1, 3>(Q));
    const F4 s4 = mul(shuffle<2, 0, 1, 3>(t), shuffle<1, 2, 0, 3>(Q));
    store(&out.x, withW(add(sub(add(s1, s2), s3), s4), V));
#else
    const float tw = -q.x * v.x - q.y * v.y - q.z * v.z;
    const float tx = q.w * v.x + q.y * v.z - q.z * v.y;
    const float ty = q.w * v.y + q.z * v.x - q.x * v.z;
    const float tz = q.w * v.z + q.x * v.y - q.y * v.x;
    out = Vec3{-tw * q.x + tx * q.w - ty * q.z + tz * q.y, -tw * q.y + ty * q.w - tz * q.x + tx * q.z,
               -tw * q.z + tz * q.w - tx * q.y + ty * q.x, v.w};
#endif
}
// q* v q: world to local for the rotation q, with the same scaling rule.
inline void inverseRotateByQuaternion(Vec3& out, const Quaternion& q, const Vec3& v) {
    rotateByQuaternion(out, Quaternion{-q.x, -q.y, -q.z, q.w}, v);
}
// Hamilton product a b: rotating by it rotates by b first, then a. out may be a or b.
inline void multiplyQuaternion(Quaternion& out, const Quaternion& a, const Quaternion& b) {
#if KESTRUN_SIMD4
    using namespace simd4;
    const F4 A = load(&a.x), B = load(&b.x);
    const F4 p1 = mul(shuffle<3, 3, 3, 3>(A), B);
    const F4 p2 = mul(negateW(shuffle<0, 1, 2, 0>(A)), shuffle<3, 3, 3, 0>(B));
    const F4 p3 = mul(negateW(shuffle<1, 2, 0, 1>(A)), shuffle<2, 0, 1, 1>(B));
    const F4 p4 = mul(shuffle<2, 0, 1, 2>(A), shuffle<1, 2, 0, 2>(B));
    store(&out.x, sub(add(add(p1, p2), p3), p4));
#else
    out = Quaternion{
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
#endif
}

struct ByteRotation;
struct ShortRotation;

// Rotation matrix of q with the given position in row 3.
void matrixFromQuaternion(Matrix4& out, const Quaternion& q, const Vec3& position);
// Rows 2 and 1 of the matrix of q.
void quaternionAxes(const Quaternion& q, Vec3& forward, Vec3& up);
inline void quaternionFromAxisAngle(Quaternion& out, float angle, const Vec3& axis) {
    float s, c;
    fastSinCos(angle * 0.5f, s, c);
    out = Quaternion{s * axis.x, s * axis.y, s * axis.z, c};
}
// The identity gives angle 0 and axis (1, 0, 0).
void quaternionToAxisAngle(const Quaternion& q, float& angleOut, Vec3& axisOut);
void quaternionFromEuler(Quaternion& out, const Vec3& angles);
void quaternionToEuler(Vec3& out, const Quaternion& q);
void quaternionFromMatrix(Quaternion& out, const Matrix4& M);
void quaternionFromVectors(Quaternion& out, const Vec3& forward, const Vec3& up);
// Spherical interpolation, unnormalised. shortest takes the nearer of b and -b. Rotations
// too close for the table arc cosine to tell apart give a.
void quaternionSlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t, int shortest);
void slerpByteRotations(Quaternion& out, const ByteRotation& a, const ByteRotation& b, float t);
void slerpShortRotations(Quaternion& out, const ShortRotation& a, const ShortRotation& b, float t);
// Half of q times (omega, 0): the rate of change of q for a body-frame angular velocity.
inline void quaternionRate(Quaternion& out, const Quaternion& q, const Vec3& omega) {
    out = Quaternion{0.5f * (q.w * omega.x + q.y * omega.z - q.z * omega.y),
                     0.5f * (q.w * omega.y + q.z * omega.x - q.x * omega.z),
                     0.5f * (q.w * omega.z + q.x * omega.y - q.y * omega.x),
                     -0.5f * (q.x * omega.x + q.y * omega.y + q.z * omega.z)};
}
// quaternionRate less |p|^2 q, |p|^2 over all four components.
inline void quaternionRateCorrected(Quaternion& out, const Quaternion& q, const Quaternion& p,
                                    const Vec3& omega) {
    const float pSq = p.x * p.x + p.y * p.y + p.z * p.z + p.w * p.w;
    Quaternion rate;
    quaternionRate(rate, q, omega);
    out = Quaternion{rate.x - pSq * q.x, rate.y - pSq * q.y, rate.z - pSq * q.z, rate.w - pSq * q.w};
}

} // namespace engine
