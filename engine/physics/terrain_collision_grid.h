// The collision form of a level's terrain: its triangles bucketed into square cells on the
// x/z plane, with a material and a soft-layer depth per vertex, read from ".grid.col".
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/query_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class CollisionObject;
class SphereContactSet;

class VelmiranTerrainCollisionGrid : public GameObject {
public:
    struct Cell {
        std::uint16_t top = 0; // whole feet: the cell's highest point
        std::int16_t faceCount = 0;
        std::int32_t first = 0; // index of the cell's first face in the face index list
    };
    // The engine's triangle record: the same 20 bytes in the file and in memory.
    using Face = MeshTriangle;
    static constexpr std::int32_t FileKind = 9;
    static constexpr int MaxWalkCells = 100;

    explicit VelmiranTerrainCollisionGrid(bool active = true);
    ~VelmiranTerrainCollisionGrid() override;

    // Opens "Col\<name>.grid.col" through the file system; position places the grid.
    int load(const char* name, const Vec3& position);
    // Reads a whole grid file; 0 for a damaged one, which leaves the grid empty.
    int loadFromMemory(std::span<const std::uint8_t> bytes, const Vec3& position);

    int cellIndexAt(const Vec3& point, int* outIndex) const;
    void getCellBox(int index, Vec3* outCentre, Vec3* outHalfExtents) const;
    // Fills the neighbour list (up to 8 cells, row by row); returns how many.
    int listNeighbours(int index);
    const int* neighbours() const { return neighbours_; }
    // Whether the box lies inside the cell's box on x and z clear of its edges, so no
    // neighbour can hold more of it: the faces of a neighbour reach the shared edge.
    static bool cellHoldsBoxXZ(const Vec3& cellCentre, const Vec3& cellHalf, const Vec3& boxCentre,
                               const Vec3& boxHalf) {
        return boxCentre.x - boxHalf.x > cellCentre.x - cellHalf.x &&
               boxCentre.x + boxHalf.x < cellCentre.x + cellHalf.x &&
               boxCentre.z - boxHalf.z > cellCentre.z - cellHalf.z &&
               boxCentre.z + boxHalf.z < cellCentre.z + cellHalf.z;
    }
    // Whether the segment from a to b meets the box on x and z, edges included.
    static bool segmentMeetsBoxXZ(const Vec3& a, const Vec3& b, const Vec3& boxCentre, const Vec3& boxHalf);
    // The walk's step to the next ring: visit (cell, centre, half extents) runs for each
    // neighbour not in visited whose box meets the given box on x and z, until one
    // returns true. The list is copied first because a visit may walk on from there, and
    // cells it visits on the way are skipped.
    template <typename Visit>
    void visitNeighboursMeeting(int index, const Vec3& boxCentre, const Vec3& boxHalf, const int* visited,
                                const int& visitedCount, Visit&& visit) {
        const int count = listNeighbours(index);
        int around[8];
        std::copy(neighbours_, neighbours_ + 8, around);
        for (int k = 0; k < count; ++k) {
            if (std::find(visited, visited + visitedCount, around[k]) != visited + visitedCount) continue;
            Vec3 c, h;
            getCellBox(around[k], &c, &h);
            if (!(std::fabs(c.x - boxCentre.x) <= h.x + boxHalf.x &&
                  std::fabs(c.z - boxCentre.z) <= h.z + boxHalf.z))
                continue;
            if (visit(around[k], c, h)) return;
        }
    }
    int getTriangle(int index, int n, Vec3* outA, Vec3* outB, Vec3* outC) const;
    // The nearest crossing of the segment (start, unit direction, length) with the cell's
    // faces whose fraction is below *ioFraction: the face's number in the cell, or -1.
    int nearestFaceHit(int index, const Vec3& start, const Vec3& direction, float length, float* ioFraction,
                       Vec3* outPoint, Vec3* outNormal) const;
    // Material of the face's vertex nearest to point; outDepth the soft-layer depth there.
    int sampleTriangle(int index, int n, const Vec3& point, float* outDepth) const;
    void collectCellTriangles(const Vec3& centre, int index, float radius, SphereContactSet& list) const;
    void gatherTrianglesNearSphere(const Vec3& centre, float radius, SphereContactSet& list);

    int width() const { return width_; }
    int depth() const { return depth_; }
    int cellSize() const { return cellSize_; }
    int cellCount() const { return width_ * depth_; }
    const Cell& cell(int index) const { return cells_[static_cast<std::size_t>(index)]; }
    const Vec3& offset() const { return offset_; }
    int vertexCount() const { return static_cast<int>(positions_.size()); }
    const Vec3& vertex(int i) const { return positions_[static_cast<std::size_t>(i)]; }
    int faceCount() const { return static_cast<int>(faces_.size()); }
    const std::vector<std::uint8_t>& materialList() const { return materialList_; }
    float depthMinimum() const { return depthMin_; }
    float depthMaximum() const { return depthMax_; }
    CollisionObject* collisionObject() const { return collisionObject_.get(); }

private:
    void clear();
    const Face* cellFace(int index, int n) const;

    std::vector<Cell> cells_;
    std::int32_t width_ = 0, depth_ = 0, cellSize_ = 0;
    Vec3 offset_{0, 0, 0, 1};
    std::vector<std::uint16_t> faceIndices_;
    float depthMin_ = 0, depthMax_ = 0, depthScale_ = 0;
    std::vector<Face> faces_;
    std::vector<std::uint8_t> faceMarks_;
    std::vector<Vec3> positions_;
    std::uint32_t packed_ = 0;
    std::vector<std::uint8_t> materialList_;
    std::vector<std::uint8_t> vertexMaterials_;
    std::vector<std::uint8_t> vertexDepths_;
    int neighbours_[8] = {};
    std::unique_ptr<CollisionObject> collisionObject_;
};

} // namespace engine
