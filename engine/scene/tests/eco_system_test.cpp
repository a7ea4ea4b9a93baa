#include "engine/scene/eco_system.h"

#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/light_manager.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_file_writer.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/tests/vegetation_test_support.h"
#include "engine/world/search_node.h"
#include "engine/world/streaming_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using engine::EcoSystem;
using engine::SearchableObject;
using engine::Vec3;
using engine::VegetationCollisionPart;
using engine::VegetationFileData;
using engine::VegetationInstanceRecord;
using scene_test::keys;
using scene_test::v;
using vegetation_test::bush;

// A pine 30 ft tall and 6 wide whose model stands on its foot, with one part of each kind.
engine::VegetationTypeRecord pine() {
    engine::VegetationTypeRecord t = engine::plantType("pine", "trees.tga", 30.0f, 6.0f);
    t.minimumHeight = 20.0f;
    t.maximumWidth = 10.0f;
    t.spriteLeft = 0.25f;
    t.spriteRight = 0.5f;
    t.spritePivot = 0.375f;
    const auto part = [](std::int32_t kind, Vec3 offset, float radius, float height) {
        VegetationCollisionPart p;
        p.kind = kind;
        p.offset = offset;
        p.radius = radius;
        p.height = height;
        return p;
    };
    t.parts = {part(VegetationCollisionPart::KindMesh, v(0, 0, 0), 0, 0),
               part(VegetationCollisionPart::KindPrism, v(0, 0, 0), 1.0f, 12.0f),
               part(VegetationCollisionPart::KindSphere, v(0, 20, 0), 5.0f, 0), part(3, v(0, 0, 0), 1, 1)};
    return t;
}

std::vector<std::uint8_t> pineModel() {
    engine::GeometryFileSource f;
    f.nodes[0].name = "pine";
    f.nodes[0].centre = v(0, 15, 0);
    f.nodes[0].halfExtent = v(3, 15, 3);
    f.nodes[0].radius = 15.6f;
    f.materials = {"Bark"};
    f.levels = {engine::GeometryLevelSource{0.0f, {engine::GeometrySurfaceSource{}}}};
    return engine::writeGeometryFile(f);
}

std::vector<std::uint8_t> pineMesh() {
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(v((i & 1) ? 1.0f : -1.0f, (i & 2) ? 12.0f : 0.0f, (i & 4) ? 1.0f : -1.0f));
    const std::vector<std::uint16_t> triangles = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                                  2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    return engine::writeCollisionMesh(engine::buildCollisionMeshSource(corners, triangles), 2, false);
}

// The entries of a kind (0: any) the method holds anywhere.
std::vector<SearchableObject*> stored(engine::SearchMethod& method, int kind) {
    std::vector<SearchableObject*> out;
    const Vec3 c = v(0, 0, 0), h = v(1e6f, 1e6f, 1e6f);
    method.beginBoxSearch(&c, &h, nullptr, nullptr);
    while (SearchableObject* e = method.nextResult())
        if (kind == 0 || e->kind == kind) out.push_back(e);
    method.endSearch();
    return out;
}

// A 4096 ft square: a grid unit is 1/16 ft.
class EcoSystemLoad : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        files.add("Eco\\pine.dxg", pineModel());
        files.add("Col\\pine.col", pineMesh());
    }
    void TearDown() override {
        if (eco != nullptr) eco->release();
        tree->release();
    }
    // Writes the plant and cover files (when given) and loads them.
    EcoSystem* load(const VegetationFileData* plants, const engine::ShrubberyFileData* cover = nullptr,
                    int collide = 1, int loadCover = 1) {
        const std::string name = "Tracks\\Wood\\wood" + std::to_string(++loads);
        if (plants) files.add(name + ".esb", engine::writeVegetationFile(*plants));
        std::string error;
        if (cover) files.add(name + ".ess", engine::writeShrubberyFile(*cover, &error));
        files.mount();
        auto* made = new EcoSystem(true);
        eco = static_cast<EcoSystem*>(
            made->load(&ground, (name + ".est").c_str(), collide, 180, 120, 0, tree, 400, 0.25f, loadCover));
        return eco;
    }
    EcoSystem* load(const VegetationFileData& plants, const engine::ShrubberyFileData* cover = nullptr,
                    int collide = 1, int loadCover = 1) {
        return load(&plants, cover, collide, loadCover);
    }

    scene_test::Files files;
    vegetation_test::Ground ground{[](float x, float) { return 10.0f + x / 10.0f; }};
    engine::VisibilityQuadTree* tree = vegetation_test::squareTree(4096.0f);
    EcoSystem* eco = nullptr;
    int loads = 0;
};

