#include "engine/core/tests/math_test_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/ray_collision_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace engine {
namespace {

using test::v;

// A 10 by 10 floor at y = 0 of two upward faces, in a tree of one node.
CollisionMeshSource floorMesh(float size = 10) {
    CollisionMeshSource mesh;
    mesh.positions = {v(0, 0, 0), v(0, 0, size), v(size, 0, 0), v(size, 0, size)};
    mesh.faces = {{7, Vec3{0, 1, 0, 0}, {0, 1, 2}}, {8, Vec3{0, 1, 0, 0}, {2, 1, 3}}};
    CollisionFileNode root = fitCollisionNode(mesh.positions.data(), 4);
    root.left = LeafReference | 0;
    root.right = LeafReference | 1;
    mesh.nodes = {root};
    return mesh;
}

std::unique_ptr<CollisionObject> load(const std::vector<std::uint8_t>& bytes) {
    return std::unique_ptr<CollisionObject>(createCollisionObjectFromMemory(bytes, nullptr, "test.col", 7));
}

TEST(CollisionFile, HeaderRules) {
    std::vector<std::uint8_t> bytes = writeCollisionMesh(floorMesh(), 2, false);
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(load(bytes), nullptr);
    bytes[4] = 'C', bytes[5] = 'O', bytes[6] = 'L';
    EXPECT_NE(load(bytes), nullptr);
    std::vector<std::uint8_t> version3 = bytes;
    version3[8] = 3;
    EXPECT_EQ(load(version3), nullptr);
    std::vector<std::uint8_t> magic = bytes;
    magic[0] = 0;
    EXPECT_EQ(load(magic), nullptr);
    std::vector<std::uint8_t> tag = bytes;
    tag[7] = 'x';
    EXPECT_EQ(load(tag), nullptr);
    for (std::uint32_t kind : {3u, 4u, 5u, 6u, 7u, 12u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> other = bytes;
        std::memcpy(&other[12], &kind, 4);
        EXPECT_EQ(load(other), nullptr) << kind;
    }
}

TEST(CollisionFile, WriterMadeFilesOfEveryKindLoad) {
    CollisionMeshSource mesh = floorMesh();
    mesh.materialWord = 0xFE000003; // class -2, material 3
    auto object = load(writeCollisionMesh(mesh, 2, false));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->shapeKind, ShapeMesh);
    EXPECT_EQ(object->materialIndex, 3);
    EXPECT_EQ(object->materialClass, -2);
    EXPECT_EQ(object->collisionFlags & 0x0E, 0x06);
    EXPECT_STREQ(object->name, "test.col");
    auto* m = static_cast<VelmiranCollisionObject*>(object.get());
    ASSERT_EQ(m->data()->faces.size(), 2u);
    EXPECT_EQ(m->data()->faces[1].face, 8u);
    EXPECT_EQ(m->data()->faces[0].normal[1], 16384);
    Matrix4 place = IdentityMatrix4;
    place.m[3][0] = 100;
    m->setTransform(&place);
    EXPECT_FLOAT_EQ(m->position.x, 105.0f);
    EXPECT_NEAR(m->radius, std::sqrt(50.0f), 1e-5f);

    // Version 1 has no material word.
    auto old = load(writeCollisionMesh(floorMesh(), 1, false));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->materialIndex, 0);

    std::vector<CollisionHierarchyPart> parts(3);
    parts[0].mesh = floorMesh();
    parts[1].mesh.nodes.clear(); // no vertices: dropped
    parts[2].mesh = floorMesh(4);
    parts[2].nodeIndex = 9;
    auto hierarchy = load(writeCollisionHierarchy(parts, 2, false));
    ASSERT_NE(hierarchy, nullptr);
    ASSERT_EQ(hierarchy->shapeKind, ShapeHierarchy);
    auto* h = static_cast<VelmiranHierarchyCollisionObject*>(hierarchy.get());
    ASSERT_EQ(h->partCount(), 2);
    EXPECT_EQ(h->part(1).nodeIndex, 9u);
    h->setTransform(nullptr);
    EXPECT_FLOAT_EQ(h->boxHalfExtents.x, 5.0f);

    CollisionRaySetSource rays;
    rays.starts = {v(0, 1, 0), v(5, 1, 5)};
    rays.ends = {v(0, -1, 0), v(5, -1, 5)};
    const Vec3 all[4] = {rays.starts[0], rays.ends[0], rays.starts[1], rays.ends[1]};
    CollisionFileNode root = fitCollisionNode(all, 4);
    root.left = LeafReference | 0;
    root.right = LeafReference | 1;
    rays.nodes = {root};
    auto raySet = load(writeCollisionRaySet(rays, 2));
    ASSERT_NE(raySet, nullptr);
    ASSERT_EQ(raySet->shapeKind, ShapeRaySet);
    EXPECT_EQ(static_cast<RayCollisionObject*>(raySet.get())->rayCount(), 2);
    EXPECT_STREQ(raySet->name, ""); // ray sets get no name

