#include "engine/physics/terrain_collision_grid.h"

#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_material_table.h"
#include "engine/physics/sphere_contact_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace engine {
namespace {

// A flat 4 by 4 grid of 8-foot cells at height 2, one vertex row per cell edge.
TerrainGridSource flatGrid() {
    std::vector<float> heights(25, 2.0f);
    TerrainGridSource grid = buildTerrainGridFromHeights(heights, 5, 5, 8.0f, 8, 4, 4);
    grid.origin = Vec3{20, 0, 10, 1};
    return grid;
}

std::vector<std::uint8_t> flatBytes() {
    return writeTerrainGrid(flatGrid());
}

TEST(TerrainGrid, WriterMadeGridLoadsAndAnswersCellQueries) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(flatBytes(), Vec3{0, 0, 0, 0}), 1);
    EXPECT_EQ(grid.cellCount(), 16);
    EXPECT_EQ(grid.faceCount(), 32);
    int index = -1;
    ASSERT_EQ(grid.cellIndexAt(Vec3{8, 0, 17, 1}, &index), 1);
    EXPECT_EQ(index, 9);                                       // row 2, column 1
    EXPECT_EQ(grid.cellIndexAt(Vec3{32, 0, 5, 1}, &index), 0); // on the far x edge
    EXPECT_EQ(grid.cellIndexAt(Vec3{-0.01f, 0, 5, 1}, &index), 0);
    EXPECT_EQ(grid.listNeighbours(0), 3);
    EXPECT_EQ(grid.listNeighbours(1), 5);
    EXPECT_EQ(grid.listNeighbours(5), 8);
    EXPECT_EQ(grid.neighbours()[0], 0);
    EXPECT_EQ(grid.neighbours()[7], 10);
    Vec3 c, h;
    grid.getCellBox(9, &c, &h);
    EXPECT_FLOAT_EQ(c.x, 12.0f);
    EXPECT_FLOAT_EQ(c.z, 20.0f);
    EXPECT_FLOAT_EQ(h.x, 4.0f);
    EXPECT_FLOAT_EQ(c.y + h.y, 2.0f); // the top
    Vec3 a, b, t;
    EXPECT_EQ(grid.getTriangle(9, 0, &a, &b, &t), 1);
    EXPECT_EQ(grid.getTriangle(9, 2, &a, &b, &t), 0);
    EXPECT_EQ(grid.getTriangle(16, 0, &a, &b, &t), 0);
}

TEST(TerrainGrid, TheGridsMaterialsAreMarkedUsedInTheLevelsTable) {
    TerrainGridSource source = flatGrid();
    source.materialList = {2, 5};
    CollisionMaterialTable table;
    currentCollisionMaterialTable() = &table;
    VelmiranTerrainCollisionGrid grid;
    const int loaded = grid.loadFromMemory(writeTerrainGrid(source), Vec3{0, 0, 0, 0});
    currentCollisionMaterialTable() = nullptr;
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(table.usedMaterials, (1u << 1) | (1u << 4));
}

TEST(TerrainGrid, CellsForAHeightFieldAreBounded) {
    const struct {
        int verticesX, verticesZ;
        float spacing;
        std::int32_t cellSize;
        int made, width, depth;
    } cases[] = {
        {257, 257, 4.0f, 8, 1, 128, 128}, {5, 3, 8.0f, 8, 1, 4, 2},    {5, 5, 3.0f, 8, 1, 2, 2},
        {257, 257, 1e6f, 8, 0, 0, 0},     {257, 2, 3e38f, 1, 0, 0, 0}, {1, 5, 8.0f, 8, 0, 0, 0},
        {5, 5, 0.0f, 8, 0, 0, 0},         {5, 5, 8.0f, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::int32_t width = 0, depth = 0;
        EXPECT_EQ(terrainGridCellsFor(c.verticesX, c.verticesZ, c.spacing, c.cellSize, &width, &depth),
                  c.made)
            << c.verticesX << " by " << c.verticesZ << ", spacing " << c.spacing << ", cells " << c.cellSize;
        if (c.made) {
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(depth, c.depth);
        }
    }
}

TEST(TerrainGrid, PlacementMovesEveryVertexByTheOffset) {
    VelmiranTerrainCollisionGrid still, moved;
    ASSERT_EQ(still.loadFromMemory(flatBytes(), Vec3{0, 0, 0, 1}), 1);
    ASSERT_EQ(moved.loadFromMemory(flatBytes(), Vec3{100, 0, 50, 1}), 1);
    EXPECT_FLOAT_EQ(still.vertex(6).x, 8.0f);
    EXPECT_FLOAT_EQ(moved.vertex(6).x, 88.0f);
    EXPECT_FLOAT_EQ(moved.vertex(6).z, 48.0f);
    int index = -1;
    ASSERT_EQ(moved.cellIndexAt(Vec3{88, 0, 57, 1}, &index), 1);
    EXPECT_EQ(index, 9);
}

TEST(TerrainGrid, SoftLayerDepthFollowsTheVertexCodes) {
    TerrainGridSource source = flatGrid();
    source.depthMinimum = -1.0f;
    source.depthMaximum = 4.0f;
    const std::uint8_t codes[] = {255, 0, 51};
    const float expected[] = {-1.0f, 4.0f, (255 - 51) * (5.0f / 255) - 1.0f};
    for (int i = 0; i < 3; ++i) {
        source.vertexDepths.assign(source.positions.size(), codes[i]);
        VelmiranTerrainCollisionGrid grid;
        ASSERT_EQ(grid.loadFromMemory(writeTerrainGrid(source), Vec3{0, 0, 0, 1}), 1);
        for (const Vec3& p : {Vec3{9, 2, 17, 1}, Vec3{14, 2, 22, 1}}) {
            float depth = 0;
            grid.sampleTriangle(9, 0, p, &depth);
            EXPECT_NEAR(depth, expected[i], 1e-4f);
        }
    }
    source.vertexMaterials.assign(source.positions.size(), 3);
    source.vertexMaterials[static_cast<std::size_t>(3 * 5 + 1)] = 7; // the vertex at (8, 24)
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(writeTerrainGrid(source), Vec3{0, 0, 0, 1}), 1);
    EXPECT_EQ(grid.sampleTriangle(9, 0, Vec3{8.5f, 2, 23, 1}, nullptr), 7);
    EXPECT_EQ(grid.sampleTriangle(9, 0, Vec3{8.5f, 2, 16.5f, 1}, nullptr), 3);
}