VegetationFileData forest() {
    VegetationFileData f;
    f.slots[0] = bush();
    f.slots[3] = pine();
    f.instances = {
        VegetationInstanceRecord{0x80 | 3, 1600, 7, 1600, -128, 0}, // snapped: foot at 10 + 100 / 10 ft
        VegetationInstanceRecord{3, 3200, 48, 3200, 0, 127},        // kept at 3 ft
        VegetationInstanceRecord{0, 65535, 0, 100, 0, 0},           // sticks out past the far edge
    };
    return f;
}

TEST_F(EcoSystemLoad, PlantsGetTheirTypesAndStandOnTheGroundInTheSearch) {
    ASSERT_NE(load(forest()), nullptr);
    EXPECT_EQ(EcoSystem::current(), eco);
    EXPECT_FLOAT_EQ(eco->gridScale(), 4096.0f / 65536.0f);
    EXPECT_FLOAT_EQ(eco->gridInverse(), 16.0f);
    EXPECT_EQ(eco->distance2D(), 180.0f);
    EXPECT_EQ(eco->transmittedLight(), 0.25f);
    // Types count present slots only.
    ASSERT_EQ(eco->typeCount(), 2);
    EXPECT_EQ(eco->slotToType(0), 0);
    EXPECT_EQ(eco->slotToType(3), 1);
    const engine::VegetationType& p = *eco->type(1);
    EXPECT_FLOAT_EQ(p.pivotLeftFraction, 0.5f);
    EXPECT_FLOAT_EQ(p.pivotRightFraction, 0.5f);
    EXPECT_FLOAT_EQ(p.leftExtents.x, 6.0f);
    EXPECT_FLOAT_EQ(p.rightExtents.y, 30.0f);
    ASSERT_NE(p.model, nullptr);
    EXPECT_EQ(p.levelCount, 1);
    EXPECT_FLOAT_EQ(p.modelHeightScale, 1.0f);
    EXPECT_FLOAT_EQ(p.modelWidthScale, 2.0f);
    EXPECT_FLOAT_EQ(p.modelFootHeight, 0.0f);
    EXPECT_EQ(eco->type(0)->model, nullptr);
    EXPECT_EQ(eco->type(0)->levelCount, 0);
    // Variations: -128 gives the smallest height, 0 the type's own, 127 almost the widest.
    EXPECT_FLOAT_EQ(p.instanceHeight(-128), 20.0f);
    EXPECT_FLOAT_EQ(p.instanceHeight(0), 30.0f);
    EXPECT_FLOAT_EQ(p.instanceWidth(0), 6.0f);
    EXPECT_FLOAT_EQ(p.instanceWidth(127), 6.0f + 4.0f * 127.0f / 128.0f);

    ASSERT_EQ(eco->instanceCount(), 3);
    const engine::Vegetation& snapped = *eco->instance(0);
    EXPECT_EQ(snapped.typeIndex, 1);
    EXPECT_EQ(snapped.y, 20 * 16);
    EXPECT_EQ(snapped.levelOfDetail(), engine::Vegetation::StateSprite);
    EXPECT_EQ(eco->instance(1)->y, 48);
    EXPECT_EQ(eco->instance(1)->widthVariation, 127);
    const Vec3 foot = snapped.instancePosition();
    EXPECT_FLOAT_EQ(foot.x, 100.0f);
    EXPECT_FLOAT_EQ(foot.y, 0.0f);
    EXPECT_FLOAT_EQ(snapped.instanceRadius(), 6.0f);
    // The plant past the edge is in no search; the other two and the eco system are.
    const auto plants = stored(*tree, engine::SearchKindVegetation);
    EXPECT_EQ(plants.size(), 2u);
    EXPECT_EQ(std::count(plants.begin(), plants.end(), eco->instance(2)), 0);
    EXPECT_EQ(stored(*tree, engine::SearchKindGameObject).size(), 1u);
}

