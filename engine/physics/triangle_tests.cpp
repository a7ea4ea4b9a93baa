#include "engine/physics/triangle_tests.h"

#include "engine/core/math/intersection.h"

#include <cmath>

namespace engine {

namespace {

Vec3 faceNormal(const Vec3& t0, const Vec3& t1, const Vec3& t2) {
    Vec3 e1, e2, n;
    sub3(e1, t1, t0);
    sub3(e2, t2, t0);
    cross3(n, e1, e2);
    n.w = 0;
    normalize3(n, n);
    return n;
}

bool edgeInside(const Vec3& from, const Vec3& to, const Vec3& point, const Vec3& n) {
    Vec3 edge, rel, c;
    sub3(edge, to, from);
    sub3(rel, point, from);
    cross3(c, edge, rel);
    return dot3(c, n) >= 0;
}

} // namespace

int pointInTriangle(const Vec3& point, const Vec3& n, const Vec3& t0, const Vec3& t1, const Vec3& t2) {
    return edgeInside(t0, t1, point, n) && edgeInside(t1, t2, point, n) && edgeInside(t2, t0, point, n) ? 1
                                                                                                        : 0;
}

int sphereTriangleContact(const Vec3& t0, const Vec3& t1, const Vec3& t2, const Vec3& centre, float radius,
                          Vec3* outPoint, Vec3* outNormal, float* outDepth) {
    const Vec3 n = faceNormal(t0, t1, t2);
    Vec3 rel;
    sub3(rel, centre, t0);
    const float depth = dot3(rel, n);
    if (!(depth >= 0 && depth <= radius)) {
        return 0;
    }
    const Vec3 point{centre.x - n.x * depth, centre.y - n.y * depth, centre.z - n.z * depth, 1};
    const bool touches =
        pointInTriangle(point, n, t0, t1, t2) != 0 || pointSegmentDistance(centre, t0, t1) < radius ||
        pointSegmentDistance(centre, t1, t2) < radius || pointSegmentDistance(centre, t2, t0) < radius;
    if (!touches) {
        return 0;
    }
    if (outPoint != nullptr) {
        *outPoint = point;
    }
    if (outNormal != nullptr) {
        *outNormal = n;
    }
    if (outDepth != nullptr) {
        *outDepth = depth;
    }
    return 1;
}

int sphereNearTriangle(const Vec3& centre, float radius, const Vec3& t0, const Vec3& t1, const Vec3& t2) {
    if (pointSegmentDistance(centre, t0, t1) < radius || pointSegmentDistance(centre, t1, t2) < radius ||
        pointSegmentDistance(centre, t2, t0) < radius) {
        return 1;
    }
    return pointInTriangle(centre, faceNormal(t0, t1, t2), t0, t1, t2);
}

int segmentTriangleHit(const Vec3& t0, const Vec3& t1, const Vec3& t2, const Vec3& d, const Vec3& start,
                       float length, Vec3* outPoint, Vec3* outNormal, float* ioFraction) {
    const Vec3 n = faceNormal(t0, t1, t2);
    const float facing = dot3(n, d);
    if (!(facing < 0) || !(length > 0)) {
        return 0;
    }
    Vec3 toPlane;
    sub3(toPlane, t0, start);
    const float t = dot3(n, toPlane) / facing;
    if (!(t >= 0 && t <= length)) {
        return 0;
    }
    const Vec3 point{start.x + d.x * t, start.y + d.y * t, start.z + d.z * t, 1};
    // Work in the two coordinates left after dropping n's largest axis.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    auto pick = [&](const Vec3& v, float& a, float& b) {
        if (ax >= ay && ax >= az) {
            a = v.y, b = v.z;
        } else if (ay >= az) {
            a = v.z, b = v.x;
        } else {
            a = v.y, b = v.x;
        }
    };
    Vec3 p0, e, q;
    sub3(p0, point, t0); // t0 + L (point - t0)
    sub3(e, t2, t1);     // t1 + N (t2 - t1)
    sub3(q, t1, t0);
    float pa, pb, ea, eb, qa, qb;
    pick(p0, pa, pb);
    pick(e, ea, eb);
    pick(q, qa, qb);
    // On t0 itself there is no line from t0 through the point: the corner is inside.
    if (pa != 0 || pb != 0) {
        const float det = eb * pa - pb * ea;
        if (det == 0) {
            return 0;
        }
        const float L = (eb * qa - qb * ea) / det;
        if (L < 1) {
            return 0;
        }
        const float N = ea * ea < eb * eb ? (L * pb - qb) / eb : (L * pa - qa) / ea;
        if (!(N >= 0 && N <= 1)) {
            return 0;
        }
    }
    if (ioFraction == nullptr) {
        return 0;
    }
    const float f = t / length;
    if (!(f < *ioFraction) && !(*ioFraction < 0)) {
        return 0;
    }
    *ioFraction = f;
    if (outPoint != nullptr) {
        *outPoint = point;
    }
    if (outNormal != nullptr) {
        *outNormal = n;
    }
    return 1;
}

} // namespace engine
