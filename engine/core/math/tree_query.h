// Searches of the box trees: spheres, boxes, segments and ray sets against segment or
// triangle trees, and a segment tree against a triangle tree. Each walk prunes with a box
// test at every node and runs the exact test at the leaves. A reference out of the tree's
// range is treated as empty.
#pragma once

#include "engine/core/math/box_tree.h"

namespace engine {

// The many-ray query's rays: per ray an origin, a unit direction and a length, and a box
// around the whole set.
struct RaySet {
    const Vec3* origins = nullptr;
    const Vec3* directions = nullptr;
    const float* lengths = nullptr;
    int count = 0;
    Vec3 centre;
    Vec3 half;
};

inline constexpr int MaxRaysPerSet = 256;

// Per-ray slots (count entries each) and the best hit of a ray set. A ray's fraction is the
// one a new hit must beat (negative: any hit).
struct RaySetHitRecord {
    Vec3* points = nullptr;
    Vec3* normals = nullptr;
    float* fractions = nullptr;
    std::int32_t* hitWords = nullptr;
    std::int32_t* flags = nullptr;
    int count = 0;
    float bestFraction = 1.0f;
    Vec3 bestNormal;
    Vec3 bestPoint;
    Vec3 penetration;
};

// M places the segment tree in the world. First hit, left first.
int sphereVsSegmentTree(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                        const SegmentTreeView& tree, const Matrix4& M);
int boxVsSegmentTree(const Vec3& boxCentre, const Vec3& boxHalf, const Matrix4& boxMatrix, std::uint16_t ref,
                     const SegmentTreeView& tree, const Matrix4& treeMatrix);
// With a hit list in the query context, collects up to BoxHitListCapacity triangles and
// visits every overlapping node; without one, stops at the first overlapping triangle.
int boxVsTriangleTree(const Vec3& boxCentre, const Vec3& boxHalf, const Matrix4& boxMatrix, std::uint16_t ref,
                      const TriangleTreeView& tree, const Matrix4& meshMatrix, const VertexArray& vertices);
// oneSided records the nearest contact (sphereContactsTriangle); otherwise sphereTouchesTriangle.
int sphereVsTriangleTree(const Vec3& centre, float r, float rSquared, std::uint16_t ref,
                         const TriangleTreeView& tree, const Matrix4& M, const VertexArray& vertices,
                         int oneSided);
// Every hit is recorded (segmentHitsTriangle with key 0); 1 when any.
int segmentVsTriangleTree(const Vec3 segment[2], std::uint16_t ref, const TriangleTreeView& tree,
                          const Matrix4& M, const VertexArray& vertices);
// Rays are in the mesh frame. Returns 1; 0 only for a set larger than MaxRaysPerSet.
int raysVsTriangleTree(const RaySet& rays, std::uint16_t ref, const TriangleTreeView& tree,
                       const VertexArray& vertices, RaySetHitRecord& result);
// Leaf pairs are tested only when leafPairSwitch is 1; every hit is recorded with the
// segment's leaf reference as key.
int segmentTreeVsTriangleTree(std::uint16_t segRef, std::uint16_t triRef, const SegmentTreeView& segTree,
                              const TriangleTreeView& triTree, const Matrix4& segMatrix,
                              const Matrix4& meshMatrix, int leafPairSwitch, const VertexArray& vertices);

} // namespace engine
