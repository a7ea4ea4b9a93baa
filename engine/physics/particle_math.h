// Quaternion and four-float helpers of the particle physics, and the lever-arm weighting
// that the pin and collision constraints share.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/math/vec3.h"

namespace engine {

// a* b; out may be a or b (conjugateMultiplyCopy is the same, kept for callers that say so).
inline void conjugateMultiply(Quaternion& out, const Quaternion& a, const Quaternion& b) {
    multiplyQuaternion(out, Quaternion{-a.x, -a.y, -a.z, a.w}, b);
}
inline void conjugateMultiplyCopy(Quaternion& out, const Quaternion& a, const Quaternion& b) {
    Quaternion t;
    conjugateMultiply(t, a, b);
    out = t;
}
// a b*.
inline void multiplyByConjugate(Quaternion& out, const Quaternion& a, const Quaternion& b) {
    multiplyQuaternion(out, a, Quaternion{-b.x, -b.y, -b.z, b.w});
}
// All four components over the four-component length; a zero vector stays zero.
inline void normalizeVec4(Vec3& v) {
    const float lengthSq = v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w;
    if (lengthSq == 0.0f) return;
    const float s = invSqrt(lengthSq);
    v = Vec3{v.x * s, v.y * s, v.z * s, v.w * s};
}
inline void negateVec4(Vec3& v) {
    v = Vec3{-v.x, -v.y, -v.z, -v.w};
}
inline void vec4AddScalar(Vec3& v, float s) {
    v.x += s;
    v.y += s;
    v.z += s;
}
inline float acosClamped(float x) {
    return tableAcos(clampFloat(x, -1.0f, 1.0f));
}

// The rotation by the vector rho (angle |rho| about rho's direction) applied before q, in
// the frame q maps to: q = q(|rho|, rho / |rho|) q, not renormalised. A zero rho leaves q.
inline void rotateByRotationVector(Quaternion& q, const Vec3& rho) {
    const float angle = length3(rho);
    if (!(angle > 0.0f)) return;
    Vec3 axis;
    scale3(axis, rho, 1.0f / angle);
    Quaternion r;
    quaternionFromAxisAngle(r, angle, axis);
    multiplyQuaternion(q, r, q);
}

// A body at one lever as the impulses of a pin or contact solve see it: inverse mass m,
// body-frame inverse inertia I and the lever l in body coordinates, with the turn q v q* of
// its orientation as a matrix, built once for the solve's several turns (a q of length L
// scales by L^2, as the quaternion does).
struct LeverFrame {
    LeverFrame(float inverseMass, const Vec3& inverseInertia, const Quaternion& q, const Vec3& lever)
        : m(inverseMass), I(inverseInertia), l(lever) {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, ww = q.w * q.w;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        r[0][0] = ww + xx - yy - zz, r[0][1] = 2.0f * (xy - wz), r[0][2] = 2.0f * (xz + wy);
        r[1][0] = 2.0f * (xy + wz), r[1][1] = ww - xx + yy - zz, r[1][2] = 2.0f * (yz - wx);
        r[2][0] = 2.0f * (xz - wy), r[2][1] = 2.0f * (yz + wx), r[2][2] = ww - xx - yy + zz;
    }
    // q v q*, w of v.
    Vec3 toWorld(const Vec3& v) const {
        return Vec3{r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z,
                    r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
                    r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z, v.w};
    }
    // q* v q, w of v.
    Vec3 toBody(const Vec3& v) const {
        return Vec3{r[0][0] * v.x + r[1][0] * v.y + r[2][0] * v.z,
                    r[0][1] * v.x + r[1][1] * v.y + r[2][1] * v.z,
                    r[0][2] * v.x + r[1][2] * v.y + r[2][2] * v.z, v.w};
    }
    // The effective inverse mass along the world direction n: m + nb . ((I (l x nb)) x l)
    // with nb = q* n.
    float inverseMassAlong(const Vec3& n) const {
        const Vec3 nb = toBody(n);
        Vec3 t;
        cross3(t, l, nb);
        multiplyComponents(t, t, I);
        cross3(t, t, l);
        return m + dot3(nb, t);
    }
    // The body-frame angular change I (l x (q* J)) of the world impulse J.
    Vec3 angularChange(const Vec3& J) const {
        Vec3 out;
        cross3(out, l, toBody(J));
        multiplyComponents(out, out, I);
        return out;
    }

    float m;
    Vec3 I, l;
    float r[3][3];
};

// Below this magnitude an effective inverse mass is taken as zero: no correction.
inline constexpr float MinEffectiveInverseMass = 1e-6f;

} // namespace engine
