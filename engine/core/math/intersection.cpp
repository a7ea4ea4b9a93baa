#include "engine/core/math/intersection.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace engine {

GeometryQueryContext& queryContext() {
    thread_local GeometryQueryContext context;
    return context;
}

void setBoxFrame(const Matrix4& R) {
    GeometryQueryContext& q = queryContext();
    q.boxFrame = R;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            q.absBoxFrame.m[r][c] = std::fabs(R.m[r][c]);
}

namespace {

Vec3 readVector(const void* base, int index, int packed, float packedScale) {
    if (packed) {
        std::int16_t s[3];
        std::memcpy(s, static_cast<const std::int16_t*>(base) + 3 * index, sizeof s);
        return Vec3{s[0] * packedScale, s[1] * packedScale, s[2] * packedScale, 1.0f};
    }
    float f[3];
    std::memcpy(f, static_cast<const float*>(base) + 3 * index, sizeof f);
    return Vec3{f[0], f[1], f[2], 1.0f};
}

// Packed positions are whole feet: value x (1 / 32767) x 32767.
constexpr float PackedPositionScale = (1.0f / 32767.0f) * 32767.0f;
constexpr float PackedNormalScale = 1.0f / 16384.0f;

Vec3 storedNormal(const MeshTriangle& t) {
    Vec3 n{0, 0, 0, 1};
    unpackFixedVector(n, t.normal);
    return n;
}

Vec3 fromTo(const Vec3& a, const Vec3& b) {
    Vec3 d;
    sub3(d, b, a);
    return d;
}

float component(const Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

bool hasInterpolatedNormals() {
    const GeometryQueryContext& q = queryContext();
    return q.vertices.normals != nullptr && q.normalMode != 0;
}

} // namespace

void getTriangleVertices(Vec3& v0, Vec3& v1, Vec3& v2, const MeshTriangle& t, const VertexArray& va) {
    v0 = readVector(va.positions, t.v[0], va.packed, PackedPositionScale);
    v1 = readVector(va.positions, t.v[1], va.packed, PackedPositionScale);
    v2 = readVector(va.positions, t.v[2], va.packed, PackedPositionScale);
}

void getTriangleNormals(Vec3& n0, Vec3& n1, Vec3& n2, const MeshTriangle& t, const VertexArray& va) {
    n0 = readVector(va.normals, t.v[0], va.packed, PackedNormalScale);
    n1 = readVector(va.normals, t.v[1], va.packed, PackedNormalScale);
    n2 = readVector(va.normals, t.v[2], va.packed, PackedNormalScale);
}

float pointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 d = fromTo(b, a);
    const Vec3 v = fromTo(b, p);
    const float r = dot3(d, v);
    if (r <= 0.0f) return length3(v);
    const float m = lengthSquared3(d);
    if (r >= m) return length3(fromTo(a, p));
    return safeSqrt(lengthSquared3(v) - r * r / m);
}

bool pointInMeshTriangle(const Vec3& p, const MeshTriangle& triangle) {
    Vec3 v0, v1, v2;
    getTriangleVertices(v0, v1, v2, triangle, queryContext().vertices);
    const Vec3 n = storedNormal(triangle);
    Vec3 c;
    cross3(c, fromTo(v1, v2), fromTo(v1, p));
    if (dot3(c, n) < 0.0f) return false;
    cross3(c, fromTo(v1, p), fromTo(v1, v0));
    if (dot3(c, n) < 0.0f) return false;
    cross3(c, fromTo(v2, v0), fromTo(v2, p));
    if (dot3(c, n) < 0.0f) return false;
    cross3(c, fromTo(v2, p), fromTo(v2, v1));
    return dot3(c, n) >= 0.0f;
}

bool spheresOverlap(const Vec3& c1, float r1, const Matrix4* M1, const Vec3& c2, float r2,
                    const Matrix4* M2) {
    Vec3 a = c1, b = c2;
    if (M1) transformPoint(a, c1, *M1);
    if (M2) transformPoint(b, c2, *M2);
    const float reach = r1 + r2;
    return reach * reach >= lengthSquared3(fromTo(a, b));
}

