#include "engine/anim/collision_character.h"

#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/world/streaming_manager.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::CollisionCharacter;
using engine::VelmiranObject;
using physics_world::v;

engine::CollisionMeshSource plate(float x) {
    engine::CollisionMeshSource mesh;
    mesh.positions = {v(x, 0, 0), v(x, 0, 1), v(x + 1, 0, 0), v(x + 1, 0, 1)};
    mesh.faces = {{7, engine::Vec3{0, 1, 0, 0}, {0, 1, 2}}, {8, engine::Vec3{0, 1, 0, 0}, {2, 1, 3}}};
    engine::CollisionFileNode root = engine::fitCollisionNode(mesh.positions.data(), 4);
    root.left = engine::LeafReference | 0;
    root.right = engine::LeafReference | 1;
    mesh.nodes = {root};
    return mesh;
}

struct Gate : ::testing::Test {
    void SetUp() override {
        root = new VelmiranObject(true);
        root->setName("Gate");
        arm = new VelmiranObject(true);
        arm->setName("Arm");
        root->addChild(arm);
        std::vector<engine::CollisionHierarchyPart> parts(2);
        parts[0].nodeIndex = 0;
        parts[0].mesh = plate(0);
        parts[1].nodeIndex = 1;
        parts[1].mesh = plate(5);
        engine::CollisionRaySetSource rays;
        rays.starts = {v(0, 1, 0)};
        rays.ends = {v(0, -1, 0)};
        engine::CollisionFileNode node = engine::fitCollisionNode(rays.starts.data(), 1);
        node.left = node.right = engine::LeafReference | 0;
        rays.nodes = {node};
        world.addFiles({{"Anim\\gate.col", engine::writeCollisionHierarchy(parts, 2, false)},
                        {"Col\\gate.col", engine::writeCollisionMesh(plate(0), 2, false)},
                        {"Anim\\probe.col", engine::writeCollisionRaySet(rays, 2)},
                        {"Anim\\gatestream.col", engine::writeCollisionHierarchy(parts, 2, true)}});
    }
    void TearDown() override {
        root->removeChild(arm);
        arm->release();
        root->release();
    }
    physics_world::World world;
    VelmiranObject* root = nullptr;
    VelmiranObject* arm = nullptr;
};

TEST_F(Gate, HierarchyPartsBecomeCollisionObjectsOfTheCharacter) {
    CollisionCharacter c;
    int toy = 0;
    ASSERT_EQ(c.load("gate.xsm", root, 1, &toy, nullptr), 1);
    EXPECT_EQ(c.owner(), &toy);
    ASSERT_EQ(c.collisionObjectCount(), 2);
    const std::uint32_t expected = engine::collisionTypeRegistry().getTypeBit("PHYSICSBODY") |
                                   engine::collisionTypeRegistry().getTypeBit("CHARACTER");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(c.collisionObject(i)->typeBits, expected);
        EXPECT_EQ(c.collisionObject(i)->owner, &c);
        EXPECT_EQ(c.collisionObject(i)->parent(), &c);
    }
    c.addToScene(world.zone, world.zone, engine::SearchStatic, false);
    EXPECT_NE(c.collisionObject(0)->registration(), nullptr);
    c.removeFromScene();
    EXPECT_EQ(c.collisionObject(0)->registration(), nullptr);
}

TEST_F(Gate, OtherKindsAndNoCollisionLeaveNoObjects) {
    CollisionCharacter rays;
    EXPECT_EQ(rays.load("probe", root, 1, nullptr, nullptr), 0);
    EXPECT_EQ(rays.collisionObjectCount(), 0);
    CollisionCharacter none;
    EXPECT_EQ(none.load("gate", root, 0, nullptr, nullptr), 1);
    EXPECT_EQ(none.collisionObjectCount(), 0);
    EXPECT_EQ(none.findNodeIndex("Arm"), 1);
    // The file is looked for in the animation folder only.
    engine::animationFolderPrefix() = "Elsewhere\\";
    CollisionCharacter missing;
    EXPECT_EQ(missing.load("gate", root, 1, nullptr, nullptr), 0);
    engine::animationFolderPrefix() = "Anim\\";
}

TEST_F(Gate, TheCharacterTakesAStreamedHierarchysPlaceWithTheStreamingManager) {
    engine::StreamingManager manager;
    ASSERT_NE(manager.initialize(), nullptr);
    engine::StreamingComponent before;
    manager.registerComponent("other", 1, &before);
    {
        CollisionCharacter c;
        ASSERT_EQ(c.load("gatestream", root, 1, nullptr, nullptr), 1);
        // The hierarchy was listed by its loader and released after the split: the
        // character stands in its place, not after it.
        ASSERT_EQ(manager.componentCount(), 2);
        EXPECT_EQ(manager.component(0), &before);
        EXPECT_EQ(manager.component(1), &c);
        EXPECT_EQ(c.streamingKind, engine::StreamingManager::KindCollisionMesh);
        ASSERT_EQ(c.collisionObjectCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(c.collisionObject(i)->streamingState, engine::StreamingComponent::StreamingOut);
            EXPECT_EQ(c.collisionObject(i)->streamingRegistered, 1);
        }
    }
    // A character that goes leaves the list.
    ASSERT_EQ(manager.componentCount(), 1);
    EXPECT_EQ(manager.component(0), &before);
}

TEST_F(Gate, WithoutAManagerAStreamedHierarchysPartsStillWaitForTheirData) {
    ASSERT_EQ(engine::StreamingManager::current(), nullptr);
    CollisionCharacter c;
    ASSERT_EQ(c.load("gatestream", root, 1, nullptr, nullptr), 1);
    EXPECT_EQ(c.streamingState, engine::StreamingComponent::StreamingOut);
    ASSERT_EQ(c.collisionObjectCount(), 2);
    EXPECT_EQ(c.collisionObject(1)->streamingState, engine::StreamingComponent::StreamingOut);
}

} // namespace
