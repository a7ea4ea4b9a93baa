// The vehicles' vector forms give the bits of the plain float expressions for every value,
// the extreme and the non-finite ones too: a race run with them is the race run without.
#include "game/vehicles/body_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

// Each lane's bits; any NaN as one (which NaN an operation keeps is the processor's choice of
// operand order, and no race state holds one).
std::vector<std::uint32_t> bitsOf(const Vec3& v) {
    std::vector<std::uint32_t> out;
    for (float f : {v.x, v.y, v.z, v.w})
        out.push_back(f != f ? 0x7FC00000u : std::bit_cast<std::uint32_t>(f));
    return out;
}

TEST(BodyMath, EveryFormGivesThePlainExpressionsBits) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    constexpr float big = std::numeric_limits<float>::max();
    const Vec3 values[] = {
        {1.5f, -2.25f, 3.0f, 1.0f}, {0.1f, 0.2f, 0.3f, 0.0f},      {-0.0f, 0.0f, -0.0f, -0.0f},
        {big, -big, big, 1.0f},     {tiny, -tiny, 1e-30f, 0.0f},   {inf, -inf, 1.0f, 1.0f},
        {nan, 2.0f, -inf, nan},     {3.3e7f, 1e-7f, -7.77f, 2.0f},
    };
    const float scales[] = {0.0f, -0.0f, 0.5f, -3.1f, 1e30f, tiny, inf, nan};
    for (const Vec3& a : values) {
        for (const Vec3& b : values) {
            EXPECT_EQ(bitsOf(minus(a, b)), bitsOf(Vec3{a.x - b.x, a.y - b.y, a.z - b.z, 0}));
            EXPECT_EQ(bitsOf(plus(a, b)), bitsOf(Vec3{a.x + b.x, a.y + b.y, a.z + b.z, a.w}));
            EXPECT_EQ(bitsOf(crossed(a, b)),
                      bitsOf(Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.w}));
        }
        for (float s : scales)
            EXPECT_EQ(bitsOf(scaled(a, s)), bitsOf(Vec3{a.x * s, a.y * s, a.z * s, a.w}));
    }
}

} // namespace
} // namespace game