TEST_F(EcoSystemLoad, AFootOnGroundOutsideTheGridsRangeStandsAtItsEdge) {
    struct Case {
        float ground;
        int y;
    };
    for (const Case& c : {Case{-50.0f, 0}, Case{5000.0f, 65535}, Case{0.5f, 8}}) {
        SCOPED_TRACE(c.ground);
        ground.height = [&c](float, float) { return c.ground; };
        if (eco) eco->release();
        ASSERT_NE(load(forest()), nullptr);
        EXPECT_EQ(eco->instance(0)->y, c.y);
    }
}

TEST_F(EcoSystemLoad, WithoutFilesTheEcoSystemIsEmptyButRegistered) {
    ASSERT_NE(load(nullptr), nullptr);
    EXPECT_EQ(eco->instanceCount(), 0);
    EXPECT_EQ(eco->typeCount(), 0);
    EXPECT_EQ(eco->placedShrubberyCount(), 0);
    const auto own = stored(*tree, engine::SearchKindGameObject);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0], static_cast<SearchableObject*>(eco));
}

TEST_F(EcoSystemLoad, ADamagedPlantFileFailsTheLoadAndLeavesNothingInTheSearch) {
    VegetationFileData damaged = forest();
    damaged.slots[0].reset(); // the third plant now names an empty slot
    EXPECT_EQ(load(damaged), nullptr);
    EXPECT_EQ(EcoSystem::current(), nullptr);
    EXPECT_TRUE(stored(*tree, 0).empty());
}

TEST_F(EcoSystemLoad, ADamagedCoverFileKeepsThePlants) {
    files.add("Tracks\\Wood\\wood1.ess", std::vector<std::uint8_t>{2, 0, 0, 0, 1}); // cut in its slots
    ASSERT_NE(load(forest()), nullptr);
    EXPECT_EQ(eco->instanceCount(), 3);
    EXPECT_EQ(eco->placedShrubberyCount(), 0);
    EXPECT_EQ(eco->patternCount(), 0);
}

TEST_F(EcoSystemLoad, TheEcoSystemIsSearchableOverItsZonesWholeArea) {
    // An area far from the origin: the registration box must be the area itself.
    tree->release();
    tree = vegetation_test::squareTree(1000.0f, 600.0f);
    VegetationFileData f;
    f.slots[0] = bush();
    ASSERT_NE(load(f), nullptr);
    for (const Vec3& corner : {v(605, 0, 605), v(1595, 0, 605), v(605, 0, 1595), v(1595, 0, 1595)}) {
        SCOPED_TRACE(corner.x + corner.z);
        const Vec3 h = v(2, 2, 2);
        tree->beginBoxSearch(&corner, &h, nullptr, nullptr);
        bool found = false;
        while (SearchableObject* e = tree->nextResult())
            found = found || e == static_cast<SearchableObject*>(eco);
        tree->endSearch();
        EXPECT_TRUE(found);
    }
}

TEST_F(EcoSystemLoad, TheFirstTypeNamingASpriteChoosesTheTexture) {
    vegetation_test::RecordedDrawing drawing;
    VegetationFileData f;
    f.slots[1] = engine::plantType("", "", 2, 1);
    f.slots[2] = engine::plantType("", "meadow.tga", 2, 1);
    f.slots[5] = engine::plantType("", "other.tga", 2, 1);
    engine::ShrubberyFileData cover;
    cover.slots[0] = engine::plantType("", "", 1, 1);
    cover.slots[9] = engine::plantType("ignored", "cover.png", 1, 1);
    cover.slots[10] = engine::plantType("", "second.png", 1, 1);
    ASSERT_NE(load(f, &cover), nullptr);
    EXPECT_EQ(drawing.log.spriteTextures, std::vector<std::string>{"meadow"});
    EXPECT_EQ(eco->spriteTexture(), "meadow");
    EXPECT_EQ(drawing.log.shrubberyTextures, std::vector<std::string>{"cover"});
    // Ground cover never loads models.
    EXPECT_EQ(eco->shrubberyTypeCount(), 3);
    EXPECT_EQ(eco->shrubberyType(1)->model, nullptr);
    EXPECT_EQ(drawing.log.packedTypes, 3);
    // 60 draw items at load.
    EXPECT_EQ(eco->drawItemCount(), 60);
    EXPECT_EQ(drawing.log.made3DItems, 60);
}

