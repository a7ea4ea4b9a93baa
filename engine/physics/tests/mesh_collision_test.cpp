#include "engine/core/tests/math_test_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/ray_collision_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

using test::v;

Matrix4 translation(float x, float y, float z) {
    Matrix4 m = IdentityMatrix4;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Two upward floors of 10 by 10, at y = 0 and y = 2, as one mesh.
std::unique_ptr<VelmiranCollisionObject> twoFloors(const Matrix4& place) {
    std::vector<Vec3> vertices;
    std::vector<std::uint16_t> triangles;
    for (float y : {0.0f, 2.0f}) {
        const auto base = static_cast<std::uint16_t>(vertices.size());
        vertices.insert(vertices.end(), {v(0, y, 0), v(0, y, 10), v(10, y, 0), v(10, y, 10)});
        triangles.insert(triangles.end(),
                         {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                          static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1),
                          static_cast<std::uint16_t>(base + 3)});
    }
    auto mesh = std::make_unique<VelmiranCollisionObject>();
    EXPECT_EQ(
        mesh->buildFromTriangles(vertices.data(), triangles.data(), 4, static_cast<int>(vertices.size())), 1);
    mesh->setTransform(&place);
    return mesh;
}

TEST(MeshCollision, SphereTakesTheNearestContactInWorldSpace) {
    auto mesh = twoFloors(translation(100, 0, 0));
    SphereCollisionObject ball;
    ball.setSphere(v(0, 0, 0), 1.0f, nullptr);
    ball.createEmptyResult(7);
    Matrix4 m = translation(105, 2.5f, 5);
    ball.setTransform(&m);
    ball.beginStep();
    ASSERT_EQ(ball.collide(mesh.get()), 1);
    const CollisionResult& r = *ball.result();
    ASSERT_EQ(r.count, 1);
    EXPECT_FLOAT_EQ(r.depth, 0.5f);
    EXPECT_FLOAT_EQ(r.points[0].x, 105.0f);
    EXPECT_FLOAT_EQ(r.points[0].y, 2.0f);
    EXPECT_NEAR(r.normals[0].y, 1.0f, 1e-4f);
    EXPECT_EQ(r.objects[0], mesh.get());
    // Between the floors, facing the lower one only from above.
    m = translation(105, 0.6f, 5);
    ball.setTransform(&m);
    ball.beginStep();
    EXPECT_EQ(ball.collide(mesh.get()), 1);
    EXPECT_FLOAT_EQ(ball.result()->depth, 0.6f);
    m = translation(50, 0.5f, 5);
    ball.setTransform(&m);
    ball.beginStep();
    EXPECT_EQ(ball.collide(mesh.get()), 0);
    // A mesh tests only boxes from its own side.
    EXPECT_EQ(mesh->collide(&ball), 0);
}

TEST(MeshCollision, BoxesTouchMeshesFromEitherSide) {
    auto mesh = twoFloors(IdentityMatrix4);
    BoxCollisionObject box;
    box.setBox(v(0, 0, 0), v(1, 0.5f, 1));
    Matrix4 m = translation(5, 2.3f, 5);
    box.setTransform(&m);
    EXPECT_EQ(box.collide(mesh.get()), 1);
    EXPECT_EQ(mesh->collide(&box), 1);
    m = translation(5, 1.0f, 5);
    box.setTransform(&m);
    EXPECT_EQ(box.collide(mesh.get()), 0);
    EXPECT_EQ(box.overlapsObject(mesh.get()), 1); // the root box holds it
}

TEST(MeshCollision, DynamicRaysKeepTheNearestHitPerRay) {
    auto mesh = twoFloors(translation(0, 10, 0));
    DynamicRayCollisionObject rays;
    const Vec3 ends[6] = {v(2, 15, 2), v(2, 5, 2), v(8, 11, 8), v(8, 9, 8), v(20, 15, 2), v(20, 5, 2)};
    rays.setRays(3, ends, nullptr);
    rays.beginStep();
    ASSERT_EQ(rays.collide(mesh.get()), 1);
    const SegmentSetResult& r = *rays.rayResult();
    EXPECT_FLOAT_EQ(r.fractions[0], 0.3f); // the upper floor at y = 12
    EXPECT_FLOAT_EQ(r.points[0].y, 12.0f);
    EXPECT_NEAR(r.normals[0].y, 1.0f, 1e-5f);
    EXPECT_EQ(r.objects[0], mesh.get());
    EXPECT_FLOAT_EQ(r.fractions[1], 0.5f); // between the floors: the lower one
    EXPECT_LT(r.fractions[2], 0.0f);       // beside the mesh
    EXPECT_FLOAT_EQ(r.bestFraction, 0.3f);
}

