#include "engine/core/math/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

TEST(Vec3Scalars, RemapAndClampFollowTheArgumentOrder) {
    struct Case {
        float value, inA, outA, inB, outB, expected;
    };
    const Case cases[] = {
        {5, 0, 10, 0, 20, 10},   // inA equals inB: outA
        {5, 0, 10, 10, 20, 15},  // midway
        {15, 0, 10, 10, 20, 20}, // past the end: clamped
        {-5, 0, 10, 10, 20, 10}, // before the start: clamped
        {5, 0, 20, 10, 10, 15},  // falling output range
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(remapClamped(c.value, c.inA, c.outA, c.inB, c.outB), c.expected) << c.value;
    EXPECT_EQ(clampFloat(5, 10, 0), 10); // lower bound first
    EXPECT_EQ(clampFloat(-1, 0, 2), 0);
    EXPECT_EQ(clampFloat(3, 0, 2), 2);
}

TEST(Vec3Scalars, TiesReturnTheSecondArgument) {
    EXPECT_TRUE(std::signbit(maxFloat(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(minFloat(-0.0f, 0.0f)));
    EXPECT_EQ(maxFloat(2, 1), 2);
    EXPECT_EQ(minFloat(2, 1), 1);
}

TEST(Vec3Scalars, NonPositiveRootsAreSafe) {
    EXPECT_EQ(invSqrt(0.0f), 3.4028235e38f);
    EXPECT_EQ(invSqrt(-1.0f), 3.4028235e38f);
    EXPECT_EQ(invSqrt(std::numeric_limits<float>::quiet_NaN()), FltMax);
    EXPECT_FLOAT_EQ(invSqrt(4.0f), 0.5f);
    EXPECT_EQ(safeSqrt(-4.0f), 0.0f);
    EXPECT_FLOAT_EQ(safeSqrt(9.0f), 3.0f);
}

TEST(Vec3Ops, ResultsCarryTheFirstOperandsW) {
    const Vec3 a{1, 2, 3, 7};
    const Vec3 b{4, 5, 6, 9};
    Vec3 out;
    add3(out, a, b);
    EXPECT_TRUE(vectorsEqual(out, Vec3{5, 7, 9, 7}));
    sub3(out, a, b);
    EXPECT_TRUE(vectorsEqual(out, Vec3{-3, -3, -3, 7}));
    scale3(out, b, 2);
    EXPECT_TRUE(vectorsEqual(out, Vec3{8, 10, 12, 9}));
    scaleBy3(out, 2, b);
    EXPECT_TRUE(vectorsEqual(out, Vec3{8, 10, 12, 9}));
    divide3(out, b, 0.5f);
    EXPECT_TRUE(vectorsEqual(out, Vec3{8, 10, 12, 9}));
    negate3(out, a);
    EXPECT_TRUE(vectorsEqual(out, Vec3{-1, -2, -3, 7}));
    multiplyComponents(out, a, b);
    EXPECT_TRUE(vectorsEqual(out, Vec3{4, 10, 18, 7}));
    minComponents(out, Vec3{1, 8, 3, 9}, Vec3{4, 5, 6, 2});
    EXPECT_TRUE(vectorsEqual(out, Vec3{1, 5, 3, 2}));
    absComponents(out, Vec3{-1, 2, -0.0f, -4});
    EXPECT_TRUE(vectorsEqual(out, Vec3{1, 2, 0, 4}));
    EXPECT_FLOAT_EQ(dot3(a, b), 32);
    EXPECT_FLOAT_EQ(length3(Vec3{3, 4, 0, 0}), 5);
}

TEST(Vec3Ops, CrossMayWriteOverItsInputs) {
    Vec3 a{1, 0, 0, 1};
    const Vec3 b{0, 1, 0, 5};
    cross3(a, a, b);
    EXPECT_TRUE(vectorsEqual(a, Vec3{0, 0, 1, 1}));
    Vec3 c{0, 0, 1, 2};
    crossInto(c, UnitX, c); // x cross z = -y
    EXPECT_TRUE(vectorsEqual(c, Vec3{0, -1, 0, 1}));
}

TEST(Vec3Ops, InPlaceOperatorsLeaveW) {
    Vec3 v{1, 2, 3, 4};
    v += Vec3{1, 1, 1, 100};
    v -= Vec3{0, 1, 0, 100};
    v *= 2;
    EXPECT_TRUE(vectorsEqual(v, Vec3{4, 4, 8, 4}));
    Vec3 copy;
    copy.assign(v);
    EXPECT_TRUE(vectorsEqual(copy, v));
    copy.clear();
    EXPECT_TRUE(vectorsEqual(copy, Vec3{0, 0, 0, 0}));
}

TEST(Vec3Normalize, ZeroAndUnderflowingVectorsLeaveTheDestination) {
    struct Case {
        Vec3 in;
        bool changes;
        Vec3 expected;
    };
    const Vec3 before{9, 9, 9, 9};
    const Case cases[] = {
        {{0, 0, 0, 3}, false, before},
        {{1e-30f, 0, 0, 3}, false, before}, // square underflows to 0
        {{1e-10f, 0, 0, 3}, true, {1, 0, 0, 3}},
        {{0, -3, 4, 2}, true, {0, -0.6f, 0.8f, 2}},
    };
    for (const Case& c : cases) {
        Vec3 out = before;
        normalize3(out, c.in);
        EXPECT_FLOAT_EQ(out.x, c.expected.x);
        EXPECT_FLOAT_EQ(out.y, c.expected.y);
        EXPECT_FLOAT_EQ(out.z, c.expected.z);
        EXPECT_EQ(out.w, c.expected.w);
        Vec3 self = c.in;
        normalize3(self, self);
        EXPECT_EQ(vectorsEqual(self, c.in), !c.changes);
    }
}

TEST(Vec3Compare, IsBitwise) {
    EXPECT_FALSE(vectorsEqual(Vec3{0, 0, 0, 1}, Vec3{-0.0f, 0, 0, 1}));
    EXPECT_TRUE(vectorsDiffer(Vec3{0, 0, 0, 1}, Vec3{0, 0, 0, 0}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(vectorsEqual(Vec3{nan, 0, 0, 1}, Vec3{nan, 0, 0, 1}));
    EXPECT_TRUE(vectorsEqual(ZeroPoint, Vec3{0, 0, 0, 1}));
    EXPECT_TRUE(vectorsEqual(MinusOneVector, Vec3{-1, -1, -1, 1}));
}

TEST(Vec3Fixed, UnpacksTwoPointFourteenAndKeepsW) {
    const std::int16_t packed[3] = {16384, -8192, 32767};
    Vec3 out{0, 0, 0, 5};
    unpackFixedVector(out, packed);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, -0.5f);
    EXPECT_FLOAT_EQ(out.z, 32767.0f / 16384.0f);
    EXPECT_EQ(out.w, 5.0f);
}

} // namespace
} // namespace engine
