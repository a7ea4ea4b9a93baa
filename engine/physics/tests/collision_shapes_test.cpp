#include "engine/core/tests/math_test_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/physics/triangle_tests.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

using test::v;

Matrix4 translation(float x, float y, float z) {
    Matrix4 m = IdentityMatrix4;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

TEST(TriangleTests, SphereAndSegmentEdgeCases) {
    const Vec3 t0 = v(0, 0, 0), t1 = v(0, 0, 10), t2 = v(10, 0, 0); // facing +y
    Vec3 point, normal;
    float depth = -1;
    EXPECT_EQ(sphereTriangleContact(t0, t1, t2, v(2, 1, 2), 1.0f, &point, &normal, &depth),
              1); // touching at r
    EXPECT_FLOAT_EQ(depth, 1.0f);
    EXPECT_FLOAT_EQ(point.y, 0.0f);
    EXPECT_FLOAT_EQ(normal.y, 1.0f);
    EXPECT_EQ(sphereTriangleContact(t0, t1, t2, v(2, -0.1f, 2), 1.0f, nullptr, nullptr, nullptr),
              0); // behind
    EXPECT_EQ(sphereTriangleContact(t0, t1, t2, v(-0.5f, 0.5f, 2), 1.0f, nullptr, nullptr, nullptr),
              1);                                                    // edge
    EXPECT_EQ(sphereNearTriangle(v(2, 50, 2), 1.0f, t0, t1, t2), 1); // anywhere in the prism

    const Vec3 down = Vec3{0, -1, 0, 1};
    float fraction = 1.0f;
    EXPECT_EQ(segmentTriangleHit(t0, t1, t2, down, v(2, 0, 2), 4, &point, &normal, &fraction), 1); // t = 0
    EXPECT_FLOAT_EQ(fraction, 0.0f);
    fraction = 1.0f;
    EXPECT_EQ(segmentTriangleHit(t0, t1, t2, down, v(2, 2, 2), 4, &point, &normal, &fraction), 1);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    EXPECT_EQ(segmentTriangleHit(t0, t1, t2, down, v(2, 2, 2), 4, &point, &normal, &fraction),
              0); // not nearer
    fraction = 1.0f;
    EXPECT_EQ(segmentTriangleHit(t0, t1, t2, Vec3{0, 1, 0, 1}, v(2, -2, 2), 4, &point, &normal, &fraction),
              0);
    EXPECT_EQ(segmentTriangleHit(t0, t1, t2, Vec3{1, 0, 0, 1}, v(2, 0, 2), 4, &point, &normal, &fraction), 0);
    EXPECT_EQ(segmentTriangleHit(t0, t1, t2, down, v(2, 2, 2), 0, &point, &normal, &fraction), 0);
    EXPECT_EQ(segmentTriangleHit(t0, t1, t2, down, v(8, 2, 8), 4, &point, &normal, &fraction), 0); // outside
}

TEST(SphereShape, CollidesWithSpheresAndBoxes) {
    SphereCollisionObject a, b;
    a.setSphere(v(0, 0, 0), 1.0f, nullptr);
    b.setSphere(v(0, 0, 0), 1.0f, nullptr);
    Matrix4 m = translation(2, 0, 0);
    a.setTransform(nullptr);
    b.setTransform(&m);
    EXPECT_EQ(a.collide(&b), 1); // touching counts
    m = translation(2.001f, 0, 0);
    b.setTransform(&m);
    EXPECT_EQ(a.collide(&b), 0);
    b.deactivate();
    m = translation(1, 0, 0);
    b.setTransform(&m);
    EXPECT_EQ(a.collide(&b), 0); // inactive

    BoxCollisionObject box;
    box.setBox(v(0, 0, 0), v(1, 1, 1));
    m = translation(3, 0, 0);
    box.setTransform(&m);
    EXPECT_FLOAT_EQ(box.radius, std::sqrt(3.0f));
    m = translation(1.999f, 0, 0);
    a.setTransform(&m);
    EXPECT_EQ(a.collide(&box), 1);
    EXPECT_EQ(a.overlapsObject(&box), 1);
    EXPECT_EQ(box.overlapsObject(&a), 1);
    m = translation(1.0f, 0, 0); // surface just touching the box: no overlap
    a.setTransform(&m);
    EXPECT_EQ(a.collide(&box), 0);
    // A box touches nothing but meshes in detection.
    EXPECT_EQ(box.collide(&a), 0);
    BoxCollisionObject other;
    other.setBox(v(0, 0, 0), v(1, 1, 1));
    m = translation(4.5f, 0, 0);
    other.setTransform(&m);
    EXPECT_EQ(box.overlapsObject(&other), 1);
    m = translation(5.5f, 0, 0);
    other.setTransform(&m);
    EXPECT_EQ(box.overlapsObject(&other), 0);
    CollisionFinitePlane plane;
    EXPECT_EQ(box.overlapsObject(&plane), 0);
    EXPECT_EQ(a.overlapsObject(&plane), 0);
}

CollisionFinitePlane* wall(float x) {
    CollisionPlaneSource source;
    source.halfExtents = v(5, 5, 5);
    source.planes.push_back({v(x, 0, 0), v(x, 0, 10), v(x, 10, 0), v(x, 10, 10)});
    auto* planes = static_cast<CollisionFinitePlane*>(
        createCollisionObjectFromMemory(writeCollisionPlanes(source, 2, false), nullptr, "wall", 7));
    planes->setTransform(nullptr);
    return planes;
}

TEST(FinitePlanes, SegmentsCrossStrictlyAndTakeTheNearest) {
    std::unique_ptr<CollisionFinitePlane> near(wall(5));
    const Vec3 east = Vec3{1, 0, 0, 1};
    Vec3 point, normal;
    float fraction = -1;
    EXPECT_EQ(near->segmentTest(v(0, 5, 5), east, 10, &point, &fraction, &normal, nullptr), 1);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    EXPECT_FLOAT_EQ(point.x, 5.0f);
    EXPECT_NEAR(std::fabs(normal.x), 1.0f, 1e-6f);
    fraction = -1;
    EXPECT_EQ(near->segmentTest(v(0, 5, 5), east, 5, &point, &fraction, &normal, nullptr), 0); // ends on it
    EXPECT_EQ(near->segmentTest(v(5, 5, 0), Vec3{0, 0, 1, 1}, 5, &point, &fraction, &normal, nullptr),
              0);                                                                                // in it
    EXPECT_EQ(near->segmentTest(v(0, 15, 5), east, 10, &point, &fraction, &normal, nullptr), 0); // beside it

    // Dynamic rays: a later ray only counts when nearer than every earlier one.
    DynamicRayCollisionObject rays;
    const Vec3 ends[4] = {v(2, 5, 5), v(12, 5, 5), v(0, 5, 5), v(10, 5, 5)};
    rays.setRays(2, ends, nullptr);
    rays.beginStep();
    EXPECT_EQ(rays.collide(near.get()), 1);
    EXPECT_FLOAT_EQ(rays.rayResult()->bestFraction, 0.3f);

    // Streamed out: no answers, and transforms move only its position.
    near->streamOut();
    fraction = -1;
    EXPECT_EQ(near->segmentTest(v(0, 5, 5), east, 10, &point, &fraction, &normal, nullptr), 0);
    Matrix4 m = translation(50, 0, 0);
    near->setTransform(&m);
    EXPECT_FLOAT_EQ(near->position.x, 50.0f);
    EXPECT_FLOAT_EQ(near->worldMatrix.m[3][0], 0.0f);
}

// A terrain grid of 8-foot cells over a height field, as the tools build it.
std::vector<std::uint8_t> hillyGrid(int cells, float (*height)(float, float)) {
    return physics_test::heightGridFile(cells, height);
}

float flat(float, float) {
    return 0;
}
float slope(float x, float) {
    return x * 0.25f;
}

TEST(SphereShape, TouchesTheTerrainOnceWithTheNearestContact) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(hillyGrid(8, flat), v(0, 0, 0)), 1);
    SphereCollisionObject ball;
    ball.setSphere(v(0, 0, 0), 1.0f, nullptr);
    ball.createEmptyResult(7);
    Matrix4 m = translation(20, 0.5f, 20);
    ball.setTransform(&m);
    ball.beginStep();
    EXPECT_EQ(ball.collideWithTerrainGrid(&grid), 1);
    ASSERT_EQ(ball.result()->count, 1);
    EXPECT_FLOAT_EQ(ball.result()->depth, 0.5f);
    EXPECT_FLOAT_EQ(ball.result()->normals[0].y, 1.0f);
    EXPECT_EQ(ball.result()->objects[0], nullptr);
    EXPECT_TRUE(ball.hasFlag(CollisionObject::FlagTouched));
    // A second, shallower contact in the same step is kept; a deeper one is not.
    ball.addContact(ball.result(), v(0, 0, 0), Vec3{0, 1, 0, 1}, 0.7f, 0);
    EXPECT_FLOAT_EQ(ball.result()->depth, 0.5f);
    ball.addContact(ball.result(), v(0, 0, 0), Vec3{0, 1, 0, 1}, 0.2f, 0);
    EXPECT_FLOAT_EQ(ball.result()->depth, 0.2f);
    EXPECT_EQ(ball.result()->count, 1);

    m = translation(20, 1.5f, 20);
    ball.setTransform(&m);
    ball.beginStep();
    EXPECT_EQ(ball.collideWithTerrainGrid(&grid), 0);
    m = translation(-20, 0.5f, 20); // off the grid
    ball.setTransform(&m);
    EXPECT_EQ(ball.collideWithTerrainGrid(&grid), 0);
    EXPECT_EQ(ball.collideWithTerrainGrid(nullptr), 0);
}