    CollisionPlaneSource planes;
    planes.halfExtents = v(5, 5, 0);
    planes.planes.push_back({v(0, 0, 0), v(10, 0, 0), v(0, 10, 0), v(10, 10, 0)});
    auto wall = load(writeCollisionPlanes(planes, 2, false));
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->shapeKind, ShapeFinitePlane);
    EXPECT_EQ(static_cast<CollisionFinitePlane*>(wall.get())->planeCount(), 1);
}

TEST(CollisionFile, PackedValuesDecodeToFeetAndFixedNormals) {
    CollisionMeshSource mesh = floorMesh();
    mesh.packed = true;
    mesh.positions[3] = v(-2, 0, 1000);
    mesh.nodes[0] = fitCollisionNode(mesh.positions.data(), 4);
    mesh.nodes[0].left = LeafReference | 0;
    mesh.nodes[0].right = LeafReference | 1;
    mesh.faces[0].normal = Vec3{0.99999f, -1.0f, 1.0f, 0};
    auto object = load(writeCollisionMesh(mesh, 2, false));
    ASSERT_NE(object, nullptr);
    const CollisionMeshData& data = *static_cast<VelmiranCollisionObject*>(object.get())->data();
    const Vec3 p = data.vertex(3);
    EXPECT_NEAR(p.x, -2.0f, 1e-3f);
    EXPECT_NEAR(p.z, 1000.0f, 1e-2f);
    EXPECT_EQ(data.faces[0].normal[0], 16383);
    EXPECT_EQ(data.faces[0].normal[1], -16384);
    EXPECT_EQ(data.faces[0].normal[2], 16384);
}

TEST(CollisionFile, StreamedMeshTakesItsBulkFromTheBlock) {
    auto object = load(writeCollisionMesh(floorMesh(), 2, true));
    ASSERT_NE(object, nullptr);
    auto* mesh = static_cast<VelmiranCollisionObject*>(object.get());
    EXPECT_TRUE(mesh->streamedOut());
    EXPECT_FLOAT_EQ(mesh->rootNode().half.x, 5.0f);
    // The block: positions, nodes (36 bytes each), faces (20 bytes each).
    auto full = load(writeCollisionMesh(floorMesh(), 2, false));
    std::vector<std::uint8_t> block =
        streamedMeshBlock(*static_cast<VelmiranCollisionObject*>(full.get())->data());
    ASSERT_EQ(block.size(), 48u + 36 + 2 * 20);
    EXPECT_EQ(mesh->streamIn(block.data(), block.size() - 1), 0u);
    EXPECT_EQ(mesh->streamIn(block.data(), block.size()), block.size());
    EXPECT_FALSE(mesh->streamedOut());
    EXPECT_EQ(mesh->data()->faces.size(), 2u);
    // A block whose faces name missing vertices is refused.
    block[84] = 0xFF;
    mesh->streamOut();
    EXPECT_EQ(mesh->streamIn(block.data(), block.size()), 0u);
    EXPECT_TRUE(mesh->streamedOut());

    std::vector<CollisionHierarchyPart> parts(2);
    parts[0].mesh = floorMesh();
    parts[1].mesh = floorMesh(3);
    auto hierarchy = load(writeCollisionHierarchy(parts, 2, true));
    ASSERT_NE(hierarchy, nullptr);
    auto* h = static_cast<VelmiranHierarchyCollisionObject*>(hierarchy.get());
    ASSERT_EQ(h->partCount(), 2);
    EXPECT_TRUE(h->part(1).mesh->streamedOut());
    EXPECT_FLOAT_EQ(h->part(1).mesh->rootNode().half.x, 1.5f);
}

TEST(CollisionFile, SplittingAHierarchyCopiesEveryNode) {
    CollisionMeshSource mesh;
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back(v(static_cast<float>(i), 0, 0));
        mesh.positions.push_back(v(static_cast<float>(i), 0, 1));
        mesh.positions.push_back(v(static_cast<float>(i) + 1, 0, 0));
        mesh.faces.push_back({0,
                              Vec3{0, 1, 0, 0},
                              {static_cast<std::uint16_t>(3 * i), static_cast<std::uint16_t>(3 * i + 1),
                               static_cast<std::uint16_t>(3 * i + 2)}});
    }
    // Root over two inner nodes of two faces each: 3 nodes for 4 faces.
    CollisionFileNode root = fitCollisionNode(mesh.positions.data(), 12);
    CollisionFileNode left = fitCollisionNode(mesh.positions.data(), 6);
    CollisionFileNode right = fitCollisionNode(mesh.positions.data() + 6, 6);
    root.left = 1, root.right = 2;
    left.left = LeafReference | 0, left.right = LeafReference | 1;
    right.left = LeafReference | 2, right.right = LeafReference | 3;
    mesh.nodes = {root, left, right};
    std::vector<CollisionHierarchyPart> parts(1);
    parts[0].mesh = mesh;
    auto hierarchy = load(writeCollisionHierarchy(parts, 2, false));
    ASSERT_NE(hierarchy, nullptr);
    auto pieces = static_cast<VelmiranHierarchyCollisionObject*>(hierarchy.get())->splitIntoObjects();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->data()->nodes.size(), 3u);
    EXPECT_EQ(pieces[0]->data()->faces.size(), 4u);
    EXPECT_STREQ(pieces[0]->name, "test.col_test.col_0");
}

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t value) {
    std::memcpy(&b[at], &value, 4);
}

