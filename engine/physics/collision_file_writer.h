// Writes collision files of every kind (".col") and terrain grids (".grid.col") from data
// in memory, for the tools that make content and for tests that need fixtures.
#pragma once

#include "engine/core/math/box_tree.h"
#include "engine/core/math/matrix4.h"
#include "engine/physics/collision_file.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// One node of a tree as the file stores it: leaf references carry 0x8000.
struct CollisionFileNode {
    float volume = 1;
    Vec3 centre;
    Vec3 halfExtents;
    std::uint16_t left = 0;
    std::uint16_t right = 0;
};

struct CollisionFileFace {
    std::uint32_t value = 0;
    Vec3 normal;
    std::uint16_t vertices[3] = {};
};

struct CollisionMeshSource {
    Matrix4 transform = IdentityMatrix4; // rows 0 to 3, three columns stored
    std::vector<Vec3> positions;
    std::vector<Vec3> normals; // empty: no vertex normals
    bool packed = false;
    std::vector<CollisionFileNode> nodes;
    std::vector<CollisionFileFace> faces;
    std::uint32_t materialWord = 0;
};

struct CollisionHierarchyPart {
    std::uint32_t nodeIndex = 0;
    CollisionMeshSource mesh; // its material word goes with the part
};

struct CollisionRaySetSource {
    Matrix4 transform = IdentityMatrix4;
    std::vector<CollisionFileNode> nodes;
    std::vector<Vec3> starts, ends;
    std::uint32_t materialWord = 0;
};

struct CollisionPlaneSource {
    Vec3 halfExtents;
    // Per plane corners c0, c1, c2, c3; the quad's outline runs c0, c1, c3, c2.
    std::vector<std::array<Vec3, 4>> planes;
};

struct TerrainGridSource {
    std::int32_t version = 2;
    std::int32_t cellSize = 8;
    std::int32_t width = 0, depth = 0;
    Vec3 origin{0, 0, 0, 1};
    struct Cell {
        std::uint16_t top = 0;
        std::vector<std::uint16_t> faces; // indices into faces
    };
    std::vector<Cell> cells; // row by row
    std::vector<Vec3> positions;
    bool packed = false;
    std::vector<std::uint8_t> materialList;
    std::vector<std::uint8_t> vertexMaterials;
    float depthMinimum = 0, depthMaximum = 0;
    std::vector<std::uint8_t> vertexDepths;
    struct Face {
        std::uint16_t vertices[3] = {};
        std::uint32_t value = 0;
        Vec3 normal;
    };
    std::vector<Face> faces;
};

// Each returns the file's bytes, or an empty vector when the data cannot be stored
// (counts beyond what the format holds, references out of range).
std::vector<std::uint8_t> writeCollisionMesh(const CollisionMeshSource& mesh, std::uint32_t version,
                                             bool streamed);
std::vector<std::uint8_t> writeCollisionHierarchy(const std::vector<CollisionHierarchyPart>& parts,
                                                  std::uint32_t version, bool streamed);
std::vector<std::uint8_t> writeCollisionRaySet(const CollisionRaySetSource& rays, std::uint32_t version);
std::vector<std::uint8_t> writeCollisionPlanes(const CollisionPlaneSource& planes, std::uint32_t version,
                                               bool streamed);
std::vector<std::uint8_t> writeTerrainGrid(const TerrainGridSource& grid);

// Fits a node over points: centre, half extents and the volume measure of the trees.
CollisionFileNode fitCollisionNode(const Vec3* points, int count);

} // namespace engine

namespace engine {

// A grid over a height field: side by side vertices `spacing` feet apart (heights row by
// row, z major), two faces per quad facing up, each face listed in every cell its x/z box
// reaches. The grid covers gridWidth by gridDepth cells of cellSize feet.
TerrainGridSource buildTerrainGridFromHeights(const std::vector<float>& heights, int verticesX, int verticesZ,
                                              float spacing, std::int32_t cellSize, std::int32_t gridWidth,
                                              std::int32_t gridDepth);

// The most cells one grid is made with: a grid this size is already far finer than its
// at most 65535 vertices.
inline constexpr std::int64_t MaxTerrainGridCells = std::int64_t{1} << 22;

// The cells of cellSize feet that cover verticesX by verticesZ heights spacing feet apart;
// 0 when the numbers make no grid (too few vertices, spacing or cell size not positive,
// more than MaxTerrainGridCells cells).
int terrainGridCellsFor(int verticesX, int verticesZ, float spacing, std::int32_t cellSize,
                        std::int32_t* outWidth, std::int32_t* outDepth);

} // namespace engine

namespace engine {

struct CollisionMeshData;

// The block that streams a mesh's bulk in: positions, normals, nodes of 36 bytes, faces.
std::vector<std::uint8_t> streamedMeshBlock(const CollisionMeshData& mesh);

} // namespace engine

namespace engine {

// A mesh ready to write: the triangle tree built over triangles (three vertex indices
// each). Its faces are empty when the triangles do not make a tree.
CollisionMeshSource buildCollisionMeshSource(const std::vector<Vec3>& vertices,
                                             const std::vector<std::uint16_t>& triangles);
// A ray set ready to write: the tree built over the segments, its rays in leaf order. Empty
// when the segments do not make a tree.
CollisionRaySetSource buildCollisionRaySetSource(const std::vector<SegmentLeaf>& segments);

} // namespace engine
