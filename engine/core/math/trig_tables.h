// Table-driven angle functions: the engine never calls the C library's trigonometry at run
// time. Angles are radians; every lookup wraps its argument to [-pi, pi] first.
#pragma once

#include "engine/core/math/vec3.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr int SinCosTableSize = 6001;
inline constexpr float SinCosStep = 0.0010473721f;    // 2 pi / 5999
inline constexpr float SinCosIndexScale = 954.77045f; // 5999 / (2 pi)
inline constexpr int AcosTableSize = 30001;
inline constexpr float AcosIndexScale = 14999.5f; // 29999 / 2
inline constexpr int AcosSegmentCount = 25;
inline constexpr int AcosSegmentEntries = 401;

struct SinCosEntry {
    float c;
    float s;
};

struct AcosSegment {
    float start;
    float scale;
    float t[AcosSegmentEntries];
};

namespace detail {
// Filled at load time and again by buildMathTables; read-only afterwards.
extern SinCosEntry sinCosTable[SinCosTableSize];
extern float acosTable[AcosTableSize];
extern AcosSegment acosSegments[AcosSegmentCount];
} // namespace detail

// Fills the arc-cosine, segmented arc-cosine and sine-cosine tables; returns 1.
int buildMathTables();
// Kept for the shell's start-up and shutdown pairing; the tables stay readable.
void freeMathTables();

inline float wrapAngle(float x) {
    float a = x - std::trunc(x * 0.15915494f) * TwoPi;
    if (a > Pi)
        a -= TwoPi;
    else if (a < -Pi)
        a += TwoPi;
    return a;
}

namespace detail {
// Index of the entry at or below the wrapped angle a, and the offset d in radians from it.
// The clamp keeps huge or NaN arguments, which do not wrap into range, inside the table.
// The index is formed at double precision: in float, (pi + pi) x scale rounds up to 5999.0
// and the top angle would land on the duplicated entry instead of just under it.
inline int sinCosLookup(float a, float& d) {
    const double h = (static_cast<double>(a) + Pi) * SinCosIndexScale;
    // The clamp also catches NaN (the comparisons fail), so the cast is always defined.
    const double clamped = h >= 0.0 ? (h < 5999.0 ? h : 5999.0) : 0.0;
    const int i = static_cast<int>(clamped);
    d = static_cast<float>((clamped - i) * SinCosStep);
    return i;
}
} // namespace detail

inline int fastSinCos(float x, float& sinOut, float& cosOut) {
    float d;
    const int i = detail::sinCosLookup(wrapAngle(x), d);
    const SinCosEntry& e = detail::sinCosTable[i];
    sinOut = e.s + d * e.c;
    cosOut = e.c - d * e.s;
    return i;
}
inline float fastSin(float x) {
    float s, c;
    fastSinCos(x, s, c);
    return s;
}
inline float fastCos(float x) {
    float s, c;
    fastSinCos(x, s, c);
    return c;
}
inline void coarseSinCos(float x, float& sinOut, float& cosOut) {
    float d;
    const SinCosEntry& e = detail::sinCosTable[detail::sinCosLookup(wrapAngle(x), d)];
    sinOut = e.s;
    cosOut = e.c;
}
inline float coarseSin(float x) {
    float s, c;
    coarseSinCos(x, s, c);
    return s;
}
inline float coarseCos(float x) {
    float s, c;
    coarseSinCos(x, s, c);
    return c;
}
inline float tableTan(float x) {
    float d;
    const SinCosEntry& e = detail::sinCosTable[detail::sinCosLookup(wrapAngle(x), d)];
    return e.s / e.c;
}
// The tangent addition formula with tan d taken as d.
inline float tableTanInterpolated(float x) {
    float d;
    const SinCosEntry& e = detail::sinCosTable[detail::sinCosLookup(wrapAngle(x), d)];
    return (d * e.c + e.s) / (e.c - d * e.s);
}

// Plain interpolated arc cosine; coarse near plus and minus one.
inline float fastAcos(float x) {
    x = x > -1.0f ? x : -1.0f; // NaN goes to -1 too
    x = x < 1.0f ? x : 1.0f;
    const float h = (x + 1.0f) * AcosIndexScale;
    const int i = static_cast<int>(h);
    const float f = h - static_cast<float>(i);
    return (1.0f - f) * detail::acosTable[i] + f * detail::acosTable[i + 1];
}
inline float fastAsin(float x) {
    return HalfPi - fastAcos(clampFloat(x, -1.0f, 1.0f));
}
// Only the sign test of y tells the half planes apart, so y = -0 counts as positive.
inline float fastAtan2(float y, float x) {
    const float e = fastAcos(x * invSqrt(x * x + y * y));
    return y < 0.0f ? -e : e;
}

// Segmented arc cosine that keeps its resolution near plus and minus one.
inline float tableAcos(float x) {
    if (x > 1.0f) return 0.0f;
    if (x < -1.0f) return Pi;
    float u, base, sign;
    if (x >= 0.0f) {
        u = 1.0f - x;
        base = 0.0f;
        sign = 1.0f;
    } else if (x < 0.0f) {
        u = x + 1.0f;
        base = Pi;
        sign = -1.0f;
    } else {
        return HalfPi; // NaN
    }
    int k = static_cast<int>((std::bit_cast<std::uint32_t>(u) >> 23) & 0xffu) - 102;
    k = k < 0 ? 0 : (k > 24 ? 24 : k);
    const AcosSegment& seg = detail::acosSegments[k];
    const float h = (u - seg.start) * seg.scale;
    int i = h > 0.0f ? static_cast<int>(h) : 0;
    i = i < AcosSegmentEntries - 2 ? i : AcosSegmentEntries - 2;
    const float f = h - static_cast<float>(i);
    return base + sign * ((1.0f - f) * seg.t[i] + f * seg.t[i + 1]);
}

} // namespace engine