bool sphereOverlapsBox(const Vec3& centre, const Vec3& half, const Vec3& c, float r, float rSquared,
                       const Matrix4& M) {
    Vec3 local;
    inverseTransformPoint(local, c, M);
    const float d[3] = {std::fabs(local.x - centre.x), std::fabs(local.y - centre.y),
                        std::fabs(local.z - centre.z)};
    const float h[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i)
        if (d[i] - h[i] - r > 0.0f) return false;
    float outside = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float e = d[i] - minFloat(d[i], h[i]);
        outside += e * e;
    }
    return rSquared > outside;
}

bool segmentIntersectsSphere(const Vec3& a, const Vec3& b, const Vec3& c, float rSquared) {
    const Vec3 ac = fromTo(a, c);
    const float acSq = lengthSquared3(ac);
    if (acSq <= rSquared || lengthSquared3(fromTo(b, c)) <= rSquared) return true;
    const Vec3 ab = fromTo(a, b);
    Vec3 u = ab;
    normalize3(u, ab);
    const float m = dot3(u, ac);
    if (m < 0.0f || acSq - rSquared > m * m) return false;
    return lengthSquared3(ab) > m * m;
}

namespace {

// Shared by the two-sided and the one-sided sphere tests: s is the signed distance of the
// centre from the face, p its projection.
bool sphereReachesTriangle(const MeshTriangle& triangle, const Vec3& local, float r, float s, Vec3& p) {
    Vec3 v0, v1, v2;
    getTriangleVertices(v0, v1, v2, triangle, queryContext().vertices);
    const Vec3 n = storedNormal(triangle);
    p = Vec3{local.x - s * n.x, local.y - s * n.y, local.z - s * n.z, local.w};
    if (pointInMeshTriangle(p, triangle)) return true;
    return pointSegmentDistance(local, v0, v1) < r || pointSegmentDistance(local, v1, v2) < r ||
           pointSegmentDistance(local, v2, v0) < r;
}

float faceDistance(const MeshTriangle& triangle, const Vec3& local) {
    Vec3 v0, v1, v2;
    getTriangleVertices(v0, v1, v2, triangle, queryContext().vertices);
    return dot3(storedNormal(triangle), fromTo(v0, local));
}

} // namespace

bool sphereTouchesTriangle(const MeshTriangle& triangle, const Vec3& c, float r, const Matrix4& M) {
    Vec3 local;
    inverseTransformPoint(local, c, M);
    const float s = faceDistance(triangle, local);
    if (std::fabs(s) > r) return false;
    Vec3 p;
    return sphereReachesTriangle(triangle, local, r, s, p);
}

int sphereContactsTriangle(const MeshTriangle& triangle, const Vec3& c, float r, const Matrix4& M) {
    Vec3 local;
    inverseTransformPoint(local, c, M);
    const float s = faceDistance(triangle, local);
    if (s < 0.0f || s > r) return 0;
    Vec3 p;
    if (!sphereReachesTriangle(triangle, local, r, s, p)) return 0;
    SphereContactRecord* record = queryContext().sphereContacts;
    if (!record) return 1;
    if (record->count >= record->capacity) return 1;
    if (record->count > 0 && !(s < record->distance)) return 0;
    Vec3 n = storedNormal(triangle);
    normalize3(n, n);
    record->normal = n;
    record->point = p;
    record->distance = s;
    record->contactWord = 0;
    record->count = 1;
    return 1;
}

bool orientedBoxesOverlap(const Vec3& centreB, const Vec3& halfB, const Matrix4& MB, const Vec3& centreA,
                          const Vec3& halfA, const Matrix4& MA) {
    Matrix4 inverseA, R;
    invertRigid(inverseA, MA);
    multiplyMatrix(R, MB, inverseA);
    setBoxFrame(R);
    return boxesOverlapInFrame(centreA, halfA, centreB, halfB);
}

