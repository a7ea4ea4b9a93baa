#include "engine/core/math/tree_query.h"

#include "engine/core/math/intersection.h"
#include "engine/core/tests/triangle_soup.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

float randomIn(float lo, float hi) {
    return lo + (hi - lo) * platform::random15() / 32767.0f;
}
Vec3 randomPoint(float lo, float hi) {
    return Vec3{randomIn(lo, hi), randomIn(-1, 2), randomIn(lo, hi), 1};
}

Matrix4 placement(float angle, float x, float y, float z) {
    Matrix4 m;
    matrixFromAxisAngle(m, 0.6f, 0.8f, 0, std::sin(angle), std::cos(angle));
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Per-ray slots of a ray set's hits: no hit yet, and any hit is taken.
struct RaySlots {
    explicit RaySlots(int n)
        : points(static_cast<std::size_t>(n)), normals(static_cast<std::size_t>(n)),
          fractions(static_cast<std::size_t>(n), -1.0f), hitWords(static_cast<std::size_t>(n), 0),
          flags(static_cast<std::size_t>(n), 1) {
        record.points = points.data();
        record.normals = normals.data();
        record.fractions = fractions.data();
        record.hitWords = hitWords.data();
        record.flags = flags.data();
    }
    std::vector<Vec3> points, normals;
    std::vector<float> fractions;
    std::vector<std::int32_t> hitWords, flags;
    RaySetHitRecord record;
};

// A bumpy 10 x 10 grid of 200 triangles, its tree, and segments scattered over it. Every
// tree query must agree with the same test run over every leaf.
class TreeQueries : public ::testing::Test {
protected:
    void SetUp() override {
        platform::seedRandom(2024);
        const int n = 10;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                vertices.push_back(Vec3{float(x), float((x * 7 + z * 3) % 5) * 0.2f, float(z), 1});
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                const auto a = static_cast<std::uint16_t>(z * (n + 1) + x);
                const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + n + 1),
                           d = static_cast<std::uint16_t>(a + n + 2);
                indices.insert(indices.end(), {a, c, b, b, c, d}); // facing +y
            }
        }
        for (const Vec3& v : vertices)
            positions.insert(positions.end(), {v.x, v.y, v.z});
        Matrix4 frame;
        ASSERT_EQ(buildTriangleTree(triNodes, triangles, triRoot, frame, vertices.data(), indices.data(),
                                    static_cast<int>(indices.size() / 3), static_cast<int>(vertices.size())),
                  1);
        triTree = TriangleTreeView{triNodes.data(), static_cast<int>(triNodes.size()), triangles.data(),
                                   static_cast<int>(triangles.size())};
        mesh = VertexArray{positions.data(), nullptr, 0};
        std::vector<SegmentLeaf> raw;
        for (int i = 0; i < 40; ++i) {
            const Vec3 a = randomPoint(-1, 6);
            raw.push_back(
                SegmentLeaf{a, Vec3{a.x + randomIn(-1, 1), a.y + randomIn(-2, 2), a.z + randomIn(-1, 1), 1}});
        }
        ASSERT_EQ(buildSegmentTree(segNodes, segments, segRoot, IdentityMatrix4, raw.data(), 40), 1);
        segTree = SegmentTreeView{segNodes.data(), static_cast<int>(segNodes.size()), segments.data(), 40};
        queryContext() = GeometryQueryContext{};
    }
    void TearDown() override { queryContext() = GeometryQueryContext{}; }

    std::vector<Vec3> vertices;
    std::vector<float> positions;
    std::vector<std::uint16_t> indices;
    std::vector<BoxTreeNode> triNodes, segNodes;
    std::vector<MeshTriangle> triangles;
    std::vector<SegmentLeaf> segments;
    std::uint16_t triRoot = 0, segRoot = 0;
    TriangleTreeView triTree;
    SegmentTreeView segTree;
    VertexArray mesh;
};

