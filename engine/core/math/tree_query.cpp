#include "engine/core/math/tree_query.h"

#include "engine/core/math/intersection.h"

#include <algorithm>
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

float largest(const Vec3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// The node's half extents widened by what rounding costs the float overlap tests at this
// scale (reach: the size and distance of the query in the box's frame), so that a query
// touching what the box holds, such as a ray through a vertex on its corner, is never
// pruned before the leaf test decides.
Vec3 widened(const BoxTreeNode& node, float reach) {
    constexpr float RoundingAllowance = 4.0e-6f;
    const float slack = RoundingAllowance * (largest(node.centre) + largest(node.half) + reach);
    return Vec3{node.half.x + slack, node.half.y + slack, node.half.z + slack, 1.0f};
}

float segmentReach(const Vec3& a, const Vec3& b) {
    return largest(a) + largest(b);
}

// The offset of the box frame set by the last setFramesBetween.
float frameShift() {
    const Matrix4& R = queryContext().boxFrame;
    return std::max({std::fabs(R.m[3][0]), std::fabs(R.m[3][1]), std::fabs(R.m[3][2])});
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
                   const SegmentTreeView& tree, const Matrix4& M, float reach) {
    if (isLeafReference(ref)) {
        const SegmentLeaf* leaf = segmentOf(tree, ref);
        if (!leaf) return 0;
        Vec3 a, b;
        transformPoint(a, leaf->start, M);
        transformPoint(b, leaf->end, M);
        return segmentIntersectsSphere(a, b, centre, rSquared) ? 1 : 0;
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !sphereOverlapsBox(node->centre, widened(*node, reach), centre, r, rSquared, M)) return 0;
    return sphereSegments(centre, r, rSquared, node->left, tree, M, reach) ||
           sphereSegments(centre, r, rSquared, node->right, tree, M, reach);
}

int boxSegments(const Vec3& boxCentre, const Vec3& boxHalf, std::uint16_t ref, const SegmentTreeView& tree,
                float reach) {
    if (isLeafReference(ref)) {
        const SegmentLeaf* leaf = segmentOf(tree, ref);
        return leaf &&
               segmentOverlapsBox(boxCentre, boxHalf, leaf->start, leaf->end, queryContext().boxFrame);
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !boxesOverlapInFrame(boxCentre, boxHalf, node->centre, widened(*node, reach))) return 0;
    return boxSegments(boxCentre, boxHalf, node->left, tree, reach) ||
           boxSegments(boxCentre, boxHalf, node->right, tree, reach);
}

int boxTriangles(const Vec3& boxCentre, const Vec3& boxHalf, std::uint16_t ref, const TriangleTreeView& tree,
                 float reach) {
    GeometryQueryContext& q = queryContext();
    if (isLeafReference(ref)) {
        const MeshTriangle* t = triangleOf(tree, ref);
        if (!t || !triangleOverlapsBox(boxCentre, boxHalf, *t, q.meshToBox)) return 0;
        if (q.boxHitList && q.boxHitCount && *q.boxHitCount < BoxHitListCapacity)
            q.boxHitList[(*q.boxHitCount)++] = ref;
        return 1;
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !boxesOverlapInFrame(node->centre, widened(*node, reach), boxCentre, boxHalf)) return 0;
    if (q.boxHitList && q.boxHitCount) {
        const int left = boxTriangles(boxCentre, boxHalf, node->left, tree, reach);
        const int right = boxTriangles(boxCentre, boxHalf, node->right, tree, reach);
        return left | right;
    }
    return boxTriangles(boxCentre, boxHalf, node->left, tree, reach) ||
           boxTriangles(boxCentre, boxHalf, node->right, tree, reach);
}

int sphereTriangles(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                    const TriangleTreeView& tree, const Matrix4& M, int oneSided, float reach) {
    if (isLeafReference(ref)) {
        const MeshTriangle* t = triangleOf(tree, ref);
        if (!t) return 0;
        return oneSided ? sphereContactsTriangle(*t, centre, r, M)
                        : (sphereTouchesTriangle(*t, centre, r, M) ? 1 : 0);
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !sphereOverlapsBox(node->centre, widened(*node, reach), centre, r, rSquared, M)) return 0;
    return sphereTriangles(centre, r, rSquared, node->left, tree, M, oneSided, reach) ||
           sphereTriangles(centre, r, rSquared, node->right, tree, M, oneSided, reach);
}

int segmentTriangles(const Vec3 segment[2], std::uint16_t ref, const TriangleTreeView& tree, const Matrix4& M,
                     float reach) {
    if (isLeafReference(ref)) {
        const MeshTriangle* t = triangleOf(tree, ref);
        return t ? segmentHitsTriangle(*t, segment, 0, M) : 0;
    }
    const BoxTreeNode* node = nodeOf(tree.nodes, tree.nodeCount, ref);
    if (!node || !segmentOverlapsBox(node->centre, widened(*node, reach), segment[0], segment[1], M))
        return 0;
    const int left = segmentTriangles(segment, node->left, tree, M, reach);
    const int right = segmentTriangles(segment, node->right, tree, M, reach);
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

// The ray crosses the box's face that faces its origin on axis a.
bool rayCrossesFace(const Vec3& origin, const Vec3& dir, float length, const Vec3& centre, const Vec3& half,
                    int a) {
    const float d = axisOf(dir, a);
    if (d == 0.0f) return false;
    const float c = axisOf(centre, a), h = axisOf(half, a), o = axisOf(origin, a);
    const float face = c - o > 0.0f ? c - h : c + h;
    const float t = (face - o) / d;
    if (!(t >= 0.0f && t <= length)) return false;
    for (int b = 0; b < 3; ++b) {
        if (b == a) continue;
        if (std::fabs(axisOf(origin, b) + t * axisOf(dir, b) - axisOf(centre, b)) > axisOf(half, b))
            return false;
    }
    return true;
}

bool rayReachesBox(const Vec3& origin, const Vec3& dir, float length, const Vec3& centre, const Vec3& half) {
    if (std::fabs(origin.x - centre.x) <= half.x && std::fabs(origin.y - centre.y) <= half.y &&
        std::fabs(origin.z - centre.z) <= half.z)
        return true;
    for (int a : {0, 2, 1})
        if (rayCrossesFace(origin, dir, length, centre, half, a)) return true;
    return false;
}

void raysTriangles(const RaySet& rays, std::uint16_t ref, const TriangleTreeView& tree,
                   RaySetHitRecord& result, RayMask active, float reach) {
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
    const Vec3 half = widened(*node, reach);
    if (std::fabs(node->centre.x - rays.centre.x) > half.x + rays.half.x ||
        std::fabs(node->centre.y - rays.centre.y) > half.y + rays.half.y ||
        std::fabs(node->centre.z - rays.centre.z) > half.z + rays.half.z)
        return;
    bool anyPasses = false;
    for (int i = 0; i < rays.count && !anyPasses; ++i) {
        if (!active.test(i)) continue;
        if (rayReachesBox(rays.origins[i], rays.directions[i], rays.lengths[i], node->centre, half))
            anyPasses = true;
        else
            active.clear(i);
    }
    if (!anyPasses) return;
    raysTriangles(rays, node->left, tree, result, active, reach);
    raysTriangles(rays, node->right, tree, result, active, reach);
}

struct TreePair {
    const SegmentTreeView& segments;
    const TriangleTreeView& triangles;
    const Matrix4& segmentToMesh; // R
    const Matrix4& meshToSegment; // G
    int leafPairSwitch;
    float shift; // the larger of the two frames' offsets

    // What the walk's boxes reach in the other tree's frame.
    float reachOf(const BoxTreeNode& n) const { return largest(n.centre) + largest(n.half) + shift; }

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
            if (!na || !nb ||
                !boxesOverlapInFrame(nb->centre, widened(*nb, reachOf(*na)), na->centre,
                                     widened(*na, reachOf(*nb))))
                return 0;
            if (na->volume > nb->volume) return walk(na->left, b) | walk(na->right, b);
            return walk(a, nb->left) | walk(a, nb->right);
        }
        if (aLeaf) {
            const SegmentLeaf* s = segmentOf(segments, a);
            const BoxTreeNode* nb = nodeOf(triangles.nodes, triangles.nodeCount, b);
            if (!s || !nb ||
                !segmentOverlapsBox(nb->centre, widened(*nb, segmentReach(s->start, s->end) + shift),
                                    s->start, s->end, segmentToMesh))
                return 0;
            return walk(a, nb->left) | walk(a, nb->right);
        }
        const BoxTreeNode* na = nodeOf(segments.nodes, segments.nodeCount, a);
        const MeshTriangle* t = triangleOf(triangles, b);
        if (!na || !t || !triangleOverlapsBox(na->centre, widened(*na, reachOf(*na)), *t, meshToSegment))
            return 0;
        return walk(na->left, b) | walk(na->right, b);
    }
};

} // namespace

