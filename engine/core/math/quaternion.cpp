#include "engine/core/math/quaternion.h"

#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/core/math/trig_tables.h"

#include <cmath>

namespace engine {

void matrixFromQuaternion(Matrix4& out, const Quaternion& q, const Vec3& position) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out = Matrix4{{{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 0},
                   {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w, 0},
                   {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0},
                   {position.x, position.y, position.z, 1}}};
}

void quaternionAxes(const Quaternion& q, Vec3& forward, Vec3& up) {
    Matrix4 m;
    matrixFromQuaternion(m, q, ZeroPoint);
    forward = Vec3{m.m[2][0], m.m[2][1], m.m[2][2], m.m[2][3]};
    up = Vec3{m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]};
}

void quaternionToAxisAngle(const Quaternion& q, float& angleOut, Vec3& axisOut) {
    const float h = fastAcos(q.w);
    if (h != 0.0f) {
        angleOut = 2.0f * h;
        const float s = coarseSin(h);
        axisOut = Vec3{q.x / s, q.y / s, q.z / s, 1.0f};
    } else {
        angleOut = 0.0f;
        axisOut = UnitX;
    }
}

void quaternionFromEuler(Quaternion& out, const Vec3& angles) {
    float sx, cx, sy, cy, sz, cz;
    coarseSinCos(angles.x * 0.5f, sx, cx);
    coarseSinCos(angles.y * 0.5f, sy, cy);
    coarseSinCos(angles.z * 0.5f, sz, cz);
    out = Quaternion{sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
                     cx * cy * cz + sx * sy * sz};
}

namespace {
// Arc tangent of s over c from the table arc cosine.
float tableAngle(float c, float s) {
    const float e = fastAcos(c * invSqrt(c * c + s * s));
    return s < 0.0f ? -e : e;
}
} // namespace

void quaternionToEuler(Vec3& out, const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float m01 = 2 * (x * y + z * w);
    const float m11 = 1 - 2 * (x * x + z * z);
    const float m20 = 2 * (x * z + y * w);
    const float m21 = 2 * (y * z - x * w);
    const float m22 = 1 - 2 * (x * x + y * y);
    out.y = -tableAngle(m22, m20);
    out.z = -tableAngle(m11, m01);
    out.x = -tableAngle(safeSqrt(m11 * m11 + m01 * m01), -m21);
    out.w = 1.0f;
}

void quaternionFromMatrix(Quaternion& out, const Matrix4& M) {
    const auto& m = M.m;
    const float W = (m[0][0] + m[1][1] + m[2][2] + 1) * 0.25f;
    const float X = (m[0][0] - m[1][1] - m[2][2] + 1) * 0.25f;
    const float Y = (-m[0][0] + m[1][1] - m[2][2] + 1) * 0.25f;
    const float Z = (-m[0][0] - m[1][1] + m[2][2] + 1) * 0.25f;
    if (W > X && W > Y && W > Z) {
        const float w = safeSqrt(W), k = 0.25f / w;
        out = Quaternion{(m[1][2] - m[2][1]) * k, (m[2][0] - m[0][2]) * k, (m[0][1] - m[1][0]) * k, w};
    } else if (X > Y && X > Z) {
        const float x = safeSqrt(maxFloat(X, 0)), k = 0.25f / x;
        out = Quaternion{x, (m[1][0] + m[0][1]) * k, (m[2][0] + m[0][2]) * k, (m[1][2] - m[2][1]) * k};
    } else if (Y > Z) {
        const float y = safeSqrt(maxFloat(Y, 0)), k = 0.25f / y;
        out = Quaternion{(m[1][0] + m[0][1]) * k, y, (m[2][1] + m[1][2]) * k, (m[2][0] - m[0][2]) * k};
    } else {
        const float z = safeSqrt(maxFloat(Z, 0)), k = 0.25f / z;
        out = Quaternion{(m[2][0] + m[0][2]) * k, (m[2][1] + m[1][2]) * k, z, (m[0][1] - m[1][0]) * k};
    }
}

void quaternionFromVectors(Quaternion& out, const Vec3& forward, const Vec3& up) {
    Matrix4 m;
    basisFromVectors(m, Vec3{0, 0, 0, 1}, forward, up, 0, 1);
    quaternionFromMatrix(out, m);
}

void quaternionSlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t, int shortest) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    if (d < 0.0f) {
        d = -d;
        if (shortest) sign = -1.0f;
    }
    if (d >= 1.0f) {
        out = a;
        return;
    }
    const float theta = fastAcos(d);
    // The processor's sine, as the engine uses here, not the table's.
    const float sinTheta = std::sin(theta);
    if (!(sinTheta > 0.0f)) {
        out = a; // nearly equal rotations: the table cannot separate them
        return;
    }
    const float k0 = std::sin(theta - t * theta) / sinTheta;
    const float k1 = sign * std::sin(t * theta) / sinTheta;
    out = Quaternion{k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w};
}

void slerpByteRotations(Quaternion& out, const ByteRotation& a, const ByteRotation& b, float t) {
    Quaternion qa, qb;
    unpackByteRotation(a, qa);
    unpackByteRotation(b, qb);
    quaternionSlerp(out, qa, qb, t, 1);
}

void slerpShortRotations(Quaternion& out, const ShortRotation& a, const ShortRotation& b, float t) {
    Quaternion qa, qb;
    unpackShortRotation(a, qa);
    unpackShortRotation(b, qb);
    quaternionSlerp(out, qa, qb, t, 1);
}

} // namespace engine