TEST_F(EcoSystemLoad, CollisionPartsArePlacedAndScaledAtThePlantAskedFor) {
    ASSERT_NE(load(forest()), nullptr);
    const engine::VegetationType& p = *eco->type(1);
    ASSERT_EQ(p.partCount, 4);
    engine::CollisionTypeRegistry& types = engine::collisionTypeRegistry();
    const engine::Vegetation& plant = *eco->instance(1); // at (200, 3, 200) ft, widest
    ASSERT_EQ(plant.getCollisionObjectCount(), 4);

    auto* mesh = plant.getCollisionObject(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->shapeKind, engine::ShapeMesh);
    EXPECT_EQ(mesh->typeBits, types.getTypeBit("SOLIDFOLIAGE"));
    EXPECT_EQ(mesh->owner, static_cast<void*>(p.model));
    EXPECT_EQ(static_cast<engine::VelmiranCollisionObject*>(mesh)->worldMatrix.m[3][0], 200.0f);

    auto* prism = static_cast<engine::VelmiranCollisionObject*>(plant.getCollisionObject(1));
    ASSERT_NE(prism, nullptr);
    ASSERT_NE(prism->data(), nullptr);
    EXPECT_EQ(prism->data()->faces.size(), 32u);
    EXPECT_EQ(prism->typeBits, types.getTypeBit("SOLIDFOLIAGE"));
    EXPECT_FLOAT_EQ(prism->worldMatrix.m[3][1], 3.0f);

    auto* sphere = static_cast<engine::SphereCollisionObject*>(plant.getCollisionObject(2));
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->typeBits, types.getTypeBit("SOFTFOLIAGE"));
    EXPECT_NE(sphere->result(), nullptr);
    EXPECT_FLOAT_EQ(sphere->position.x, 200.0f);
    EXPECT_FLOAT_EQ(sphere->position.y, 23.0f);
    EXPECT_FLOAT_EQ(sphere->radiusScale, (6.0f + 4.0f * 127.0f / 128.0f) / 6.0f);
    EXPECT_FLOAT_EQ(sphere->centreScale, 1.0f);
    // The shared sphere follows the last plant asked for.
    eco->instance(0)->getCollisionObject(2);
    EXPECT_FLOAT_EQ(sphere->position.x, 100.0f);
    EXPECT_FLOAT_EQ(sphere->centreScale, 20.0f / 30.0f);

    EXPECT_EQ(plant.getCollisionObject(3), nullptr); // a kind with no shape
    EXPECT_EQ(plant.getCollisionObject(4), nullptr);
    EXPECT_EQ(eco->instance(2)->getCollisionObjectCount(), 0); // the bush has no parts

    // A line of sight through the trunk hits the prism's wall one foot from its axis.
    auto* node = new engine::SearchNode(true);
    node->setStaticSearchMethod(tree);
    node->setDynamicSearchMethod(tree);
    engine::SearchRegistration chain;
    chain.node = node;
    chain.method = tree;
    const Vec3 segment[2] = {v(190, 8, 200), v(210, 8, 200)};
    Vec3 hit, normal;
    ASSERT_EQ(engine::castSegment(segment, &hit, &normal, 0, 0, nullptr, 0xFFFFFFFFu, &chain, 0), 1);
    EXPECT_NEAR(hit.x, 199.0f, 0.05f);
    EXPECT_EQ(engine::castSegment(segment, &hit, &normal, 1, 0, nullptr, 0xFFFFFFFFu, &chain, 0), 0);
    node->release();
}

TEST_F(EcoSystemLoad, WithoutCollisionNoPlantHasParts) {
    ASSERT_NE(load(forest(), nullptr, 0), nullptr);
    EXPECT_EQ(eco->type(1)->partCount, 0);
    EXPECT_EQ(eco->instance(0)->getCollisionObjectCount(), 0);
    EXPECT_EQ(eco->instance(0)->getCollisionObject(0), nullptr);
    EXPECT_EQ(eco->firstChild(), nullptr);
}

