#include "engine/scene/eco_system.h"

#include "engine/render/geometry_file_writer.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_views.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/tests/vegetation_test_support.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using engine::EcoSystem;
using engine::SearchableObject;
using engine::Vec3;
using engine::Vegetation;
using engine::VegetationFileData;
using engine::VegetationInstanceRecord;
using scene_test::v;

constexpr int Bush = 0, Tree = 1; // type slots: a sprite only, and one with a model

std::vector<std::uint8_t> treeModel() {
    engine::GeometryFileSource f;
    f.nodes[0].name = "tree";
    f.materials = {"Bark"};
    f.levels = {engine::GeometryLevelSource{0.0f, {engine::GeometrySurfaceSource{}}}};
    return engine::writeGeometryFile(f);
}

// The plants stand on a 65536 ft square, so a grid unit is a foot; the camera stands at
// (1000, 5, 1000) and looks along +x with the 77 degrees that make the distances plain.
class EcoFrame : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        files.add("Eco\\tree.dxg", treeModel());
    }
    void TearDown() override {
        if (eco != nullptr) eco->release();
        tree->release();
    }
    // Plants of the type at (x, z) each, in this order; clip and fade as given.
    EcoSystem* load(const std::vector<std::pair<int, int>>& at, int type = Bush,
                    const engine::ShrubberyFileData* cover = nullptr) {
        VegetationFileData f;
        f.slots[Bush] = vegetation_test::bush(4.0f, 1.0f);
        f.slots[Tree] = engine::plantType("tree", "plants.tga", 10.0f, 2.0f);
        for (const auto& [x, z] : at)
            f.instances.push_back(VegetationInstanceRecord{static_cast<std::uint8_t>(type),
                                                           static_cast<std::uint16_t>(x), 0,
                                                           static_cast<std::uint16_t>(z), 0, 0});
        const std::string name = "veg" + std::to_string(++loads);
        files.add(name + ".esb", engine::writeVegetationFile(f));
        std::string error;
        if (cover) files.add(name + ".ess", engine::writeShrubberyFile(*cover, &error));
        files.mount();
        auto* made = new EcoSystem(true);
        eco = static_cast<EcoSystem*>(made->load(nullptr, (name + ".est").c_str(), 0, 180, 120, 0, tree, 400,
                                                 0, cover != nullptr ? 1 : 0));
        if (eco) eco->set2DDistances(800, 1000);
        return eco;
    }
    std::vector<SearchableObject*> all() const {
        std::vector<SearchableObject*> out;
        for (int i = 0; i < eco->instanceCount(); ++i)
            out.push_back(eco->instance(i));
        return out;
    }
    void frame(const std::vector<SearchableObject*>& entries) {
        eco->buildDrawLists(camera, entries.data(), static_cast<int>(entries.size()));
    }
    int position(const std::vector<const Vegetation*>& list, int plant) const {
        const auto it = std::find(list.begin(), list.end(), eco->instance(plant));
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }

    scene_test::Files files;
    engine::VisibilityQuadTree* tree = vegetation_test::squareTree(65536.0f);
    engine::SearchCamera camera = scene_test::lookingAt(v(1000, 5, 1000), v(2000, 5, 1000), 77.0f, 5000.0f);
    EcoSystem* eco = nullptr;
    int loads = 0;
};

