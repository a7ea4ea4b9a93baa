#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

void expectQuatNear(const Quaternion& a, const Quaternion& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

Quaternion unitQuaternion(float ax, float ay, float az, float angle) {
    const float n = 1.0f / std::sqrt(ax * ax + ay * ay + az * az);
    Quaternion q;
    quaternionFromAxisAngle(q, angle, Vec3{ax * n, ay * n, az * n, 1});
    return q;
}

TEST(QuaternionConversion, MatrixRoundTripGivesQOrMinusQ) {
    // Angles that exercise every branch of the conversion (w, x, y and z largest).
    const Quaternion cases[] = {unitQuaternion(1, 2, 3, 0.4f), unitQuaternion(1, 0.1f, 0.2f, 3.0f),
                                unitQuaternion(0.1f, 1, -0.2f, 3.0f), unitQuaternion(0.2f, 0.1f, -1, 3.0f),
                                Quaternion{0, 0, 0, 1}};
    for (const Quaternion& q : cases) {
        Matrix4 m;
        matrixFromQuaternion(m, q, Vec3{1, 2, 3, 1});
        EXPECT_EQ(m.m[3][0], 1);
        EXPECT_EQ(m.m[3][3], 1);
        Quaternion back;
        quaternionFromMatrix(back, m);
        const float sign = back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w < 0 ? -1.0f : 1.0f;
        expectQuatNear(Quaternion{back.x * sign, back.y * sign, back.z * sign, back.w * sign}, q, 1e-5f);
    }
}

TEST(QuaternionConversion, MatrixMatchesTheRotation) {
    const Quaternion q = unitQuaternion(-1, 2, 0.5f, 1.3f);
    Matrix4 m;
    matrixFromQuaternion(m, q, ZeroPoint);
    const Vec3 v{0.3f, -0.7f, 1.1f, 1};
    Vec3 a, b;
    rotateByQuaternion(a, q, v);
    transformVector3(b, v, m);
    expectQuatNear(a, b, 1e-5f);
    Vec3 forward, up;
    quaternionAxes(q, forward, up);
    rotateByQuaternion(a, q, UnitZ);
    EXPECT_NEAR(forward.x, a.x, 1e-5);
    EXPECT_NEAR(forward.z, a.z, 1e-5);
    rotateByQuaternion(a, q, UnitY);
    EXPECT_NEAR(up.y, a.y, 1e-5);
}

TEST(QuaternionConversion, AxisAngleBothWays) {
    float angle = -1;
    Vec3 axis;
    quaternionToAxisAngle(Quaternion{0, 0, 0, 1}, angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(vectorsEqual(axis, UnitX));
    quaternionToAxisAngle(unitQuaternion(0, 3, 4, 1.2f), angle, axis);
    EXPECT_NEAR(angle, 1.2f, 1e-3);
    EXPECT_NEAR(axis.y, 0.6f, 2e-3);
    EXPECT_NEAR(axis.z, 0.8f, 2e-3);
}

// The two conversions run opposite ways: reading the angles back gives their negation
// (the angles of the inverse rotation).
TEST(QuaternionConversion, EulerAnglesReadBackNegated) {
    const Vec3 angles[] = {{0.3f, -0.5f, 0.9f, 1}, {0, 0, 0, 1}, {-1.0f, 0.2f, -2.0f, 1}};
    for (const Vec3& a : angles) {
        Quaternion q;
        quaternionFromEuler(q, a);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5);
        Vec3 back;
        quaternionToEuler(back, q);
        EXPECT_NEAR(back.x, -a.x, 5e-3);
        EXPECT_NEAR(back.y, -a.y, 5e-3);
        EXPECT_NEAR(back.z, -a.z, 5e-3);
        EXPECT_EQ(back.w, 1.0f);
    }
}

TEST(QuaternionConversion, FromVectorsBuildsTheBasisRotation) {
    Quaternion q;
    quaternionFromVectors(q, Vec3{1, 0, 0, 0}, Vec3{0, 1, 0, 0}); // forward along +x
    Vec3 out;
    rotateByQuaternion(out, q, UnitZ);
    EXPECT_NEAR(out.x, 1.0f, 1e-5);
    EXPECT_NEAR(out.z, 0.0f, 1e-5);
}

TEST(QuaternionSlerp, EndsAndMiddle) {
    const Quaternion a = unitQuaternion(0, 0, 1, 0.2f);
    const Quaternion b = unitQuaternion(0, 0, 1, 1.4f);
    Quaternion out;
    quaternionSlerp(out, a, a, 0.5f, 1);
    EXPECT_TRUE(vectorsEqual(out, a));
    quaternionSlerp(out, a, b, 0.0f, 1);
    expectQuatNear(out, a, 1e-6f);
    quaternionSlerp(out, a, b, 1.0f, 1);
    expectQuatNear(out, b, 2e-4f);
    quaternionSlerp(out, a, b, 0.5f, 1);
    expectQuatNear(out, unitQuaternion(0, 0, 1, 0.8f), 2e-4f);
    // The far sign of b: shortest takes -b, otherwise b as given.
    const Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
    const Quaternion farB = unitQuaternion(0, 0, 1, 4.0f);
    quaternionSlerp(out, a, farB, 1.0f, 1);
    expectQuatNear(out, Quaternion{-farB.x, -farB.y, -farB.z, -farB.w}, 2e-4f);
    quaternionSlerp(out, a, minusB, 1.0f, 0);
    expectQuatNear(out, minusB, 2e-4f);
}

TEST(QuaternionSlerp, NearlyEqualRotationsDoNotDivideByZero) {
    const Quaternion a{0, 0, 0.0001f, 0.999999995f};
    const Quaternion b{0, 0, 0.00011f, 0.999999994f};
    for (float t : {0.0f, 0.3f, 1.0f}) {
        Quaternion out;
        quaternionSlerp(out, a, b, t, 1);
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.w)) << t;
        expectQuatNear(out, a, 1e-4f);
    }
}

TEST(QuaternionSlerp, PackedKeysSlerpAfterUnpacking) {
    Quaternion out, expected, qa, qb;
    const ShortRotation a{100, 0, 32767, 0}, b{300, 0, 32767, 0};
    slerpShortRotations(out, a, b, 0.5f);
    unpackShortRotation(a, qa);
    unpackShortRotation(b, qb);
    quaternionSlerp(expected, qa, qb, 0.5f, 1);
    EXPECT_TRUE(vectorsEqual(out, expected));
    slerpByteRotations(out, ByteRotation{10, 127, 0, 0}, ByteRotation{30, 127, 0, 0}, 0.5f);
    unpackByteRotation(ByteRotation{20, 127, 0, 0}, expected);
    expectQuatNear(out, expected, 1e-4f);
}

TEST(QuaternionRate, HalfTheProductWithTheAngularVelocity) {
    Quaternion out;
    quaternionRate(out, Quaternion{0, 0, 0, 1}, Vec3{2, 4, 6, 0});
    expectQuatNear(out, Quaternion{1, 2, 3, 0}, 0);
    quaternionRate(out, Quaternion{1, 0, 0, 0}, Vec3{0, 2, 0, 0});
    expectQuatNear(out, Quaternion{0, 0, 1, 0}, 0);
    quaternionRateCorrected(out, Quaternion{0, 0, 0, 1}, Quaternion{0, 0, 0, 2}, Vec3{2, 4, 6, 0});
    expectQuatNear(out, Quaternion{1, 2, 3, -4}, 0);
}

} // namespace
} // namespace engine
