// The terrain's patch tree: every node is a patch of 16 by 16 cells (17 by 17 vertices) at
// its own resolution, and a node with children divides its area into 16 by 16 children,
// each 16 times finer. The leaves are the finest patches; they answer the height, normal
// and material queries and the segment walks, and the visibility walk lists the patches
// a camera sees.
#pragma once

#include "engine/core/data/byte_reader.h"
#include "engine/core/math/matrix4.h"
#include "engine/scene/grid_node_walk.h"
#include "engine/scene/terrain_file.h"
#include "engine/scene/terrain_lod.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct SearchCamera;
class Terrain;

// One patch's vertex data as the terrain file stores it.
class GridNodeGeometryBase {
public:
    virtual ~GridNodeGeometryBase() = default;
    virtual bool read(ByteReader& file);

    // (n.x hs, n.y vf, n.z hs, 1) from the vertex's three normal bytes, not renormalised.
    Vec3 vertexNormal(int column, int row, float horizontalScale, float verticalFactor) const;

    std::int32_t base = 0;
    std::uint16_t heights[terrain_file::PatchVertices] = {};
    std::int8_t normals[terrain_file::PatchVertices][3] = {};
    std::uint8_t normalIndices[terrain_file::PatchVertices] = {};
    std::uint8_t materials[terrain_file::PatchVertices] = {};
};

class GridNodeGeometryPlain : public GridNodeGeometryBase {};

// Adds the per-vertex errors that the level of detail uses.
class GridNodeGeometryLOD : public GridNodeGeometryBase {
public:
    bool read(ByteReader& file) override;

    std::uint8_t errors[terrain_file::PatchVertices] = {};
    std::int16_t errorBuckets[terrain_file::ErrorBuckets] = {};
    std::int16_t sortedVertices[terrain_file::SortedVertices] = {};
    // Set by read when the buckets or the sorted vertices do not index the patch.
    bool outOfRange = false;
};

class GridNode {
public:
    GridNode() = default;
    GridNode(const GridNode&) = delete;
    GridNode& operator=(const GridNode&) = delete;
    virtual ~GridNode() = default;

    // The first point where the segment, in grid units and (x, z, y) order, meets the
    // height field, in the same order. 1 on a hit, else 0.
    virtual int intersectSegment(const Vec3& start, const Vec3& end, Vec3* hitOut) const;
    // Appends, in the order crossed, the leaves the segment (grid units, x and z) passes
    // over while count is below maximum. Returns 1.
    virtual int collectLeavesAlongSegment(const Vec3& start, const Vec3& end, const GridNode** leaves,
                                          int* count, int maximum) const;

    // The leaf whose lower corner is the finest cell (x, z), or null.
    const GridNode* findNode(int cellX, int cellZ) const;
    // The node of the level whose area holds the finest cell (x, z), or null.
    GridNode* findNodeAtLevel(int cellX, int cellZ, int atLevel);
    // The four corners of the cell (x, z) of size step in finest cells, in the order (x, z),
    // (x + step, z), (x, z + step), (x + step, z + step): heights in grid units, unit
    // normals as stored (about unit length, w 1) when asked, the 7-bit materials when
    // asked. 0 when no leaf covers it.
    int getCellCorners(int cellX, int cellZ, float heights[4], Vec3 normals[4], std::uint8_t materials[4],
                       int step) const;
    // A vertex's height in grid units.
    float vertexHeight(int column, int row) const;

    GridNode* child(int index) const {
        return children ? (*children)[static_cast<std::size_t>(index)].get() : nullptr;
    }
    bool isLeaf() const { return level == 0; }
    // Side in finest cells.
    int side() const { return 16 << shift; }

