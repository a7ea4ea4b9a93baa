// The engine's 4x4 float matrix, used with row vectors (p' = p M): rows 0 to 2 are the
// images of the axes, row 3 the translation; A B applies A first, then B.
#pragma once

#include "engine/core/math/simd4.h"
#include "engine/core/math/vec3.h"

#include <cmath>

namespace engine {

struct Matrix4 {
    float m[4][4] = {};
};

inline constexpr Matrix4 IdentityMatrix4{
    {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};

inline void transformPoint(Vec3& out, const Vec3& p, const Matrix4& M) {
    const auto& m = M.m;
#if KESTRUN_SIMD4
    using namespace simd4;
    const F4 r =
        add(add(add(mul(splat(p.x), load(m[0])), mul(splat(p.y), load(m[1]))), mul(splat(p.z), load(m[2]))),
            load(m[3]));
    store(&out.x, withW(r, load(&p.x)));
#else
    out = Vec3{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
               p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
               p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2], p.w};
#endif
}
inline void transformVector3(Vec3& out, const Vec3& v, const Matrix4& M) {
    const auto& m = M.m;
#if KESTRUN_SIMD4
    using namespace simd4;
    const F4 r =
        add(add(mul(splat(v.x), load(m[0])), mul(splat(v.y), load(m[1]))), mul(splat(v.z), load(m[2])));
    store(&out.x, withW(r, load(&v.x)));
#else
    out = Vec3{v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
               v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2], v.w};
#endif
}
// Multiplication by the transposed 3x3 part: world direction into the local frame of a rigid M.
inline void inverseTransformVector3(Vec3& out, const Vec3& v, const Matrix4& M) {
    const auto& m = M.m;
    out = Vec3{m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
               m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z, v.w};
}
inline void inverseTransformPoint(Vec3& out, const Vec3& p, const Matrix4& M) {
    const auto& m = M.m;
    const float dx = p.x - m[3][0];
    const float dy = p.y - m[3][1];
    const float dz = p.z - m[3][2];
    out = Vec3{m[0][0] * dx + m[0][1] * dy + m[0][2] * dz, m[1][0] * dx + m[1][1] * dy + m[1][2] * dz,
               m[2][0] * dx + m[2][1] * dy + m[2][2] * dz, p.w};
}

