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
void rotateByRotationVector(Quaternion& q, const Vec3& rho);

// Effective inverse mass of a body (inverse mass m, body-frame inverse inertia I,
// orientation q) at the body-frame lever l along the world direction n:
// m + nb . ((I (l x nb)) x l) with nb = q* n.
float inverseMassAtLever(float m, const Vec3& I, const Quaternion& q, const Vec3& l, const Vec3& n);

// Body-frame angular change I (l x (q* J)) that the world impulse J at lever l causes.
void angularChangeAtLever(Vec3& out, const Vec3& I, const Quaternion& q, const Vec3& l, const Vec3& J);

// Below this magnitude an effective inverse mass is taken as zero: no correction.
inline constexpr float MinEffectiveInverseMass = 1e-6f;

} // namespace engine
