#include "engine/core/math/geometry.h"

#include "engine/core/math/trig_tables.h"

#include <cstring>

namespace engine {

void transformPointArray(void* dst, const void* src, const Matrix4& M, int count, std::size_t dstStride,
                         std::size_t srcStride) {
    if (srcStride == 0) srcStride = dstStride;
    auto* d = static_cast<unsigned char*>(dst);
    const auto* s = static_cast<const unsigned char*>(src);
    for (int i = 0; i < count; ++i, d += dstStride, s += srcStride) {
        float p[3];
        std::memcpy(p, s, sizeof p);
        Vec3 out;
        transformPoint(out, Vec3{p[0], p[1], p[2], 1.0f}, M);
        const float q[3] = {out.x, out.y, out.z};
        std::memcpy(d, q, sizeof q);
    }
}

void planeFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2, Vec3& normalOut, float* distanceOut) {
    Vec3 e1, e2, n;
    sub3(e1, p1, p0);
    sub3(e2, p2, p0);
    cross3(n, e1, e2);
    const float lengthSq = lengthSquared3(n);
    if (lengthSq == 0.0f) {
        n = Vec3{0, 0, 0, 1};
    } else {
        scale3(n, n, invSqrt(lengthSq));
        n.w = p1.w;
    }
    normalOut = n;
    if (distanceOut) *distanceOut = -dot3(p0, n);
}

void intersectLinePlane(const Vec3& p0, const Vec3& p1, const Vec3& a, const Vec3& b, const Vec3& c,
                        Vec3& out) {
    Vec3 u, n;
    sub3(u, p1, p0);
    float d;
    planeFromPoints(a, b, c, n, &d);
    const float nu = dot3(n, u);
    if (nu == 0.0f) {
        out = p1;
        return;
    }
    const float s = -(dot3(n, p0) + d) / nu;
    out = Vec3{p0.x + s * u.x, p0.y + s * u.y, p0.z + s * u.z, p0.w};
}

int intersectLines2D(float px, float py, float pdx, float pdy, float qx, float qy, float qdx, float qdy,
                     float* tOut, float* sOut) {
    if (!tOut || !sOut) return 0;
    const float den = pdy * qdx - pdx * qdy;
    if (den == 0.0f) {
        *tOut = 0.0f;
        return 0;
    }
    const float t = (qdx * (qy - py) + qdy * (px - qx)) / den;
    *tOut = t;
    *sOut = qdx == 0.0f ? (py + pdy * t - qy) / qdy : (px + pdx * t - qx) / qdx;
    return 1;
}

int rotateVectorAboutAxis(float angle, const Vec3& axis, const Vec3& v, Vec3* out) {
    if (!out) return 0;
    float s, c;
    fastSinCos(angle, s, c);
    Vec3 p, r, side;
    scale3(p, axis, dot3(axis, v));
    sub3(r, v, p);
    cross3(side, axis, r);
    *out = Vec3{p.x + c * r.x + s * side.x, p.y + c * r.y + s * side.y, p.z + c * r.z + s * side.z, 1.0f};
    return 1;
}

} // namespace engine