TEST_F(TreeQueries, SphereQueriesAgreeWithEveryLeaf) {
    const Matrix4 meshPlace = placement(0.4f, 3, -1, 2);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        Vec3 local = randomPoint(-1, 11), world;
        transformPoint(world, local, meshPlace);
        const float r = randomIn(0.05f, 1.0f);
        queryContext().vertices = mesh;
        bool expected = false;
        for (const MeshTriangle& t : triangles)
            expected = expected || sphereTouchesTriangle(t, world, r, meshPlace);
        EXPECT_EQ(sphereVsTriangleTree(world, r, r * r, triRoot, triTree, meshPlace, mesh, 0) == 1, expected)
            << i;
        hits += expected;
        bool onSegment = false;
        for (const SegmentLeaf& s : segments) {
            Vec3 a, b;
            transformPoint(a, s.start, meshPlace);
            transformPoint(b, s.end, meshPlace);
            onSegment = onSegment || segmentIntersectsSphere(a, b, world, r * r);
        }
        EXPECT_EQ(sphereVsSegmentTree(world, r, r * r, segRoot, segTree, meshPlace) == 1, onSegment) << i;
    }
    EXPECT_GT(hits, 20);
    EXPECT_LT(hits, 280);
}

TEST_F(TreeQueries, OneSidedSphereRecordsTheNearestContact) {
    SphereContactRecord record;
    queryContext().sphereContacts = &record;
    const Vec3 centre{4.5f, 1.5f, 4.5f, 1};
    EXPECT_EQ(sphereVsTriangleTree(centre, 2.0f, 4.0f, triRoot, triTree, IdentityMatrix4, mesh, 1), 1);
    EXPECT_EQ(record.count, 1);
    EXPECT_GT(record.normal.y, 0.5f);
    // Far above the grid: the root box rejects it and the record stays as it was.
    SphereContactRecord untouched;
    queryContext().sphereContacts = &untouched;
    EXPECT_EQ(sphereVsTriangleTree(Vec3{5, 50, 5, 1}, 1, 1, triRoot, triTree, IdentityMatrix4, mesh, 1), 0);
    EXPECT_EQ(untouched.count, 0);
}

TEST_F(TreeQueries, BoxQueriesAgreeWithEveryLeaf) {
    const Matrix4 meshPlace = placement(-0.3f, 1, 0, -2);
    for (int i = 0; i < 200; ++i) {
        const Vec3 half{randomIn(0.1f, 1), randomIn(0.1f, 1), randomIn(0.1f, 1), 1};
        const Vec3 local = randomPoint(-1, 11);
        Vec3 world;
        transformPoint(world, local, meshPlace);
        const Matrix4 boxPlace = placement(randomIn(-3, 3), world.x, world.y, world.z);
        const Vec3 centre{0, 0, 0, 1};
        // Brute force in the box frame.
        Matrix4 inverseBox, meshToBox;
        invertRigid(inverseBox, boxPlace);
        multiplyMatrix(meshToBox, meshPlace, inverseBox);
        queryContext().vertices = mesh;
        bool expected = false;
        for (const MeshTriangle& t : triangles)
            expected = expected || triangleOverlapsBox(centre, half, t, meshToBox);
        EXPECT_EQ(boxVsTriangleTree(centre, half, boxPlace, triRoot, triTree, meshPlace, mesh) == 1, expected)
            << i;
        bool onSegment = false;
        for (const SegmentLeaf& s : segments)
            onSegment = onSegment || segmentOverlapsBox(centre, half, s.start, s.end, meshToBox);
        EXPECT_EQ(boxVsSegmentTree(centre, half, boxPlace, segRoot, segTree, meshPlace) == 1, onSegment) << i;
    }
}