TEST_F(EcoSystemLoad, GroundCoverCellsShowTheirPatternAboveTheirBase) {
    engine::ShrubberyFileData cover;
    cover.cellSize = 32.0f;
    cover.patterns.resize(2);
    cover.patterns[1].height = 2.0f;
    engine::PlacedShrubberyRecord cell;
    cell.pattern = 1;
    cell.x = 1600;
    cell.y = 160;
    cell.z = 3200;
    cell.baseHeight = 5.0f;
    cell.heightScale = 0.5f / 128.0f;
    cell.pointValues.fill(engine::PlacedShrubberyRecord::Absent);
    cell.pointValues[0] = cell.pointValues[254] = 7;
    cover.placed = {cell, cell};
    ASSERT_NE(load(forest(), &cover), nullptr);
    ASSERT_EQ(eco->placedShrubberyCount(), 2);
    EXPECT_EQ(eco->shrubberyCellSize(), 32.0f);
    const engine::PlacedShrubbery& placed = *eco->placedShrubbery(0);
    EXPECT_EQ(placed.pattern, eco->pattern(1));
    EXPECT_EQ(eco->pattern(1)->getRefCount(), 3); // the eco system's and one per cell
    EXPECT_EQ(placed.presentCount, 2);
    EXPECT_FLOAT_EQ(placed.position.x, 100.0f);
    EXPECT_FLOAT_EQ(placed.position.y, 10.0f);
    EXPECT_FLOAT_EQ(placed.position.z, 200.0f);
    EXPECT_EQ(eco->pattern(1)->points[0].shade, 255);
    // Both cells are in the search: a box over the cell's middle finds them.
    const Vec3 middle = v(116, 7, 216), h = v(1, 1, 1);
    tree->beginBoxSearch(&middle, &h, nullptr, nullptr);
    int cells = 0;
    while (SearchableObject* e = tree->nextResult())
        cells += e->kind == engine::SearchKindShrubbery ? 1 : 0;
    tree->endSearch();
    EXPECT_EQ(cells, 2);
}

TEST_F(EcoSystemLoad, GroundCoverIsLeftOutWhenNotAsked) {
    engine::ShrubberyFileData cover;
    cover.patterns.resize(1);
    cover.placed.resize(3);
    ASSERT_NE(load(forest(), &cover, 1, 0), nullptr);
    EXPECT_EQ(eco->placedShrubberyCount(), 0);
}

TEST_F(EcoSystemLoad, WindSwaysAboutTheHorizontalAcrossIt) {
    ASSERT_NE(load(nullptr), nullptr);
    struct Case {
        Vec3 direction, axis;
    };
    const Case cases[] = {{v(1, 0, 0), v(0, 0, -1)},
                          {v(0, 0, 1), v(1, 0, 0)},
                          {v(3, 5, 4), v(0.8f, 0, -0.6f)},
                          {v(0, 1, 0), v(0, 1, 0)}};
    for (const Case& c : cases) {
        eco->setWind(c.direction, 0.3f, 0.2f);
        EXPECT_TRUE(eco->windOn());
        EXPECT_EQ(eco->windStrength(), 0.3f);
        EXPECT_EQ(eco->windGustRate(), 0.2f);
        EXPECT_NEAR(eco->swayAxis().x, c.axis.x, 1e-6f);
        EXPECT_NEAR(eco->swayAxis().y, c.axis.y, 1e-6f);
        EXPECT_NEAR(eco->swayAxis().z, c.axis.z, 1e-6f);
    }
}

