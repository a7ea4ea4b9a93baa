#include "engine/core/math/matrix_builders.h"

#include "engine/core/math/trig_tables.h"

namespace engine {

void frustumMatrix(Matrix4& out, float left, float right, float bottom, float top, float nearZ, float farZ,
                   int zeroToOneDepth) {
    out = Matrix4{};
    out.m[0][0] = 2 * nearZ / (right - left);
    out.m[1][1] = 2 * nearZ / (top - bottom);
    out.m[2][0] = -(right + left) / (right - left);
    out.m[2][1] = -(top + bottom) / (top - bottom);
    out.m[2][3] = 1;
    if (zeroToOneDepth) {
        out.m[2][2] = farZ / (farZ - nearZ);
        out.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    } else {
        out.m[2][2] = (nearZ + farZ) / (farZ - nearZ);
        out.m[3][2] = -2 * nearZ * farZ / (farZ - nearZ);
    }
}

void perspectiveMatrix(Matrix4& out, float horizontalFov, float aspect, float nearZ, float farZ,
                       int zeroToOneDepth) {
    const float e = tableTanInterpolated(horizontalFov * 0.5f) * nearZ;
    frustumMatrix(out, -e, e, -e / aspect, e / aspect, nearZ, farZ, zeroToOneDepth);
}

void perspectiveMatrixFromRange(Matrix4& out, float nearZ, float farZ, float horizontalFov, float aspect) {
    perspectiveMatrix(out, horizontalFov, aspect, nearZ, farZ, 1);
}

void viewMatrixFromAxes(Matrix4& out, const Vec3& position, const Vec3& side, const Vec3& up,
                        const Vec3& forward) {
    Matrix4 t = IdentityMatrix4;
    t.m[3][0] = -position.x;
    t.m[3][1] = -position.y;
    t.m[3][2] = -position.z;
    const Matrix4 r{{{side.x, up.x, forward.x, 0},
                     {side.y, up.y, forward.y, 0},
                     {side.z, up.z, forward.z, 0},
                     {0, 0, 0, 1}}};
    multiplyMatrix(out, t, r);
}

void rotationMatrixZ(Matrix4& out, float angle) {
    float s, c;
    fastSinCos(angle, s, c);
    out = Matrix4{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

void buildFrameMatrix(Matrix4& out, const Vec3& position, const Vec3& forward, const Vec3& up, float roll) {
    Vec3 side;
    cross3(side, up, forward);
    viewMatrixFromAxes(out, position, side, up, forward);
    if (roll != 0.0f) {
        Matrix4 r;
        rotationMatrixZ(r, -roll);
        multiplyMatrix(out, out, r);
    }
}

void basisFromVectors(Matrix4& out, const Vec3& position, const Vec3& forward, const Vec3& up, int recompute,
                      int keepForward) {
    Vec3 f = forward, u = up;
    if (recompute) {
        Vec3 s;
        cross3(s, u, f);
        if (keepForward)
            cross3(u, f, s);
        else
            cross3(f, s, u);
    }
    normalize3(f, f);
    normalize3(u, u);
    Vec3 side;
    cross3(side, u, f);
    out = Matrix4{{{side.x, side.y, side.z, 0},
                   {u.x, u.y, u.z, 0},
                   {f.x, f.y, f.z, 0},
                   {position.x, position.y, position.z, 1}}};
}

int rotationMatrixFromAxisAngle(float angle, const Vec3& axis, Matrix4* out) {
    if (!out) return 0;
    float s, c;
    fastSinCos(angle, s, c);
    const float k = 1 - c, x = axis.x, y = axis.y, z = axis.z;
    const Vec3 row0{x * x + (1 - x * x) * c, x * y * k + z * s, x * z * k - y * s, 0};
    const Vec3 row1{x * y * k - z * s, y * y + (1 - y * y) * c, y * z * k + x * s, 0};
    Vec3 row2;
    cross3(row2, row0, row1);
    const Vec3* rows[3] = {&row0, &row1, &row2};
    for (int r = 0; r < 3; ++r) {
        out->m[r][0] = rows[r]->x;
        out->m[r][1] = rows[r]->y;
        out->m[r][2] = rows[r]->z;
    }
    return 1;
}

void scaleMatrixElements(Matrix4& out, const Matrix4& M, float s) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = M.m[r][c] * s;
}

namespace {
// Cofactors of the 3x3 part and of the translation row of an affine matrix, laid out so
// that their transpose is det times the inverse.
Matrix4 affineCofactors(const Matrix4& M) {
    const auto& m = M.m;
    Matrix4 c{};
    c.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    c.m[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    c.m[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    c.m[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    c.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    c.m[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    c.m[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    c.m[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    c.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // Adjugate translation row = -t adj3, with adj3 the transpose of the 3x3 cofactors;
    // stored transposed here, in column 3.
    for (int j = 0; j < 3; ++j)
        c.m[j][3] = -(m[3][0] * c.m[j][0] + m[3][1] * c.m[j][1] + m[3][2] * c.m[j][2]);
    c.m[3][3] = m[0][0] * c.m[0][0] + m[1][0] * c.m[1][0] + m[2][0] * c.m[2][0];
    return c;
}

float firstColumnDeterminant(const Matrix4& M, const Matrix4& cofactors) {
    return M.m[0][0] * cofactors.m[0][0] + M.m[1][0] * cofactors.m[1][0] + M.m[2][0] * cofactors.m[2][0];
}
} // namespace

void adjugateMatrix(Matrix4& out, const Matrix4& M, int transpose) {
    const Matrix4 c = affineCofactors(M);
    if (transpose)
        transposeMatrix(out, c);
    else
        out = c;
}

int invertMatrix(Matrix4& out, const Matrix4& M) {
    const Matrix4 c = affineCofactors(M);
    const float det = firstColumnDeterminant(M, c);
    if (det == 0.0f) return 0;
    Matrix4 adjugate;
    transposeMatrix(adjugate, c);
    scaleMatrixElements(out, adjugate, 1.0f / det);
    return 1;
}

} // namespace engine