// The axis-aligned box of an oriented box: local centre and half extents through M. Either
// output may be null.
inline void computeOrientedBoxAabb(const Vec3& centre, const Vec3& halfExtents, const Matrix4& M,
                                   Vec3* outCentre, Vec3* outHalfExtents) {
    Vec3 c;
    transformPoint(c, centre, M);
    c.w = 1;
    Vec3 h{0, 0, 0, 1};
    const float half[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    for (int i = 0; i < 3; ++i) {
        h.x += std::fabs(half[i] * M.m[i][0]);
        h.y += std::fabs(half[i] * M.m[i][1]);
        h.z += std::fabs(half[i] * M.m[i][2]);
    }
    if (outCentre) *outCentre = c;
    if (outHalfExtents) *outHalfExtents = h;
}

inline void setIdentityMatrix(Matrix4& M) {
    M = IdentityMatrix4;
}
inline Matrix4& copyMatrix(Matrix4& dst, const Matrix4& src) {
    dst = src;
    return dst;
}
inline void transposeMatrix(Matrix4& out, const Matrix4& M) {
    Matrix4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = M.m[c][r];
    out = t;
}

// Affine product A B: column 3 of the result is (0, 0, 0, 1) whatever the inputs hold.
// out may be A or B.
inline void multiplyMatrix(Matrix4& out, const Matrix4& A, const Matrix4& B) {
    const auto& a = A.m;
    const auto& b = B.m;
    // B with column 3 forced to (0, 0, 0, 1) gives the result its column 3 as whole-row
    // products; adding zero keeps that column +0.
#if KESTRUN_SIMD4
    using namespace simd4;
    const F4 zero = splat(0.0f);
    const F4 b0 = withW(load(b[0]), zero), b1 = withW(load(b[1]), zero), b2 = withW(load(b[2]), zero);
    const F4 b3 = withW(load(b[3]), splat(1.0f));
    F4 rows[4];
    for (int r = 0; r < 4; ++r)
        rows[r] = add(add(add(mul(splat(a[r][0]), b0), mul(splat(a[r][1]), b1)), mul(splat(a[r][2]), b2)),
                      r == 3 ? b3 : zero);
    for (int r = 0; r < 4; ++r)
        store(out.m[r], rows[r]);
#else
    float bb[4][4];
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            bb[k][c] = c == 3 ? (k == 3 ? 1.0f : 0.0f) : b[k][c];
    Matrix4 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = a[r][0] * bb[0][c] + a[r][1] * bb[1][c] + a[r][2] * bb[2][c] + 0.0f;
    for (int c = 0; c < 4; ++c)
        t.m[3][c] = a[3][0] * bb[0][c] + a[3][1] * bb[1][c] + a[3][2] * bb[2][c] + bb[3][c];
    out = t;
#endif
}
// Full 4x4 product, for projections. out may be A or B.
inline void multiplyMatrix4(Matrix4& out, const Matrix4& A, const Matrix4& B) {
    const auto& a = A.m;
    const auto& b = B.m;
#if KESTRUN_SIMD4
    using namespace simd4;
    const F4 b0 = load(b[0]), b1 = load(b[1]), b2 = load(b[2]), b3 = load(b[3]);
    F4 rows[4];
    for (int r = 0; r < 4; ++r)
        rows[r] = add(add(add(mul(splat(a[r][0]), b0), mul(splat(a[r][1]), b1)), mul(splat(a[r][2]), b2)),
                      mul(splat(a[r][3]), b3));
    for (int r = 0; r < 4; ++r)
        store(out.m[r], rows[r]);
#else
    Matrix4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
    out = t;
#endif
}
// Inverse of a rigid matrix (orthonormal 3x3 part). out may be M.
inline void invertRigid(Matrix4& out, const Matrix4& M) {
    const auto& m = M.m;
    const Vec3 t{m[3][0], m[3][1], m[3][2], 1.0f};
    Matrix4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[j][i];
        r.m[i][3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -(t.x * m[j][0] + t.y * m[j][1] + t.z * m[j][2]);
    r.m[3][3] = 1.0f;
    out = r;
}

// Rotation about a unit axis from the sine s and cosine c of the angle; the same turn on row
// vectors as the quaternion (axis sin(angle / 2), cos(angle / 2)).
inline void matrixFromAxisAngle(Matrix4& out, float ax, float ay, float az, float s, float c) {
    const float k = 1.0f - c;
    out = Matrix4{{{c + ax * ax * k, ax * ay * k + az * s, ax * az * k - ay * s, 0.0f},
                   {ax * ay * k - az * s, c + ay * ay * k, ay * az * k + ax * s, 0.0f},
                   {ax * az * k + ay * s, ay * az * k - ax * s, c + az * az * k, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}
// As matrixFromAxisAngle, cosine before sine, normalising the axis first when asked.
inline void axisAngleMatrix(Matrix4& out, float ax, float ay, float az, float c, float s, int normalize) {
    if (normalize) {
        const float n = invSqrt(ax * ax + ay * ay + az * az);
        ax *= n;
        ay *= n;
        az *= n;
    }
    matrixFromAxisAngle(out, ax, ay, az, s, c);
}
// M becomes R M, the turn applied in M's local frame; M's position stays where it was.
inline void rotateMatrix(Matrix4& M, float ax, float ay, float az, float c, float s, int normalize) {
    Matrix4 R;
    axisAngleMatrix(R, ax, ay, az, c, s, normalize);
    float position[4];
    for (int i = 0; i < 4; ++i)
        position[i] = M.m[3][i];
    multiplyMatrix(M, R, M);
    for (int i = 0; i < 4; ++i)
        M.m[3][i] = position[i];
}
// rotateMatrix with the sine and cosine of the table entry at or below the angle.
void rotateMatrixByAngle(Matrix4& M, float ax, float ay, float az, float angle, int normalize);

} // namespace engine