TEST_F(EcoFrame, DistanceGivesTheLevelOfDetailAndTheLists) {
    struct Case {
        int distance;
        int state;
        int blend;
        bool sprite, crossFade, model;
    };
    // 3D distance 120 and 2D distance 180; the sprites fade out from 800 to 1000.
    const Case cases[] = {
        {100, Vegetation::StateModel, 0, false, false, true},
        {120, Vegetation::StateModel, 0, false, false, true}, // at the 3D distance
        {150, Vegetation::StateModel, 64, false, true, true}, // a quarter into the band
        {165, Vegetation::StateModel, 96, false, true, true},
        {180, Vegetation::StateModel, 128, true, false, false}, // at the 2D distance: all sprite
        {181, Vegetation::StateSprite, 128, true, false, false},
        {800, Vegetation::StateSprite, 128, true, false, false}, // at the fade start
        {900, Vegetation::StateFadingSprite, 35, true, false, false},
        {1000, Vegetation::StateFadingSprite, 0, true, false, false}, // at the clip: invisible, listed
        {1100, Vegetation::StateFadingSprite, 0, true, false, false},
    };
    std::vector<std::pair<int, int>> at;
    for (const Case& c : cases)
        at.emplace_back(1000 + c.distance, 1000);
    ASSERT_NE(load(at), nullptr);
    frame(all());
    EXPECT_EQ(eco->frameCounter(), 1u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.distance);
        const Vegetation& plant = *eco->instance(static_cast<int>(i));
        EXPECT_EQ(plant.levelOfDetail(), c.state);
        EXPECT_EQ(plant.blend, c.blend);
        EXPECT_EQ(position(eco->spriteList(), static_cast<int>(i)) >= 0, c.sprite);
        EXPECT_EQ(position(eco->crossFadeList(), static_cast<int>(i)) >= 0, c.crossFade);
        EXPECT_EQ(position(eco->modelList(), static_cast<int>(i)) >= 0, c.model);
        EXPECT_EQ(plant.link, 1);
    }
    // Far to near in every list: the two at and past the clip share the last depth key,
    // so the later found comes first.
    EXPECT_NEAR(eco->instance(7)->depthKey * eco->distanceScale(), 900.0f, 0.02f);
    EXPECT_EQ(eco->instance(8)->depthKey, 65535);
    EXPECT_EQ(eco->instance(9)->depthKey, 65535);
    const std::vector<int> sprites = {9, 8, 7, 6, 5, 4};
    for (std::size_t k = 0; k < sprites.size(); ++k)
        EXPECT_EQ(position(eco->spriteList(), sprites[k]), static_cast<int>(k));
    const std::vector<int> models = {3, 2, 1, 0};
    for (std::size_t k = 0; k < models.size(); ++k)
        EXPECT_EQ(position(eco->modelList(), models[k]), static_cast<int>(k));
    EXPECT_EQ(position(eco->crossFadeList(), 3), 0);
    EXPECT_EQ(position(eco->crossFadeList(), 2), 1);
}

TEST_F(EcoFrame, OfEqualDepthsTheLaterFoundIsListedFirst) {
    ASSERT_NE(load({{1400, 1000}, {1400, 1000}, {1400, 1000}}), nullptr);
    frame({eco->instance(0), eco->instance(1), eco->instance(2)});
    EXPECT_EQ(position(eco->spriteList(), 2), 0);
    EXPECT_EQ(position(eco->spriteList(), 0), 2);
    frame({eco->instance(2), eco->instance(0), eco->instance(1)});
    EXPECT_EQ(position(eco->spriteList(), 1), 0);
    EXPECT_EQ(position(eco->spriteList(), 2), 2);
}

TEST_F(EcoFrame, PlantsPastTheSixteenBitRangeAreOrderedLikeAnyOther) {
    // Depth chains hold their plants themselves, not 16-bit plant numbers.
    std::vector<std::pair<int, int>> at(65538, {1501, 1000});
    ASSERT_NE(load(at), nullptr);
    Vegetation* a = eco->instance(65536);
    Vegetation* b = eco->instance(0);
    Vegetation* c = eco->instance(65537);
    frame({a, b, c});
    ASSERT_EQ(eco->spriteList().size(), 3u);
    EXPECT_EQ(eco->spriteList()[0], c);
    EXPECT_EQ(eco->spriteList()[1], b);
    EXPECT_EQ(eco->spriteList()[2], a);
}

TEST_F(EcoFrame, OnlyWholeBucketsOfTheNearest1500AreListed) {
    struct Case {
        int nearCount, farCount, listed;
    };
    const Case cases[] = {{1000, 600, 1000}, {700, 700, 1400}, {1499, 0, 1499}, {1500, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearCount * 10000 + c.farCount);
        std::vector<std::pair<int, int>> at(static_cast<std::size_t>(c.nearCount), {1300, 1000});
        at.insert(at.end(), static_cast<std::size_t>(c.farCount), {1600, 1000});
        if (eco) eco->release();
        ASSERT_NE(load(at), nullptr);
        frame(all());
        EXPECT_EQ(static_cast<int>(eco->spriteList().size()), c.listed);
        if (c.listed > 0) {
            EXPECT_EQ(eco->spriteList().back(), eco->instance(0));
        }
    }
}

