#include "engine/world/portal.h"

#include "engine/core/math/polygon_clipper.h"
#include "engine/world/orientation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

float orient(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

float orientQ(const ScreenQuad& q, int a, int b, int c) {
    return orient(q.x[a], q.y[a], q.x[b], q.y[b], q.x[c], q.y[c]);
}

} // namespace

ScreenQuad ScreenQuad::fullScreen() {
    ScreenQuad q;
    q.setPoint(0, -1, -1);
    q.setPoint(1, -1, 1);
    q.setPoint(2, 1, 1);
    q.setPoint(3, 1, -1);
    return q;
}

void ScreenQuad::sortClockwise() {
    const float o012 = orientQ(*this, 0, 1, 2);
    const float o023 = orientQ(*this, 0, 2, 3);
    int order[4] = {0, 1, 2, 3};
    if (o012 < 0) {
        if (o023 < 0) {
            // already in order
        } else if (orientQ(*this, 1, 2, 3) > 0) {
            order[2] = 3, order[3] = 2;
        } else {
            order[1] = 3, order[2] = 1, order[3] = 2;
        }
    } else if (o023 > 0) {
        order[1] = 3, order[2] = 2, order[3] = 1;
    } else if (orientQ(*this, 0, 1, 3) >= 0) {
        order[1] = 2, order[2] = 3, order[3] = 1;
    } else {
        order[1] = 2, order[2] = 1, order[3] = 3;
    }
    ScreenQuad sorted;
    for (int i = 0; i < 4; ++i) {
        sorted.setPoint(i, x[order[i]], y[order[i]]);
    }
    *this = sorted;
}

int ScreenQuad::isConvexClockwise() const {
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4, k = (i + 2) % 4;
        const float ex = x[j] - x[i], ey = y[j] - y[i];
        const float fx = x[k] - x[j], fy = y[k] - y[j];
        if (ex * fy - ey * fx > 0) {
            return 0;
        }
    }
    return 1;
}

int ScreenQuad::contains(float px, float py) const {
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if ((x[j] - x[i]) * (py - y[i]) - (y[j] - y[i]) * (px - x[i]) > 0) {
            return 0;
        }
    }
    return 1;
}

void ScreenQuad::boundingRectangle(const float* px, const float* py, int count) {
    if (count < 1) {
        return;
    }
    float minX = px[0], maxX = px[0], minY = py[0], maxY = py[0];
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, px[i]);
        maxX = std::max(maxX, px[i]);
        minY = std::min(minY, py[i]);
        maxY = std::max(maxY, py[i]);
    }
    setPoint(0, minX, maxY);
    setPoint(1, maxX, maxY);
    setPoint(2, maxX, minY);
    setPoint(3, minX, minY);
}

void ScreenQuad::fromClipPoints(const Vec3* points) {
    for (int i = 0; i < 4; ++i) {
        setPoint(i, points[i].x, points[i].y);
    }
}

int intersectSegments2D(const float a0[2], const float a1[2], const float b0[2], const float b1[2],
                        float pointOut[2]) {
    const float den = (b1[1] - b0[1]) * (a0[0] - a1[0]) - (b1[0] - b0[0]) * (a0[1] - a1[1]);
    if (den == 0) {
        return 0;
    }
    const float s = ((b1[1] - b0[1]) * (b1[0] - a1[0]) - (b1[0] - b0[0]) * (b1[1] - a1[1])) / den;
    const float t = ((a0[0] - a1[0]) * (b1[1] - a1[1]) - (a0[1] - a1[1]) * (b1[0] - a1[0])) / den;
    if (s < 0 || s > 1 || t < 0 || t > 1) {
        return 0;
    }
    pointOut[0] = a1[0] + (a0[0] - a1[0]) * s;
    pointOut[1] = a1[1] + (a0[1] - a1[1]) * s;
    return 1;
}

int intersectScreenQuads(const ScreenQuad& a, const ScreenQuad& b, ScreenQuad& out) {
    float px[24], py[24];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (a.contains(b.x[i], b.y[i])) {
            px[n] = b.x[i], py[n++] = b.y[i];
        }
    }
    if (n == 4) {
        out = b;
        return 1;
    }
    int fromA = 0;
    for (int i = 0; i < 4; ++i) {
        if (b.contains(a.x[i], a.y[i])) {
            px[n] = a.x[i], py[n++] = a.y[i];
            ++fromA;
        }
    }
    if (fromA == 4) {
        out = a;
        return 1;
    }
    for (int i = 0; i < 4; ++i) {
        const float a0[2] = {a.x[i], a.y[i]};
        const float a1[2] = {a.x[(i + 1) % 4], a.y[(i + 1) % 4]};
        for (int j = 0; j < 4; ++j) {
            const float b0[2] = {b.x[j], b.y[j]};
            const float b1[2] = {b.x[(j + 1) % 4], b.y[(j + 1) % 4]};
            float p[2];
            if (intersectSegments2D(a0, a1, b0, b1, p)) {
                px[n] = p[0], py[n++] = p[1];
            }
        }
    }
    if (n == 0) {
        return 0;
    }
    if (n == 4) {
        for (int i = 0; i < 4; ++i) {
            out.setPoint(i, px[i], py[i]);
        }
        out.sortClockwise();
        if (out.isConvexClockwise()) {
            return 1;
        }
    }
    out.boundingRectangle(px, py, n);
    return 1;
}