    std::unique_ptr<std::array<std::unique_ptr<GridNode>, terrain_file::ChildSlots>> children;
    std::vector<std::uint32_t> childOffsets;
    GridNode* parent = nullptr;
    Terrain* terrain = nullptr;
    const GridNodeGeometryBase* geometry = nullptr;
    float verticalScale = 1.0f;
    float heightUnit = 1.0f;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    std::uint16_t detailLimit = 0;
    std::uint8_t level = 0;
    std::uint8_t shift = 0;
    std::uint8_t childIndex = 0;
    std::uint16_t x = 0;
    std::uint16_t z = 0;
    // One texture index per 4 by 4 block of children (-1 none), or none at all.
    std::unique_ptr<std::array<std::int16_t, 16>> textureRefs;
    // World box.
    Vec3 boxCentre{0, 0, 0, 1};
    Vec3 boxHalf{0, 0, 0, 1};

    // Per frame, rewritten by every visibility walk.
    float distance = 0.0f;
    int clipFlags = 0;
    std::int32_t listedFrame = -1;
    int texture = -1;
    float textureOffsetU = 0.0f;
    float textureOffsetV = 0.0f;
    float textureScale = 0.0f;
    float requiredDetail = 0.0f;
};

class DrawableGridNode : public GridNode {
public:
    // Refills the terrain's list of patches the camera sees (at most 4000), nearest first;
    // on an "LOD" terrain every node reached is brought up to date for the camera.
    void collectVisible(const SearchCamera& camera, float drawDistance);

    // Level of detail (LOD terrains only), in the terrain's camera and tolerance.
    // The thresholds from the camera's distances to the node's box; below a coarse
    // ancestor only the distance.
    void computeThresholds(const Vec3& camera, bool belowCoarse);
    // Whether the vertex's error, seen from the camera, is small enough to leave it out;
    // with close-up detail no error within 300 feet of the camera is.
    bool vertexErrorAcceptable(int column, int row) const;
    // Decides a vertex without dependents by the exact test.
    void evaluateVertex(int column, int row);
    // Decides a vertex whose last dependent went; true when that changed it.
    bool reevaluateVertex(int column, int row);
    // A dependent of the vertex came (activate) or went, through the bit; a border vertex
    // is repeated in the patches that share it unless token (the patch it came from) is set.
    void notifyVertex(int column, int row, bool activate, std::uint8_t bit, const GridNode* token);
    void notifyParents(int column, int row, bool activate);
    void propagateAcrossPatches(int column, int row, bool activate, std::uint8_t bit);
    // Brings the vertex states up to date after the thresholds moved.
    void updateVertexStates();
    // Tells the patches sharing the terrain's changed border vertices whether this side
    // forces them, until nothing changes: a vertex is drawn by both sides or by neither.
    static void settleSharedVertices(Terrain& terrain);
    // The drawing's twelve constants (three registers).
    std::array<float, 12> nodeConstants() const;
    // The strip vertex (c, r).
    TerrainVertex stripVertex(int column, int row) const;
    // Rebuilds the strip into the node's buffers; returns the index count.
    int buildStrip(TerrainStripBuilder& builder);
    // The cache let go of the buffers: the strip is built again when next drawn.
    void evictBuffers();
    // As evictBuffers, clearing every vertex state too (of the subtree when asked).
    void resetLod(bool subtree);
    bool belowCoarseAncestor() const;

    std::unique_ptr<GridNodeLod> lod;

private:
    void visitBlock(int firstColumn, int firstRow, int count, const Vec3& centre, const Vec3& half,
                    const SearchCamera& camera, float drawDistance);
    void updateForView(const SearchCamera& camera, float drawDistance, bool descend);
    void chooseTexture();
    void setVertexState(int vertex, std::uint8_t value);
};

// The height inside a cell of corner heights h (order as getCellCorners) at the fractions
// (u, v), split along corner 1 to corner 2 (the "other" diagonal when diagonal03 is set).
float cellHeight(const float h[4], float u, float v, bool diagonal03);
// Which diagonal a cell of the terrain kind uses.
inline bool cellUsesDiagonal03(bool lodTerrain, int cellX, int cellZ) {
    return lodTerrain && ((cellX ^ cellZ) & 1) == 0;
}

} // namespace engine