bool boxesOverlapInFrame(const Vec3& centreA, const Vec3& halfA, const Vec3& centreB, const Vec3& halfB) {
    const GeometryQueryContext& q = queryContext();
    const auto& R = q.boxFrame.m;
    const auto& AR = q.absBoxFrame.m;
    Vec3 tb;
    transformPoint(tb, centreB, q.boxFrame);
    const float t[3] = {tb.x - centreA.x, tb.y - centreA.y, tb.z - centreA.z};
    const float a[3] = {halfA.x, halfA.y, halfA.z};
    const float b[3] = {halfB.x, halfB.y, halfB.z};
    // c[i][j] = A axis i . B axis j: row j of R holds B's axis j in A's frame.
    auto c = [&](int i, int j) { return R[j][i]; };
    auto ac = [&](int i, int j) { return AR[j][i]; };

    // A's axes, in the order x, z, y.
    for (int i : {0, 2, 1}) {
        const float rb = b[0] * ac(i, 0) + b[1] * ac(i, 1) + b[2] * ac(i, 2);
        if (std::fabs(t[i]) > a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float proj = t[0] * c(0, j) + t[1] * c(1, j) + t[2] * c(2, j);
        const float ra = a[0] * ac(0, j) + a[1] * ac(1, j) + a[2] * ac(2, j);
        if (std::fabs(proj) > ra + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float proj = t[i2] * c(i1, j) - t[i1] * c(i2, j);
            const float ra = a[i1] * ac(i2, j) + a[i2] * ac(i1, j);
            const float rb = b[j1] * ac(i, j2) + b[j2] * ac(i, j1);
            if (std::fabs(proj) > ra + rb) return false;
        }
    }
    return true;
}

bool segmentOverlapsBox(const Vec3& centre, const Vec3& half, const Vec3& p, const Vec3& q,
                        const Matrix4& M) {
    Vec3 a, b;
    transformPoint(a, p, M);
    transformPoint(b, q, M);
    const Vec3 m{(a.x + b.x) * 0.5f - centre.x, (a.y + b.y) * 0.5f - centre.y, (a.z + b.z) * 0.5f - centre.z,
                 1};
    const Vec3 h{(b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f, (b.z - a.z) * 0.5f, 1};
    const float ahx = std::fabs(h.x), ahy = std::fabs(h.y), ahz = std::fabs(h.z);
    if (std::fabs(m.x) - half.x - ahx > 0.0f) return false;
    if (std::fabs(m.y) - half.y - ahy > 0.0f) return false;
    if (std::fabs(m.z) - half.z - ahz > 0.0f) return false;
    if (std::fabs(m.y * h.z - m.z * h.y) > half.y * ahz + half.z * ahy) return false;
    if (std::fabs(m.x * h.z - m.z * h.x) > half.x * ahz + half.z * ahx) return false;
    if (std::fabs(m.x * h.y - m.y * h.x) > half.x * ahy + half.y * ahx) return false;
    return true;
}

bool triangleOverlapsBox(const Vec3& centre, const Vec3& half, const MeshTriangle& triangle,
                         const Matrix4& M) {
    Vec3 w0, w1, w2;
    getTriangleVertices(w0, w1, w2, triangle, queryContext().vertices);
    Vec3 v[3];
    transformPoint(v[0], w0, M);
    transformPoint(v[1], w1, M);
    transformPoint(v[2], w2, M);
    Vec3 n;
    transformVector3(n, storedNormal(triangle), M);
    const Vec3 rel[3] = {fromTo(centre, v[0]), fromTo(centre, v[1]), fromTo(centre, v[2])};
    auto radius = [&](const Vec3& L) {
        return std::fabs(half.x * L.x) + std::fabs(half.y * L.y) + std::fabs(half.z * L.z);
    };
    if (std::fabs(dot3(n, rel[0])) > radius(n)) return false;
    auto separates = [&](const Vec3& L) {
        const float p0 = dot3(L, rel[0]), p1 = dot3(L, rel[1]), p2 = dot3(L, rel[2]);
        const float r = radius(L);
        return minFloat(minFloat(p0, p1), p2) > r || maxFloat(maxFloat(p0, p1), p2) < -r;
    };
    const Vec3 axes[3] = {UnitX, UnitY, UnitZ};
    for (const Vec3& axis : axes)
        if (separates(axis)) return false;
    Vec3 e2 = fromTo(v[1], v[2]);
    normalize3(e2, e2);
    const Vec3 edges[3] = {fromTo(v[1], v[0]), fromTo(v[2], v[0]), e2};
    for (const Vec3& e : edges) {
        for (const Vec3& axis : axes) {
            Vec3 L;
            cross3(L, axis, e);
            if (separates(L)) return false;
        }
    }
    return true;
}

namespace {

// Whether the ray's line passes through the closed triangle. Each edge is tested by the
// sign of an edge function of its two end points, taken relative to the origin and sheared
// so that the ray runs along an axis: it does not depend on the hit point or the plane, and
// two triangles that share an edge compute it from the same values with the opposite sign.
// A line through a shared edge or vertex therefore passes inside at least one of the
// triangles around it, and no ray slips through a surface without holes. Edge functions
// that come out 0 are worked again in double, where the products are exact.
bool rayPassesInside(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& dir, const Vec3& origin) {
    const float d[3] = {dir.x, dir.y, dir.z};
    int kz = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(d[a]) > std::fabs(d[kz])) kz = a;
    int kx = (kz + 1) % 3, ky = (kx + 1) % 3;
    if (d[kz] < 0.0f) std::swap(kx, ky); // keeps the winding as seen along the ray
    const float sx = d[kx] / d[kz], sy = d[ky] / d[kz];
    auto shear = [&](const Vec3& v, float& x, float& y) {
        const float p[3] = {v.x - origin.x, v.y - origin.y, v.z - origin.z};
        x = p[kx] - sx * p[kz];
        y = p[ky] - sy * p[kz];
    };
    float ax, ay, bx, by, cx, cy;
    shear(v0, ax, ay);
    shear(v1, bx, by);
    shear(v2, cx, cy);
    // Each product stands alone, so that no fused multiply-add breaks the symmetry.
    const float cxby = cx * by, cybx = cy * bx, axcy = ax * cy, aycx = ay * cx, bxay = bx * ay,
                byax = by * ax;
    double u = cxby - cybx, v = axcy - aycx, w = bxay - byax;
    if (u == 0.0 || v == 0.0 || w == 0.0) {
        u = double(cx) * double(by) - double(cy) * double(bx);
        v = double(ax) * double(cy) - double(ay) * double(cx);
        w = double(bx) * double(ay) - double(by) * double(ax);
    }
    if ((u < 0.0 || v < 0.0 || w < 0.0) && (u > 0.0 || v > 0.0 || w > 0.0)) return false;
    return u + v + w != 0.0;
}

} // namespace

int rayHitsTriangle(const MeshTriangle& triangle, const Vec3& dir, const Vec3& origin, float length,
                    Vec3* hitOut, Vec3* normalOut, float* fraction) {
    const GeometryQueryContext& q = queryContext();
    Vec3 v0, v1, v2;
    getTriangleVertices(v0, v1, v2, triangle, q.vertices);
    const Vec3 e1 = fromTo(v0, v1);
    const Vec3 e2 = fromTo(v0, v2);
    Vec3 n;
    cross3(n, e1, e2);
    normalize3(n, n);
    const float w = dot3(n, dir);
    if (!(w < 0.0f) || !(length > 0.0f)) return 0;
    const float t = dot3(n, fromTo(origin, v0)) / w;
    if (!(t >= 0.0f && t <= length)) return 0;
    const Vec3 P{origin.x + t * dir.x, origin.y + t * dir.y, origin.z + t * dir.z, 1.0f};

    if (!rayPassesInside(v0, v1, v2, dir, origin)) return 0;

    if (!fraction) return 1;
    const float f = t / length;
    if (!(f < *fraction) && !(*fraction < 0.0f)) return 1;
    *fraction = f;
    if (hitOut) *hitOut = P;
    if (normalOut) {
        if (q.vertices.normals && q.normalMode != 0) {
            Vec3 n0, n1, n2;
            getTriangleNormals(n0, n1, n2, triangle, q.vertices);
            if (q.normalMode == 1)
                interpolateNormalLinear(*normalOut, P, n, v0, v1, v2, n0, n1, n2);
            else
                interpolateNormalQuadratic(*normalOut, P, n, v0, v1, v2, n0, n1, n2);
        } else {
            *normalOut = n;
        }
    }
    return 1;
}

int segmentHitsTriangle(const MeshTriangle& triangle, const Vec3 segment[2], std::uint16_t key,
                        const Matrix4& M) {
    Vec3 start, end;
    transformPoint(start, segment[0], M);
    transformPoint(end, segment[1], M);
    const Vec3 delta = fromTo(start, end);
    const float length = length3(delta);
    Vec3 dir = delta;
    normalize3(dir, delta);
    float f = -1.0f;
    Vec3 point, normal;
    if (!rayHitsTriangle(triangle, dir, start, length, &point, &normal, &f)) return 0;

    SegmentHitRecord* r = queryContext().segmentHits;
    if (!r) return 1;
    bool bestReplaced = false;
    if (r->hasEntries()) {
        if (f < r->nearestFraction) {
            r->nearestPoint = point;
            r->nearestFraction = f;
        }
        int entry = -1;
        bool takeEntry = true;
        if (r->keyMatching && r->count > 0) {
            for (int i = 0; i < r->count; ++i) {
                if (r->entryKeys[i] == key) {
                    entry = i;
                    break;
                }
            }
            if (entry >= 0 && !(f < r->entryFractions[entry])) takeEntry = false;
        }
        bool updated = false;
        if (takeEntry && entry >= 0) {
            r->entryFlags[entry] = 0;
            r->entryFractions[entry] = f;
            r->entryPoints[entry] = point;
            r->entryNormals[entry] = normal;
            updated = true;
        } else if (takeEntry && r->count < r->capacity) {
            const int i = r->count++;
            r->entryFlags[i] = 0;
            r->entryFractions[i] = f;
            r->entryKeys[i] = key;
            r->entryStarts[i] = segment[0];
            r->entryEnds[i] = segment[1];
            r->entryPoints[i] = point;
            r->entryNormals[i] = normal;
            updated = true;
        }
        if (updated) {
            const Vec3 s = storedNormal(triangle);
            const float depth = dot3(s, Vec3{(1.0f - f) * length * dir.x, (1.0f - f) * length * dir.y,
                                             (1.0f - f) * length * dir.z, 0.0f});
            const Vec3 k{s.x * depth, s.y * depth, s.z * depth, 1.0f};
            r->minCorner = Vec3{minFloat(r->minCorner.x, k.x), minFloat(r->minCorner.y, k.y),
                                minFloat(r->minCorner.z, k.z), r->minCorner.w};
            r->maxCorner = Vec3{maxFloat(r->maxCorner.x, k.x), maxFloat(r->maxCorner.y, k.y),
                                maxFloat(r->maxCorner.z, k.z), r->maxCorner.w};
        }
        if (f <= r->bestFraction) {
            r->bestFraction = f;
            r->flags &= static_cast<std::uint8_t>(~1u);
            r->bestStart = segment[0];
            r->bestEnd = segment[1];
            r->bestPoint = point;
            r->bestNormal = normal;
            bestReplaced = true;
        }
    } else if (f < r->bestFraction) {
        r->bestFraction = f;
        r->bestNormal = normal;
        bestReplaced = true;
    }
    if (bestReplaced) {
        if (hasInterpolatedNormals())
            r->flags |= 2u;
        else
            r->flags &= static_cast<std::uint8_t>(~2u);
    }
    return 1;
}

namespace {

// Cut and chord axes of the interpolations, from the face normal.
void interpolationAxes(const Vec3& n, int& k, int& j) {
    if (std::fabs(n.x) > std::fabs(n.z)) {
        k = 2;
        j = std::fabs(n.y) > std::fabs(n.x) ? 0 : 1;
    } else {
        k = 0;
        j = std::fabs(n.y) > std::fabs(n.z) ? 2 : 1;
    }
}

Vec3 blend(const Vec3& a, const Vec3& b, float h) {
    return Vec3{(1 - h) * a.x + h * b.x, (1 - h) * a.y + h * b.y, (1 - h) * a.z + h * b.z, 1.0f};
}

// Quadratic Bezier from a to b whose middle control is the average reflected about n.
Vec3 curvedBlend(const Vec3& a, const Vec3& b, const Vec3& n, float h) {
    const Vec3 m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
    const float mn = 2.0f * dot3(m, n);
    const Vec3 c{mn * n.x - m.x, mn * n.y - m.y, mn * n.z - m.z, 1.0f};
    const float w0 = (1 - h) * (1 - h), w1 = 2 * h * (1 - h), w2 = h * h;
    return Vec3{w0 * a.x + w1 * c.x + w2 * b.x, w0 * a.y + w1 * c.y + w2 * b.y,
                w0 * a.z + w1 * c.z + w2 * b.z, 1.0f};
}

template <typename EdgeTaken, typename Blend>
void interpolateNormal(Vec3& out, const Vec3& p, const Vec3& n, const Vec3* v[3], const Vec3* vn[3],
                       EdgeTaken taken, Blend blendNormals) {
    int k, j;
    interpolationAxes(n, k, j);
    Vec3 points[2], normals[2];
    int found = 0;
    for (int e = 0; e < 3 && found < 2; ++e) {
        const Vec3& A = *v[e];
        const Vec3& B = *v[(e + 1) % 3];
        const float ak = component(A, k), bk = component(B, k), pk = component(p, k);
        if (ak == bk || !taken(ak, bk, pk)) continue;
        const float h = (pk - ak) / (bk - ak);
        points[found] = blend(A, B, h);
        normals[found] = blendNormals(*vn[e], *vn[(e + 1) % 3], h);
        ++found;
    }
    if (found == 0) {
        // p outside the triangle's slab through rounding: the face normal.
        out = n;
        normalize3(out, n);
        return;
    }
    if (found == 1) {
        // At the far vertex along the cut a half-open edge rule finds one edge only.
        out = normals[0];
        normalize3(out, normals[0]);
        return;
    }
    const float span = component(points[1], j) - component(points[0], j);
    const float g = span != 0.0f ? (component(p, j) - component(points[0], j)) / span : 0.0f;
    const Vec3 result = blendNormals(normals[0], normals[1], g);
    out = result;
    normalize3(out, result);
}

} // namespace

void interpolateNormalLinear(Vec3& out, const Vec3& p, const Vec3& n, const Vec3& v0, const Vec3& v1,
                             const Vec3& v2, const Vec3& n0, const Vec3& n1, const Vec3& n2) {
    const Vec3* v[3] = {&v0, &v1, &v2};
    const Vec3* vn[3] = {&n0, &n1, &n2};
    interpolateNormal(
        out, p, n, v, vn,
        [](float ak, float bk, float pk) { return (ak <= pk && pk <= bk) || (bk <= pk && pk <= ak); },
        [](const Vec3& a, const Vec3& b, float h) { return blend(a, b, h); });
}

void interpolateNormalQuadratic(Vec3& out, const Vec3& p, const Vec3& n, const Vec3& v0, const Vec3& v1,
                                const Vec3& v2, const Vec3& n0, const Vec3& n1, const Vec3& n2) {
    const Vec3* v[3] = {&v0, &v1, &v2};
    const Vec3* vn[3] = {&n0, &n1, &n2};
    interpolateNormal(
        out, p, n, v, vn,
        [](float ak, float bk, float pk) { return (ak <= pk && pk < bk) || (bk < pk && pk <= ak); },
        [&n](const Vec3& a, const Vec3& b, float h) { return curvedBlend(a, b, n, h); });
}

} // namespace engine