TEST_F(EcoSystemLoad, EcoPhysicsMakesItsSlotsAndTwoRayProbesOnce) {
    ASSERT_NE(load(nullptr), nullptr);
    auto* node = new engine::SearchNode(true);
    // The probes stand at the origin, one of them reaching back to z = -10.
    auto* list = vegetation_test::squareTree(4096.0f, -100.0f);
    node->setStaticSearchMethod(list);
    node->setDynamicSearchMethod(list);
    auto query = std::make_unique<engine::CollisionQuery>();
    query->allocate(192, 25, 200);
    engine::CollisionQuery* kept = query.get();
    eco->setUpEcoPhysics(node, std::move(query), 5);
    eco->setUpEcoPhysics(node, nullptr, 9);
    EXPECT_TRUE(eco->ecoPhysicsOn());
    EXPECT_EQ(eco->ecoPhysicsSlotCount(), 5);
    EXPECT_EQ(eco->physicsQuery(), kept);
    ASSERT_NE(eco->probe(0), nullptr);
    ASSERT_NE(eco->probe(1), nullptr);
    EXPECT_EQ(eco->probe(0)->rayCount(), 1);
    EXPECT_EQ(eco->probe(1)->rayCount(), 10);
    EXPECT_EQ(eco->probe(0)->typeBits, engine::collisionTypeRegistry().getTypeBit("ECO_COL_RAY"));
    EXPECT_EQ(eco->probe(0)->tagFilterMode, engine::CollisionObject::FilterCollideOnlyListed);
    EXPECT_EQ(eco->probe(0)->eventMask(), 0u);
    EXPECT_EQ(eco->probe(1)->eventMask(), 0x402u);
    EXPECT_EQ(stored(*list, engine::SearchKindCollisionObject).size(), 2u);
    eco->release();
    eco = nullptr;
    EXPECT_TRUE(stored(*list, engine::SearchKindCollisionObject).empty());
    list->release();
    node->release();
}

} // namespace

namespace {

// A level of one 4096 ft zone whose environment names the vegetation "Wood\forest".
class EcoScene : public ::testing::Test {
protected:
    void SetUp() override { engine::buildMathTables(); }
    engine::BasicScene& load(const engine::ParamSectionSource& environment, int collide = 1, int cover = 1) {
        engine::SceneFileSource s;
        s.environment = environment;
        s.zones = {engine::ParamSectionSource{}};
        const std::string name = "Tracks\\Test\\eco" + std::to_string(++scenes);
        files.add(name + ".scn", engine::writeSceneFile(s));
        files.mount();
        level.reset();
        level = std::make_unique<engine::BasicScene>();
        level->ecosystemCollide = collide;
        level->ecosystemLoadShrubbery = cover;
        loaded = level->loadScene(name.c_str());
        return *level;
    }
    static engine::ParamSectionSource wood(const char* vegetation = "Wood\\forest") {
        return keys({{"Xmin", "0"},
                     {"Xmax", "4096"},
                     {"Zmin", "0"},
                     {"Zmax", "4096"},
                     {"EcosystemFile", vegetation},
                     {"Wind", "1, 0, 0"},
                     {"EcosystemWindStrength", "0.5"},
                     {"EcosystemWindGustRate", "0.2"},
                     {"EcoDistance2D", "200"},
                     {"EcoDistance3D", "100"},
                     {"ShrubberyDistLimit", "300"},
                     {"AmountOfTransmittedLight", "0.3"},
                     {"EcoAmbientScale", "0.5, 0.6, 0.7, 1"},
                     {"EcoDiffuseScale", "0.9, 0.8, 0.7, 1"},
                     {"Eco2dFadeDistance", "500"},
                     {"Eco2dClipDistance", "700"},
                     {"UseEcoPhysics", "1"},
                     {"EcoMaxPhysicsEco", "7"}});
    }
    // A bush at (100, 0, 100) ft whose soft part is a sphere of 1.5 ft, 2 ft up, and a
    // cover cell beside it.
    void addForest() {
        VegetationFileData f;
        engine::VegetationTypeRecord t = bush();
        VegetationCollisionPart soft;
        soft.kind = VegetationCollisionPart::KindSphere;
        soft.offset = v(0, 2, 0);
        soft.radius = 1.5f;
        t.parts = {soft};
        f.slots[0] = t;
        f.instances = {VegetationInstanceRecord{0, 1600, 0, 1600, 0, 0}};
        files.add("Wood\\forest.esb", engine::writeVegetationFile(f));
        engine::ShrubberyFileData cover;
        cover.patterns.resize(1);
        cover.placed.resize(1);
        std::string error;
        files.add("Wood\\forest.ess", engine::writeShrubberyFile(cover, &error));
    }