TEST(MeshCollision, RayCastIntoAGivenRecordLeavesTheRaysOwn) {
    auto mesh = twoFloors(translation(0, 10, 0));
    DynamicRayCollisionObject rays;
    const Vec3 ends[4] = {v(2, 15, 2), v(2, 5, 2), v(20, 15, 2), v(20, 5, 2)};
    rays.setRays(2, ends, nullptr);
    rays.beginStep();
    SegmentSetResult cast;
    cast.resize(2);
    ASSERT_EQ(rayCastObject(rays, mesh.get(), cast), 1);
    EXPECT_EQ(cast.hitFlags[0], 1);
    EXPECT_FLOAT_EQ(cast.fractions[0], 0.3f);
    EXPECT_FLOAT_EQ(cast.points[0].y, 12.0f);
    EXPECT_EQ(cast.objects[0], mesh.get());
    EXPECT_LT(cast.fractions[1], 0.0f);
    EXPECT_EQ(rays.rayResult()->count, 0);
    EXPECT_LT(rays.rayResult()->fractions[0], 0.0f);

    // Out of reach of the rays' bounds: no hit, and the fractions of the last cast stay.
    auto far = twoFloors(translation(500, 10, 0));
    cast.hitFlags[0] = 1;
    EXPECT_EQ(rayCastObject(rays, far.get(), cast), 0);
    EXPECT_EQ(cast.hitFlags[0], 0);
    EXPECT_FLOAT_EQ(cast.fractions[0], 0.3f);
    // Only meshes and hierarchies are cast at.
    SphereCollisionObject ball;
    ball.setSphere(v(2, 10, 2), 3.0f, nullptr);
    ball.resetTransform();
    EXPECT_EQ(rayCastObject(rays, &ball, cast), 0);
}

TEST(MeshCollision, RaySetKeepsOneEntryPerRayAgainstAMesh) {
    auto mesh = twoFloors(IdentityMatrix4);
    RayCollisionObject rays;
    const SegmentLeaf segments[3] = {
        {v(2, 5, 2), v(2, -5, 2)}, {v(8, 1, 8), v(8, -1, 8)}, {v(30, 5, 2), v(30, -5, 2)}};
    ASSERT_EQ(rays.buildFromSegments(3, segments, 0, nullptr), 1);
    Matrix4 m = translation(0, 0.5f, 0);
    rays.setTransform(&m);
    rays.beginStep();
    ASSERT_EQ(rays.collide(mesh.get()), 1);
    const SegmentSetResult& r = *rays.rayResult();
    ASSERT_EQ(r.count, 2);
    for (int i = 0; i < r.count; ++i) {
        EXPECT_EQ(r.objects[static_cast<std::size_t>(i)], mesh.get());
        EXPECT_NEAR(r.normals[static_cast<std::size_t>(i)].y, 1.0f, 1e-5f);
        // Each ray's nearest floor (the tree keeps the rays in its own leaf order).
        const float expectedY = r.rayStarts[static_cast<std::size_t>(i)].x == 2.0f ? 2.0f : 0.0f;
        EXPECT_NEAR(r.points[static_cast<std::size_t>(i)].y, expectedY, 1e-5f) << i;
    }
    // Spheres and boxes against the rays; other ray sets and planes report nothing.
    SphereCollisionObject ball;
    ball.setSphere(v(0, 0, 0), 0.5f, nullptr);
    m = translation(8, 0.8f, 8.2f);
    ball.setTransform(&m);
    EXPECT_EQ(rays.collide(&ball), 1);
    m = translation(4, 0.8f, 4);
    ball.setTransform(&m);
    EXPECT_EQ(rays.collide(&ball), 0);
    RayCollisionObject other;
    other.buildFromSegments(3, segments, 0, nullptr);
    EXPECT_EQ(rays.collide(&other), 0);
}

