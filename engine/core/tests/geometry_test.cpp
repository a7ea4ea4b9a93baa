#include "engine/core/math/geometry.h"

#include "engine/core/math/trig_tables.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Geometry, PlaneFromPointsWithItsDistance) {
    Vec3 n;
    float d = 0;
    planeFromPoints(Vec3{0, 2, 0, 1}, Vec3{1, 2, 0, 7}, Vec3{0, 2, -1, 1}, n, &d);
    EXPECT_NEAR(n.y, 1, 1e-6);
    EXPECT_EQ(n.w, 7); // from p1
    EXPECT_NEAR(d, -2, 1e-6);
    planeFromPoints(Vec3{1, 1, 1, 1}, Vec3{2, 2, 2, 1}, Vec3{3, 3, 3, 1}, n, nullptr);
    EXPECT_TRUE(vectorsEqual(n, Vec3{0, 0, 0, 1}));
}

TEST(Geometry, LineAgainstPlane) {
    const Vec3 a{0, 1, 0, 1}, b{1, 1, 0, 1}, c{0, 1, -1, 1}; // the plane y = 1
    Vec3 out;
    intersectLinePlane(Vec3{2, 5, 2, 3}, Vec3{2, 3, 2, 1}, a, b, c, out);
    EXPECT_NEAR(out.x, 2, 1e-5);
    EXPECT_NEAR(out.y, 1, 1e-5); // beyond the segment: the infinite line
    EXPECT_EQ(out.w, 3);
    intersectLinePlane(Vec3{0, 5, 0, 1}, Vec3{4, 5, 0, 1}, a, b, c, out);
    EXPECT_TRUE(vectorsEqual(out, Vec3{4, 5, 0, 1})); // parallel: p1
}

TEST(Geometry, TwoDimensionalLines) {
    float t = 9, s = 9;
    ASSERT_EQ(intersectLines2D(0, 0, 1, 0, 2, -1, 0, 1, &t, &s), 1); // x axis against x = 2
    EXPECT_FLOAT_EQ(t, 2);
    EXPECT_FLOAT_EQ(s, 1);
    ASSERT_EQ(intersectLines2D(0, 0, 1, 1, 4, 0, -1, 1, &t, &s), 1);
    EXPECT_FLOAT_EQ(t, 2);
    EXPECT_FLOAT_EQ(s, 2);
    EXPECT_EQ(intersectLines2D(0, 0, 1, 0, 0, 1, 2, 0, &t, &s), 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(intersectLines2D(0, 0, 1, 0, 2, -1, 0, 1, &t, nullptr), 0);
}

TEST(Geometry, RotationAboutAnAxis) {
    Vec3 out;
    EXPECT_EQ(rotateVectorAboutAxis(HalfPi, UnitZ, UnitX, nullptr), 0);
    ASSERT_EQ(rotateVectorAboutAxis(HalfPi, Vec3{0, 0, 1, 0}, Vec3{1, 0, 5, 0}, &out), 1);
    EXPECT_NEAR(out.x, 0, 1e-5);
    EXPECT_NEAR(out.y, 1, 1e-5);
    EXPECT_NEAR(out.z, 5, 1e-5); // the part along the axis stays
    EXPECT_EQ(out.w, 1);
}

TEST(Geometry, PointArraysWithStrides) {
    struct Vertex {
        float p[3];
        float extra;
    };
    const Vertex src[2] = {{{1, 2, 3}, 0}, {{-1, 0, 4}, 0}};
    float dst[2][4] = {{0, 0, 0, 8}, {0, 0, 0, 8}};
    Matrix4 m = IdentityMatrix4;
    m.m[3][0] = 10;
    transformPointArray(dst, src, m, 2, sizeof dst[0], 0);
    EXPECT_EQ(dst[0][0], 11);
    EXPECT_EQ(dst[1][2], 4);
    EXPECT_EQ(dst[1][3], 8); // fourth float untouched
    float packed[2][3];
    transformPointArray(packed, src, m, 2, sizeof packed[0], sizeof src[0]);
    EXPECT_EQ(packed[1][0], 9);
}

} // namespace
} // namespace engine