TEST_F(EcoFrame, AModelUnlistedForFourFramesComesBackWhole) {
    ASSERT_NE(load({{1150, 1000}}), nullptr);
    const std::vector<SearchableObject*> seen = {eco->instance(0)};
    struct Case {
        int unseenFrames;
        int blend;
    };
    for (const Case& c : {Case{2, 64}, Case{3, 0}, Case{0, 64}}) {
        SCOPED_TRACE(c.unseenFrames);
        frame(seen); // the band's blend, and listed
        EXPECT_EQ(eco->instance(0)->blend, 64);
        for (int i = 0; i < c.unseenFrames; ++i)
            frame({});
        frame(seen);
        EXPECT_EQ(eco->instance(0)->blend, c.blend);
        EXPECT_EQ(position(eco->crossFadeList(), 0) >= 0, c.blend != 0);
        EXPECT_EQ(position(eco->modelList(), 0), 0);
    }
    // Across the counter's wrap the difference is negative: the blend stays.
    while ((eco->frameCounter() & 0xFFFF) != 0xFFFE)
        frame({});
    frame(seen);
    EXPECT_EQ(eco->instance(0)->link, 0xFFFF);
    for (int i = 0; i < 5; ++i)
        frame({});
    frame(seen);
    EXPECT_EQ(eco->instance(0)->blend, 64);
}

TEST_F(EcoFrame, WithoutSpriteDistancesTheFarPlaneClipsAndNothingFades) {
    ASSERT_NE(load({{1999, 1000}, {2000, 1000}, {2001, 1000}}), nullptr);
    eco->set2DDistances(0, 0);
    camera = scene_test::lookingAt(v(1000, 5, 1000), v(2000, 5, 1000), 77.0f, 1000.0f);
    frame(all());
    EXPECT_EQ(eco->clip2D(), 1000.0f);
    EXPECT_EQ(eco->fade2D(), 1000.0f);
    EXPECT_EQ(eco->instance(0)->levelOfDetail(), Vegetation::StateSprite);
    EXPECT_EQ(eco->instance(1)->levelOfDetail(), Vegetation::StateSprite);
    EXPECT_EQ(eco->instance(1)->blend, 128);
    EXPECT_EQ(eco->instance(2)->levelOfDetail(), Vegetation::StateFadingSprite);
    EXPECT_EQ(eco->instance(2)->blend, 0);
}

TEST_F(EcoFrame, AWiderViewBringsTheDistancesCloser) {
    // Twice the field of view doubles the squared distance: 150 ft counts as 212.
    ASSERT_NE(load({{1150, 1000}}), nullptr);
    camera = scene_test::lookingAt(v(1000, 5, 1000), v(2000, 5, 1000), 154.0f, 5000.0f);
    frame(all());
    EXPECT_EQ(eco->instance(0)->levelOfDetail(), Vegetation::StateSprite);
}

TEST_F(EcoFrame, AModelTurnsToTheSpritesFacingWhenItBecomesOne) {
    struct Case {
        Vec3 target;
        int facingX, facingZ;
    };
    const Case cases[] = {{v(2000, 5, 1000), 32767, 0}, // looking along +x: forward z is 0
                          {v(0, 5, 1000), 32767, 0},
                          {v(1000, 5, 2000), 32767, 0},
                          {v(1000, 5, 0), -32767, 0},
                          {v(2000, 5, 2000), 23169, -23169}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.x * 10000 + c.target.z);
        camera = scene_test::lookingAt(v(1000, 5, 1000), c.target, 77.0f, 5000.0f);
        const int dx = c.target.x > 1000 ? 50 : (c.target.x < 1000 ? -50 : 0);
        const int dz = c.target.z > 1000 ? 50 : (c.target.z < 1000 ? -50 : 0);
        if (eco) eco->release();
        ASSERT_NE(load({{1000 + dx, 1000 + dz}}, Tree), nullptr);
        frame(all());
        ASSERT_EQ(eco->instance(0)->levelOfDetail(), Vegetation::StateModel);
        EXPECT_EQ(eco->instance(0)->facingX, c.facingX);
        EXPECT_EQ(eco->instance(0)->facingZ, c.facingZ);
        // Staying a model keeps the facing when the camera turns.
        camera =
            scene_test::lookingAt(v(1000, 5, 1000), v(c.target.x + 13, 5, c.target.z - 13), 77.0f, 5000.0f);
        frame(all());
        ASSERT_EQ(eco->instance(0)->link, 2);
        EXPECT_EQ(eco->instance(0)->facingX, c.facingX);
        EXPECT_EQ(eco->instance(0)->facingZ, c.facingZ);
    }
    // A plant without a model keeps its facing.
    eco->release();
    camera = scene_test::lookingAt(v(1000, 5, 1000), v(2000, 5, 1000), 77.0f, 5000.0f);
    ASSERT_NE(load({{1050, 1000}}, Bush), nullptr);
    frame(all());
    EXPECT_EQ(eco->instance(0)->levelOfDetail(), Vegetation::StateModel);
    EXPECT_EQ(eco->instance(0)->facingX, 0);
}

