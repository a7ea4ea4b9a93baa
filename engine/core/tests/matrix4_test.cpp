#include "engine/core/math/matrix4.h"

#include "engine/core/math/trig_tables.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void expectMatrixNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " col " << c;
}

void expectVecNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_EQ(a.w, b.w);
}

// A rigid placement: a turn of 0.7 radians about a tilted axis, then a move.
Matrix4 rigidPlacement() {
    Matrix4 m;
    axisAngleMatrix(m, 1, 2, 3, fastCos(0.7f), fastSin(0.7f), 1);
    m.m[3][0] = 4;
    m.m[3][1] = -5;
    m.m[3][2] = 6;
    return m;
}

TEST(Matrix4, AxisAngleFollowsTheRightHandRuleOnRowVectors) {
    Matrix4 m;
    matrixFromAxisAngle(m, 0, 0, 1, 1, 0); // +90 degrees about z
    Vec3 out;
    transformVector3(out, UnitX, m);
    expectVecNear(out, Vec3{0, 1, 0, 1});
    transformPoint(out, Vec3{0, 1, 0, 1}, m);
    expectVecNear(out, Vec3{-1, 0, 0, 1});
}

TEST(Matrix4, TransformsUseRowThreeOnlyForPoints) {
    Matrix4 m = rigidPlacement();
    const Vec3 p{1, 2, 3, 1};
    Vec3 world, local, dir;
    transformPoint(world, p, m);
    inverseTransformPoint(local, world, m);
    expectVecNear(local, p);
    const Vec3 d{1, 2, 3, 0};
    transformVector3(dir, d, m);
    inverseTransformVector3(dir, dir, m);
    expectVecNear(dir, d);
    Vec3 self = p;
    transformPoint(self, self, m); // out may be the input
    expectVecNear(self, world);
}

TEST(Matrix4, RigidInverseTimesMatrixIsIdentityInEitherOrder) {
    const Matrix4 m = rigidPlacement();
    Matrix4 inv, product;
    invertRigid(inv, m);
    multiplyMatrix(product, inv, m);
    expectMatrixNear(product, IdentityMatrix4);
    multiplyMatrix(product, m, inv);
    expectMatrixNear(product, IdentityMatrix4);
    Matrix4 self = m;
    invertRigid(self, self);
    expectMatrixNear(self, inv, 0);
}

TEST(Matrix4, AffineProductForcesColumnThreeAndFullProductKeepsIt) {
    Matrix4 projection{};
    projection.m[0][0] = 2;
    projection.m[1][1] = 3;
    projection.m[2][2] = 1;
    projection.m[2][3] = 1; // perspective term
    projection.m[3][2] = -1;
    Matrix4 affine, full;
    multiplyMatrix(affine, IdentityMatrix4, projection);
    multiplyMatrix4(full, IdentityMatrix4, projection);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(affine.m[r][3], 0.0f);
    EXPECT_EQ(affine.m[3][3], 1.0f);
    EXPECT_EQ(full.m[2][3], 1.0f);
    EXPECT_EQ(full.m[3][3], 0.0f);
}

TEST(Matrix4, ProductAppliesTheLeftMatrixFirst) {
    Matrix4 turn, move, both;
    matrixFromAxisAngle(turn, 0, 0, 1, 1, 0);
    move = IdentityMatrix4;
    move.m[3][0] = 10;
    multiplyMatrix(both, turn, move);
    Vec3 out;
    transformPoint(out, Vec3{1, 0, 0, 1}, both);
    expectVecNear(out, Vec3{10, 1, 0, 1});
    Matrix4 a = turn;
    multiplyMatrix(a, a, move); // out may be A
    expectMatrixNear(a, both, 0);
}

TEST(Matrix4, TransposeMayWorkInPlace) {
    Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = static_cast<float>(r * 4 + c);
    transposeMatrix(m, m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], static_cast<float>(c * 4 + r));
}

TEST(Matrix4, RotateMatrixTurnsInTheLocalFrameAndKeepsThePosition) {
    Matrix4 m;
    matrixFromAxisAngle(m, 0, 1, 0, 1, 0); // local x points along world -z
    m.m[3][0] = 1;
    m.m[3][1] = 2;
    m.m[3][2] = 3;
    rotateMatrix(m, 0, 0, 2, 0, 1, 1); // +90 about the local z, axis normalised
    Vec3 out;
    transformVector3(out, UnitX, m); // local x is now the old local y
    expectVecNear(out, Vec3{0, 1, 0, 1});
    EXPECT_EQ(m.m[3][0], 1);
    EXPECT_EQ(m.m[3][1], 2);
    EXPECT_EQ(m.m[3][2], 3);
    EXPECT_EQ(m.m[3][3], 1);
}

TEST(Matrix4, RotateByAngleUsesTheCoarseTableEntry) {
    Matrix4 m = IdentityMatrix4, expected = IdentityMatrix4;
    rotateMatrixByAngle(m, 0, 0, 1, 1.0f, 0);
    rotateMatrix(expected, 0, 0, 1, coarseCos(1.0f), coarseSin(1.0f), 0);
    expectMatrixNear(m, expected, 0);
}

} // namespace
} // namespace engine
