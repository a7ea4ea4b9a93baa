#include "engine/core/math/box_tree.h"

#include "engine/core/tests/triangle_soup.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>

namespace engine {
namespace {

SegmentLeaf segmentAt(float x, float y = 0, float length = 0.2f) {
    return SegmentLeaf{Vec3{x, y, 0, 1}, Vec3{x + length, y, 0, 1}};
}

TEST(SegmentTree, FourSegmentsNumberNodesInPreorderAndLeavesLeftToRight) {
    const SegmentLeaf segments[] = {segmentAt(0), segmentAt(1), segmentAt(2), segmentAt(3)};
    std::vector<BoxTreeNode> nodes;
    std::vector<SegmentLeaf> leaves;
    std::uint16_t root = 0xffff;
    ASSERT_EQ(buildSegmentTree(nodes, leaves, root, IdentityMatrix4, segments, 4), 1);
    ASSERT_EQ(nodes.size(), 3u);
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(root, 0);
    EXPECT_EQ(nodes[0].left, 1);
    EXPECT_EQ(nodes[0].right, 2);
    EXPECT_EQ(nodes[1].left, 0x8000);
    EXPECT_EQ(nodes[1].right, 0x8001);
    EXPECT_EQ(nodes[2].left, 0x8002);
    EXPECT_EQ(nodes[2].right, 0x8003);
    // Centres above the split go first, so the leaves run from high x to low.
    EXPECT_FLOAT_EQ(leaves[0].start.x, 3);
    EXPECT_FLOAT_EQ(leaves[3].start.x, 0);
    EXPECT_FLOAT_EQ(nodes[0].centre.x, 1.6f);
    EXPECT_FLOAT_EQ(nodes[0].half.x, 1.6f);
    EXPECT_FLOAT_EQ(nodes[0].volume, 3.2f * 0.01f * 0.01f);
    EXPECT_EQ(checkBoxTree(nodes.data(), 3, 4, root), 1);
}

TEST(SegmentTree, OneSegmentIsALeafRoot) {
    const SegmentLeaf one[] = {segmentAt(5)};
    std::vector<BoxTreeNode> nodes;
    std::vector<SegmentLeaf> leaves;
    std::uint16_t root = 0;
    ASSERT_EQ(buildSegmentTree(nodes, leaves, root, IdentityMatrix4, one, 1), 1);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(root, LeafReference);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(buildSegmentTree(nodes, leaves, root, IdentityMatrix4, one, 0), 0);
}

TEST(SegmentTree, SegmentsWithOneMidpointSplitByCount) {
    const SegmentLeaf segments[] = {{{-1, 0, 0, 1}, {1, 0, 0, 1}}, {{0, -1, 0, 1}, {0, 1, 0, 1}}};
    std::vector<BoxTreeNode> nodes;
    std::vector<SegmentLeaf> leaves;
    std::uint16_t root;
    ASSERT_EQ(buildSegmentTree(nodes, leaves, root, IdentityMatrix4, segments, 2), 1);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].left, 0x8000);
    EXPECT_EQ(nodes[0].right, 0x8001);
    EXPECT_FLOAT_EQ(leaves[0].end.x, 1); // input order kept
    EXPECT_FLOAT_EQ(leaves[1].end.y, 1);
}

TEST(SegmentTree, CollinearSegmentsSplitAlongTheirLine) {
    const SegmentLeaf segments[] = {segmentAt(0, 0, 1), segmentAt(4, 0, 1), segmentAt(8, 0, 1)};
    std::vector<BoxTreeNode> nodes;
    std::vector<SegmentLeaf> leaves;
    std::uint16_t root;
    ASSERT_EQ(buildSegmentTree(nodes, leaves, root, IdentityMatrix4, segments, 3), 1);
    ASSERT_EQ(nodes.size(), 2u);
    for (const BoxTreeNode& n : nodes)
        EXPECT_GT(n.volume, 0.0f);
    EXPECT_EQ(nodes[0].half.y, 0.0f);
}

TEST(SegmentTree, SegmentsAreTakenIntoTheShapeFrame) {
    const SegmentLeaf segments[] = {segmentAt(10), segmentAt(12)};
    Matrix4 placement = IdentityMatrix4;
    placement.m[3][0] = 10;
    std::vector<BoxTreeNode> nodes;
    std::vector<SegmentLeaf> leaves;
    std::uint16_t root;
    ASSERT_EQ(buildSegmentTree(nodes, leaves, root, placement, segments, 2), 1);
    EXPECT_FLOAT_EQ(leaves[1].start.x, 0.0f);
    EXPECT_FLOAT_EQ(nodes[0].centre.x, 1.1f);
}