TEST_F(EcoFrame, ModelsOutOfViewAndHiddenPlantsAreLeftAsTheyWere) {
    ASSERT_NE(load({{900, 1000}, {1100, 1000}, {1500, 1000}}), nullptr);
    eco->instance(1)->searchFlags |= engine::SearchFlagHidden;
    eco->instance(2)->searchFlags |= engine::SearchFlagHidden;
    frame(all());
    // Behind the camera at model distance: skipped; hidden ones whatever their distance.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(eco->instance(i)->levelOfDetail(), Vegetation::StateSprite) << i;
        EXPECT_EQ(eco->instance(i)->link, 0) << i;
    }
    EXPECT_TRUE(eco->spriteList().empty());
    EXPECT_TRUE(eco->modelList().empty());
}

TEST_F(EcoFrame, GroundCoverCellsWithinTheLimitAreListed) {
    engine::ShrubberyFileData cover;
    cover.cellSize = 32.0f;
    cover.patterns.resize(1);
    for (int x : {1300 - 16, 1390 - 16, 1410 - 16}) {
        engine::PlacedShrubberyRecord cell;
        cell.x = static_cast<std::uint16_t>(x);
        cell.z = 1000 - 16;
        cover.placed.push_back(cell);
    }
    ASSERT_NE(load({}, Bush, &cover), nullptr);
    ASSERT_EQ(eco->placedShrubberyCount(), 3);
    std::vector<SearchableObject*> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(eco->placedShrubbery(i));
    frame(cells);
    ASSERT_EQ(eco->shrubberyList().size(), 2u);
    EXPECT_EQ(eco->shrubberyList()[0], eco->placedShrubbery(0));
    EXPECT_EQ(eco->shrubberyList()[1], eco->placedShrubbery(1));
    camera = scene_test::lookingAt(v(1000, 5, 1000), v(2000, 5, 1000), 154.0f, 5000.0f);
    frame(cells);
    EXPECT_TRUE(eco->shrubberyList().empty());
}

TEST_F(EcoFrame, CoverPatternsSortAndShadeAlongTheView) {
    engine::ShrubberyPatternRecord record;
    for (int i = 0; i < engine::Shrubbery::Points; ++i)
        record.points[static_cast<std::size_t>(i)].x = static_cast<std::uint8_t>(i);
    auto* pattern = new engine::Shrubbery(255.0f, record);
    pattern->sortForView(1.0f, 0.0f, 7);
    EXPECT_EQ(pattern->points[0].shade, 255);
    EXPECT_EQ(pattern->points[127].shade, 127);
    EXPECT_EQ(pattern->points[254].shade, 0);
    EXPECT_EQ(pattern->drawOrder[0], 254);
    EXPECT_EQ(pattern->drawOrder[254], 0);
    EXPECT_FLOAT_EQ(pattern->viewMinimum, 0.0f);
    EXPECT_FLOAT_EQ(pattern->viewMaximum, 254.0f / 255.0f);
    // Once a frame: the same frame keeps the order, the next one sorts again.
    pattern->sortForView(-1.0f, 0.0f, 7);
    EXPECT_EQ(pattern->drawOrder[0], 254);
    pattern->sortForView(-1.0f, 0.0f, 8);
    EXPECT_EQ(pattern->drawOrder[0], 0);
    EXPECT_EQ(pattern->points[254].shade, 255);

    pattern->sortForView(1.0f, 0.0f, 9);
    engine::PlacedShrubbery cell;
    cell.pattern = pattern;
    cell.position = v(100, 0, 0);
    cell.computeFadeRamp(0, 0, 1, 0, 150, 300);
    // Its points run from 100 to 354 ft along the view: t 50/254 at the near distance and
    // 200/254 at the far one.
    EXPECT_NEAR(cell.fadeScale, 0.5019608f / (-150.0f / 254.0f), 1e-5f);
    EXPECT_NEAR(cell.fadeStart, (50.0f / 254.0f - 1.0f) * cell.fadeScale, 1e-5f);
}

