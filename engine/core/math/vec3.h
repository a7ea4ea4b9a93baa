// The engine's four-float vector, the scalar helpers and the shared read-only constants.
// Vector operations compute x, y and z only; the result carries w from its first vector operand.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr float FltMax = 3.4028235e38f;
inline constexpr float Pi = 3.1415927f;
inline constexpr float TwoPi = 6.2831855f;
inline constexpr float HalfPi = 1.5707964f;

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vec3& operator+=(const Vec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    void assign(const Vec3& v) { *this = v; }
    void clear() { x = y = z = w = 0.0f; }
};

inline constexpr Vec3 ZeroPoint{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vec3 OneVector{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec3 MinusOneVector{-1.0f, -1.0f, -1.0f, 1.0f};
inline constexpr Vec3 UnitX{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vec3 UnitY{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Vec3 UnitZ{0.0f, 0.0f, 1.0f, 1.0f};

// Scalars. Ties of maxFloat and minFloat return b.
inline float maxFloat(float a, float b) {
    return a > b ? a : b;
}
inline float minFloat(float a, float b) {
    return a < b ? a : b;
}
// The lower bound is tested first, so lo wins when lo > hi.
inline float clampFloat(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
// Each input is followed by the output it maps to.
inline float remapClamped(float value, float inA, float outA, float inB, float outB) {
    if (inA == inB) return outA;
    const float f = (value - inA) / (inB - inA);
    const float r = outA + (outB - outA) * f;
    return clampFloat(r, minFloat(outA, outB), maxFloat(outA, outB));
}
inline float safeSqrt(float x) {
    return x > 0.0f ? std::sqrt(x) : 0.0f;
}
// Not positive (or NaN) gives FltMax, so a zero vector times it stays zero.
inline float invSqrt(float x) {
    return x > 0.0f ? 1.0f / std::sqrt(x) : FltMax;
}

inline float dot3(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float lengthSquared3(const Vec3& v) {
    return dot3(v, v);
}
inline float length3(const Vec3& v) {
    return safeSqrt(lengthSquared3(v));
}

// Leaves out unchanged when the squared length, stored as a float, is exactly 0. out may be v.
inline void normalize3(Vec3& out, const Vec3& v) {
    const float lengthSq = lengthSquared3(v);
    if (lengthSq == 0.0f) return;
    const float s = invSqrt(lengthSq);
    out = Vec3{v.x * s, v.y * s, v.z * s, v.w};
}
inline void add3(Vec3& out, const Vec3& a, const Vec3& b) {
    out = Vec3{a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}
inline void sub3(Vec3& out, const Vec3& a, const Vec3& b) {
    out = Vec3{a.x - b.x, a.y - b.y, a.z - b.z, a.w};
}
inline void scale3(Vec3& out, const Vec3& v, float s) {
    out = Vec3{v.x * s, v.y * s, v.z * s, v.w};
}
inline void scaleBy3(Vec3& out, float s, const Vec3& v) {
    scale3(out, v, s);
}
inline void divide3(Vec3& out, const Vec3& v, float s) {
    scale3(out, v, 1.0f / s);
}
inline void negate3(Vec3& out, const Vec3& v) {
    out = Vec3{-v.x, -v.y, -v.z, v.w};
}
// All inputs are read before out is written, so out may be a or b.
inline void cross3(Vec3& out, const Vec3& a, const Vec3& b) {
    out = Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.w};
}
inline void crossInto(Vec3& out, const Vec3& a, const Vec3& b) {
    cross3(out, a, b);
}
inline void multiplyComponents(Vec3& out, const Vec3& a, const Vec3& b) {
    out = Vec3{a.x * b.x, a.y * b.y, a.z * b.z, a.w};
}
inline void minComponents(Vec3& out, const Vec3& a, const Vec3& b) {
    out = Vec3{minFloat(a.x, b.x), minFloat(a.y, b.y), minFloat(a.z, b.z), minFloat(a.w, b.w)};
}

namespace detail {
inline float clearSignBit(float v) {
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) & 0x7fffffffu);
}
} // namespace detail

inline void absComponents(Vec3& out, const Vec3& v) {
    out = Vec3{detail::clearSignBit(v.x), detail::clearSignBit(v.y), detail::clearSignBit(v.z),
               detail::clearSignBit(v.w)};
}
// Bitwise: 0.0 and -0.0 differ, a NaN equals an identical NaN.
inline bool vectorsEqual(const Vec3& a, const Vec3& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z) &&
           std::bit_cast<std::uint32_t>(a.w) == std::bit_cast<std::uint32_t>(b.w);
}
inline bool vectorsDiffer(const Vec3& a, const Vec3& b) {
    return !vectorsEqual(a, b);
}

// Three signed 2.14 fixed-point values; w is left as it was.
inline void unpackFixedVector(Vec3& out, const std::int16_t s[3]) {
    constexpr float scale = 1.0f / 16384.0f;
    out.x = s[0] * scale;
    out.y = s[1] * scale;
    out.z = s[2] * scale;
}

} // namespace engine