// A bumpy grid of triangles.
struct Grid {
    std::vector<Vec3> vertices;
    std::vector<std::uint16_t> indices;
    explicit Grid(int n) {
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                vertices.push_back(Vec3{float(x), float((x * 7 + z * 3) % 5) * 0.1f, float(z), 1});
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                const auto a = static_cast<std::uint16_t>(z * (n + 1) + x);
                const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + n + 1),
                           d = static_cast<std::uint16_t>(a + n + 2);
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        }
    }
    int count() const { return static_cast<int>(indices.size() / 3); }
};

bool boxContains(const BoxTreeNode& outer, const Vec3& p) {
    const float e = 1e-4f;
    return std::abs(p.x - outer.centre.x) <= outer.half.x + e &&
           std::abs(p.y - outer.centre.y) <= outer.half.y + e &&
           std::abs(p.z - outer.centre.z) <= outer.half.z + e;
}

void checkSubtree(const std::vector<BoxTreeNode>& nodes, const std::vector<MeshTriangle>& tris, const Grid& g,
                  std::uint16_t ref, const BoxTreeNode* parent, std::set<int>& seen) {
    if (isLeafReference(ref)) {
        const int i = referenceIndex(ref);
        EXPECT_TRUE(seen.insert(i).second);
        if (parent) {
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(boxContains(*parent, g.vertices[tris[i].v[k]]));
        }
        return;
    }
    const BoxTreeNode& n = nodes[ref];
    if (!isLeafReference(n.left)) {
        EXPECT_EQ(n.left, ref + 1);
    }
    checkSubtree(nodes, tris, g, n.left, &n, seen);
    checkSubtree(nodes, tris, g, n.right, &n, seen);
}

TEST(TriangleTree, EveryTriangleOnceInsideEveryBoxAbove) {
    const Grid g(12);
    std::vector<BoxTreeNode> nodes;
    std::vector<MeshTriangle> tris;
    std::uint16_t root;
    Matrix4 frame{};
    ASSERT_EQ(buildTriangleTree(nodes, tris, root, frame, g.vertices.data(), g.indices.data(), g.count(),
                                static_cast<int>(g.vertices.size())),
              1);
    EXPECT_EQ(root, 0);
    EXPECT_EQ(static_cast<int>(nodes.size()), g.count() - 1);
    EXPECT_EQ(frame.m[1][1], 1.0f);
    std::set<int> seen;
    checkSubtree(nodes, tris, g, root, nullptr, seen);
    EXPECT_EQ(static_cast<int>(seen.size()), g.count());
    EXPECT_EQ(checkBoxTree(nodes.data(), static_cast<int>(nodes.size()), g.count(), root), 1);
}

// Exactly, as the queries test it in float: no vertex of a leaf may lie outside a box above
// it, or a query aimed at that vertex is pruned before it reaches the triangle.
int verticesOutside(const test::TriangleSoup& soup, std::uint16_t ref,
                    std::vector<const BoxTreeNode*>& above) {
    if (isLeafReference(ref)) {
        int outside = 0;
        const MeshTriangle& t = soup.triangles[static_cast<std::size_t>(referenceIndex(ref))];
        for (int k = 0; k < 3; ++k) {
            const Vec3& v = soup.vertices[t.v[k]];
            for (const BoxTreeNode* box : above) {
                const float p[3] = {v.x, v.y, v.z}, c[3] = {box->centre.x, box->centre.y, box->centre.z},
                            h[3] = {box->half.x, box->half.y, box->half.z};
                bool inside = true;
                for (int a = 0; a < 3; ++a)
                    inside = inside && std::fabs(p[a] - c[a]) <= h[a] && c[a] - h[a] <= p[a] &&
                             p[a] <= c[a] + h[a];
                outside += inside ? 0 : 1;
            }
        }
        return outside;
    }
    const BoxTreeNode& node = soup.nodes[ref];
    above.push_back(&node);
    const int outside = verticesOutside(soup, node.left, above) + verticesOutside(soup, node.right, above);
    above.pop_back();
    return outside;
}

TEST(TriangleTree, EveryBoxHoldsEveryVertexBelowItExactly) {
    const test::TriangleSoup soup(20000, 24);
    ASSERT_TRUE(soup.built);
    std::vector<const BoxTreeNode*> above;
    EXPECT_EQ(verticesOutside(soup, soup.root, above), 0);
    // Boxes that hold exactly representable bounds stay as tight as before.
    const Vec3 points[] = {{-1, 0, 2, 1}, {3, 0.5f, 4, 1}};
    const FittedBox box = fitBoxToPoints(points, 2, nullptr);
    EXPECT_EQ(box.centre.x, 1.0f);
    EXPECT_EQ(box.half.x, 2.0f);
    EXPECT_EQ(box.half.y, 0.25f);
    EXPECT_EQ(box.half.z, 1.0f);
}

