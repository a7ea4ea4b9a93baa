#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/physics/terrain_collision_grid.h"

#include "engine/core/tests/data_test_support.h"
#include "engine/core/tests/math_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

using test::v;

CollisionMeshSource floorMesh() {
    return buildCollisionMeshSource({v(0, 0, 0), v(0, 0, 10), v(10, 0, 0), v(10, 0, 10)}, {0, 1, 2, 2, 1, 3});
}

class CollisionLoading : public ::testing::Test {
protected:
    void SetUp() override {
        PakWriter pak;
        pak.add("data\\Col\\floor.col", writeCollisionMesh(floorMesh(), 2, false));
        CollisionRaySetSource rays;
        rays.starts = {v(0, 1, 0)};
        rays.ends = {v(0, -1, 0)};
        pak.add("data\\Col\\probem.col", writeCollisionRaySet(rays, 2));
        std::vector<float> heights(9, 1.0f);
        pak.add("data\\Col\\track.grid.col",
                writeTerrainGrid(buildTerrainGridFromHeights(heights, 3, 3, 8.0f, 8, 2, 2)));
        fx.addPak(pak);
    }
    test::FileSystemFixture fx;
};

TEST_F(CollisionLoading, FilesOfTheSameNameShareTheirArrays) {
    std::unique_ptr<CollisionObject> first(loadCollisionObject(nullptr, "floor", 7));
    std::unique_ptr<CollisionObject> second(loadCollisionObject(nullptr, "FLOOR.x", 7));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto& a = static_cast<VelmiranCollisionObject&>(*first);
    auto& b = static_cast<VelmiranCollisionObject&>(*second);
    EXPECT_EQ(a.data(), b.data());
    EXPECT_STREQ(b.name, "Col\\FLOOR.col");
    const CollisionMeshData* shared = b.data();
    first.reset();
    EXPECT_EQ(b.data(), shared);
    EXPECT_EQ(b.data()->faces.size(), 2u);
    // Once every holder let go, the next load reads the file again.
    second.reset();
    std::unique_ptr<CollisionObject> third(loadCollisionObject(nullptr, "floor", 7));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(static_cast<VelmiranCollisionObject&>(*third).data()->faces.size(), 2u);

    RayCollisionObject rays, again;
    ASSERT_EQ(rays.loadCollisionFile(nullptr, "probem", 1), 1);
    ASSERT_EQ(again.loadCollisionFile(nullptr, "probem", 1), 1);
    EXPECT_EQ(rays.data(), again.data());
    EXPECT_EQ(rays.root, LeafReference); // one ray, no tree
    EXPECT_STREQ(rays.name, "Col\\probem.col");
}

TEST_F(CollisionLoading, DirectLoadersRefuseFilesOfAnotherKind) {
    RayCollisionObject rays;
    EXPECT_EQ(rays.loadCollisionFile(nullptr, "floor", 0), 0);
    VelmiranCollisionObject mesh;
    EXPECT_EQ(mesh.loadCollisionFile(nullptr, "probem"), 0);
    EXPECT_EQ(mesh.loadCollisionFile(nullptr, "missing"), 0);
    EXPECT_EQ(mesh.loadCollisionFile(nullptr, "floor"), 1);
    EXPECT_EQ(loadCollisionObject(nullptr, "missing", 7), nullptr);
}

TEST_F(CollisionLoading, GridLoadsByItsName) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.load("track.trk", Vec3{0, 0, 0, 1}), 1);
    EXPECT_EQ(grid.cellCount(), 4);
    EXPECT_EQ(grid.load("other", Vec3{0, 0, 0, 1}), 0);
}

} // namespace
} // namespace engine
