// Binary trees of axis-aligned boxes over segments or mesh triangles, in the flat layout
// that collision mesh files and the tree queries share, and their top-down builders.
#pragma once

#include "engine/core/math/query_context.h"

#include <cstdint>
#include <vector>

namespace engine {

// A child reference with this bit names a leaf (low 15 bits); otherwise a node index.
inline constexpr std::uint16_t LeafReference = 0x8000;
inline constexpr int MaxTreeLeaves = 32768;

inline bool isLeafReference(std::uint16_t ref) {
    return (ref & LeafReference) != 0;
}
inline int referenceIndex(std::uint16_t ref) {
    return ref & 0x7fff;
}

// Nodes are numbered in preorder (a left child that is a node is its parent plus one);
// leaves left to right.
struct BoxTreeNode {
    float volume = 0.0f; // product of the full extents, each at least 0.01
    float radius = 0.0f; // length of the half extents
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    Vec3 centre;
    Vec3 half;
};

struct SegmentLeaf {
    Vec3 start;
    Vec3 end;
};

struct SegmentTreeView {
    const BoxTreeNode* nodes = nullptr;
    int nodeCount = 0;
    const SegmentLeaf* leaves = nullptr;
    int leafCount = 0;
};

struct TriangleTreeView {
    const BoxTreeNode* nodes = nullptr;
    int nodeCount = 0;
    const MeshTriangle* triangles = nullptr;
    int triangleCount = 0;
};

struct FittedBox {
    Vec3 centre;
    Vec3 half;
    float radius = 0.0f;
    float volume = 0.0f;
};

void boundsOfPoints(const Vec3* points, int count, Vec3& minOut, Vec3& maxOut);
// Box over the points, each taken through M first when one is given.
FittedBox fitBoxToPoints(const Vec3* points, int count, const Matrix4* M);
// Box over the vertices of the triangles (three indices each into vertices).
FittedBox fitBoxToTriangles(const std::uint16_t* triangleIndices, int count, const Vec3* vertices,
                            const Matrix4* M);

// Builds the tree of count segments, taken into the shape's frame by the inverse of matrix.
// One segment gives no nodes and root LeafReference. 0 when count is not in 1..32768 or
// matrix cannot be inverted.
int buildSegmentTree(std::vector<BoxTreeNode>& nodes, std::vector<SegmentLeaf>& leaves, std::uint16_t& root,
                     const Matrix4& matrix, const SegmentLeaf* segments, int count);
// Builds the tree of count triangles (three vertex indices each), writing the triangle
// records in leaf order with plane distance and packed face normal; frame becomes the
// identity. One triangle is a single leaf (no nodes, root LeafReference). 0 when count is
// not in 1..32768 or an index is not below vertexCount.
int buildTriangleTree(std::vector<BoxTreeNode>& nodes, std::vector<MeshTriangle>& triangles,
                      std::uint16_t& root, Matrix4& frame, const Vec3* vertices,
                      const std::uint16_t* triangleIndices, int count, int vertexCount);

// 1 when every reference reachable from root is in range and every node's children come
// after it in the array (so a walk always ends), else 0. For trees read from files.
int checkBoxTree(const BoxTreeNode* nodes, int nodeCount, int leafCount, std::uint16_t root);
// 1 when every vertex index of the triangles is below vertexCount, else 0.
int checkTriangleIndices(const MeshTriangle* triangles, int count, int vertexCount);

} // namespace engine
