#include "engine/core/math/matrix_builders.h"

#include "engine/core/math/trig_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
}

// Projects a point and divides by w.
Vec3 project(const Vec3& p, const Matrix4& m) {
    float v[4];
    for (int c = 0; c < 4; ++c)
        v[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
    return Vec3{v[0] / v[3], v[1] / v[3], v[2] / v[3], 1};
}

TEST(MatrixBuilders, PerspectiveMapsTheDepthRange) {
    struct Case {
        int zeroToOne;
        float nearDepth, farDepth;
    };
    const Case cases[] = {{1, 0.0f, 1.0f}, {0, -1.0f, 1.0f}};
    for (const Case& c : cases) {
        Matrix4 m;
        perspectiveMatrix(m, HalfPi, 2.0f, 1.0f, 100.0f, c.zeroToOne);
        EXPECT_NEAR(project(Vec3{0, 0, 1, 1}, m).z, c.nearDepth, 1e-5);
        EXPECT_NEAR(project(Vec3{0, 0, 100, 1}, m).z, c.farDepth, 1e-5);
        // A 90 degree horizontal field: the edge at x = z; aspect 2: y = z / 2.
        EXPECT_NEAR(project(Vec3{10, 0, 10, 1}, m).x, 1.0f, 1e-4);
        EXPECT_NEAR(project(Vec3{0, 5, 10, 1}, m).y, 1.0f, 1e-4);
    }
    Matrix4 a, b;
    perspectiveMatrixFromRange(a, 0.5f, 50.0f, 1.2f, 1.5f);
    perspectiveMatrix(b, 1.2f, 1.5f, 0.5f, 50.0f, 1);
    expectMatrixNear(a, b, 0);
}

TEST(MatrixBuilders, ViewAndFrameMatricesTakeTheWorldIntoTheCamera) {
    const Vec3 position{1, 2, 3, 1};
    Matrix4 view;
    buildFrameMatrix(view, position, Vec3{1, 0, 0, 0}, Vec3{0, 1, 0, 0}, 0.0f); // looking along +x
    Vec3 out;
    transformPoint(out, Vec3{6, 2, 3, 1}, view);
    EXPECT_NEAR(out.x, 0, 1e-6);
    EXPECT_NEAR(out.y, 0, 1e-6);
    EXPECT_NEAR(out.z, 5, 1e-6);
    transformPoint(out, Vec3{1, 4, 3, 1}, view); // above the camera
    EXPECT_NEAR(out.y, 2, 1e-6);
    Matrix4 rolled;
    buildFrameMatrix(rolled, position, Vec3{1, 0, 0, 0}, Vec3{0, 1, 0, 0}, HalfPi);
    transformPoint(out, Vec3{1, 4, 3, 1}, rolled); // a quarter roll turns up into side
    EXPECT_NEAR(std::fabs(out.x), 2, 1e-4);
    EXPECT_NEAR(out.y, 0, 1e-4);
}

TEST(MatrixBuilders, BasisKeepsForwardOrUp) {
    Matrix4 m;
    basisFromVectors(m, Vec3{5, 6, 7, 1}, Vec3{0, 0, 2, 0}, Vec3{0, 1, 1, 0}, 1, 1);
    EXPECT_NEAR(m.m[2][2], 1, 1e-6); // forward kept
    EXPECT_NEAR(m.m[1][1], 1, 1e-6); // up made orthogonal
    EXPECT_NEAR(m.m[1][2], 0, 1e-6);
    EXPECT_NEAR(m.m[0][0], 1, 1e-6); // side = up x forward
    EXPECT_EQ(m.m[3][0], 5);
    EXPECT_EQ(m.m[3][3], 1);
    basisFromVectors(m, ZeroPoint, Vec3{0, 1, 1, 0}, Vec3{0, 3, 0, 0}, 1, 0);
    EXPECT_NEAR(m.m[1][1], 1, 1e-6); // up kept
    EXPECT_NEAR(m.m[2][2], 1, 1e-6); // forward made orthogonal
}

TEST(MatrixBuilders, AxisAngleRotationWritesOnlyTheThreeByThree) {
    Matrix4 m;
    for (auto& row : m.m)
        for (float& v : row)
            v = 9;
    EXPECT_EQ(rotationMatrixFromAxisAngle(0.8f, Vec3{0, 0, 1, 0}, nullptr), 0);
    ASSERT_EQ(rotationMatrixFromAxisAngle(0.8f, Vec3{0, 0, 1, 0}, &m), 1);
    Matrix4 expected;
    matrixFromAxisAngle(expected, 0, 0, 1, fastSin(0.8f), fastCos(0.8f));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-6);
    EXPECT_EQ(m.m[0][3], 9);
    EXPECT_EQ(m.m[3][0], 9);
    Matrix4 z;
    rotationMatrixZ(z, 0.8f);
    EXPECT_NEAR(z.m[0][1], fastSin(0.8f), 1e-7);
}

TEST(MatrixBuilders, GeneralInverseHandlesScaleAndShear) {
    Matrix4 m{{{2, 0.5f, 0, 0}, {0, 3, 0, 0}, {1, 0, 0.5f, 0}, {4, -2, 7, 1}}};
    Matrix4 inv, product;
    ASSERT_EQ(invertMatrix(inv, m), 1);
    multiplyMatrix4(product, m, inv);
    expectMatrixNear(product, IdentityMatrix4, 1e-5f);
    multiplyMatrix4(product, inv, m);
    expectMatrixNear(product, IdentityMatrix4, 1e-5f);
    Matrix4 adj, cof;
    adjugateMatrix(adj, m, 1);
    adjugateMatrix(cof, m, 0);
    transposeMatrix(cof, cof);
    expectMatrixNear(adj, cof, 0);
    Matrix4 scaled;
    scaleMatrixElements(scaled, m, 2);
    EXPECT_EQ(scaled.m[3][2], 14);
}

TEST(MatrixBuilders, SingularMatrixIsNotInverted) {
    Matrix4 m = IdentityMatrix4;
    m.m[1][1] = 0; // zero scale on y
    Matrix4 out = IdentityMatrix4;
    out.m[0][0] = 42;
    EXPECT_EQ(invertMatrix(out, m), 0);
    EXPECT_EQ(out.m[0][0], 42);
}

} // namespace
} // namespace engine