TEST(TriangleTree, EndsOneStepApartFitAtOnce) {
    // Two points a float step apart on each axis, far from the origin: the box holds both
    // and stays within a few steps of them (a step-by-step widening from a half of half a
    // step took millions of turns).
    const float x = 4.8f, y = -1234.5f, z = 6.2f;
    const Vec3 points[] = {{x, y, z, 1},
                           {std::nextafter(x, 10.0f), std::nextafter(y, 0.0f), std::nextafter(z, 10.0f), 1}};
    const FittedBox box = fitBoxToPoints(points, 2, nullptr);
    for (const Vec3& p : points) {
        EXPECT_LE(std::fabs(p.x - box.centre.x), box.half.x);
        EXPECT_LE(std::fabs(p.y - box.centre.y), box.half.y);
        EXPECT_LE(std::fabs(p.z - box.centre.z), box.half.z);
    }
    EXPECT_LT(box.half.x, 1e-5f);
    EXPECT_LT(box.half.y, 1e-3f);
}

TEST(TriangleTree, NormalsArePackedAndPlaneDistanceStored) {
    const Vec3 vertices[] = {{0, 2, 0, 1}, {0, 2, 1, 1}, {1, 2, 0, 1},         // faces up
                             {0, 0, 0, 1}, {0, 0, 1, 1}, {0.8f, -0.6f, 0, 1}}; // (0.6, 0.8, 0)
    const std::uint16_t indices[] = {0, 1, 2, 3, 4, 5};
    std::vector<BoxTreeNode> nodes;
    std::vector<MeshTriangle> tris;
    std::uint16_t root;
    Matrix4 frame;
    ASSERT_EQ(buildTriangleTree(nodes, tris, root, frame, vertices, indices, 2, 6), 1);
    for (const MeshTriangle& t : tris) {
        if (t.v[0] == 0) {
            EXPECT_EQ(t.normal[0], 0);
            EXPECT_EQ(t.normal[1], 16384);
            EXPECT_EQ(t.normal[2], 0);
            EXPECT_FLOAT_EQ(t.planeDistance(), -2.0f);
        } else {
            EXPECT_EQ(t.normal[0], 9830);
            EXPECT_EQ(t.normal[1], 13107);
            EXPECT_EQ(t.normal[2], 0);
        }
    }
}

TEST(TriangleTree, SingleTriangleIsOneLeafAndBadInputIsRefused) {
    const Vec3 vertices[] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
    const std::uint16_t indices[] = {0, 1, 2};
    const std::uint16_t bad[] = {0, 1, 3};
    std::vector<BoxTreeNode> nodes;
    std::vector<MeshTriangle> tris;
    std::uint16_t root = 0;
    Matrix4 frame;
    ASSERT_EQ(buildTriangleTree(nodes, tris, root, frame, vertices, indices, 1, 3), 1);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(root, LeafReference);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(buildTriangleTree(nodes, tris, root, frame, vertices, bad, 1, 3), 0);
    EXPECT_EQ(buildTriangleTree(nodes, tris, root, frame, vertices, indices, 0, 3), 0);
}

TEST(BoxTreeCheck, RefusesReferencesOutOfRangeOrBackwards) {
    BoxTreeNode nodes[2];
    nodes[0].left = 1;
    nodes[0].right = 0x8002;
    nodes[1].left = 0x8000;
    nodes[1].right = 0x8001;
    EXPECT_EQ(checkBoxTree(nodes, 2, 3, 0), 1);
    EXPECT_EQ(checkBoxTree(nodes, 2, 2, 0), 0); // leaf 2 past the end
    nodes[1].right = 0;                         // a cycle back to the root
    EXPECT_EQ(checkBoxTree(nodes, 2, 3, 0), 0);
    nodes[1].right = 2; // node past the end
    EXPECT_EQ(checkBoxTree(nodes, 2, 3, 0), 0);
    EXPECT_EQ(checkBoxTree(nullptr, 0, 1, LeafReference), 1);
    EXPECT_EQ(checkBoxTree(nullptr, 0, 0, LeafReference), 0);
    EXPECT_EQ(checkBoxTree(nullptr, 0, 5, 0), 0);
}

TEST(BoxTreeCheck, TriangleIndicesStayBelowTheVertexCount) {
    const MeshTriangle triangles[2] = {{{0, 1, 2}, 0, {}}, {{2, 3, 1}, 0, {}}};
    EXPECT_EQ(checkTriangleIndices(triangles, 2, 4), 1);
    EXPECT_EQ(checkTriangleIndices(triangles, 2, 3), 0);
    EXPECT_EQ(checkTriangleIndices(triangles, 1, 3), 1);
    EXPECT_EQ(checkTriangleIndices(nullptr, 1, 3), 0);
}

} // namespace
} // namespace engine