TEST(MeshCollision, HierarchyPartsFollowTheirNodes) {
    std::vector<CollisionHierarchyPart> parts(2);
    for (int i = 0; i < 2; ++i) {
        CollisionMeshSource& mesh = parts[static_cast<std::size_t>(i)].mesh;
        mesh.positions = {v(0, 0, 0), v(0, 0, 4), v(4, 0, 0), v(4, 0, 4)};
        mesh.faces = {{0, Vec3{0, 1, 0, 0}, {0, 1, 2}}, {0, Vec3{0, 1, 0, 0}, {2, 1, 3}}};
        CollisionFileNode root = fitCollisionNode(mesh.positions.data(), 4);
        root.left = LeafReference | 0;
        root.right = LeafReference | 1;
        mesh.nodes = {root};
        mesh.transform = translation(10.0f * i, 0, 0);
    }
    std::unique_ptr<CollisionObject> object(
        createCollisionObjectFromMemory(writeCollisionHierarchy(parts, 2, false), nullptr, "pair", 7));
    ASSERT_NE(object, nullptr);
    auto& hierarchy = static_cast<VelmiranHierarchyCollisionObject&>(*object);
    hierarchy.setTransform(nullptr);
    EXPECT_FLOAT_EQ(hierarchy.boxCentre.x, 7.0f);
    EXPECT_FLOAT_EQ(hierarchy.boxHalfExtents.x, 7.0f);
    SphereCollisionObject ball;
    ball.setSphere(v(0, 0, 0), 1.0f, nullptr);
    ball.createEmptyResult(7);
    Matrix4 m = translation(12, 0.5f, 2);
    ball.setTransform(&m);
    ball.beginStep();
    ASSERT_EQ(ball.collide(&hierarchy), 1);
    EXPECT_EQ(ball.result()->objects[0], &hierarchy);
    m = translation(7, 0.5f, 2); // between the parts
    ball.setTransform(&m);
    ball.beginStep();
    EXPECT_EQ(ball.collide(&hierarchy), 0);
}

} // namespace
} // namespace engine

#include "engine/physics/collision_query.h"
#include "engine/physics/sphere_contact_set.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_node.h"