TEST_F(TreeQueries, BoxHitListHoldsAtMostOneHundred) {
    std::uint16_t list[BoxHitListCapacity];
    int count = 0;
    queryContext().boxHitList = list;
    queryContext().boxHitCount = &count;
    const Vec3 half{20, 20, 20, 1};
    EXPECT_EQ(
        boxVsTriangleTree(Vec3{5, 0, 5, 1}, half, IdentityMatrix4, triRoot, triTree, IdentityMatrix4, mesh),
        1);
    EXPECT_EQ(count, BoxHitListCapacity); // all 200 overlap; the rest are not listed
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(isLeafReference(list[i]));
    count = 0;
    EXPECT_EQ(boxVsTriangleTree(Vec3{0.5f, 0, 0.5f, 1}, Vec3{0.3f, 2, 0.3f, 1}, IdentityMatrix4, triRoot,
                                triTree, IdentityMatrix4, mesh),
              1);
    EXPECT_EQ(count, 2); // the two triangles of one cell
    queryContext().boxHitList = nullptr;
    queryContext().boxHitCount = nullptr;
    EXPECT_EQ(boxVsTriangleTree(Vec3{5, 10, 5, 1}, Vec3{1, 1, 1, 1}, IdentityMatrix4, triRoot, triTree,
                                IdentityMatrix4, mesh),
              0);
}

TEST_F(TreeQueries, SegmentAndRayQueriesFindTheNearestHit) {
    const Matrix4 meshPlace = placement(0.2f, 0, 1, 0);
    for (int i = 0; i < 100; ++i) {
        const Vec3 start = randomPoint(0, 10);
        const Vec3 local[2] = {Vec3{start.x, start.y + 3, start.z, 1},
                               Vec3{start.x + randomIn(-2, 2), start.y - 3, start.z + randomIn(-2, 2), 1}};
        Vec3 segment[2];
        transformPoint(segment[0], local[0], meshPlace);
        transformPoint(segment[1], local[1], meshPlace);
        Matrix4 toMesh;
        invertRigid(toMesh, meshPlace);
        // Brute force: the nearest fraction over every triangle.
        queryContext().vertices = mesh;
        Vec3 dir;
        sub3(dir, local[1], local[0]);
        const float length = length3(dir);
        normalize3(dir, dir);
        float nearest = -1;
        for (const MeshTriangle& t : triangles)
            rayHitsTriangle(t, dir, local[0], length, nullptr, nullptr, &nearest);
        SegmentHitRecord record;
        queryContext().segmentHits = &record;
        EXPECT_EQ(segmentVsTriangleTree(segment, triRoot, triTree, toMesh, mesh) == 1, nearest >= 0) << i;
        if (nearest >= 0) {
            EXPECT_NEAR(record.bestFraction, nearest, 1e-5) << i; // frames differ by rounding
        }
        queryContext().segmentHits = nullptr;
    }
}

TEST_F(TreeQueries, RaySetsShareOneWalk) {
    const int n = 12;
    std::vector<Vec3> origins, dirs;
    std::vector<float> lengths;
    for (int i = 0; i < n; ++i) {
        origins.push_back(Vec3{randomIn(1, 9), 3, randomIn(1, 9), 1});
        Vec3 d{randomIn(-0.3f, 0.3f), -1, randomIn(-0.3f, 0.3f), 0};
        normalize3(d, d);
        dirs.push_back(d);
        lengths.push_back(i == 3 ? 0.5f : 6.0f); // ray 3 stops short of the grid
    }
    origins[5] = Vec3{4.5f, 0.4f, 4.5f, 1}; // inside the root box
    dirs[7] = Vec3{1, 0, 0, 0};             // parallel to x, above the grid
    origins[7] = Vec3{-5, 1.5f, 5, 1};
    RaySet rays{origins.data(), dirs.data(), lengths.data(), n, Vec3{5, 1.5f, 5, 1}, Vec3{10, 3, 10, 1}};
    RaySlots slots(n);
    RaySetHitRecord& result = slots.record;
    const std::vector<float>& fractions = slots.fractions;
    const std::vector<std::int32_t>& hitWords = slots.hitWords;
    ASSERT_EQ(raysVsTriangleTree(rays, triRoot, triTree, mesh, result), 1);
    queryContext().vertices = mesh;
    float best = 1.0f;
    int raysHit = 0;
    for (int i = 0; i < n; ++i) {
        float nearest = -1;
        for (const MeshTriangle& t : triangles)
            rayHitsTriangle(t, dirs[i], origins[i], lengths[i], nullptr, nullptr, &nearest);
        EXPECT_EQ(hitWords[i] != 0, nearest >= 0) << i;
        if (nearest >= 0) {
            EXPECT_FLOAT_EQ(fractions[i], nearest) << i;
            best = std::min(best, nearest);
            ++raysHit;
        }
    }
    EXPECT_EQ(hitWords[3], 0);
    EXPECT_EQ(hitWords[7], 0);
    EXPECT_FLOAT_EQ(result.bestFraction, best);
    EXPECT_GT(raysHit, 6);
    EXPECT_GE(result.count, raysHit); // every triangle hit counts, nearer or not
    RaySet tooMany = rays;
    tooMany.count = MaxRaysPerSet + 1;
    EXPECT_EQ(raysVsTriangleTree(tooMany, triRoot, triTree, mesh, result), 0);
}