    scene_test::Files files;
    engine::LightManager lights;
    engine::StreamingManager streaming;
    std::unique_ptr<engine::BasicScene> level;
    int loaded = 0;
    int scenes = 0;
};

TEST_F(EcoScene, TheLevelsEnvironmentSetsUpItsVegetation) {
    addForest();
    engine::BasicScene& scene = load(wood());
    ASSERT_EQ(loaded, 1);
    EcoSystem* eco = scene.ecosystem();
    ASSERT_NE(eco, nullptr);
    EXPECT_EQ(EcoSystem::current(), eco);
    EXPECT_EQ(eco->parent(), &scene);
    EXPECT_EQ(eco->instanceCount(), 1);
    EXPECT_EQ(eco->placedShrubberyCount(), 1);
    EXPECT_EQ(eco->distance2D(), 200.0f);
    EXPECT_EQ(eco->distance3D(), 100.0f);
    EXPECT_EQ(eco->shrubberyDistanceLimit(), 300.0f);
    EXPECT_FLOAT_EQ(eco->transmittedLight(), 0.3f);
    EXPECT_FLOAT_EQ(eco->ambientScale()[1], 0.6f);
    EXPECT_FLOAT_EQ(eco->diffuseScale()[0], 0.9f);
    EXPECT_EQ(eco->fade2D(), 500.0f);
    EXPECT_EQ(eco->clip2D(), 700.0f);
    EXPECT_TRUE(eco->windOn());
    EXPECT_FLOAT_EQ(eco->windStrength(), 0.5f);
    EXPECT_FLOAT_EQ(eco->windGustRate(), 0.2f);
    EXPECT_FLOAT_EQ(eco->swayAxis().z, -1.0f);
    EXPECT_TRUE(eco->ecoPhysicsOn());
    EXPECT_EQ(eco->ecoPhysicsSlotCount(), 7);
    ASSERT_NE(eco->physicsQuery(), nullptr);
    // Drawing and collision share the zone's tree, which holds the plants.
    engine::SearchMethod* drawing = scene.getRenderSearchNode(0)->staticMethod();
    EXPECT_EQ(eco->searchMethod(), drawing);
    EXPECT_EQ(scene.getCollisionSearchNode(0)->staticMethod(), drawing);

    // A sphere touching the bush's soft part is told so by its own detection.
    auto* ball = new engine::SphereCollisionObject(true);
    ball->setSphere(v(100.5f, 2.5f, 100), 1.0f, nullptr);
    ball->createEmptyResult(engine::CollisionObject::FlagDetects | engine::CollisionObject::FlagCollidable);
    ball->updateTransform();
    ball->addToSearchNode(scene.getCollisionSearchNode(0), engine::SearchDynamic, false);
    ball->beginStep();
    ball->detectCollisions(0);
    EXPECT_TRUE(ball->hasFlag(engine::CollisionObject::FlagTouched));
    ball->release();

    level.reset();
    EXPECT_EQ(EcoSystem::current(), nullptr);
}

TEST_F(EcoScene, TheGamesSwitchesLeaveOutCollisionAndGroundCover) {
    addForest();
    engine::BasicScene& scene = load(wood(), 0, 0);
    ASSERT_NE(scene.ecosystem(), nullptr);
    EXPECT_EQ(scene.ecosystem()->instance(0)->getCollisionObjectCount(), 0);
    EXPECT_EQ(scene.ecosystem()->placedShrubberyCount(), 0);
}

TEST_F(EcoScene, ALevelWithoutVegetationOrWithADamagedFileHasNone) {
    addForest();
    const engine::ParamSectionSource none =
        keys({{"Xmin", "0"}, {"Xmax", "4096"}, {"EcosystemFile", "none"}});
    EXPECT_EQ(load(none).ecosystem(), nullptr);
    EXPECT_EQ(loaded, 1);
    // An instance naming an empty slot: the level loads without vegetation.
    VegetationFileData f;
    f.instances = {VegetationInstanceRecord{}};
    files.add("Wood\\broken.esb", engine::writeVegetationFile(f));
    engine::BasicScene& scene = load(wood("Wood\\broken"));
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(scene.ecosystem(), nullptr);
    EXPECT_EQ(EcoSystem::current(), nullptr);
}

} // namespace