struct FixedViews : engine::SceneViews {
    int currentView() const override { return 0; }
    bool cameraPose(int, engine::SceneCameraPose*) const override { return false; }
    float frameTime() const override { return 0.5f; }
};

TEST_F(EcoFrame, TheZonesVisibilityDrivesTheListsAndTheRenderer) {
    vegetation_test::RecordedDrawing drawing;
    // 70 models in the band, 2 full sprites and a cover cell in front of the camera.
    std::vector<std::pair<int, int>> at;
    for (int i = 0; i < 70; ++i)
        at.emplace_back(1140 + (i % 10), 990 + i / 10);
    at.emplace_back(1500, 1000);
    at.emplace_back(1600, 1000);
    engine::ShrubberyFileData cover;
    cover.cellSize = 32.0f;
    cover.patterns.resize(1);
    cover.placed.resize(1);
    cover.placed[0].x = 1100;
    cover.placed[0].z = 1000;
    ASSERT_NE(load(at, Tree, &cover), nullptr);
    // The scene's views give the frame time that moves the wind.
    engine::BasicScene scene;
    FixedViews views;
    scene.views = &views;
    scene.addChild(eco, 0);
    EcoSystem* held = eco;
    eco = nullptr; // the scene releases it
    held->setWind(v(1, 0, 0), 0.5f, 0.2f);

    auto* zone = new engine::SearchNode(true);
    zone->setStaticSearchMethod(tree);
    zone->computeVisibility(zone, camera);
    const auto& collected = tree->collected();
    ASSERT_EQ(std::count(collected.begin(), collected.end(), static_cast<engine::GameObject*>(held)), 1);
    EXPECT_EQ(held->frameCounter(), 1u);
    EXPECT_EQ(held->spriteList().size(), 2u);
    EXPECT_EQ(held->modelList().size(), 70u);
    EXPECT_EQ(held->crossFadeList().size(), 70u);
    EXPECT_EQ(held->shrubberyList().size(), 1u);
    // The pool keeps one draw item per listed model.
    EXPECT_EQ(held->drawItemCount(), 80);
    zone->renderVisible(zone);
    zone->release();
    const std::vector<std::string> order = {"prepare", "sprites 0 2", "sprites 1 70", "models", "cover 1"};
    EXPECT_EQ(drawing.log.calls, order);
    ASSERT_EQ(drawing.log.drawnModels.size(), 70u);
    EXPECT_EQ(drawing.log.drawnModels.front(), held->modelList().front());
    EXPECT_NE(drawing.log.tweak, nullptr);
    EXPECT_NE(drawing.log.items[0], drawing.log.items[69]);
    // One sway for all, about the axis across the wind, advanced by gust rate x frame time.
    EXPECT_FLOAT_EQ(held->windPhase(), 0.1f);
    const engine::Quaternion sway = drawing.log.sways[0];
    EXPECT_EQ(sway.x, drawing.log.sways[69].x);
    EXPECT_EQ(sway.w, drawing.log.sways[69].w);
    EXPECT_NEAR(sway.x, 0.0f, 1e-6f);
    EXPECT_NEAR(sway.y, 0.0f, 1e-6f);
    EXPECT_NE(sway.z, 0.0f);
    EXPECT_NEAR(sway.x * sway.x + sway.y * sway.y + sway.z * sway.z + sway.w * sway.w, 1.0f, 1e-5f);
}

} // namespace