int sphereVsSegmentTree(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                        const SegmentTreeView& tree, const Matrix4& M) {
    Vec3 local;
    inverseTransformPoint(local, centre, M);
    return sphereSegments(centre, r, rSquared, ref, tree, M, largest(local) + r);
}

int boxVsSegmentTree(const Vec3& boxCentre, const Vec3& boxHalf, const Matrix4& boxMatrix, std::uint16_t ref,
                     const SegmentTreeView& tree, const Matrix4& treeMatrix) {
    setFramesBetween(boxMatrix, treeMatrix);
    return boxSegments(boxCentre, boxHalf, ref, tree, largest(boxCentre) + largest(boxHalf) + frameShift());
}

int boxVsTriangleTree(const Vec3& boxCentre, const Vec3& boxHalf, const Matrix4& boxMatrix, std::uint16_t ref,
                      const TriangleTreeView& tree, const Matrix4& meshMatrix, const VertexArray& vertices) {
    GeometryQueryContext& q = queryContext();
    q.vertices = vertices;
    q.meshToBox = setFramesBetween(meshMatrix, boxMatrix);
    return boxTriangles(boxCentre, boxHalf, ref, tree, largest(boxCentre) + largest(boxHalf) + frameShift());
}

int sphereVsTriangleTree(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                         const TriangleTreeView& tree, const Matrix4& M, const VertexArray& vertices,
                         int oneSided) {
    queryContext().vertices = vertices;
    Vec3 local;
    inverseTransformPoint(local, centre, M);
    return sphereTriangles(centre, r, rSquared, ref, tree, M, oneSided, largest(local) + r);
}

int segmentVsTriangleTree(const Vec3 segment[2], std::uint16_t ref, const TriangleTreeView& tree,
                          const Matrix4& M, const VertexArray& vertices) {
    queryContext().vertices = vertices;
    Vec3 a, b;
    transformPoint(a, segment[0], M);
    transformPoint(b, segment[1], M);
    return segmentTriangles(segment, ref, tree, M, segmentReach(a, b));
}

int raysVsTriangleTree(const RaySet& rays, std::uint16_t ref, const TriangleTreeView& tree,
                       const VertexArray& vertices, RaySetHitRecord& result) {
    if (rays.count > MaxRaysPerSet || rays.count < 0) return 0;
    queryContext().vertices = vertices;
    RayMask all;
    for (int i = 0; i < rays.count; ++i)
        all.bits[i >> 6] |= std::uint64_t{1} << (i & 63);
    raysTriangles(rays, ref, tree, result, all, largest(rays.centre) + largest(rays.half));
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
    return TreePair{segTree, triTree, R, G, leafPairSwitch, frameShift()}.walk(segRef, triRef);
}

} // namespace engine