TEST_F(TreeQueries, SegmentTreeAgainstTriangleTreeMatchesEveryPair) {
    const Matrix4 segPlace = placement(0.5f, 1, 0.5f, 1);
    const Matrix4 meshPlace = placement(0.1f, 0, 0, 0);
    Matrix4 inverseMesh, segToMesh;
    invertRigid(inverseMesh, meshPlace);
    multiplyMatrix(segToMesh, segPlace, inverseMesh);
    queryContext().vertices = mesh;
    int expected = 0;
    for (const SegmentLeaf& s : segments) {
        const Vec3 seg[2] = {s.start, s.end};
        Vec3 a, b, dir;
        transformPoint(a, seg[0], segToMesh);
        transformPoint(b, seg[1], segToMesh);
        sub3(dir, b, a);
        const float length = length3(dir);
        normalize3(dir, dir);
        for (const MeshTriangle& t : triangles)
            expected += rayHitsTriangle(t, dir, a, length, nullptr, nullptr, nullptr);
    }
    ASSERT_GT(expected, 0);
    Vec3 starts[64], ends[64], normals[64], points[64];
    std::int32_t flags[64];
    float fractions[64];
    std::uint16_t keys[64];
    SegmentHitRecord record;
    record.capacity = 64;
    record.entryStarts = starts;
    record.entryEnds = ends;
    record.entryNormals = normals;
    record.entryPoints = points;
    record.entryFlags = flags;
    record.entryFractions = fractions;
    record.entryKeys = keys;
    record.keyMatching = 1;
    queryContext().segmentHits = &record;
    EXPECT_EQ(segmentTreeVsTriangleTree(segRoot, triRoot, segTree, triTree, segPlace, meshPlace, 1, mesh), 1);
    // Keys are the segments' leaf references: at most one entry per segment.
    for (int i = 0; i < record.count; ++i)
        EXPECT_TRUE(isLeafReference(keys[i]));
    EXPECT_GT(record.count, 0);
    EXPECT_LE(record.count, 40);
    EXPECT_EQ(segmentTreeVsTriangleTree(segRoot, triRoot, segTree, triTree, segPlace, meshPlace, 0, mesh), 0);
}

TEST_F(TreeQueries, OneSegmentTreeAndBadReferences) {
    const SegmentLeaf one{Vec3{0, 0, 0, 1}, Vec3{2, 0, 0, 1}};
    const SegmentTreeView single{nullptr, 0, &one, 1};
    EXPECT_EQ(sphereVsSegmentTree(Vec3{1, 0.5f, 0, 1}, 1, 1, LeafReference, single, IdentityMatrix4), 1);
    EXPECT_EQ(sphereVsSegmentTree(Vec3{1, 1.5f, 0, 1}, 1, 1, LeafReference, single, IdentityMatrix4), 0);
    EXPECT_EQ(sphereVsSegmentTree(Vec3{1, 0.5f, 0, 1}, 1, 1, LeafReference | 1, single, IdentityMatrix4), 0);
    EXPECT_EQ(sphereVsSegmentTree(Vec3{1, 0.5f, 0, 1}, 1, 1, 3, single, IdentityMatrix4), 0);
}

