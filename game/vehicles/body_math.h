// Value forms of the engine's vector operations that the vehicles' physics reads best in:
// a turn by a body's orientation and back, sums, differences and products.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/core/math/simd4.h"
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

// Lane by lane the same operations as the plain forms (the same bits), kept in one register:
// a vector built float by float and then read whole stalls the load.
#if KESTRUN_SIMD4
// Directions: w is 0.
inline engine::Vec3 minus(const engine::Vec3& a, const engine::Vec3& b) {
    using namespace engine::simd4;
    engine::Vec3 out;
    store(&out.x, withW(sub(load(&a.x), load(&b.x)), _mm_setzero_ps()));
    return out;
}

// w of a.
inline engine::Vec3 plus(const engine::Vec3& a, const engine::Vec3& b) {
    using namespace engine::simd4;
    const F4 A = load(&a.x);
    engine::Vec3 out;
    store(&out.x, withW(add(A, load(&b.x)), A));
    return out;
}

inline engine::Vec3 scaled(const engine::Vec3& v, float s) {
    using namespace engine::simd4;
    const F4 V = load(&v.x);
    engine::Vec3 out;
    store(&out.x, withW(mul(V, splat(s)), V));
    return out;
}

inline engine::Vec3 crossed(const engine::Vec3& a, const engine::Vec3& b) {
    using namespace engine::simd4;
    const F4 A = load(&a.x), B = load(&b.x);
    const F4 c = sub(mul(shuffle<1, 2, 0, 3>(A), shuffle<2, 0, 1, 3>(B)),
                     mul(shuffle<2, 0, 1, 3>(A), shuffle<1, 2, 0, 3>(B)));
    engine::Vec3 out;
    store(&out.x, withW(c, A));
    return out;
}
#else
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
#endif

} // namespace game
