#include "engine/core/math/tree_query.h"

#include "engine/core/math/intersection.h"

#include <cmath>
#include <cstring>

namespace engine {
namespace {

const BoxTreeNode* nodeOf(const BoxTreeNode* nodes, int nodeCount, std::uint16_t ref) {
    return ref < nodeCount ? &nodes[ref] : nullptr;
}
const SegmentLeaf* segmentOf(const SegmentTreeView& t, std::uint16_t ref) {
    const int i = referenceIndex(ref);
    return i < t.leafCount ? &t.leaves[i] : nullptr;
}
const MeshTriangle* triangleOf(const TriangleTreeView& t, std::uint16_t ref) {
    const int i = referenceIndex(ref);
    return i < t.triangleCount ? &t.triangles[i] : nullptr;
}

// G = from x invertRigid(to): from's frame into to's. The box frame is set to its inverse.
Matrix4 setFramesBetween(const Matrix4& from, const Matrix4& to) {
    Matrix4 inverseTo, G, R;
    invertRigid(inverseTo, to);
    multiplyMatrix(G, from, inverseTo);
    invertRigid(R, G);
    setBoxFrame(R);
    return G;
}

int sphereSegments(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                   const SegmentTreeView& tree, const Matrix4& M) {
    if (isLeafReference(ref)) {
        const SegmentLeaf* leaf = segmentOf(tree, ref);
        if (!leaf) return 0;
        Vec3 a, b;
        transformPoint(a, leaf->start, M);
        transformPoint(b, leaf->end, M);
        return segmentIntersectsSphere(a, b, centre, rSquared) ? 1 : 0;
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !sphereOverlapsBox(node->centre, node->half, centre, r, rSquared, M)) return 0;
    return sphereSegments(centre, r, rSquared, node->left, tree, M) ||
           sphereSegments(centre, r, rSquared, node->right, tree, M);
}

int boxSegments(const Vec3& boxCentre, const Vec3& boxHalf, std::uint16_t ref, const SegmentTreeView& tree) {
    if (isLeafReference(ref)) {
        const SegmentLeaf* leaf = segmentOf(tree, ref);
        return leaf &&
               segmentOverlapsBox(boxCentre, boxHalf, leaf->start, leaf->end, queryContext().boxFrame);
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !boxesOverlapInFrame(boxCentre, boxHalf, node->centre, node->half)) return 0;
    return boxSegments(boxCentre, boxHalf, node->left, tree) ||
           boxSegments(boxCentre, boxHalf, node->right, tree);
}

int boxTriangles(const Vec3& boxCentre, const Vec3& boxHalf, std::uint16_t ref,
                 const TriangleTreeView& tree) {
    GeometryQueryContext& q = queryContext();
    if (isLeafReference(ref)) {
        const MeshTriangle* t = triangleOf(tree, ref);
        if (!t || !triangleOverlapsBox(boxCentre, boxHalf, *t, q.meshToBox)) return 0;
        if (q.boxHitList && q.boxHitCount && *q.boxHitCount < BoxHitListCapacity)
            q.boxHitList[(*q.boxHitCount)++] = ref;
        return 1;
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !boxesOverlapInFrame(node->centre, node->half, boxCentre, boxHalf)) return 0;
    if (q.boxHitList && q.boxHitCount) {
        const int left = boxTriangles(boxCentre, boxHalf, node->left, tree);
        const int right = boxTriangles(boxCentre, boxHalf, node->right, tree);
        return left | right;
    }
    return boxTriangles(boxCentre, boxHalf, node->left, tree) ||
           boxTriangles(boxCentre, boxHalf, node->right, tree);
}

int sphereTriangles(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                    const TriangleTreeView& tree, const Matrix4& M, int oneSided) {
    if (isLeafReference(ref)) {
        const MeshTriangle* t = triangleOf(tree, ref);
        if (!t) return 0;
        return oneSided ? sphereContactsTriangle(*t, centre, r, M)
                        : (sphereTouchesTriangle(*t, centre, r, M) ? 1 : 0);
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !sphereOverlapsBox(node->centre, node->half, centre, r, rSquared, M)) return 0;
    return sphereTriangles(centre, r, rSquared, node->left, tree, M, oneSided) ||
           sphereTriangles(centre, r, rSquared, node->right, tree, M, oneSided);
}

int segmentTriangles(const Vec3 segment[2], std::uint16_t ref, const TriangleTreeView& tree,
                     const Matrix4& M) {
    if (isLeafReference(ref)) {
        const MeshTriangle* t = triangleOf(tree, ref);
        return t ? segmentHitsTriangle(*t, segment, 0, M) : 0;
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !segmentOverlapsBox(node->centre, node->half, segment[0], segment[1], M)) return 0;
    const int left = segmentTriangles(segment, node->left, tree, M);
    const int right = segmentTriangles(segment, node->right, tree, M);
    return left | right;
}

// Active rays of one subtree walk.
struct RayMask {
    std::uint64_t bits[MaxRaysPerSet / 64] = {};
    bool test(int i) const { return (bits[i >> 6] >> (i & 63)) & 1u; }
    void clear(int i) { bits[i >> 6] &= ~(std::uint64_t{1} << (i & 63)); }
};

float axisOf(const Vec3& v, int a) {
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

// The ray crosses the node box's face that faces its origin on axis a.
bool rayCrossesFace(const Vec3& origin, const Vec3& dir, float length, const BoxTreeNode& node, int a) {
    const float d = axisOf(dir, a);
    if (d == 0.0f) return false;
    const float c = axisOf(node.centre, a), h = axisOf(node.half, a), o = axisOf(origin, a);
    const float face = c - o > 0.0f ? c - h : c + h;
    const float t = (face - o) / d;
    if (!(t >= 0.0f && t <= length)) return false;
    for (int b = 0; b < 3; ++b) {
        if (b == a) continue;
        if (std::fabs(axisOf(origin, b) + t * axisOf(dir, b) - axisOf(node.centre, b)) > axisOf(node.half, b))
            return false;
    }
    return true;
}

bool rayReachesBox(const Vec3& origin, const Vec3& dir, float length, const BoxTreeNode& node) {
    if (std::fabs(origin.x - node.centre.x) <= node.half.x &&
        std::fabs(origin.y - node.centre.y) <= node.half.y &&
        std::fabs(origin.z - node.centre.z) <= node.half.z)
        return true;
    for (int a : {0, 2, 1})
        if (rayCrossesFace(origin, dir, length, node, a)) return true;
    return false;
}

void raysTriangles(const RaySet& rays, std::uint16_t ref, const TriangleTreeView& tree,
                   RaySetHitRecord& result, RayMask active) {
    if (isLeafReference(ref)) {
        const MeshTriangle* t = triangleOf(tree, ref);
        if (!t) return;
        for (int i = 0; i < rays.count; ++i) {
            if (!active.test(i)) continue;
            if (!rayHitsTriangle(*t, rays.directions[i], rays.origins[i], rays.lengths[i], &result.points[i],
                                 &result.normals[i], &result.fractions[i]))
                continue;
            result.hitWords[i] = 1;
            ++result.count;
            const float f = result.fractions[i];
            if (f < result.bestFraction) {
                result.bestFraction = f;
                const Vec3& n = result.normals[i];
                result.bestNormal = n;
                result.bestPoint = result.points[i];
                const Vec3& dir = rays.directions[i];
                const float depth = dot3(n, Vec3{(1 - f) * dir.x, (1 - f) * dir.y, (1 - f) * dir.z, 0});
                result.penetration = Vec3{n.x * depth, n.y * depth, n.z * depth, 1.0f};
                if (result.flags) result.flags[i] = 0;
            }
        }
        return;
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node) return;
    if (std::fabs(node->centre.x - rays.centre.x) > node->half.x + rays.half.x ||
        std::fabs(node->centre.y - rays.centre.y) > node->half.y + rays.half.y ||
        std::fabs(node->centre.z - rays.centre.z) > node->half.z + rays.half.z)
        return;
    bool anyPasses = false;
    for (int i = 0; i < rays.count && !anyPasses; ++i) {
        if (!active.test(i)) continue;
        if (rayReachesBox(rays.origins[i], rays.directions[i], rays.lengths[i], *node))
            anyPasses = true;
        else
            active.clear(i);
    }
    if (!anyPasses) return;
    raysTriangles(rays, node->left, tree, result, active);
    raysTriangles(rays, node->right, tree, result, active);
}

struct TreePair {
    const SegmentTreeView& segments;
    const TriangleTreeView& triangles;
    const Matrix4& segmentToMesh; // R
    const Matrix4& meshToSegment; // G
    int leafPairSwitch;

    int walk(std::uint16_t a, std::uint16_t b) const {
        const bool aLeaf = isLeafReference(a), bLeaf = isLeafReference(b);
        if (aLeaf && bLeaf) {
            if (leafPairSwitch != 1) return 0;
            const SegmentLeaf* s = segmentOf(segments, a);
            const MeshTriangle* t = triangleOf(triangles, b);
            if (!s || !t) return 0;
            const Vec3 seg[2] = {s->start, s->end};
            return segmentHitsTriangle(*t, seg, a, segmentToMesh);
        }
        if (!aLeaf && !bLeaf) {
            const BoxTreeNode* na = nodeOf(segments.nodes, segments.nodeCount, a);
            const BoxTreeNode* nb = nodeOf(triangles.nodes, triangles.nodeCount, b);
            if (!na || !nb || !boxesOverlapInFrame(nb->centre, nb->half, na->centre, na->half)) return 0;
            if (na->volume > nb->volume) return walk(na->left, b) | walk(na->right, b);
            return walk(a, nb->left) | walk(a, nb->right);
        }
        if (aLeaf) {
            const SegmentLeaf* s = segmentOf(segments, a);
            const BoxTreeNode* nb = nodeOf(triangles.nodes, triangles.nodeCount, b);
            if (!s || !nb || !segmentOverlapsBox(nb->centre, nb->half, s->start, s->end, segmentToMesh))
                return 0;
            return walk(a, nb->left) | walk(a, nb->right);
        }
        const BoxTreeNode* na = nodeOf(segments.nodes, segments.nodeCount, a);
        const MeshTriangle* t = triangleOf(triangles, b);
        if (!na || !t || !triangleOverlapsBox(na->centre, na->half, *t, meshToSegment)) return 0;
        return walk(na->left, b) | walk(na->right, b);
    }
};

} // namespace

int sphereVsSegmentTree(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                        const SegmentTreeView& tree, const Matrix4& M) {
    return sphereSegments(centre, r, rSquared, ref, tree, M);
}

int boxVsSegmentTree(const Vec3& boxCentre, const Vec3& boxHalf, const Matrix4& boxMatrix, std::uint16_t ref,
                     const SegmentTreeView& tree, const Matrix4& treeMatrix) {
    setFramesBetween(boxMatrix, treeMatrix);
    return boxSegments(boxCentre, boxHalf, ref, tree);
}

int boxVsTriangleTree(const Vec3& boxCentre, const Vec3& boxHalf, const Matrix4& boxMatrix, std::uint16_t ref,
                      const TriangleTreeView& tree, const Matrix4& meshMatrix, const VertexArray& vertices) {
    GeometryQueryContext& q = queryContext();
    q.vertices = vertices;
    q.meshToBox = setFramesBetween(meshMatrix, boxMatrix);
    return boxTriangles(boxCentre, boxHalf, ref, tree);
}

int sphereVsTriangleTree(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                         const TriangleTreeView& tree, const Matrix4& M, const VertexArray& vertices,
                         int oneSided) {
    queryContext().vertices = vertices;
    return sphereTriangles(centre, r, rSquared, ref, tree, M, oneSided);
}

int segmentVsTriangleTree(const Vec3 segment[2], std::uint16_t ref, const TriangleTreeView& tree,
                          const Matrix4& M, const VertexArray& vertices) {
    queryContext().vertices = vertices;
    return segmentTriangles(segment, ref, tree, M);
}

int raysVsTriangleTree(const RaySet& rays, std::uint16_t ref, const TriangleTreeView& tree,
                       const VertexArray& vertices, RaySetHitRecord& result) {
    if (rays.count > MaxRaysPerSet || rays.count < 0) return 0;
    queryContext().vertices = vertices;
    RayMask all;
    for (int i = 0; i < rays.count; ++i)
        all.bits[i >> 6] |= std::uint64_t{1} << (i & 63);
    raysTriangles(rays, ref, tree, result, all);
    return 1;
}

int segmentTreeVsTriangleTree(std::uint16_t segRef, std::uint16_t triRef, const SegmentTreeView& segTree,
                              const TriangleTreeView& triTree, const Matrix4& segMatrix,
                              const Matrix4& meshMatrix, int leafPairSwitch, const VertexArray& vertices) {
    GeometryQueryContext& q = queryContext();
    q.vertices = vertices;
    q.leafPairSwitch = leafPairSwitch;
    const Matrix4 G = setFramesBetween(meshMatrix, segMatrix);
    const Matrix4 R = q.boxFrame;
    return TreePair{segTree, triTree, R, G, leafPairSwitch}.walk(segRef, triRef);
}

} // namespace engine
