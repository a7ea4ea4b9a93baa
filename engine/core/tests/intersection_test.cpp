#include "engine/core/math/intersection.h"

#include "engine/core/math/trig_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace engine {
namespace {

// A tiny mesh: the unit right triangle in z = 0, wound counter-clockwise seen from +z, and
// the same triangle wound the other way.
struct TriangleMesh : ::testing::Test {
    float positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    float normals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    MeshTriangle up{{0, 1, 2}, 0, {0, 0, 16384}};
    MeshTriangle down{{0, 2, 1}, 0, {0, 0, -16384}};

    void SetUp() override {
        GeometryQueryContext& q = queryContext();
        q = GeometryQueryContext{};
        q.vertices = VertexArray{positions, nullptr, 0};
    }
    void TearDown() override { queryContext() = GeometryQueryContext{}; }
};

TEST(PointSegmentDistance, Cases) {
    struct Case {
        Vec3 p, a, b;
        float expected;
    };
    const Case cases[] = {
        {{0, 1, 0, 1}, {-1, 0, 0, 1}, {1, 0, 0, 1}, 1.0f}, // above the middle
        {{3, 0, 0, 1}, {-1, 0, 0, 1}, {1, 0, 0, 1}, 2.0f}, // beyond b
        {{-4, 3, 0, 1}, {-1, 0, 0, 1}, {1, 0, 0, 1}, std::sqrt(18.0f)},
        {{1, 1, 1, 1}, {1, 1, 3, 1}, {1, 1, 3, 1}, 2.0f}, // degenerate segment
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pointSegmentDistance(c.p, c.a, c.b), c.expected, 1e-5);
}

TEST(SphereTests, SpheresTouchingCountAsOverlapping) {
    EXPECT_TRUE(spheresOverlap(Vec3{0, 0, 0, 1}, 1, nullptr, Vec3{2, 0, 0, 1}, 1, nullptr));
    EXPECT_FALSE(spheresOverlap(Vec3{0, 0, 0, 1}, 1, nullptr, Vec3{2.0001f, 0, 0, 1}, 1, nullptr));
    Matrix4 move = IdentityMatrix4;
    move.m[3][0] = 5;
    EXPECT_TRUE(spheresOverlap(Vec3{0, 0, 0, 1}, 1, &move, Vec3{6.5f, 0, 0, 1}, 1, nullptr));
}

TEST(SphereTests, SphereAgainstPlacedBox) {
    Matrix4 placement;
    matrixFromAxisAngle(placement, 0, 1, 0, 1, 0); // a quarter turn about y
    placement.m[3][0] = 10;
    const Vec3 centre{0, 0, 0, 1}, half{1, 2, 3, 1};
    // The box's local z (half 3) lies along world x.
    EXPECT_FALSE(sphereOverlapsBox(centre, half, Vec3{14, 0, 0, 1}, 1, 1, placement)); // touching
    EXPECT_TRUE(sphereOverlapsBox(centre, half, Vec3{13.999f, 0, 0, 1}, 1, 1, placement));
    EXPECT_FALSE(sphereOverlapsBox(centre, half, Vec3{10, 0, 1.5f, 1}, 0.4f, 0.16f, placement));
    // Near a corner: inside every slab, outside the rounded corner.
    EXPECT_FALSE(sphereOverlapsBox(centre, half, Vec3{13.8f, 2.8f, 1.8f, 1}, 1, 1, placement));
    EXPECT_TRUE(sphereOverlapsBox(centre, half, Vec3{13.4f, 2.4f, 1.4f, 1}, 1, 1, placement));
}

TEST(SphereTests, SegmentAgainstSphere) {
    const Vec3 c{0, 0, 0, 1};
    struct Case {
        Vec3 a, b;
        bool expected;
    };
    const Case cases[] = {
        {{0.5f, 0, 0, 1}, {9, 9, 9, 1}, true},     // start inside
        {{-5, 0.5f, 0, 1}, {5, 0.5f, 0, 1}, true}, // passes through
        {{2, 0, 0, 1}, {5, 0, 0, 1}, false},       // sphere behind the start
        {{-5, 2, 0, 1}, {5, 2, 0, 1}, false},      // passes beside
        {{-5, 0, 0, 1}, {-2, 0, 0, 1}, false},     // stops short
        {{-5, 0, 0, 1}, {-1, 0, 0, 1}, true},      // end on the surface
    };
    for (const Case& t : cases)
        EXPECT_EQ(segmentIntersectsSphere(t.a, t.b, c, 1.0f), t.expected) << t.a.x << "," << t.a.y;
}

TEST(BoxTests, CubesTouchingOverlapAndSeparatedDoNot) {
    setBoxFrame(IdentityMatrix4);
    const Vec3 half{0.5f, 0.5f, 0.5f, 1};
    EXPECT_TRUE(boxesOverlapInFrame(Vec3{0, 0, 0, 1}, half, Vec3{1, 0, 0, 1}, half));
    EXPECT_FALSE(boxesOverlapInFrame(Vec3{0, 0, 0, 1}, half, Vec3{1.0001f, 0, 0, 1}, half));
    EXPECT_FALSE(boxesOverlapInFrame(Vec3{0, 0, 0, 1}, half, Vec3{0, 0, -1.0001f, 1}, half));
}

TEST(BoxTests, PlacedBoxesThroughBothFrames) {
    const Vec3 half{0.5f, 0.5f, 0.5f, 1}, origin{0, 0, 0, 1};
    Matrix4 turned;
    matrixFromAxisAngle(turned, 0, 0, 1, 0.70710678f, 0.70710678f); // 45 degrees about z
    // B's corner points at A's face: reach 0.5 + 0.7071.
    struct Case {
        float x;
        bool expected;
    };
    const Case cases[] = {{1.2f, true}, {1.215f, false}};
    for (const Case& c : cases) {
        Matrix4 placedB = turned;
        placedB.m[3][0] = c.x;
        EXPECT_EQ(orientedBoxesOverlap(origin, half, placedB, origin, half, IdentityMatrix4), c.expected)
            << c.x;
        // The same pair the other way round tests B's axes.
        EXPECT_EQ(orientedBoxesOverlap(origin, half, IdentityMatrix4, origin, half, placedB), c.expected)
            << c.x;
    }
    // Both boxes moved together: still the same answer.
    Matrix4 a = IdentityMatrix4, b = turned;
    a.m[3][1] = 50;
    b.m[3][0] = 1.2f;
    b.m[3][1] = 50;
    EXPECT_TRUE(orientedBoxesOverlap(origin, half, b, origin, half, a));
}

TEST(BoxTests, EdgeAgainstEdgeNeedsTheCrossAxes) {
    // B turned 45 degrees about x and then 45 about y: its edge faces A's edge. Placed along
    // the diagonal of A's x-y edge, only a cross axis separates the two.
    Matrix4 rx, ry, r;
    matrixFromAxisAngle(rx, 1, 0, 0, 0.70710678f, 0.70710678f);
    matrixFromAxisAngle(ry, 0, 1, 0, 0.70710678f, 0.70710678f);
    multiplyMatrix(r, rx, ry);
    const Vec3 half{0.5f, 0.5f, 0.5f, 1}, origin{0, 0, 0, 1};
    int separatedCount = 0;
    for (float d = 0.9f; d < 2.0f; d += 0.01f) {
        Matrix4 placed = r;
        placed.m[3][0] = d;
        placed.m[3][1] = d;
        const bool overlap = orientedBoxesOverlap(origin, half, placed, origin, half, IdentityMatrix4);
        // Monotone in the distance: once apart, always apart.
        if (!overlap)
            ++separatedCount;
        else
            EXPECT_EQ(separatedCount, 0) << d;
    }
    EXPECT_GT(separatedCount, 0);
}

TEST(BoxTests, SegmentAgainstBox) {
    const Vec3 centre{0, 0, 0, 1}, half{1, 1, 1, 1};
    struct Case {
        Vec3 p, q;
        bool expected;
    };
    const Case cases[] = {
        {{-3, 0, 0, 1}, {3, 0, 0, 1}, true},
        {{-3, 2, 0, 1}, {3, 2, 0, 1}, false},
        {{0.5f, 0.5f, 0.5f, 1}, {0.6f, 0.6f, 0.6f, 1}, true}, // wholly inside
        {{1.5f, 0, 3, 1}, {3, 0, 1.5f, 1}, false},            // beside a corner: a cross axis
        {{0, 0, 1.5f, 1}, {1.5f, 0, 0, 1}, true},             // cuts the corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentOverlapsBox(centre, half, c.p, c.q, IdentityMatrix4), c.expected);
    Matrix4 shift = IdentityMatrix4;
    shift.m[3][1] = -2; // takes the second segment into the box frame
    EXPECT_TRUE(segmentOverlapsBox(centre, half, cases[1].p, cases[1].q, shift));
}

TEST_F(TriangleMesh, TriangleAgainstBox) {
    const Vec3 half{1, 1, 1, 1};
    // The triangle lies in the box's z = 1 face plane.
    EXPECT_TRUE(triangleOverlapsBox(Vec3{0.2f, 0.2f, -1, 1}, half, up, IdentityMatrix4));
    EXPECT_FALSE(triangleOverlapsBox(Vec3{0.2f, 0.2f, -1.01f, 1}, half, up, IdentityMatrix4));
    EXPECT_TRUE(
        triangleOverlapsBox(Vec3{0.1f, 0.1f, 0, 1}, Vec3{0.05f, 0.05f, 0.05f, 1}, up, IdentityMatrix4));
    // Off the hypotenuse: only an edge axis separates.
    EXPECT_FALSE(triangleOverlapsBox(Vec3{0.8f, 0.8f, 0, 1}, Vec3{0.2f, 0.2f, 0.2f, 1}, up, IdentityMatrix4));
    EXPECT_TRUE(triangleOverlapsBox(Vec3{0.6f, 0.6f, 0, 1}, Vec3{0.2f, 0.2f, 0.2f, 1}, up, IdentityMatrix4));
    Matrix4 lift = IdentityMatrix4;
    lift.m[3][2] = 5;
    EXPECT_TRUE(triangleOverlapsBox(Vec3{0.2f, 0.2f, 5, 1}, Vec3{0.1f, 0.1f, 0.1f, 1}, up, lift));
}

TEST_F(TriangleMesh, RayHitsTheDocumentedExample) {
    Vec3 hit, normal;
    float fraction = -1;
    const Vec3 down3{0, 0, -1, 0};
    ASSERT_EQ(rayHitsTriangle(up, down3, Vec3{0.25f, 0.25f, 1, 1}, 2, &hit, &normal, &fraction), 1);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    EXPECT_FLOAT_EQ(hit.x, 0.25f);
    EXPECT_FLOAT_EQ(hit.z, 0.0f);
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
    EXPECT_EQ(rayHitsTriangle(down, down3, Vec3{0.25f, 0.25f, 1, 1}, 2, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(rayHitsTriangle(up, down3, Vec3{0.25f, 0.25f, 1, 1}, 0.5f, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(rayHitsTriangle(up, down3, Vec3{0.25f, 0.25f, 1, 1}, 0.0f, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(rayHitsTriangle(up, Vec3{1, 0, 0, 0}, Vec3{-1, 0.2f, 0, 1}, 5, nullptr, nullptr, nullptr), 0);
}

TEST_F(TriangleMesh, RaysThroughVerticesAndEdgesHit) {
    struct Case {
        float x, y;
        bool expected;
    };
    const Case cases[] = {
        {0, 0, true},          {1, 0, true},           {0, 1, true},    // the three vertices
        {0.5f, 0.5f, true},    {0.5f, 0, true},        {0, 0.5f, true}, // the three edges
        {0.501f, 0.5f, false}, {-0.001f, 0.3f, false}, {0.3f, -0.001f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            rayHitsTriangle(up, Vec3{0, 0, -1, 0}, Vec3{c.x, c.y, 1, 1}, 2, nullptr, nullptr, nullptr) == 1,
            c.expected)
            << c.x << "," << c.y;
    }
}

// A bumpy 24 x 24 grid of 2 ft cells with shared vertices, its faces up. Rays from tens of
// feet away aimed exactly at an inner vertex, or at a point of an inner edge, must hit one
// of the triangles around it: a surface without holes lets no ray through.
TEST(WatertightMesh, RaysAtSharedVerticesAndEdgesNeverSlipThrough) {
    constexpr int n = 24;
    std::vector<float> positions;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            positions.insert(
                positions.end(),
                {60.0f + 2.0f * x, 0.6f * std::sin(0.7f * x) * std::cos(0.45f * z), -40.0f + 2.0f * z});
    std::vector<MeshTriangle> triangles;
    auto at = [](int x, int z) { return static_cast<std::uint16_t>(z * (n + 1) + x); };
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // Alternate diagonals, so vertices are shared by four to eight triangles.
            const bool flip = (x + z) % 2 == 1;
            const std::uint16_t a = at(x, z), b = at(x + 1, z), c = at(x, z + 1), d = at(x + 1, z + 1);
            if (flip) {
                triangles.push_back({{a, c, b}, 0, {}});
                triangles.push_back({{b, c, d}, 0, {}});
            } else {
                triangles.push_back({{a, c, d}, 0, {}});
                triangles.push_back({{a, d, b}, 0, {}});
            }
        }
    }
    auto vertex = [&](int x, int z) {
        const float* p = &positions[3 * static_cast<std::size_t>(at(x, z))];
        return Vec3{p[0], p[1], p[2], 1};
    };
    queryContext() = GeometryQueryContext{};
    queryContext().vertices = VertexArray{positions.data(), nullptr, 0};
    std::mt19937 random(24);
    std::uniform_int_distribution<int> inner(1, n - 1);
    std::uniform_real_distribution<float> unit(0, 1), spread(-1, 1), distance(20, 80);
    auto missesFrom = [&](const Vec3& target) {
        // Anywhere in the upper half-space, down to 20 degrees above the horizon.
        Vec3 d{spread(random), -(0.35f + unit(random)), spread(random), 0};
        normalize3(d, d);
        const float back = distance(random);
        const Vec3 origin{target.x - back * d.x, target.y - back * d.y, target.z - back * d.z, 1};
        for (const MeshTriangle& t : triangles)
            if (rayHitsTriangle(t, d, origin, back + 1.0f, nullptr, nullptr, nullptr)) return 0;
        return 1;
    };
    int vertexMisses = 0, edgeMisses = 0;
    for (int i = 0; i < 4000; ++i)
        vertexMisses += missesFrom(vertex(inner(random), inner(random)));
    for (int i = 0; i < 4000; ++i) {
        // A row, a column or a cell's diagonal, from an inner vertex.
        const int x = inner(random), z = inner(random), kind = i % 3;
        const bool flipped = (x + z) % 2 == 1;
        const Vec3 a = kind == 2 && flipped ? vertex(x + 1, z) : vertex(x, z);
        const Vec3 b = kind == 0   ? vertex(x + 1, z)
                       : kind == 1 ? vertex(x, z + 1)
                                   : (flipped ? vertex(x, z + 1) : vertex(x + 1, z + 1));
        const float s = unit(random);
        edgeMisses +=
            missesFrom(Vec3{a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z), 1});
    }
    queryContext() = GeometryQueryContext{};
    EXPECT_EQ(vertexMisses, 0);
    EXPECT_EQ(edgeMisses, 0);
}

TEST_F(TriangleMesh, StoredFractionOnlyTakesNearerHits) {
    Vec3 hit{7, 7, 7, 7}, normal{7, 7, 7, 7};
    float fraction = 0.3f;
    EXPECT_EQ(rayHitsTriangle(up, Vec3{0, 0, -1, 0}, Vec3{0.25f, 0.25f, 1, 1}, 2, &hit, &normal, &fraction),
              1);
    EXPECT_EQ(fraction, 0.3f);
    EXPECT_EQ(hit.x, 7);
    EXPECT_EQ(normal.x, 7);
    fraction = 0.6f;
    EXPECT_EQ(rayHitsTriangle(up, Vec3{0, 0, -1, 0}, Vec3{0.25f, 0.25f, 1, 1}, 2, &hit, &normal, &fraction),
              1);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
}

TEST_F(TriangleMesh, InterpolatedNormalsFollowTheVertexNormals) {
    // Tilted vertex normals; the flat mode ignores them.
    float tilted[3][3] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, 0.6f, 0.8f}};
    queryContext().vertices.normals = tilted;
    struct Case {
        int mode;
        float x, y;
        Vec3 expected;
    };
    const Case cases[] = {
        {0, 0.9f, 0.05f, {0, 0, 1, 1}},      {1, 1.0f, 0.0f, {0.6f, 0, 0.8f, 1}},
        {2, 1.0f, 0.0f, {0.6f, 0, 0.8f, 1}}, {1, 0.0f, 1.0f, {0, 0.6f, 0.8f, 1}},
        {1, 0.0f, 0.0f, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        queryContext().normalMode = c.mode;
        Vec3 hit, normal;
        float fraction = -1;
        ASSERT_EQ(rayHitsTriangle(up, Vec3{0, 0, -1, 0}, Vec3{c.x, c.y, 1, 1}, 2, &hit, &normal, &fraction),
                  1);
        EXPECT_NEAR(normal.x, c.expected.x, 1e-4) << c.mode << " " << c.x << "," << c.y;
        EXPECT_NEAR(normal.y, c.expected.y, 1e-4) << c.mode << " " << c.x << "," << c.y;
        EXPECT_NEAR(normal.z, c.expected.z, 1e-4) << c.mode << " " << c.x << "," << c.y;
    }
}

TEST(NormalInterpolation, MidpointsAndUnitLength) {
    const Vec3 v0{0, 0, 0, 1}, v1{1, 0, 0, 1}, v2{0, 1, 0, 1}, n{0, 0, 1, 1};
    const Vec3 n0{0, 0, 1, 1}, n1{0.6f, 0, 0.8f, 1}, n2{0, 0.6f, 0.8f, 1};
    Vec3 linear, quadratic;
    interpolateNormalLinear(linear, Vec3{0.5f, 0, 0, 1}, n, v0, v1, v2, n0, n1, n2);
    EXPECT_NEAR(linear.x, 0.3f / std::sqrt(0.09f + 0.81f), 1e-4);
    interpolateNormalQuadratic(quadratic, Vec3{0.3f, 0.3f, 0, 1}, n, v0, v1, v2, n0, n1, n2);
    EXPECT_NEAR(length3(quadratic), 1.0f, 1e-5);
    // The middle control reflects the edge average about the face normal, so the curve
    // passes the face normal halfway along an edge.
    interpolateNormalQuadratic(quadratic, Vec3{0.5f, 0, 0, 1}, n, v0, v1, v2, n0, n1, n2);
    EXPECT_NEAR(quadratic.z, 1.0f, 1e-5);
    interpolateNormalQuadratic(quadratic, Vec3{0, 0, 0, 1}, n, v0, v1, v2, n0, n1, n2);
    EXPECT_NEAR(quadratic.z, 1.0f, 1e-5);
    // A point outside the slab falls back to the face normal.
    interpolateNormalLinear(linear, Vec3{5, 5, 0, 1}, Vec3{0, 0, 2, 1}, v0, v1, v2, n0, n1, n2);
    EXPECT_NEAR(linear.z, 1.0f, 1e-6);
}

TEST_F(TriangleMesh, SphereTouchAndOneSidedContact) {
    struct Case {
        Vec3 c;
        float r;
        bool touches, contacts;
    };
    const Case cases[] = {
        {{0.2f, 0.2f, 0.5f, 1}, 0.5f, true, true}, // exactly at r from the face
        {{0.2f, 0.2f, 0.51f, 1}, 0.5f, false, false},
        {{0.2f, 0.2f, -0.3f, 1}, 0.5f, true, false}, // behind the face
        {{-0.5f, 0.3f, 0, 1}, 0.5f, false, false},   // exactly at r from an edge
        {{-0.4f, 0.3f, 0.1f, 1}, 0.5f, true, true},  // reaches an edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sphereTouchesTriangle(up, c.c, c.r, IdentityMatrix4), c.touches) << c.c.x << "," << c.c.z;
        EXPECT_EQ(sphereContactsTriangle(up, c.c, c.r, IdentityMatrix4) == 1, c.contacts)
            << c.c.x << "," << c.c.z;
    }
}

TEST_F(TriangleMesh, SphereContactKeepsTheNearest) {
    SphereContactRecord record;
    queryContext().sphereContacts = &record;
    EXPECT_EQ(sphereContactsTriangle(up, Vec3{0.2f, 0.2f, 0.4f, 1}, 0.5f, IdentityMatrix4), 1);
    EXPECT_EQ(record.count, 1);
    EXPECT_FLOAT_EQ(record.distance, 0.4f);
    EXPECT_FLOAT_EQ(record.point.z, 0.0f);
    EXPECT_FLOAT_EQ(record.normal.z, 1.0f);
    EXPECT_EQ(sphereContactsTriangle(up, Vec3{0.2f, 0.2f, 0.45f, 1}, 0.5f, IdentityMatrix4), 0); // not nearer
    EXPECT_FLOAT_EQ(record.distance, 0.4f);
    EXPECT_EQ(sphereContactsTriangle(up, Vec3{0.1f, 0.1f, 0.2f, 1}, 0.5f, IdentityMatrix4), 1);
    EXPECT_FLOAT_EQ(record.distance, 0.2f);
    record.capacity = 0; // full: contact reported, nothing recorded
    EXPECT_EQ(sphereContactsTriangle(up, Vec3{0.1f, 0.1f, 0.1f, 1}, 0.5f, IdentityMatrix4), 1);
    EXPECT_FLOAT_EQ(record.distance, 0.2f);
}

TEST_F(TriangleMesh, SegmentHitsAreRecordedPerKeyAndBest) {
    Vec3 starts[2], ends[2], normals[2], points[2];
    std::int32_t flags[2] = {9, 9};
    float fractions[2];
    std::uint16_t keys[2];
    SegmentHitRecord r;
    r.capacity = 2;
    r.entryStarts = starts;
    r.entryEnds = ends;
    r.entryNormals = normals;
    r.entryPoints = points;
    r.entryFlags = flags;
    r.entryFractions = fractions;
    r.entryKeys = keys;
    r.keyMatching = 1;
    r.flags = 3;
    queryContext().segmentHits = &r;
    const Vec3 seg1[2] = {{0.2f, 0.2f, 1, 1}, {0.2f, 0.2f, -1, 1}};
    const Vec3 seg1Nearer[2] = {{0.2f, 0.2f, 0.5f, 1}, {0.2f, 0.2f, -1.5f, 1}};
    const Vec3 seg2[2] = {{0.1f, 0.1f, 3, 1}, {0.1f, 0.1f, -1, 1}};
    const Vec3 miss[2] = {{5, 5, 1, 1}, {5, 5, -1, 1}};
    EXPECT_EQ(segmentHitsTriangle(up, miss, 1, IdentityMatrix4), 0);
    EXPECT_EQ(segmentHitsTriangle(up, seg1, 1, IdentityMatrix4), 1);
    EXPECT_EQ(r.count, 1);
    EXPECT_FLOAT_EQ(fractions[0], 0.5f);
    EXPECT_EQ(flags[0], 0);
    EXPECT_FLOAT_EQ(r.bestFraction, 0.5f);
    EXPECT_EQ(r.flags, 0);                 // bits 0 and 1 cleared: flat normals
    EXPECT_FLOAT_EQ(r.minCorner.z, -1.0f); // penetration n (n . (1 - f) length dir)
    EXPECT_FLOAT_EQ(r.maxCorner.z, 0.0f);
    EXPECT_EQ(segmentHitsTriangle(up, seg2, 2, IdentityMatrix4), 1); // fraction 0.75: a second entry
    EXPECT_EQ(r.count, 2);
    EXPECT_FLOAT_EQ(r.bestFraction, 0.5f);
    EXPECT_FLOAT_EQ(r.minCorner.z, -1.0f);
    queryContext().normalMode = 1;
    float vertexNormals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    queryContext().vertices.normals = vertexNormals;
    EXPECT_EQ(segmentHitsTriangle(up, seg1Nearer, 1, IdentityMatrix4), 1); // same key, nearer: updated
    EXPECT_EQ(r.count, 2);
    EXPECT_FLOAT_EQ(fractions[0], 0.25f);
    EXPECT_FLOAT_EQ(r.bestFraction, 0.25f);
    EXPECT_EQ(r.flags, 2);
    EXPECT_FLOAT_EQ(r.bestStart.z, 0.5f);
    EXPECT_FLOAT_EQ(r.nearestFraction, 0.25f);

    SegmentHitRecord simple;
    queryContext().segmentHits = &simple;
    EXPECT_EQ(segmentHitsTriangle(up, seg2, 0, IdentityMatrix4), 1);
    EXPECT_FLOAT_EQ(simple.bestFraction, 0.75f);
    EXPECT_FLOAT_EQ(simple.bestNormal.z, 1.0f);
}

TEST(VertexArrays, PackedPositionsAndNormals) {
    const std::int16_t positions[2][3] = {{1, -2, 3}, {100, 0, -7}};
    const std::int16_t normals[2][3] = {{16384, 0, 0}, {0, -8192, 0}};
    const MeshTriangle t{{1, 0, 1}, 0, {}};
    Vec3 a, b, c;
    getTriangleVertices(a, b, c, t, VertexArray{positions, normals, 1});
    EXPECT_FLOAT_EQ(a.x, 100);
    EXPECT_FLOAT_EQ(b.y, -2);
    EXPECT_EQ(a.w, 1.0f);
    getTriangleNormals(a, b, c, t, VertexArray{positions, normals, 1});
    EXPECT_FLOAT_EQ(a.y, -0.5f);
    EXPECT_FLOAT_EQ(b.x, 1.0f);
}

} // namespace
} // namespace engine
