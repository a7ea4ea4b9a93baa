#include "engine/scene/velmiran_toy.h"

#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_object.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ParamFile;
using engine::RenderableObject;
using engine::Vec3;
using engine::VelmiranToy;

std::vector<std::uint8_t> boxGeometry() {
    engine::GeometryFileSource f;
    f.materials = {"Paint"};
    f.levels = {engine::GeometryLevelSource{0.0f, {engine::GeometrySurfaceSource{}}}};
    return engine::writeGeometryFile(f);
}

std::vector<std::uint8_t> floorCollision() {
    const Vec3 corners[] = {{0, 0, 0, 1}, {0, 0, 4, 1}, {4, 0, 0, 1}, {4, 0, 4, 1}};
    return engine::writeCollisionMesh(
        engine::buildCollisionMeshSource({corners[0], corners[1], corners[2], corners[3]},
                                         {0, 1, 2, 2, 1, 3}),
        2, false);
}

// One zone whose node holds a list for both kinds of entry, and the files of one box.
struct WorldToys : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        engine::PakWriter pak;
        pak.add("data\\box.dxg", boxGeometry());
        pak.add("data\\Col\\box.col", floorCollision());
        files.addPak(pak);
        zone = new engine::SearchNode(true);
        auto* list = new engine::SearchList(16);
        zone->setStaticSearchMethod(list);
        zone->setDynamicSearchMethod(list);
        list->release();
        scene.addZone(zone, zone);
    }
    void TearDown() override {
        toys.reset();
        zone->release();
    }
    VelmiranToy* load(const std::string& keys) {
        ParamFile file;
        EXPECT_EQ(file.loadText("[Toy]\n" + keys), 1);
        file.selectSection("Toy");
        auto* toy = new VelmiranToy(true);
        EXPECT_EQ(toy->load(&file), toy);
        toys->addChild(toy, toy->toyEventMask);
        return toy;
    }

    engine::test::FileSystemFixture files;
    engine::BasicScene scene;
    std::unique_ptr<engine::ToyManager> toys = std::make_unique<engine::ToyManager>();
    engine::SearchNode* zone = nullptr;
};

TEST_F(WorldToys, RenderableTakesThePlacementAndEntersTheZone) {
    VelmiranToy* toy = load("Name = Box\nSLT = box\nPosition = 1, 2, 3\nYaw = 90\nHasCollision = 1\n");
    RenderableObject* r = toy->renderable();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(toy->getObjectCount(), 1);
    EXPECT_EQ(toy->getObject(0), r);
    EXPECT_STREQ(r->getName(), "box");
    EXPECT_EQ(static_cast<engine::GameObject*>(r)->parent(), toy);
    EXPECT_EQ(static_cast<engine::GameObject*>(r)->eventMask(), 0u);
    engine::Matrix4 local;
    r->getLocalMatrix(local);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(local.m[row][col], toy->placement.m[row][col]) << row << "," << col;
    ASSERT_NE(r->registration(), nullptr);
    EXPECT_EQ(r->registration()->node, zone);

    EXPECT_EQ(toy->hasCollision(), 1);
    engine::CollisionObject* shape = toy->getCollisionObject(0);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->parent(), toy);
    EXPECT_EQ(shape->eventMask(), 1026u);
    ASSERT_NE(shape->registration(), nullptr);
    EXPECT_EQ(shape->registration()->node, zone);
    const std::uint32_t velmiranBit = engine::toyKindTable().getMask("ToyVelmiran");
    char name[] = "box";
    EXPECT_EQ(toys->findToyOfType(velmiranBit, name), toy);
}

TEST_F(WorldToys, LightingTypeAndCollisionSwitch) {
    struct Case {
        const char* keys;
        int lightingMode;
        bool collision;
    } cases[] = {
        {"SLT = box\n", 0, false},
        {"SLT = box\nLightingType = DYNAMIC\nHasCollision = 0\n", 1, false},
        {"SLT = box\nLightingType = baked\nHasCollision = 1\n", 2, true},
    };
    for (const Case& c : cases) {
        VelmiranToy* toy = load(c.keys);
        ASSERT_NE(toy->renderable(), nullptr) << c.keys;
        EXPECT_EQ(toy->renderable()->getLightingMode(), c.lightingMode) << c.keys;
        EXPECT_EQ(toy->getCollisionObject(0) != nullptr, c.collision) << c.keys;
    }
}

TEST_F(WorldToys, MissingFilesLeaveTheToyWithoutObjects) {
    VelmiranToy* toy = load("Name = Ghost\nSLT = nowhere\nHasCollision = 1\n");
    EXPECT_EQ(toy->renderable(), nullptr);
    EXPECT_EQ(toy->getObject(0), nullptr);
    EXPECT_EQ(toy->getCollisionObject(0), nullptr);
    EXPECT_EQ(toy->firstChild(), nullptr);
    char name[] = "ghost";
    EXPECT_EQ(toys->findToy(name), toy) << "the toy itself still loads";
}

TEST_F(WorldToys, AttachedToyFollowsTheOtherToysObject) {
    VelmiranToy* carrier = load("Name = Carrier\nSLT = box\nPosition = 10, 0, 0\nYaw = 90\n");
    VelmiranToy* rider =
        load("Name = Rider\nSLT = box\nAttachToToy = CARRIER\nAttachToObject = Box\nPosition = 0, 0, 0\n");
    EXPECT_EQ(rider->attachFlags, VelmiranToy::AttachedToToy);
    ASSERT_EQ(rider->attachment, carrier->getObject(0));
    rider->prepareGeometry();
    const engine::Matrix4& w = rider->getObject(0)->worldMatrix();
    EXPECT_NEAR(w.m[3][0], 10.0f, 1e-4f);
    EXPECT_NEAR(w.m[2][0], 1.0f, 1e-3f) << "the carrier's forward axis";
}

} // namespace