TEST(SphereShape, LargeSpheresWalkNeighbourCellsUpToTheLimit) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(hillyGrid(32, slope), v(0, 0, 0)), 1);
    SphereCollisionObject ball;
    ball.createEmptyResult(7);
    // Centred over a cell where the slope is far below, reaching a slope two cells away.
    ball.setSphere(v(0, 0, 0), 12.0f, nullptr);
    Matrix4 m = translation(60, 24.0f, 60);
    ball.setTransform(&m);
    ball.beginStep();
    EXPECT_EQ(ball.collideWithTerrainGrid(&grid), 1);
    // A sphere wider than 100 cells finds nothing beyond them, and stops.
    ball.setSphere(v(0, 0, 0), 200.0f, nullptr);
    m = translation(4, 400.0f, 4);
    ball.setTransform(&m);
    ball.beginStep();
    EXPECT_EQ(ball.collideWithTerrainGrid(&grid), 0);
}

TEST(DynamicRays, KeepOneNearestHitPerRayOnTheGrid) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(hillyGrid(16, flat), v(0, 0, 0)), 1);
    DynamicRayCollisionObject rays;
    // Four wheel probes over different cells, one of zero length.
    const Vec3 ends[8] = {v(4, 2, 4),  v(4, -2, 4), v(20, 3, 4),  v(20, -1, 4),
                          v(4, 1, 20), v(4, 1, 20), v(20, 1, 20), v(20, -3, 20)};
    rays.setRays(4, ends, nullptr);
    rays.beginStep();
    EXPECT_EQ(rays.worldDirection(2).w, 1.0f);
    EXPECT_EQ(rays.worldDirection(2).y, 0.0f);
    EXPECT_EQ(rays.collideWithTerrainGrid(&grid), 1);
    SegmentSetResult& r = *rays.rayResult();
    EXPECT_EQ(r.hitFlags[0], 1);
    EXPECT_FLOAT_EQ(r.fractions[0], 0.5f);
    EXPECT_FLOAT_EQ(r.fractions[1], 0.75f);
    EXPECT_EQ(r.hitFlags[2], 0); // zero length never hits
    EXPECT_FLOAT_EQ(r.fractions[3], 0.25f);
    EXPECT_EQ(r.objects[3], grid.collisionObject());
    EXPECT_TRUE(rays.hasFlag(CollisionObject::FlagTouched));
    // Rays entirely above the terrain find nothing.
    const Vec3 high[8] = {v(4, 10, 4),  v(4, 5, 4),  v(20, 10, 4),  v(20, 5, 4),
                          v(4, 10, 20), v(4, 5, 20), v(20, 10, 20), v(20, 5, 20)};
    rays.updateRays(high, nullptr);
    rays.beginStep();
    EXPECT_EQ(rays.collideWithTerrainGrid(&grid), 0);
}