int pointInsidePortalEdges(const Vec3& p, const Vec3& n, const Vec3& c0, const Vec3& c1, const Vec3& c2,
                           const Vec3& c3) {
    const Vec3* c[4] = {&c0, &c1, &c2, &c3};
    for (int i = 0; i < 4; ++i) {
        Vec3 edge, rel, cr;
        sub3(edge, *c[(i + 1) % 4], *c[i]);
        sub3(rel, p, *c[i]);
        cross3(cr, edge, rel);
        if (dot3(cr, n) < 0) {
            return 0;
        }
    }
    return 1;
}

void Portal::setup(const Vec3 cornersIn[4], int zoneAIn, int zoneBIn, int enabledIn) {
    for (int i = 0; i < 4; ++i) {
        corners[i] = cornersIn[i];
    }
    Vec3 e1, e2, cr;
    sub3(e1, corners[1], corners[0]);
    sub3(e2, corners[2], corners[0]);
    cross3(cr, e1, e2);
    normal = cr;
    normalize3(normal, cr);
    for (int i = 0; i < 4; ++i) {
        Vec3 edge, plane;
        sub3(edge, corners[(i + 1) % 4], corners[i]);
        cross3(plane, edge, normal);
        edgePlanes[i] = plane;
        normalize3(edgePlanes[i], plane);
    }
    zoneA = zoneAIn;
    zoneB = zoneBIn;
    enabled = enabledIn;
    planeDistance = dot3(normal, corners[0]);
}

int Portal::touchesSphere(const Vec3& centre, float radius, float* distanceOut) const {
    Vec3 rel;
    sub3(rel, centre, corners[0]);
    const float s = dot3(rel, normal);
    if (distanceOut != nullptr) {
        *distanceOut = std::fabs(s);
    }
    if (s > radius || s < -radius) {
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        sub3(rel, centre, corners[i]);
        if (dot3(rel, edgePlanes[i]) > radius) {
            return 0;
        }
    }
    return 1;
}

int Portal::isCrossedBySegment(const Vec3& from, const Vec3& to, Vec3* crossingOut) const {
    const float g = dot3(normal, from) - planeDistance;
    const float h = dot3(normal, to) - planeDistance;
    if (std::signbit(g) == std::signbit(h)) {
        return 0;
    }
    const float l = (planeDistance - dot3(normal, from)) / (dot3(normal, to) - dot3(normal, from));
    if (!(l >= 0 && l <= 1)) {
        return 0;
    }
    Vec3 p{from.x * (1 - l) + to.x * l, from.y * (1 - l) + to.y * l, from.z * (1 - l) + to.z * l, 1};
    if (crossingOut != nullptr) {
        *crossingOut = p;
    }
    return pointInsidePortalEdges(p, normal, corners[0], corners[1], corners[2], corners[3]);
}

int Portal::projectToScreen(ScreenQuad& quad, const SearchCamera& camera) const {
    const float d = planeDistance - dot3(normal, camera.position);
    if (std::fabs(d) < camera.nearPlane) {
        quad = ScreenQuad::fullScreen();
        return 1;
    }
    Vec3 clip[MaxClipOutput];
    int codes[4];
    for (int i = 0; i < 4; ++i) {
        transformPointHomogeneous(clip[i], Vec3{corners[i].x, corners[i].y, corners[i].z, 1},
                                  camera.viewProjection);
        codes[i] = clipOutcode(clip[i]);
    }
    int count = 4;
    if ((codes[0] | codes[1] | codes[2] | codes[3]) != 0) {
        if ((codes[0] & codes[1] & codes[2] & codes[3]) != 0) {
            return 0;
        }
        count = clipPolygon(clip, clip, 4);
        if (count == 0) {
            return 0;
        }
    }
    float px[MaxClipOutput], py[MaxClipOutput];
    for (int i = 0; i < count; ++i) {
        const float w = clip[i].w != 0 ? clip[i].w : 1e-30f;
        px[i] = clip[i].x / w;
        py[i] = clip[i].y / w;
    }
    if (count == 4 || count == 3) {
        for (int i = 0; i < 4; ++i) {
            const int from = i < count ? i : count - 1;
            quad.setPoint(i, px[from], py[from]);
        }
        quad.sortClockwise();
    } else {
        quad.boundingRectangle(px, py, count);
    }
    return 1;
}

} // namespace engine