namespace engine {
namespace {

class MeshZone : public ::testing::Test {
protected:
    void SetUp() override {
        zone = new SearchNode(true);
        auto* tree = new QuadTree(v(-100, 0, -100), v(100, 0, 100), 8.0f);
        zone->setStaticSearchMethod(tree);
        tree->release();
        lower = twoFloors(translation(0, 0, 0));
        upper = twoFloors(translation(0, 10, 0));
        lower->typeBits = 1;
        upper->typeBits = 2;
        lower->addToSearchNode(zone, SearchStatic, false);
        upper->addToSearchNode(zone, SearchStatic, false);
        probe.setSphere(v(0, 0, 0), 0.5f, nullptr);
        Matrix4 m = translation(5, 20, 5);
        probe.setTransform(&m);
        probe.addToSearchNode(zone, SearchStatic, false);
    }
    void TearDown() override {
        lower.reset();
        upper.reset();
        probe.removeFromSearch();
        zone->release();
    }
    SearchNode* zone = nullptr;
    std::unique_ptr<VelmiranCollisionObject> lower, upper;
    SphereCollisionObject probe;
};

TEST_F(MeshZone, CastSegmentFindsTheNearestHitThroughTheSearch) {
    const Vec3 segment[2] = {v(5, 20, 5), v(5, -5, 5)};
    Vec3 point, normal;
    ASSERT_EQ(castSegment(segment, &point, &normal, 1, 0, nullptr, 0xFFFFFFFF, probe.registration(), 0), 1);
    EXPECT_FLOAT_EQ(point.y, 12.0f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
    // Excluded or masked meshes are passed over.
    CollisionObject* exclude[] = {upper.get()};
    ASSERT_EQ(castSegment(segment, &point, &normal, 1, 1, exclude, 0xFFFFFFFF, probe.registration(), 0), 1);
    EXPECT_FLOAT_EQ(point.y, 2.0f);
    ASSERT_EQ(castSegment(segment, &point, &normal, 1, 0, nullptr, 1, probe.registration(), 0), 1);
    EXPECT_FLOAT_EQ(point.y, 2.0f);
    const Vec3 beside[2] = {v(50, 20, 50), v(50, -5, 50)};
    EXPECT_EQ(castSegment(beside, &point, &normal, 1, 0, nullptr, 0xFFFFFFFF, probe.registration(), 0), 0);
}

TEST_F(MeshZone, ContactSetCollectsTouchedTrianglesOfTheQuery) {
    Matrix4 m = translation(5, 12.5f, 5);
    probe.setTransform(&m);
    CollisionQuery query;
    query.allocate(8, 20.0f, 0.0f);
    query.usePairRule = 0;
    query.gatherNearby(&probe, SearchStatic);
    SphereContactSet set;
    set.allocate(8, 1, 0);
    set.gather(probe.position, 1.0f, query, 0);
    ASSERT_EQ(set.count(), 2); // the two faces of the upper mesh's top floor under the sphere
    EXPECT_FLOAT_EQ(set.triangle(0).corners[0].y, 12.0f);
    // One-sided sets skip faces whose back is to the centre; two-sided ones take them.
    m = translation(5, 11.5f, 5);
    probe.setTransform(&m);
    query.gatherNearby(&probe, SearchStatic);
    set.resetCount();
    set.gather(probe.position, 1.0f, query, 0);
    EXPECT_EQ(set.count(), 0); // the floor at 12 above turns its back; the one at 10 is too far
    SphereContactSet both;
    both.allocate(8, 0, 0);
    both.gather(probe.position, 1.0f, query, 0);
    EXPECT_EQ(both.count(), 2);
    // A full set drops further triangles; a minimum area drops small ones.
    SphereContactSet small;
    small.allocate(1, 0, 0);
    small.gather(probe.position, 1.0f, query, 0);
    EXPECT_EQ(small.count(), 1);
    SphereContactSet large;
    large.allocate(8, 0, 50.0f); // each face is exactly 50 square feet
    large.gather(probe.position, 1.0f, query, 0);
    EXPECT_EQ(large.count(), 0);
    // Meshes without the asked mesh flag are left out.
    upper->meshFlags = 1;
    set.resetCount();
    set.gather(probe.position, 1.0f, query, 2);
    EXPECT_EQ(set.count(), 0);
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST_F(MeshZone, StreamedOutObjectsAreSkippedUntilStreamedIn) {
    CollisionMeshSource source =
        buildCollisionMeshSource({v(0, 0, 0), v(0, 0, 10), v(10, 0, 0), v(10, 0, 10)}, {0, 1, 2, 2, 1, 3});
    std::unique_ptr<CollisionObject> object(
        createCollisionObjectFromMemory(writeCollisionMesh(source, 2, true), nullptr, "streamed", 7));
    ASSERT_NE(object, nullptr);
    auto& mesh = static_cast<VelmiranCollisionObject&>(*object);
    Matrix4 m = translation(50, 0, 50);
    mesh.setTransform(&m);
    mesh.typeBits = 1;
    mesh.addToSearchNode(zone, SearchStatic, false);
    // A box resting on it touches nothing while its bulk is out.
    BoxCollisionObject box;
    box.setBox(v(0, 0, 0), v(1, 0.5f, 1));
    Matrix4 at = translation(55, 0.2f, 55);
    box.setTransform(&at);
    box.addToSearchNode(zone, SearchStatic, false);
    box.detectCollisions(0);
    EXPECT_FALSE(box.hasFlag(CollisionObject::FlagTouched));
    std::unique_ptr<CollisionObject> full(
        createCollisionObjectFromMemory(writeCollisionMesh(source, 2, false), nullptr, "full", 7));
    const std::vector<std::uint8_t> block =
        streamedMeshBlock(*static_cast<VelmiranCollisionObject&>(*full).data());
    ASSERT_EQ(mesh.streamIn(block.data(), block.size()), block.size());
    box.detectCollisions(0);
    EXPECT_TRUE(box.hasFlag(CollisionObject::FlagTouched));
    box.removeFromSearch();
    mesh.removeFromSearch();
}

} // namespace
} // namespace engine