// Segments and rays aimed exactly at the vertices of a 20,000-triangle soup: the tree must
// find the same nearest hit as the same test run over every triangle.
class VertexAimedQueries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(soup.built);
        queryContext() = GeometryQueryContext{};
    }
    void TearDown() override { queryContext() = GeometryQueryContext{}; }

    // From 10 to 60 ft away, through a vertex and 5 ft on.
    void aimedSegment(Vec3 segment[2]) {
        std::uniform_int_distribution<std::size_t> pick(0, soup.vertices.size() - 1);
        std::uniform_real_distribution<float> coordinate(-1, 1), distance(10, 60);
        const Vec3& target = soup.vertices[pick(soup.random)];
        Vec3 d{coordinate(soup.random), coordinate(soup.random), coordinate(soup.random), 0};
        normalize3(d, d);
        const float back = distance(soup.random);
        segment[0] = Vec3{target.x - back * d.x, target.y - back * d.y, target.z - back * d.z, 1};
        segment[1] = Vec3{target.x + 5 * d.x, target.y + 5 * d.y, target.z + 5 * d.z, 1};
    }
    // The nearest fraction over every triangle, computed as the tree query computes it.
    float bruteForce(const Vec3& origin, const Vec3& dir, float length) {
        queryContext().vertices = soup.vertexArray();
        float nearest = -1;
        for (const MeshTriangle& t : soup.triangles)
            rayHitsTriangle(t, dir, origin, length, nullptr, nullptr, &nearest);
        return nearest;
    }

    test::TriangleSoup soup{20000, 2025};
};

TEST_F(VertexAimedQueries, SegmentQueryFindsTheNearestHitOfEveryTriangle) {
    int disagreements = 0, hits = 0;
    for (int i = 0; i < 2000; ++i) {
        Vec3 segment[2];
        aimedSegment(segment);
        Vec3 delta, dir;
        sub3(delta, segment[1], segment[0]);
        const float length = length3(delta);
        normalize3(dir, delta);
        const float nearest = bruteForce(segment[0], dir, length);
        SegmentHitRecord record;
        queryContext().segmentHits = &record;
        const int hit =
            segmentVsTriangleTree(segment, soup.root, soup.view(), IdentityMatrix4, soup.vertexArray());
        queryContext().segmentHits = nullptr;
        hits += nearest >= 0;
        if ((hit == 1) != (nearest >= 0) || (nearest >= 0 && record.bestFraction != nearest)) ++disagreements;
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(hits, 400); // front faces of the aimed-at triangles, and those before them
}

TEST_F(VertexAimedQueries, RaySetFindsTheNearestHitOfEveryTriangle) {
    constexpr int SetSize = 64;
    int disagreements = 0;
    for (int set = 0; set < 24; ++set) {
        std::vector<Vec3> origins(SetSize), dirs(SetSize);
        std::vector<float> lengths(SetSize);
        for (int i = 0; i < SetSize; ++i) {
            Vec3 segment[2], delta;
            aimedSegment(segment);
            sub3(delta, segment[1], segment[0]);
            origins[static_cast<std::size_t>(i)] = segment[0];
            lengths[static_cast<std::size_t>(i)] = length3(delta);
            normalize3(dirs[static_cast<std::size_t>(i)], delta);
        }
        // A box around every ray.
        RaySet rays{origins.data(), dirs.data(),      lengths.data(),
                    SetSize,        Vec3{0, 0, 0, 1}, Vec3{120, 120, 120, 1}};
        RaySlots slots(SetSize);
        ASSERT_EQ(raysVsTriangleTree(rays, soup.root, soup.view(), soup.vertexArray(), slots.record), 1);
        for (std::size_t i = 0; i < SetSize; ++i) {
            const float nearest = bruteForce(origins[i], dirs[i], lengths[i]);
            if ((slots.hitWords[i] != 0) != (nearest >= 0) || (nearest >= 0 && slots.fractions[i] != nearest))
                ++disagreements;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

} // namespace
} // namespace engine
