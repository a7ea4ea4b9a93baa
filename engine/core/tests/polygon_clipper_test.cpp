#include "engine/core/math/polygon_clipper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(ClipOutcode, JudgesAgainstTheAbsoluteW) {
    struct Case {
        Vec3 v;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, 0},     {{2, 0, 0, 1}, 1},  {{-2, 0, 0, 1}, 2},  {{0, 2, 0, 1}, 4},
        {{0, -2, 0, 1}, 8},    {{0, 0, 2, 1}, 16}, {{0, 0, -2, 1}, 32}, {{2, 2, -2, 1}, 1 | 4 | 32},
        {{0.5f, 0, 0, -1}, 0}, {{1, 1, 1, 1}, 0}, // on the planes: inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(clipOutcode(c.v), c.expected) << c.v.x << "," << c.v.y << "," << c.v.z;
}

TEST(ClipPolygon, InsidePolygonsComeBackRotatedBySixPasses) {
    const Vec3 triangle[3] = {{0, 0, 0, 1}, {0.5f, 0, 0, 1}, {0, 0.5f, 0, 1}};
    Vec3 out[MaxClipOutput];
    ASSERT_EQ(clipPolygon(out, triangle, 3), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(vectorsEqual(out[i], triangle[i])) << i;
    const Vec3 quad[4] = {{-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}, {-0.5f, 0.5f, 0, 1}};
    ASSERT_EQ(clipPolygon(out, quad, 4), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(vectorsEqual(out[i], quad[(i + 2) % 4])) << i;
}

TEST(ClipPolygon, QuadAcrossOnePlane) {
    const Vec3 quad[4] = {{0, -0.5f, 0, 1}, {2, -0.5f, 0, 1}, {2, 0.5f, 0, 1}, {0, 0.5f, 0, 1}};
    Vec3 out[MaxClipOutput];
    ASSERT_EQ(clipPolygon(out, quad, 4), 4);
    int onPlane = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(out[i].x, 1.0f + 1e-6f);
        if (std::fabs(out[i].x - 1.0f) < 1e-6f) ++onPlane;
    }
    EXPECT_EQ(onPlane, 2);
}

TEST(ClipPolygon, CutsKeepAllFourCoordinates) {
    // One vertex far in front of the near plane: the cut interpolates w as well.
    const Vec3 triangle[3] = {{0, 0, -3, 1}, {0, 0, 0.5f, 2}, {0.2f, 0, 0.5f, 2}};
    Vec3 out[MaxClipOutput];
    const int n = clipPolygon(out, triangle, 3);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
        EXPECT_GE(out[i].z, -std::fabs(out[i].w) - 1e-5f);
    bool interpolatedW = false;
    for (int i = 0; i < n; ++i)
        interpolatedW = interpolatedW || (out[i].w > 1.0f && out[i].w < 2.0f);
    EXPECT_TRUE(interpolatedW);
}

TEST(ClipPolygon, RejectsWhatCannotBeClipped) {
    Vec3 out[MaxClipOutput];
    const Vec3 beyond[3] = {{2, 0, 0, 1}, {3, 0, 0, 1}, {2, 1, 0, 1}};
    EXPECT_EQ(clipPolygon(out, beyond, 3), 0);
    Vec3 eleven[11];
    for (int i = 0; i < 11; ++i)
        eleven[i] = Vec3{0.1f * std::cos(i * 0.5f), 0.1f * std::sin(i * 0.5f), 0, 1};
    EXPECT_EQ(clipPolygon(out, eleven, 11), 0);
    EXPECT_EQ(clipPolygon(out, eleven, 0), 0);
}

TEST(ClipPolygon, NonConvexInputThatWouldOverflowIsRefused) {
    // Five vertices inside, alternately near and far from the near plane, with five spikes
    // far beyond it and beyond x = w between them. The near plane makes 15 vertices; the
    // spikes' cuts then alternate in and out of x = w, which would need 19.
    Vec3 star[10];
    for (int i = 0; i < 5; ++i) {
        const float y = -0.8f + 0.4f * i;
        star[2 * i] = Vec3{0, y, i % 2 == 0 ? -0.9f : 0.9f, 1};
        star[2 * i + 1] = Vec3{20, y + 0.2f, -20, 1};
    }
    Vec3 out[MaxClipOutput];
    EXPECT_EQ(clipPolygon(out, star, 10), 0);
    // The same outline without the x overshoot fits and clips.
    for (int i = 0; i < 5; ++i)
        star[2 * i + 1].x = 0.5f;
    EXPECT_EQ(clipPolygon(out, star, 10), 15);
}

TEST(ClipPolygon, OutMayBeIn) {
    Vec3 poly[MaxClipOutput] = {{0, -0.5f, 0, 1}, {2, -0.5f, 0, 1}, {2, 0.5f, 0, 1}, {0, 0.5f, 0, 1}};
    Vec3 copy[MaxClipOutput];
    const int expected = clipPolygon(copy, poly, 4);
    ASSERT_EQ(clipPolygon(poly, poly, 4), expected);
    for (int i = 0; i < expected; ++i)
        EXPECT_TRUE(vectorsEqual(poly[i], copy[i]));
}

} // namespace
} // namespace engine