TEST(TerrainGrid, GatheredTrianglesAreListedOnce) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(flatBytes(), Vec3{0, 0, 0, 1}), 1);
    SphereContactSet set;
    set.allocate(64, 1, 0);
    // On the shared edge of cells 9 and 10: both cells' faces, none twice.
    grid.gatherTrianglesNearSphere(Vec3{16, 2.5f, 20, 1}, 1.0f, set);
    EXPECT_EQ(set.count(), 2);
    for (int i = 0; i < set.count(); ++i) {
        EXPECT_NEAR(set.triangle(i).normals[0].y, 1.0f, 1e-6f);
    }
    // A face bucketed into two cells comes once.
    TerrainGridSource source = flatGrid();
    source.cells[10].faces.push_back(source.cells[9].faces[1]);
    VelmiranTerrainCollisionGrid shared;
    ASSERT_EQ(shared.loadFromMemory(writeTerrainGrid(source), Vec3{0, 0, 0, 1}), 1);
    set.resetCount();
    shared.gatherTrianglesNearSphere(Vec3{16, 2.5f, 20, 1}, 1.0f, set);
    EXPECT_EQ(set.count(), 2);
}

void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    std::memcpy(&bytes[at], &v, 4);
}

TEST(TerrainGrid, DamagedFilesAreRefused) {
    const std::vector<std::uint8_t> good = flatBytes();
    struct Case {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
    };
    // Cell records start at byte 44; cell 0's face count at 46, its first index at 48.
    const Case cases[] = {
        {"version 3", [](std::vector<std::uint8_t>& b) { putU32(b, 8, 3); }},
        {"another kind", [](std::vector<std::uint8_t>& b) { putU32(b, 12, 8); }},
        {"zero cell size", [](std::vector<std::uint8_t>& b) { putU32(b, 16, 0); }},
        {"cells beyond the file", [](std::vector<std::uint8_t>& b) { putU32(b, 20, 1000000); }},
        {"negative width", [](std::vector<std::uint8_t>& b) { putU32(b, 20, 0xFFFFFFFF); }},
        {"run past the list", [](std::vector<std::uint8_t>& b) { putU32(b, 48, 1000); }},
        {"negative first", [](std::vector<std::uint8_t>& b) { putU32(b, 48, 0xFFFFFFF0); }},
        {"negative face count", [](std::vector<std::uint8_t>& b) { b[47] = 0x80; }},
        {"face index past the faces",
         [](std::vector<std::uint8_t>& b) {
             const std::size_t list = 44 + 16 * 8 + 4;
             b[list] = 0xFF;
             b[list + 1] = 0x7F;
         }},
        {"face vertex past the vertices",
         [](std::vector<std::uint8_t>& b) {
             b[b.size() - 20] = 0xFF;
             b[b.size() - 19] = 0xFF;
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        VelmiranTerrainCollisionGrid grid;
        EXPECT_EQ(grid.loadFromMemory(bytes, Vec3{0, 0, 0, 1}), 0) << c.what;
        EXPECT_EQ(grid.cellCount(), 0) << c.what;
    }
    // Every truncation is an error, never stale values.
    for (std::size_t length = 0; length < good.size(); ++length) {
        VelmiranTerrainCollisionGrid grid;
        EXPECT_EQ(grid.loadFromMemory(std::span(good.data(), length), Vec3{0, 0, 0, 1}), 0) << length;
    }
    VelmiranTerrainCollisionGrid grid;
    EXPECT_EQ(grid.load("missing", Vec3{0, 0, 0, 1}), 0);
}

} // namespace
} // namespace engine