TEST(RaySet, KeepsOneEntryPerRayAgainstTheGrid) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(hillyGrid(16, flat), v(0, 0, 0)), 1);
    CollisionRaySetSource source;
    source.starts = {v(4, 2, 4), v(36, 1, 36), v(60, 10, 60)};
    source.ends = {v(4, -2, 4), v(36, -3, 36), v(60, 5, 60)};
    const Vec3 all[6] = {source.starts[0], source.ends[0],   source.starts[1],
                         source.ends[1],   source.starts[2], source.ends[2]};
    CollisionFileNode root = fitCollisionNode(all, 6), inner = fitCollisionNode(all + 2, 4);
    root.left = LeafReference | 0;
    root.right = 1;
    inner.left = LeafReference | 1;
    inner.right = LeafReference | 2;
    source.nodes = {root, inner};
    std::unique_ptr<CollisionObject> object(
        createCollisionObjectFromMemory(writeCollisionRaySet(source, 2), nullptr, "rays", 7));
    ASSERT_NE(object, nullptr);
    auto& rays = static_cast<RayCollisionObject&>(*object);
    rays.setTransform(nullptr);
    rays.beginStep();
    EXPECT_EQ(rays.collideWithTerrainGrid(&grid), 1);
    SegmentSetResult& r = *rays.rayResult();
    ASSERT_EQ(r.count, 2); // the third ray stays above the ground
    EXPECT_EQ(r.keys[0], LeafReference | 0);
    EXPECT_FLOAT_EQ(r.fractions[0], 0.5f);
    EXPECT_FLOAT_EQ(r.fractions[1], 0.25f);
    EXPECT_FLOAT_EQ(r.bestFraction, 0.25f);
    EXPECT_FLOAT_EQ(r.bestPoint.x, 36.0f);
    // A second hit of the same ray replaces it only when nearer.
    rays.recordHit(0, v(4, 0, 4), Vec3{0, 1, 0, 1}, 0.6f, nullptr, 0);
    EXPECT_FLOAT_EQ(r.fractions[0], 0.5f);
    rays.recordHit(0, v(4, 0, 4), Vec3{0, 1, 0, 1}, 0.4f, nullptr, 0);
    EXPECT_FLOAT_EQ(r.fractions[0], 0.4f);
    EXPECT_EQ(r.count, 2);
    // The walk starts under the first ray: off the grid, nothing.
    Matrix4 m = translation(-100, 0, 0);
    rays.setTransform(&m);
    rays.beginStep();
    EXPECT_EQ(rays.collideWithTerrainGrid(&grid), 0);
}

} // namespace
} // namespace engine
