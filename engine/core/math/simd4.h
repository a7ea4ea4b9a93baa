// Four floats in one SSE register, for the vector, quaternion and matrix products. Every
// lane runs the same operations in the same order as the plain expressions they replace, so
// the results are the same bits; the plain expressions stay for processors without SSE (and
// for a build with KESTRUN_NO_SIMD4 defined, which checks that).
#pragma once

#if defined(__SSE2__) && !defined(KESTRUN_NO_SIMD4)
#define KESTRUN_SIMD4 1
#include <emmintrin.h>

namespace engine::simd4 {

using F4 = __m128;

inline F4 load(const float* p) {
    return _mm_loadu_ps(p);
}
inline void store(float* p, F4 a) {
    _mm_storeu_ps(p, a);
}
inline F4 splat(float s) {
    return _mm_set1_ps(s);
}
inline F4 add(F4 a, F4 b) {
    return _mm_add_ps(a, b);
}
inline F4 sub(F4 a, F4 b) {
    return _mm_sub_ps(a, b);
}
inline F4 mul(F4 a, F4 b) {
    return _mm_mul_ps(a, b);
}
// Lanes (a[X], a[Y], a[Z], a[W]).
template <int X, int Y, int Z, int W> inline F4 shuffle(F4 a) {
    return _mm_shuffle_ps(a, a, _MM_SHUFFLE(W, Z, Y, X));
}
// The sign of lane 3 flipped: an exact negation.
inline F4 negateW(F4 a) {
    return _mm_xor_ps(a, _mm_set_ps(-0.0f, 0.0f, 0.0f, 0.0f));
}
inline F4 negate(F4 a) {
    return _mm_xor_ps(a, _mm_set1_ps(-0.0f));
}
// Lanes 0 to 2 of xyz, lane 3 of w.
inline F4 withW(F4 xyz, F4 w) {
    const F4 low = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    return _mm_or_ps(_mm_and_ps(low, xyz), _mm_andnot_ps(low, w));
}

} // namespace engine::simd4

#endif