TEST(CollisionFile, DamagedFilesGiveNoObject) {
    // Mesh layout (version 2): header 16, material 4, transform 48, reserved 4, then the
    // vertex count at 72, node count at 76, face count at 80, packed at 84.
    const std::vector<std::uint8_t> mesh = writeCollisionMesh(floorMesh(), 2, false);
    const std::size_t nodes = 88 + 48 + 4;
    const std::size_t faces = nodes + 32;
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"vertex count that would truncate", 72, 0x10004},
        {"face count that would truncate", 80, 0x10002},
        {"more vertices than the file", 72, 5000},
        {"more nodes than the file", 76, 30000},
        {"faces without a tree", 76, 0},
        {"leaf past the faces", nodes + 28, 0x80058005},
        {"child node pointing back", nodes + 28, 0x00000000},
        {"face vertex past the vertices", faces + 16, 0x00090000},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = mesh;
        putU32(bytes, c.at, c.value);
        EXPECT_EQ(load(bytes), nullptr) << c.what;
    }
    // Every truncation of every kind is an error, never stale values.
    CollisionRaySetSource rays;
    rays.starts = {v(0, 1, 0)};
    rays.ends = {v(0, -1, 0)};
    CollisionPlaneSource planes;
    planes.planes.push_back({v(0, 0, 0), v(1, 0, 0), v(0, 1, 0), v(1, 1, 0)});
    std::vector<CollisionHierarchyPart> parts(1);
    parts[0].mesh = floorMesh();
    for (const auto& good : {mesh, writeCollisionRaySet(rays, 2), writeCollisionPlanes(planes, 2, false),
                             writeCollisionHierarchy(parts, 2, false)}) {
        ASSERT_NE(load(good), nullptr);
        for (std::size_t length = 0; length < good.size(); ++length) {
            std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_EQ(load(cut), nullptr) << length;
        }
    }
    // A ray set reporting more rays than it stores.
    std::vector<std::uint8_t> more = writeCollisionRaySet(rays, 2);
    putU32(more, 20 + 64, 2);
    EXPECT_EQ(load(more), nullptr);
    // A hierarchy claiming more parts than the file holds.
    std::vector<std::uint8_t> hierarchy = writeCollisionHierarchy(parts, 2, false);
    putU32(hierarchy, 16, 1000000);
    EXPECT_EQ(load(hierarchy), nullptr);
    EXPECT_EQ(loadCollisionObject(nullptr, "missing", 7), nullptr);
}

TEST(CollisionFile, TreesWithoutFacesOrRaysAreCheckedToo) {
    // The mesh's face count is at 80 and its node's children at 140 + 28; the ray set's
    // ray and leaf counts at 84 and 92 and its first node's children at 96 + 28.
    const std::vector<std::uint8_t> mesh = writeCollisionMesh(floorMesh(), 2, false);
    CollisionRaySetSource source;
    source.starts = {v(0, 1, 0), v(1, 1, 0)};
    source.ends = {v(0, -1, 0), v(1, -1, 0)};
    CollisionFileNode root = floorMesh().nodes[0];
    source.nodes = {root};
    const std::vector<std::uint8_t> rays = writeCollisionRaySet(source, 2);
    ASSERT_NE(load(mesh), nullptr);
    ASSERT_NE(load(rays), nullptr);
    struct Case {
        const char* what;
        std::uint32_t children;
    } const cases[] = {{"a node that is its own child", 0x00000000},
                       {"a child node past the end", 0x00070001},
                       {"leaves where there are none", 0x80018000}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> empty = mesh;
        putU32(empty, 80, 0);
        putU32(empty, 140 + 28, c.children);
        EXPECT_EQ(load(empty), nullptr) << "mesh: " << c.what;
        empty = rays;
        putU32(empty, 84, 0);
        putU32(empty, 92, 0);
        putU32(empty, 96 + 28, c.children);
        EXPECT_EQ(load(empty), nullptr) << "ray set: " << c.what;
    }
    // Without a tree, an empty mesh or ray set is merely empty.
    CollisionMeshSource bare = floorMesh();
    bare.faces.clear();
    bare.nodes.clear();
    EXPECT_NE(load(writeCollisionMesh(bare, 2, false)), nullptr);
    EXPECT_NE(load(writeCollisionRaySet(CollisionRaySetSource{}, 2)), nullptr);
}

} // namespace
} // namespace engine
