// TEMPORARY stand-in until the engine's math headers land; replaced by includes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

struct Vec3 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Matrix4 {
    float m[4][4] = {};
};

inline constexpr float FltMax = 3.4028235e38f;

inline float dot3(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float lengthSquared3(const Vec3& v) { return dot3(v, v); }
inline float length3(const Vec3& v) { float s = lengthSquared3(v); return s > 0 ? std::sqrt(s) : 0.0f; }
inline float invSqrt(float x) { return x > 0 ? 1.0f / std::sqrt(x) : FltMax; }
inline void add3(Vec3& out, const Vec3& a, const Vec3& b) { out = {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
inline void sub3(Vec3& out, const Vec3& a, const Vec3& b) { out = {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
inline void scale3(Vec3& out, const Vec3& v, float s) { out = {v.x * s, v.y * s, v.z * s, v.w}; }
inline void cross3(Vec3& out, const Vec3& a, const Vec3& b)
{
    out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.w};
}
inline void normalize3(Vec3& out, const Vec3& v)
{
    float s = lengthSquared3(v);
    if (s == 0.0f) return;
    float k = invSqrt(s);
    out = {v.x * k, v.y * k, v.z * k, v.w};
}
inline void setIdentityMatrix(Matrix4& m)
{
    m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
}
inline void transformPoint(Vec3& out, const Vec3& p, const Matrix4& M)
{
    Vec3 r;
    r.x = p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0];
    r.y = p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1];
    r.z = p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2];
    r.w = p.w;
    out = r;
}
inline void transformVector3(Vec3& out, const Vec3& v, const Matrix4& M)
{
    Vec3 r;
    r.x = v.x * M.m[0][0] + v.y * M.m[1][0] + v.z * M.m[2][0];
    r.y = v.x * M.m[0][1] + v.y * M.m[1][1] + v.z * M.m[2][1];
    r.z = v.x * M.m[0][2] + v.y * M.m[1][2] + v.z * M.m[2][2];
    r.w = v.w;
    out = r;
}
inline void inverseTransformVector3(Vec3& out, const Vec3& v, const Matrix4& M)
{
    Vec3 r;
    r.x = M.m[0][0] * v.x + M.m[0][1] * v.y + M.m[0][2] * v.z;
    r.y = M.m[1][0] * v.x + M.m[1][1] * v.y + M.m[1][2] * v.z;
    r.z = M.m[2][0] * v.x + M.m[2][1] * v.y + M.m[2][2] * v.z;
    r.w = v.w;
    out = r;
}
inline void inverseTransformPoint(Vec3& out, const Vec3& p, const Matrix4& M)
{
    Vec3 d{p.x - M.m[3][0], p.y - M.m[3][1], p.z - M.m[3][2], p.w};
    inverseTransformVector3(out, d, M);
}
inline void multiplyMatrix(Matrix4& out, const Matrix4& A, const Matrix4& B)
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j] + (i == 3 ? B.m[3][j] : 0.0f);
        }
        r.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    out = r;
}
inline void invertRigid(Matrix4& out, const Matrix4& M)
{
    Matrix4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = M.m[j][i];
        r.m[i][3] = 0;
    }
    Vec3 t{M.m[3][0], M.m[3][1], M.m[3][2], 1};
    for (int j = 0; j < 3; ++j) {
        r.m[3][j] = -(t.x * M.m[j][0] + t.y * M.m[j][1] + t.z * M.m[j][2]);
    }
    r.m[3][3] = 1;
    out = r;
}

} // namespace engine
