#include "engine/core/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

void expectVecNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

const float s45 = 0.70710678f;

TEST(Quaternion, QuarterTurnAboutZTakesXToY) {
    const Quaternion q{0, 0, s45, s45};
    Vec3 out;
    rotateByQuaternion(out, q, Vec3{1, 0, 0, 1});
    expectVecNear(out, Vec3{0, 1, 0, 1});
    inverseRotateByQuaternion(out, q, out);
    expectVecNear(out, Vec3{1, 0, 0, 1});
}

TEST(Quaternion, RotationMatchesTheAxisAngleMatrix) {
    // Unit axis (2, 3, 6) / 7, angle 1.1 radians.
    const float ax = 2.0f / 7, ay = 3.0f / 7, az = 6.0f / 7, half = 0.55f;
    const Quaternion q{ax * std::sin(half), ay * std::sin(half), az * std::sin(half), std::cos(half)};
    Matrix4 m;
    matrixFromAxisAngle(m, ax, ay, az, std::sin(2 * half), std::cos(2 * half));
    const Vec3 v{0.3f, -1.2f, 2.5f, 0};
    Vec3 byQuaternion, byMatrix;
    rotateByQuaternion(byQuaternion, q, v);
    transformVector3(byMatrix, v, m);
    expectVecNear(byQuaternion, byMatrix);
}

TEST(Quaternion, UnnormalisedQuaternionAlsoScales) {
    const Quaternion q{0, 0, 2 * s45, 2 * s45}; // length 2
    Vec3 out;
    rotateByQuaternion(out, q, Vec3{1, 0, 0, 1});
    expectVecNear(out, Vec3{0, 4, 0, 1}, 1e-4f);
}

TEST(Quaternion, ProductRotatesByTheRightFactorFirst) {
    const Quaternion aboutZ{0, 0, s45, s45};
    const Quaternion aboutX{s45, 0, 0, s45};
    Quaternion both;
    multiplyQuaternion(both, aboutX, aboutZ); // z first, then x
    Vec3 out;
    rotateByQuaternion(out, both, Vec3{1, 0, 0, 1}); // x -> y -> z
    expectVecNear(out, Vec3{0, 0, 1, 1});
    Quaternion a = aboutX;
    multiplyQuaternion(a, a, aboutZ); // out may be a
    expectVecNear(a, both, 0);
    Quaternion identity{0, 0, 0, 1};
    multiplyQuaternion(identity, aboutZ, identity);
    expectVecNear(identity, aboutZ, 0);
}

} // namespace
} // namespace engine
