#include "engine/scene/basic_scene.h"

#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/render/distance_fade.h"
#include "engine/render/fog.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_flare.h"
#include "engine/render/light_manager.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/renderable_object.h"
#include "engine/render/sky_cube.h"
#include "engine/scene/collision_object_model.h"
#include "engine/scene/scene_file_writer.h"
#include "engine/scene/scene_sound.h"
#include "engine/scene/scene_views.h"
#include "engine/scene/static_model.h"
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/scene/terrain_shadow.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/tests/scene_writing_fixture.h"
#include "engine/world/portal.h"
#include "engine/world/search_globals.h"
#include "engine/world/search_method.h"
#include "engine/world/search_node.h"
#include "engine/world/streaming_manager.h"
#include "engine/world/visibility_quad_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace {

using engine::BasicScene;
using engine::LightEmitter;
using engine::ParamSectionSource;
using engine::SceneFileSource;
using engine::SearchNode;
using engine::SearchType;
using engine::Vec3;
using scene_test::boxGeometry;
using scene_test::boxMesh;
using scene_test::keys;
using scene_test::oneZone;
using scene_test::v;

// The entries of a kind (0 any) in a node's static method, by a search over everything.
std::vector<engine::SearchableObject*> entries(SearchNode* node, int kind = engine::SearchKindGameObject) {
    std::vector<engine::SearchableObject*> out;
    engine::SearchMethod* m = node->getSearchMethod(engine::SearchStatic);
    if (m == nullptr) return out;
    const Vec3 c = v(512, 0, 512), h = v(1e6f, 1e6f, 1e6f);
    m->beginBoxSearch(&c, &h, nullptr, nullptr);
    while (engine::SearchableObject* e = m->nextResult())
        if (kind == 0 || e->kind == kind) out.push_back(e);
    m->endSearch();
    return out;
}

class Scenes : public scene_test::SceneWritingFixture {
protected:
    void SetUp() override {
        SceneWritingFixture::SetUp();
        files.add("hut.dxg", boxGeometry(12.0f));
        files.add("cameraflash.dxg", boxGeometry(0.5f));
        files.add("Col\\hut.col", boxMesh(12.0f));
    }
    // Writes the scene (and its companions when given) as Tracks\Test\test<n> and loads it.
    BasicScene& load(const SceneFileSource& scene, const engine::SolFileSource* sol = nullptr,
                     const engine::AudioFileSource* audio = nullptr, int shadows = 0,
                     const std::string& audioText = "") {
        const std::string name = writeScene("Tracks\\Test", scene, sol, audio, audioText);
        level.reset();
        level = std::make_unique<BasicScene>();
        loaded = level->loadScene(name.c_str(), shadows, 1, 1, 1);
        return *level;
    }

    std::unique_ptr<BasicScene> level;
    int loaded = 0;
};

TEST_F(Scenes, SceneInfoAndEnvironmentDefaults) {
    SceneFileSource s;
    s.environment = ParamSectionSource{};
    BasicScene& scene = load(s);
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(scene.displayName(), "");
    EXPECT_EQ(scene.zoneCount(), 1);
    EXPECT_EQ(scene.portalCount(), 0);
    EXPECT_EQ(scene.useEnvironmentNode(), 0);
    EXPECT_EQ(scene.materialLodUseFeet(), 0);
    EXPECT_EQ(scene.playerStart().position.z, 0.0f);
    EXPECT_EQ(scene.playerStart().direction.z, 1.0f);
    EXPECT_EQ(scene.playerStart().zone, 0);
    const engine::EnvironmentInfo* env = scene.environment();
    ASSERT_NE(env, nullptr);
    const struct {
        const char* key;
        float value, expected;
    } floats[] = {{"TerrainWidth", env->terrainWidth, 0},
                  {"TerrainBorderWidth", env->terrainBorderWidth, 0},
                  {"Xmin", env->xMin, 0},
                  {"Xmax", env->xMax, 0},
                  {"MinDivisionSize", env->minDivisionSize, 96},
                  {"EcoDistance2D", env->ecoDistance2D, 180},
                  {"EcoDistance3D", env->ecoDistance3D, 120},
                  {"ShrubberyDistLimit", env->shrubberyDistLimit, 400},
                  {"AmountOfTransmittedLight", env->amountOfTransmittedLight, 0},
                  {"EcoAmbientScale", env->ecoAmbientScale.y, 1},
                  {"EcosystemWindGustRate", env->ecosystemWindGustRate, 0.15f},
                  {"EcoMaxPhysicsEco", env->ecoMaxPhysicsEco, 50},
                  {"Wind", scene.wind().z, 1},
                  {"DetailMapTilingMultiplier", static_cast<float>(env->detailMapTilingMultiplier), 8},
                  {"NumberOfSkyCubes", static_cast<float>(env->numberOfSkyCubes), 1}};
    for (const auto& f : floats)
        EXPECT_FLOAT_EQ(f.value, f.expected) << f.key;
    EXPECT_FALSE(env->hasSkyCubes()) << "one cube named none is no cube";
    EXPECT_EQ(env->terrainFile, "none");
    EXPECT_EQ(env->ecosystemFile, "none");
    EXPECT_EQ(env->waterFile, "none");
    EXPECT_EQ(env->particleTextureMapName, "none");
    EXPECT_EQ(scene.flashEnabled(), 0);
    EXPECT_EQ(scene.terrain, nullptr) << "no terrain file";
    EXPECT_EQ(scene.fog(), nullptr);
    EXPECT_EQ(scene.distanceFade(), nullptr);
}

TEST_F(Scenes, EnvironmentBoundsAndEcosystemKeysFollowWhatIsGiven) {
    SceneFileSource s;
    s.environment = keys({{"TerrainWidth", "4"},
                          {"TerrainBreadth", "2"},
                          {"TerrainWidthScale", "1.5"},
                          {"TerrainBreadthScale", "1"},
                          {"TerrainBorderWidth", "20"},
                          {"EcosystemFile", "forest.est"},
                          {"UseEcoPhysics", "1"},
                          {"EcosystemZone", "2"},
                          {"CubeFile", "Dusk.cub"},
                          {"AmbientColorFlashMinIdleTime", "2"},
                          {"AmbientColorFlashColorRGB", "200, 100, 50"}});
    BasicScene& scene = load(s);
    const engine::EnvironmentInfo* env = scene.environment();
    ASSERT_NE(env, nullptr);
    EXPECT_FLOAT_EQ(env->xMin, -20);
    EXPECT_FLOAT_EQ(env->zMin, -20);
    EXPECT_FLOAT_EQ(env->xMax, 4 * 1.5f * 256 + 20);
    EXPECT_FLOAT_EQ(env->zMax, 2 * 256 + 20);
    EXPECT_EQ(env->ecosystemFile, "forest");
    EXPECT_EQ(env->ecosystemPath, "forest.est");
    EXPECT_EQ(env->ecosystemZone, 1);
    EXPECT_FALSE(env->hasWindStrength);
    EXPECT_FLOAT_EQ(env->ecoMaxPhysicsEco, 50);
    ASSERT_EQ(env->cubeFiles.size(), 1u);
    EXPECT_EQ(env->cubeFiles[0], "Dusk") << "a bare CubeFile names the first cube, without its extension";
    EXPECT_EQ(scene.flashEnabled(), 1);
}

TEST_F(Scenes, FogAndDistanceFadeDefaults) {
    SceneFileSource s = oneZone();
    s.fog = ParamSectionSource{};
    s.distanceFade = ParamSectionSource{};
    BasicScene& scene = load(s);
    ASSERT_NE(scene.fog(), nullptr);
    EXPECT_EQ(scene.fog()->defaultColour, 0xFFFFFFFFu) << "white";
    EXPECT_FLOAT_EQ(scene.fog()->visibility, 1.0f);
    EXPECT_FLOAT_EQ(scene.fog()->haziness, 0.5f);
    EXPECT_FLOAT_EQ(scene.fog()->nearDistance, 64.0f);
    EXPECT_FLOAT_EQ(scene.fog()->farDistance, 768.0f);
    EXPECT_FLOAT_EQ(scene.fog()->fogStart, 352.0f);
    EXPECT_EQ(scene.hasZoneFog(), 1);
    ASSERT_NE(scene.distanceFade(), nullptr);
    EXPECT_FLOAT_EQ(scene.distanceFade()->startFadeDistance, 250.0f) << "the fade range is kept in order";
    EXPECT_FLOAT_EQ(scene.distanceFade()->endFadeDistance, 500.0f);
    EXPECT_FLOAT_EQ(scene.distanceFade()->nearPlaneDistance, 1.0f);
    EXPECT_FLOAT_EQ(scene.distanceFade()->farPlaneDistance, 1000.0f);
}

TEST_F(Scenes, ZoneKeysAndTheirDefaults) {
    SceneFileSource s = oneZone();
    s.fog = keys({{"ColorRGB", "10, 20, 30"}, {"Visibility", "0.7"}});
    s.sceneInfo.set("NumZones", 3);
    s.zones = {ParamSectionSource{}, keys({{"SkyCubeFile", "Night.cub"},
                                           {"EnvironmentNodeVisible", "F"},
                                           {"SuperSearchNodes", "1, 3"},
                                           {"Xmin", "5"},
                                           {"Xmax", "6"},
                                           {"ZoneReverb", "4"},
                                           {"FogColorRGB", "1, 2, 3"},
                                           {"FogHaziness", "0.1"},
                                           {"ExclusionList", "3"}})};
    BasicScene& scene = load(s);
    ASSERT_EQ(scene.zoneInfoCount(), 3);
    const engine::ZoneInfo& first = scene.zoneInfo(0);
    EXPECT_EQ(first.skyCubeFile, "");
    EXPECT_EQ(first.environmentNodeVisible, 1);
    EXPECT_TRUE(first.superSearchNodes.empty());
    EXPECT_EQ(first.staticVisibility, SearchType::QuadTree);
    EXPECT_EQ(first.dynamicVisibility, SearchType::List);
    EXPECT_EQ(first.staticCollision, SearchType::QuadTree);
    EXPECT_EQ(first.dynamicCollision, SearchType::List);
    EXPECT_EQ(first.zoneReverb, 0);
    EXPECT_TRUE(first.exclusionList.empty());
    EXPECT_EQ(first.fog.colour[2], 30.0f) << "the scene fog's colour";
    EXPECT_FLOAT_EQ(first.fog.visibility, 0.7f);
    const engine::ZoneInfo& second = scene.zoneInfo(1);
    EXPECT_EQ(second.skyCubeFile, "Night");
    EXPECT_EQ(second.environmentNodeVisible, 0);
    EXPECT_EQ(second.superSearchNodes, (std::vector<int>{0, 2}));
    EXPECT_EQ(second.xMin, 5.0f);
    EXPECT_EQ(second.zoneReverb, 4);
    EXPECT_EQ(second.fog.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(second.fog.visibility, 0.7f);
    EXPECT_FLOAT_EQ(second.fog.haziness, 0.1f);
    EXPECT_EQ(second.exclusionList, (std::vector<int>{2}));
    EXPECT_EQ(scene.zoneInfo(2).valid, true) << "a missing section keeps the defaults";
    // The super nodes and exclusions reach the search nodes.
    ASSERT_EQ(scene.getRenderSearchNode(1)->superNodes().size(), 2u);
    EXPECT_EQ(scene.getRenderSearchNode(1)->superNodes()[1], scene.getRenderSearchNode(2));
    EXPECT_EQ(scene.getCollisionSearchNode(1)->superNodes()[0], scene.getCollisionSearchNode(0));
    EXPECT_EQ(scene.getRenderSearchNode(1)->isExcluded(2), 1);
    EXPECT_EQ(scene.getRenderSearchNode(7), scene.getRenderSearchNode(0)) << "out of range gives zone 0";
    EXPECT_EQ(scene.getCollisionSearchNode(-1), scene.getCollisionSearchNode(0));
}

TEST_F(Scenes, SearchTypesTakeTheirPrecedenceAndAnUnknownOneLeavesTheZoneWithoutMethods) {
    const struct {
        const char* what;
        ParamSectionSource zone;
        SearchType types[4];
        bool valid;
    } cases[] = {
        {"defaults",
         {},
         {SearchType::QuadTree, SearchType::List, SearchType::QuadTree, SearchType::List},
         true},
        {"one key for all",
         keys({{"SearchType", "List"}, {"StaticCollisionSearchType", "QuadTree"}}),
         {SearchType::List, SearchType::List, SearchType::List, SearchType::List},
         true},
        {"collision only",
         keys({{"CollisionSearchType", "List"}}),
         {SearchType::QuadTree, SearchType::List, SearchType::List, SearchType::List},
         true},
        {"visibility only",
         keys({{"VisibilitySearchType", "QuadTree"}, {"DynamicVisibilitySearchType", "List"}}),
         {SearchType::QuadTree, SearchType::QuadTree, SearchType::QuadTree, SearchType::List},
         true},
        {"each its own",
         keys({{"DynamicVisibilitySearchType", "QuadTree"}, {"StaticCollisionSearchType", "List"}}),
         {SearchType::QuadTree, SearchType::QuadTree, SearchType::List, SearchType::List},
         true},
        {"case matters", keys({{"SearchType", "quadtree"}}), {}, false},
        {"an unknown type", keys({{"DynamicCollisionSearchType", "Grid"}}), {}, false},
    };
    for (const auto& c : cases) {
        SceneFileSource s = oneZone();
        s.zones = {c.zone};
        BasicScene& scene = load(s);
        const engine::ZoneInfo& z = scene.zoneInfo(0);
        EXPECT_EQ(z.valid, c.valid) << c.what;
        SearchNode* render = scene.getRenderSearchNode(0);
        SearchNode* collision = scene.getCollisionSearchNode(0);
        if (!c.valid) {
            EXPECT_EQ(render->staticMethod(), nullptr) << c.what;
            EXPECT_EQ(collision->dynamicMethod(), nullptr) << c.what;
            continue;
        }
        const SearchType got[4] = {z.staticVisibility, z.dynamicVisibility, z.staticCollision,
                                   z.dynamicCollision};
        engine::SearchMethod* methods[4] = {render->staticMethod(), render->dynamicMethod(),
                                            collision->staticMethod(), collision->dynamicMethod()};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i], c.types[i]) << c.what << " " << i;
            const bool tree = dynamic_cast<engine::VisibilityQuadTree*>(methods[i]) != nullptr;
            EXPECT_EQ(tree, c.types[i] == SearchType::QuadTree) << c.what << " " << i;
        }
    }
}

TEST_F(Scenes, TheFirstZoneTakesItsKeysFromTheModelsWithoutAZoneSection) {
    SceneFileSource s = oneZone();
    s.extraSections = {{"StaticModels", keys({{"NumberOfStaticModels", "0"}, {"SearchType", "List"}})}};
    BasicScene& scene = load(s);
    EXPECT_EQ(scene.zoneInfo(0).staticVisibility, SearchType::List);
}

TEST_F(Scenes, QuadTreesCoverTheWorldOrTheZoneWithoutAnEnvironment) {
    SceneFileSource s = oneZone();
    s.zones = {keys({{"Xmin", "100"}, {"Xmax", "200"}, {"Zmin", "100"}, {"Zmax", "200"}})};
    s.models = {keys({{"SLT", "box"}, {"Position", "900, 0, 900"}})};
    BasicScene& scene = load(s);
    EXPECT_EQ(entries(scene.getRenderSearchNode(0)).size(), 1u) << "the trees cover the world, not the zone";

    SceneFileSource bare;
    bare.sceneInfo.set("NumZones", 2);
    bare.zones = {keys({{"Xmin", "0"}, {"Xmax", "1000"}, {"Zmin", "0"}, {"Zmax", "1000"}}),
                  ParamSectionSource{}};
    bare.models = {keys({{"SLT", "box"}, {"Position", "900, 0, 900"}}),
                   keys({{"SLT", "box"}, {"Position", "1900, 0, 900"}})};
    BasicScene& second = load(bare);
    ASSERT_EQ(loaded, 1);

    EXPECT_EQ(entries(second.getRenderSearchNode(0)).size(), 1u) << "bounded by the zone's own extent";
    EXPECT_EQ(second.getRenderSearchNode(1)->staticMethod(), nullptr) << "a zone without extent gets no tree";
    EXPECT_NE(second.getRenderSearchNode(1)->dynamicMethod(), nullptr) << "its lists are made";
}

TEST_F(Scenes, PortalsLinkBothGraphsAndTheLightZonesAndOpenAndClose) {
    SceneFileSource s = oneZone();
    s.sceneInfo.set("NumZones", 3);
    s.portals = {keys({{"Vertex1", "10, 0, 0"},
                       {"Vertex2", "10, 0, 10"},
                       {"Vertex3", "10, 10, 10"},
                       {"Vertex4", "10, 10, 0"},
                       {"Connect1", "1"},
                       {"Connect2", "2"}}),
                 keys({{"Connect1", "2"}, {"Connect2", "3"}, {"StartEnabled", "0"}}), ParamSectionSource{}};
    BasicScene& scene = load(s);
    ASSERT_EQ(scene.portalCount(), 3);
    SearchNode* r0 = scene.getRenderSearchNode(0);
    SearchNode* r1 = scene.getRenderSearchNode(1);
    SearchNode* r2 = scene.getRenderSearchNode(2);
    EXPECT_EQ(scene.portal(0)->zoneA, 0);
    EXPECT_EQ(scene.portal(0)->zoneB, 1);
    EXPECT_EQ(scene.portal(0)->corners[2].y, 10.0f);
    EXPECT_EQ(r0->portalLinks().size(), 1u);
    EXPECT_EQ(r1->portalLinks().size(), 1u);
    EXPECT_EQ(scene.getCollisionSearchNode(1)->portalLinks().size(), 1u);
    EXPECT_EQ(lights.zonesReady(), 1) << "more than one zone builds light zones";
    EXPECT_EQ(lights.zoneNode(1)->portalLinks().size(), 1u);
    EXPECT_FALSE(scene.portalOpen(1));
    EXPECT_FALSE(scene.portalOpen(2)) << "a portal without zones joins nothing";
    scene.openPortal(1);
    scene.openPortal(1);
    EXPECT_EQ(r1->portalLinks().size(), 2u) << "opening twice links once";
    EXPECT_EQ(r2->portalLinks().size(), 1u);
    EXPECT_EQ(lights.zoneNode(2)->portalLinks().size(), 1u);
    scene.closePortal(0);
    scene.closePortal(0);
    EXPECT_TRUE(r0->portalLinks().empty());
    EXPECT_EQ(r1->portalLinks().size(), 1u);
    EXPECT_TRUE(lights.zoneNode(0)->portalLinks().empty());
    // A side moved: both graphs and the light zones follow.
    scene.setPortalZones(1, 0, -1);
    EXPECT_EQ(scene.portal(1)->zoneA, 0);
    EXPECT_EQ(scene.portal(1)->zoneB, 2);
    EXPECT_TRUE(r1->portalLinks().empty());
    EXPECT_EQ(r0->portalLinks().size(), 1u);
    EXPECT_EQ(r0->portalLinks()[0].neighbour, r2);
    EXPECT_EQ(scene.getCollisionSearchNode(0)->portalLinks()[0].neighbour, scene.getCollisionSearchNode(2));
    EXPECT_EQ(lights.zoneNode(0)->portalLinks().size(), 1u);
    // A reset brings each portal back to its requested state.
    scene.resetState();
    EXPECT_TRUE(scene.portalOpen(0));
    EXPECT_FALSE(scene.portalOpen(1));
}

TEST_F(Scenes, AClosedPortalHidesTheZoneBehindIt) {
    SceneFileSource s = oneZone();
    s.sceneInfo.set("NumZones", 2);
    s.portals = {keys({{"Vertex1", "-20, -20, 50"},
                       {"Vertex2", "20, -20, 50"},
                       {"Vertex3", "20, 20, 50"},
                       {"Vertex4", "-20, 20, 50"},
                       {"Connect1", "1"},
                       {"Connect2", "2"}})};
    s.models = {keys({{"SLT", "box"}, {"Position", "500, 0, 600"}, {"Zone", "2"}})};
    BasicScene& scene = load(s);
    ASSERT_EQ(scene.models().size(), 1u);
    engine::RenderableObject* box = scene.models()[0]->renderable;
    const engine::SearchCamera camera = scene_test::lookingAt(v(500, 0, 0), v(500, 0, 600), 60.0f);
    engine::SearchCamera shifted = camera;
    // The portal quad sits in front of the camera at z = 50.
    const Vec3 corners[4] = {v(480, -20, 50), v(520, -20, 50), v(520, 20, 50), v(480, 20, 50)};
    scene.portal(0)->setup(corners, 0, 1, 1);
    SearchNode* view = scene.getRenderSearchNode(0);
    SearchNode* behind = scene.getRenderSearchNode(1);
    const auto drawnCount = [&] {
        view->computeVisibility(view, shifted);
        if (behind->visibleStamp != engine::searchGlobals().visibleStamp) return 0L;
        const auto& collected = behind->staticMethod()->collected();
        return static_cast<long>(std::count(collected.begin(), collected.end(), box));
    };
    EXPECT_EQ(drawnCount(), 1);
    scene.closePortal(0);
    EXPECT_EQ(drawnCount(), 0) << "seen through no portal";
    scene.openPortal(0);
    EXPECT_EQ(drawnCount(), 1);
}

TEST_F(Scenes, PortalsToZonesTheSceneLacksAreRefusedAndImpossibleCountsEndTheLoad) {
    SceneFileSource s = oneZone();
    s.portals = {keys({{"Connect1", "1"}, {"Connect2", "9"}})};
    BasicScene& scene = load(s);
    ASSERT_EQ(loaded, 1);
    EXPECT_FALSE(scene.portalOpen(0));
    EXPECT_TRUE(scene.getRenderSearchNode(0)->portalLinks().empty());
    for (const char* key : {"NumZones", "NumPortals"}) {
        SceneFileSource bad = oneZone();
        bad.sceneInfo.set(key, 2000000000);
        load(bad);
        EXPECT_EQ(loaded, 0) << key;
    }
    files.mount();
    BasicScene missing;
    EXPECT_EQ(missing.loadScene("Tracks\\Nowhere\\gone"), 0);
}

TEST_F(Scenes, LightsAndTheirDefaults) {
    SceneFileSource s = oneZone();
    s.lights = {
        ParamSectionSource{},
        keys({{"Type", "Directional"}, {"ColorRGB", "255, 128, 0"}, {"Direction", "0, -1, 0"}}),
        keys({{"Type", "ObjectPoint"}, {"Position", "10, 5, 10"}, {"RefName", "Lamp"}}),
        keys({{"Type", "Spotlight"},
              {"Position", "0, 10, 0"},
              {"TargetPosition", "0, 0, 0"},
              {"Range", "40"}}),
        keys({{"Type", "ObjectPoint"}, {"EmitsLight", "0"}, {"RefName", "Nothing"}}),
        keys({{"Type", "ObjectPoint"}, {"EmitsLight", "0"}, {"HasLightFlare", "1"}, {"Position", "3, 4, 5"}}),
        keys({{"Type", "Lantern"}, {"HasFlasher", "1"}, {"FlashPattern", "1"}}),
        keys({{"Type", "ObjectPoint"}, {"HasFlasher", "1"}, {"FlashPattern", "1, 0, 1, x"}})};
    BasicScene& scene = load(s);
    ASSERT_EQ(scene.lightCount(), 8);
    const LightEmitter* ambient = scene.light(0);
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->type, LightEmitter::TypeAmbient) << "no type is ambient";
    EXPECT_EQ(ambient->packColor(), 0xFFFFFFFFu) << "no colour is white";
    EXPECT_EQ(lights.findLight(LightEmitter::TypeAmbient, 0), scene.light(6))
        << "the last ambient light of the zone";
    const LightEmitter* sun = scene.light(1);
    EXPECT_EQ(sun->type, LightEmitter::TypeDirectional);
    EXPECT_EQ(sun->packColor(), 0xFFFF8000u);
    EXPECT_EQ(scene.sunDirection().y, -1.0f);
    const LightEmitter* lamp = scene.light(2);
    EXPECT_STREQ(lamp->name(), "Lamp");
    EXPECT_EQ(lamp->attenuation.x, 1.0f);
    EXPECT_EQ(lamp->range, 3.4028235e38f) << "attenuation (1, 0, 0) reaches 10 nowhere";
    EXPECT_EQ(lamp->flare, nullptr);
    EXPECT_EQ(lamp->flasher(), nullptr);
    const LightEmitter* spot = scene.light(3);
    EXPECT_EQ(spot->direction.y, -1.0f) << "from the position to the target";
    EXPECT_NEAR(spot->innerCone, 30 * 0.01745329f, 1e-6f);
    EXPECT_NEAR(spot->outerCone, 45 * 0.01745329f, 1e-6f);
    EXPECT_EQ(scene.light(4), nullptr) << "neither light nor flare: no object, the slot stays";
    const LightEmitter* flareOnly = scene.light(5);
    ASSERT_NE(flareOnly, nullptr);
    ASSERT_NE(flareOnly->flare, nullptr);
    EXPECT_EQ(flareOnly->flare->colour, 0xFFFFFFFFu);
    EXPECT_EQ(flareOnly->flare->size, 1.0f);
    EXPECT_EQ(flareOnly->flare->turning, 1);
    EXPECT_EQ(flareOnly->flare->materialName, "none");
    EXPECT_EQ(lights.lightCount(), 3) << "a light that does not emit is not listed";
    EXPECT_EQ(entries(scene.getRenderSearchNode(0)).size(), 1u) << "the flare is found in its zone";
    EXPECT_EQ(scene.light(6)->flasher(), nullptr) << "an ambient light reads no flasher";
    ASSERT_NE(scene.light(7)->flasher(), nullptr);
    EXPECT_EQ(scene.light(7)->flasher()->pattern, 0xBu) << "anything but a leading 0 is a 1 bit";
    EXPECT_EQ(scene.light(7)->flasher()->period, 1.0f);
    EXPECT_EQ(scene.light(7)->flasher()->filter, 1.0f);
    EXPECT_EQ(lights.shadowColourEnabled, 0);
    EXPECT_EQ(lights.zonesReady(), 1) << "more than two lights build light zones";
}

TEST_F(Scenes, LightZonesAreBuiltOnlyWhenTheSceneNeedsThem) {
    for (const auto& [force, expected] : {std::pair{"0", 0}, {"1", 1}}) {
        SceneFileSource s = oneZone();
        s.lightsHeader = keys({{"ForceLightGraphCreation", force}});
        s.lights = {keys({{"Type", "Ambient"}}),
                    keys({{"Type", "Directional"}, {"ShadowIntensity", "0.5"}, {"ShadowRGB", "10, 20, 30"}})};
        load(s);
        EXPECT_EQ(lights.zonesReady(), expected) << force;
        EXPECT_EQ(lights.zoneCount(), 1);
        EXPECT_EQ(lights.shadowColourEnabled, 1);
        EXPECT_FLOAT_EQ(lights.shadowIntensity, 127.5f);
        EXPECT_EQ(lights.shadowColour[2], 60.0f) << "twice the given colour";
    }
}

TEST_F(Scenes, StaticModelsOfEveryKindAreReadPlacedAndSearchable) {
    SceneFileSource s = oneZone();
    engine::SolFileSource sol;
    sol.models = {
        keys({{"SLT", "box"}, {"Position", "100, 5, 200"}, {"RefName", "Crate"}}),
        keys({{"Type", "CameraFollowing"},
              {"SLT", "box"},
              {"FaceCamera", "1"},
              {"RenderLoop2Camera", "2"},
              {"Position", "50, 0, 50"}}),
        keys({{"Type", "shelled"},
              {"SLT", "box"},
              {"Position", "300, 1, 300"},
              {"NumberOfShells", "3"},
              {"ShellSpacing", "0.5"},
              {"Shell1", "Fur1"},
              {"Shell2", "Fur2"}}),
        keys({{"Type", "TerrainScreenSpace"}, {"SLT", "box"}, {"Position", "400, 90, 400"}}),
        keys({{"SLT", "box"},
              {"StartEnabled", "0"},
              {"AllowShadowReceiving", "1"},
              {"IgnoreFarClip", "1"},
              {"Background", "1"},
              {"LightingType", "dynamic"},
              {"Position", "60, 0, 60"}}),
        keys({{"SLT", "box"}, {"CollisionOnly", "1"}}),
        keys({{"SLT", "missing"}}),
        keys({{"SLT", "box"}, {"IsAnimated", "1"}, {"Zone", "9"}}),
    };
    BasicScene& scene = load(s, &sol);
    ASSERT_EQ(scene.models().size(), 6u) << "no model from a collision-only section or a missing file";
    const engine::StaticModel& crate = *scene.models()[0];
    EXPECT_EQ(crate.position.x, 100.0f);
    EXPECT_EQ(crate.lookVector.z, 1.0f);
    EXPECT_EQ(crate.upVector.y, 1.0f);
    EXPECT_EQ(crate.lightingMode, 0);
    EXPECT_EQ(crate.allowMultipleZones, 0);
    EXPECT_EQ(crate.zone, 0);
    EXPECT_EQ(crate.enabled, 1);
    EXPECT_STREQ(crate.renderable->getName(), "box");
    EXPECT_EQ(crate.renderable->modeFlags & engine::RenderableObject::ModeShadowReceiver, 0);
    EXPECT_NE(crate.renderable->drawFlags & engine::RenderableObject::DrawDistanceCulling, 0);
    Vec3 at;
    crate.renderable->getPositionRelativeTo(nullptr, at);
    EXPECT_EQ(at.z, 200.0f);
    EXPECT_EQ(scene.findStaticModel("crate")->object, crate.renderable);

    const auto& follower = dynamic_cast<const engine::CameraFollowingModel&>(*scene.models()[1]);
    EXPECT_EQ(follower.renderLoopCamera[0], 1);
    EXPECT_EQ(follower.renderLoopCamera[1], 2);
    EXPECT_EQ(follower.renderLoopCamera[3], 0);
    EXPECT_EQ(follower.followCamera, 0);
    EXPECT_EQ(follower.maxDistance, 0.0f);
    EXPECT_EQ(follower.lockedAxis.x, 0.0f);
    EXPECT_EQ(follower.getEventMask(), engine::EventPrepareGeometry);

    const auto& shelled = dynamic_cast<const engine::ShelledStaticModel&>(*scene.models()[2]);
    ASSERT_EQ(shelled.shells.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Vec3 p;
        shelled.shells[static_cast<std::size_t>(i)]->renderable->getPositionRelativeTo(nullptr, p);
        EXPECT_FLOAT_EQ(p.y, 1.0f + 0.5f * static_cast<float>(i + 1));
    }
    EXPECT_EQ(shelled.shellMaterials, (std::vector<std::string>{"Fur1", "Fur2", ""}));

    const engine::StaticModel& hidden = *scene.models()[4];
    EXPECT_EQ(hidden.enabled, 0);
    EXPECT_FALSE(hidden.isActive());
    EXPECT_NE(hidden.renderable->searchFlags & engine::SearchFlagHidden, 0);
    EXPECT_NE(hidden.renderable->modeFlags & engine::RenderableObject::ModeShadowReceiver, 0);
    EXPECT_EQ(hidden.renderable->drawFlags & engine::RenderableObject::DrawDistanceCulling, 0);
    EXPECT_NE(hidden.renderable->drawFlags & engine::RenderableObject::DrawFromParameter, 0);
    EXPECT_EQ(hidden.lightingMode, 1);

    // Every placed, unanimated model is an entry of its zone's drawing node.
    const std::vector<engine::SearchableObject*> found = entries(scene.getRenderSearchNode(0));
    std::set<engine::SearchableObject*> set(found.begin(), found.end());
    for (const engine::StaticModel* m : scene.models()) {
        EXPECT_EQ(set.count(m->renderable), m->isAnimated ? 0u : 1u) << m->modelName;
    }
    EXPECT_EQ(scene.staticModels.size(), 6u);
    EXPECT_EQ(scene.levelStaticModels()[0].instanceName, "Crate");
}

// A camera at a fixed place for the views that ask for it.
struct FixedViews : engine::SceneViews {
    int currentView() const override { return view; }
    bool cameraPose(int number, engine::SceneCameraPose* out) const override {
        if (number != 1 && number != 2) return false;
        *out = pose;
        return true;
    }
    float frameTime() const override { return 1.0f / 30.0f; }
    int view = 0;
    engine::SceneCameraPose pose;
};

TEST_F(Scenes, CameraFollowingModelsFaceTheirViewsCameraAndFadeWithDistance) {
    SceneFileSource s = oneZone();
    s.models = {keys({{"Type", "CameraFollowing"},
                      {"SLT", "box"},
                      {"Position", "500, 0, 500"},
                      {"FaceCamera", "1"},
                      {"MinDistance", "100"},
                      {"FadeDistance", "50"},
                      {"RenderLoop2Camera", "0"}})};
    BasicScene& scene = load(s);
    FixedViews views;
    scene.views = &views;
    auto& model = dynamic_cast<engine::CameraFollowingModel&>(*scene.models()[0]);
    const struct {
        float distance;
        bool shown;
        float opacity;
    } cases[] = {{90, false, 0}, {110, true, 0.2f}, {150, true, 1.0f}, {400, true, 1.0f}};
    for (const auto& c : cases) {
        views.pose.position = v(500 - c.distance, 0, 500);
        model.prepareGeometry();
        EXPECT_EQ((model.renderable->searchFlags & engine::SearchFlagHidden) == 0, c.shown) << c.distance;
        if (c.shown) {
            EXPECT_NEAR(model.renderable->opacity, c.opacity, 1e-5f) << c.distance;
        }
        EXPECT_NEAR(model.lookVector.x, 1.0f, 1e-5f) << "it faces away from the camera along its line";
    }
    // The second view uses no camera: the model is left as it is.
    views.view = 1;
    views.pose.position = v(500, 0, 900);
    model.prepareGeometry();
    EXPECT_NEAR(model.lookVector.x, 1.0f, 1e-5f);
    float opacity = 0;
    EXPECT_FALSE(engine::CameraFollowingModel::fadeAt(260, 0, 250, 20, &opacity));
    EXPECT_TRUE(engine::CameraFollowingModel::fadeAt(240, 0, 250, 20, &opacity));
    EXPECT_NEAR(opacity, 0.5f, 1e-6f);
}

TEST_F(Scenes, TerrainScreenSpaceModelsDropOntoTheGround) {
    SceneFileSource s = oneZone();
    s.environment->set("TerrainFile", "flat");
    s.models = {keys({{"Type", "TerrainScreenSpace"}, {"SLT", "box"}, {"Position", "40, 300, 40"}})};
    files.add("Tracks\\Test\\flat.dx.trn",
              engine::writeTerrainFile(
                  engine::terrainFromFunction(17, 17, 8.0f, [](float, float) { return 12.0f; }), nullptr));
    BasicScene& scene = load(s);
    ASSERT_NE(scene.terrain, nullptr);
    auto& model = dynamic_cast<engine::TerrainScreenSpaceStaticModel&>(*scene.models()[0]);
    scene.prepareGeometry();
    EXPECT_EQ(model.placed, 1);
    Vec3 c, h;
    model.renderable->getWorldBounds(&c, &h);
    EXPECT_NEAR(c.y, 12.0f, 1e-3f);
    EXPECT_NEAR(h.y, 1000.0f, 1e-3f);
}

TEST_F(Scenes, OnlyEveryFourthCameraFlashIsMade) {
    SceneFileSource s = oneZone();
    for (int i = 0; i < 8; ++i)
        s.models.push_back(keys({{"SLT", "CameraFlash"}, {"RefName", "Flash" + std::to_string(i + 1)}}));
    BasicScene& scene = load(s);
    ASSERT_EQ(scene.models().size(), 2u);
    EXPECT_NE(scene.findStaticModel("Flash4"), nullptr);
    EXPECT_NE(scene.findStaticModel("Flash8"), nullptr);
    EXPECT_EQ(scene.findStaticModel("Flash1"), nullptr);
}

TEST_F(Scenes, CollisionObjectsAndTheirDefaults) {
    SceneFileSource s = oneZone();
    s.objects = {keys({{"COL", "box"}, {"Position", "50, 0, 50"}, {"RefName", "Rock"}}),
                 keys({{"SLT", "hut"},
                       {"CameraCollision", "0"},
                       {"AllowEffectReceiving", "0"},
                       {"Position", "500, 0, 500"}}),
                 keys({{"COL", "box"}, {"AllowShadowReceiving", "1"}, {"Position", "600, 0, 500"}}),
                 keys({{"COL", "box"}, {"TypeID", "WaterObject"}, {"Position", "700, 0, 500"}}),
                 keys({{"COL", "nothing"}})};
    BasicScene& scene = load(s);
    ASSERT_EQ(scene.collisionModels().size(), 4u) << "no model without its file";
    engine::CollisionTypeRegistry& types = engine::collisionTypeRegistry();
    const engine::CollisionObjectModel& rock = *scene.collisionModels()[0];
    EXPECT_EQ(rock.allowMultipleZones, 1);
    EXPECT_EQ(rock.zone, 0);
    EXPECT_EQ(rock.collision->typeBits,
              types.getTypeBit("STATICOBJECT") | types.getTypeBit("CAMERACOLLISION"));
    EXPECT_EQ(rock.receivingFlags, engine::CollisionObjectModel::ReceivesEffects)
        << "a small mesh without the key receives no shadows";
    EXPECT_EQ(scene.findCollisionModel("rock"), &rock);
    const engine::CollisionObjectModel& hut = *scene.collisionModels()[1];
    EXPECT_EQ(hut.collisionName, "hut") << "without COL the model's name";
    EXPECT_EQ(hut.collision->typeBits, types.getTypeBit("STATICOBJECT"));
    EXPECT_EQ(hut.receivingFlags, engine::CollisionObjectModel::ReceivesShadows);
    EXPECT_EQ(scene.collisionModels()[2]->receivingFlags, 3) << "the key given keeps shadows";
    EXPECT_EQ(scene.collisionModels()[3]->collision->typeBits, types.getTypeBit("WATERSTATICOBJECT"));
    EXPECT_NE(dynamic_cast<const engine::WaterCollisionObjectModel*>(scene.collisionModels()[3]), nullptr);
    Vec3 c, h;
    rock.collision->getBounds(&c, &h);
    EXPECT_NEAR(c.x, 50.0f, 1e-3f);
    EXPECT_EQ(entries(scene.getCollisionSearchNode(0), engine::SearchKindCollisionObject).size(), 4u);
    int from = 0;
    EXPECT_EQ(scene.findCollisionObject("HUT", &from), hut.collision);
    EXPECT_EQ(from, 1);
}

// A count near 2^31 with one section of a high number: the load walks the sections the
// file holds, not every number up to the count, and finds that one.
TEST_F(Scenes, AHugeCountWithOneHighNumberedSectionLoadsAtOnce) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"static models", "[StaticModels]\nNumberOfStaticModels = 2147483647\n[Model2147483647]\nSLT = box\n"
                          "[Model3]\nSLT = hut\n"},
        {"collision objects",
         "[CollisionObjects]\nNumberOfCollisionObjects = 2147483647\n[Object9999999]\nCOL = box\n"},
        {"instance masters", "[InstanceMasters]\nNumberOfInstanceMasters = "
                             "2147483647\n[InstanceMaster2147483647]\nModel = box\n"},
    };
    const std::string base = engine::writeSceneFile(oneZone());
    for (const auto& c : cases) {
        std::string text = base;
        text += c.text;
        const std::string name = "Tracks\\Test\\huge" + std::to_string(++scenes);
        files.add(name + ".scn", text);
        files.mount();
        BasicScene scene;
        ASSERT_EQ(scene.loadScene(name.c_str(), 0, 1, 1, 1), 1) << c.what;
        if (std::string(c.what) == "static models") {
            ASSERT_EQ(scene.models().size(), 2u);
            EXPECT_EQ(scene.models()[0]->modelName, "hut") << "in the order of their numbers";
        } else if (std::string(c.what) == "collision objects") {
            EXPECT_EQ(scene.collisionModels().size(), 1u);
        } else {
            EXPECT_EQ(scene.instanceMasters(), std::vector<std::string>{"box"});
        }
    }
}

TEST_F(Scenes, WithoutCollisionSectionsEveryModelSectionIsTried) {
    SceneFileSource s = oneZone();
    s.models = {keys({{"SLT", "box"}}), keys({{"SLT", "hut"}, {"CollisionOnly", "1"}}),
                keys({{"SLT", "missing"}})};
    BasicScene& scene = load(s);
    EXPECT_EQ(scene.models().size(), 1u);
    EXPECT_EQ(scene.collisionModels().size(), 2u);
}

TEST_F(Scenes, ModelLookupsByNameAndKind) {
    SceneFileSource s = oneZone();
    s.models = {keys({{"Type", "Shelled"}, {"SLT", "hut"}}), keys({{"SLT", "hut"}, {"RefName", "Hut"}}),
                keys({{"SLT", "box"}})};
    BasicScene& scene = load(s);
    int from = 0;
    BasicScene::StaticModel* plain = scene.findStaticModelByModelName("HU", &from);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(from, 1) << "the shelled model is not a plain one";
    from = 0;
    EXPECT_EQ(scene.findRenderable("hu", &from), scene.models()[0]->renderable);
    from = 2;
    EXPECT_EQ(scene.findRenderable("hu", &from), nullptr);
    std::string name;
    EXPECT_EQ(scene.getStaticModelName(scene.models()[1], &name), 1);
    EXPECT_EQ(name, "Hut");
    EXPECT_EQ(scene.getStaticModelName(scene.models()[2], &name), 0);
}

TEST_F(Scenes, SoundsAreListedWhetherTheirSectionsAreThereOrNot) {
    SceneFileSource s = oneZone();
    engine::AudioFileSource audio;
    audio.velmiranSounds = {keys({{"RefName", "Waterfall"}, {"StartEnabled", "0"}}), ParamSectionSource{}};
    BasicScene& scene = load(s, nullptr, &audio);
    ASSERT_EQ(scene.sounds().size(), 2u) << "no ambient sounds, still the world sounds";
    EXPECT_EQ(scene.sounds()[0]->kind, engine::SceneSound::KindVelmiran);
    EXPECT_EQ(scene.findSound("waterfall"), scene.sounds()[0]);
    EXPECT_EQ(scene.sounds()[0]->enabled, 0);
    EXPECT_EQ(scene.sounds()[1]->loaded, 1);

    BasicScene& again =
        load(s, nullptr, nullptr, 0, "[Sounds]\nNumAmbientSounds = 3\n[AmbientSound1]\nRefName = Birds\n");
    ASSERT_EQ(again.sounds().size(), 3u);
    EXPECT_EQ(again.sounds()[0]->emitterKind, engine::SceneSound::EmitterAmbient);
    EXPECT_EQ(again.sounds()[2]->loaded, 0) << "appended though its section is missing";
    again.applySoundStates();
    EXPECT_EQ(again.sounds()[0]->switchedOn, 1);
}

TEST_F(Scenes, TheSkyListTakesTheEnvironmentsCubesAndTheZonesOwn) {
    // A frame without panels is a sky that draws nothing.
    engine::SkyCubeFile sky;
    sky.frames.resize(1);
    files.add("Skies\\Day.dx.cub", engine::writeSkyCubeFile(sky));
    files.add("Skies\\Cave.dx.cub", engine::writeSkyCubeFile(sky));
    files.add("Skies\\Broken.dx.cub", std::string("cube"));
    SceneFileSource s = oneZone();
    s.environment->set("NumberOfSkyCubes", 2).set("CubeFile1", "Day").set("CubeFile2", "none");
    s.environment->set("CubeFileForZone2", 2);
    s.sceneInfo.set("NumZones", 4);
    s.zones = {ParamSectionSource{}, ParamSectionSource{}, keys({{"SkyCubeFile", "DAY"}}),
               keys({{"SkyCubeFile", "Cave"}})};
    BasicScene& scene = load(s);
    ASSERT_EQ(scene.skyCubes().size(), 3u);
    EXPECT_EQ(scene.skyCubes()[0].name, "Day");
    EXPECT_TRUE(scene.skyCubes()[0].present);
    EXPECT_FALSE(scene.skyCubes()[1].present) << "none is an empty entry";
    EXPECT_EQ(scene.skyCubes()[2].name, "Cave");
    EXPECT_EQ(scene.zoneInfo(0).cubeIndex, 0);
    EXPECT_EQ(scene.zoneInfo(1).cubeIndex, 1);
    EXPECT_EQ(scene.zoneInfo(2).cubeIndex, 0) << "a name the environment lists";
    EXPECT_EQ(scene.zoneInfo(3).cubeIndex, 2) << "a new name adds an entry";
    EXPECT_EQ(scene.skyCubesReady(), 1);
    FixedViews views;
    views.pose.zone = 3;
    scene.views = &views;
    scene.prepareGeometry();
    EXPECT_EQ(scene.activeSkyCube(), 2) << "only the cube of the camera's zone";
    ASSERT_NE(scene.skyCubes()[2].cube, nullptr);
    EXPECT_TRUE(scene.skyCubes()[2].cube->isActive());
    EXPECT_FALSE(scene.skyCubes()[0].cube->isActive());
    EXPECT_EQ(scene.skyCubes()[1].cube, nullptr);

    for (const char* name : {"Storm", "Broken"}) {
        SceneFileSource missing = oneZone();
        missing.environment->set("CubeFile", name);
        BasicScene& second = load(missing);
        EXPECT_EQ(second.skyCubesReady(), 0) << name << ": a missing or damaged cube file ends the step";
        EXPECT_EQ(second.skyCubes()[0].cube, nullptr) << name;
    }
}

TEST_F(Scenes, TheShadowSetUpHoldsAtMostTwelvePlaces) {
    for (const auto& [asked, held] : {std::pair{3, 3}, {14, 12}, {0, 0}}) {
        SceneFileSource s = oneZone();
        BasicScene& scene = load(s, nullptr, nullptr, asked);
        EXPECT_EQ(scene.shadowCount(), held) << asked;
        if (held == 0) continue;
        const BasicScene::ShadowSetup& last = scene.shadowSetup(held - 1);
        EXPECT_TRUE(last.present);
        EXPECT_EQ(last.casterMaterial, "shadowCaster" + std::to_string(held));
        EXPECT_EQ(last.objectReceiver, "shadowReceiver" + std::to_string(held));
        EXPECT_EQ(last.dynamicReceiver, "dynamicShadowReceiver" + std::to_string(held));
        EXPECT_EQ(last.terrainReceiver, "") << "no terrain, no terrain receiver";
        EXPECT_FLOAT_EQ(last.lightDirection.x, -0.3f);
        EXPECT_EQ(last.lightPosition.y, 1000.0f);
        ASSERT_NE(last.shadow, nullptr);
        EXPECT_EQ(last.shadow->parent(), &scene);
        EXPECT_EQ(last.shadow->cameraKind, engine::ShadowProjection::KindDirectional);
        EXPECT_NEAR(last.shadow->lightDirection.x, -1.0f / std::sqrt(3.0f), 1e-5f) << "the light normalised";
        EXPECT_NEAR(last.shadow->lightPosition.y, 800.0f / std::sqrt(3.0f), 1e-3f)
            << "placed along the light";
        EXPECT_EQ(last.objectShadow, nullptr) << "no drawing side here, no object receiver";
    }
}

TEST_F(Scenes, TheShadowSetUpMakesTheShadowsAndTheirTerrainReceivers) {
    files.add("Tracks\\Test\\ground.dx.trn",
              engine::writeTerrainFile(
                  engine::terrainFromFunction(33, 33, 4.0f, [](float, float) { return 0.0f; }), nullptr));
    SceneFileSource s = oneZone();
    s.environment->set("TerrainFile", "ground");
    BasicScene& scene = load(s, nullptr, nullptr, 2);
    ASSERT_NE(scene.terrain, nullptr);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const BasicScene::ShadowSetup& place = scene.shadowSetup(i);
        ASSERT_NE(place.shadow, nullptr);
        ASSERT_NE(place.terrainShadow, nullptr);
        EXPECT_EQ(place.terrainReceiver, "terrainShadowReceiver" + std::to_string(i + 1));
        EXPECT_EQ(place.terrainShadow->parent(), &scene);
        EXPECT_EQ(place.terrainShadow->listedWith(), place.shadow);
        EXPECT_EQ(place.terrainShadow->terrain, scene.terrain);
        ASSERT_EQ(place.shadow->receivers.size(), 1u);
    }
    // A second set-up replaces the first: its objects go, and the scene frees the rest.
    EXPECT_EQ(scene.createShadows(1, 0, 0, 0), 1);
    EXPECT_EQ(scene.shadowCount(), 1);
    EXPECT_NE(scene.shadowSetup(0).shadow, nullptr);
    EXPECT_EQ(scene.shadowSetup(0).terrainShadow, nullptr);
    EXPECT_EQ(scene.shadowSetup(1).shadow, nullptr);
    int shadowsInTree = 0;
    for (engine::GameObject* c = scene.firstChild(); c; c = c->nextSibling())
        shadowsInTree +=
            dynamic_cast<engine::ShadowReceiver*>(c) || dynamic_cast<engine::ProjectedShadow*>(c);
    EXPECT_EQ(shadowsInTree, 1);
}

TEST_F(Scenes, ClearingTheShadowCastersEmptiesEveryShadowAndKeepsItsRecords) {
    SceneFileSource s = oneZone();
    BasicScene& scene = load(s, nullptr, nullptr, 2);
    engine::RenderableObject* rider = engine::createRenderableObject(true);
    for (int i = 0; i < 2; ++i) {
        engine::ProjectedShadow* shadow = scene.shadowSetup(i).shadow;
        ASSERT_NE(shadow, nullptr);
        shadow->addCaster(rider, 0);
        shadow->active = 1;
    }
    const engine::ShadowCaster* record = scene.shadowSetup(1).shadow->caster(0);
    scene.clearShadowCasters();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene.shadowSetup(i).shadow->casterCount(), 0);
        EXPECT_EQ(scene.shadowSetup(i).shadow->active, 0);
    }
    scene.shadowSetup(1).shadow->addCaster(rider, 0);
    EXPECT_EQ(scene.shadowSetup(1).shadow->caster(0), record) << "handed out again into the kept record";
    scene.clearShadowCasters();
    rider->release();
}

TEST_F(Scenes, TheTerrainComesFromTheEnvironmentWithOrWithoutAnExtension) {
    const engine::TerrainSource ground = engine::terrainFromFunction(
        33, 33, 4.0f, [](float x, float z) { return 5.0f + 0.1f * x + 0.05f * z; });
    files.add("Tracks\\Test\\ground.dx.trn", engine::writeTerrainFile(ground, nullptr));
    for (const char* name : {"ground", "Ground.ps2.trn"}) {
        SceneFileSource s = oneZone();
        s.environment->set("TerrainFile", name).set("DetailMapTilingMultiplier", 2);
        BasicScene& scene = load(s);
        ASSERT_NE(scene.terrain, nullptr) << name;
        EXPECT_EQ(scene.levelTerrain(), scene.terrain);
        EXPECT_EQ(scene.terrain->detailTiling, 128);
        Vec3 p{40, 0, 60, 1};
        scene.terrain->getHeight(p, nullptr, 0, nullptr);
        EXPECT_NEAR(p.y, 5.0f + 4.0f + 3.0f, 0.01f);
        float width = 0, distance = 0;
        EXPECT_EQ(scene.checkWorldEdge(&p, 10, &width, nullptr, &distance), 0);
        EXPECT_EQ(width, 128.0f);
        EXPECT_EQ(distance, 40.0f);
        const Vec3 edge{125, 0, 60, 1};
        EXPECT_EQ(scene.checkWorldEdge(&edge, 10, nullptr, nullptr, nullptr), 1);
    }
    SceneFileSource none = oneZone();
    none.environment->set("TerrainFile", "absent");
    EXPECT_EQ(load(none).terrain, nullptr);
    EXPECT_EQ(loaded, 1) << "the level still loads";
}

TEST_F(Scenes, ZoneFogBlendsTheZonesWhosePortalsTheCameraStandsNear) {
    SceneFileSource s = oneZone();
    s.sceneInfo.set("NumZones", 2);
    s.fog = keys({{"ColorRGB", "0, 0, 0"}, {"Visibility", "1"}});
    s.zones = {ParamSectionSource{}, keys({{"FogColorRGB", "200, 100, 0"}, {"FogVisibility", "0.5"}})};
    s.portals = {keys({{"Vertex1", "100, -50, -50"},
                       {"Vertex2", "100, -50, 50"},
                       {"Vertex3", "100, 50, 50"},
                       {"Vertex4", "100, 50, -50"},
                       {"Connect1", "1"},
                       {"Connect2", "2"}})};
    BasicScene& scene = load(s);
    engine::SceneCameraPose camera;
    camera.position = v(-150, 0, 0);
    float fog[6];
    scene.computeZoneFog(camera, fog);
    EXPECT_EQ(fog[0], 0.0f) << "too far from the portal";
    camera.position = v(50, 0, 0);
    scene.computeZoneFog(camera, fog);
    // The neighbour weighs (200 - 50) / 200 beside the camera zone's 1.
    EXPECT_NEAR(fog[0], 200.0f * 0.75f / 1.75f, 1e-3f);
    EXPECT_NEAR(fog[4], (1.0f + 0.5f * 0.75f) / 1.75f, 1e-5f);
    FixedViews views;
    views.pose = camera;
    scene.views = &views;
    scene.prepareGeometry();
    EXPECT_EQ(scene.fog()->visibility, fog[4]) << "the fog takes the blend";
}

TEST_F(Scenes, AnAmbientFlashOverridesTheAmbientLightWhileItRuns) {
    SceneFileSource s = oneZone();
    s.environment->set("AmbientColorFlashMinIdleTime", 0.0f).set("AmbientColorFlashIdleTime", 0.1f);
    s.environment->set("AmbientColorFlashDuration", 5.0f).set("AmbientColorFlashColorRGB", "255, 255, 255");
    s.lights = {keys({{"Type", "Ambient"}, {"ColorRGB", "51, 51, 51"}})};
    BasicScene& scene = load(s);
    LightEmitter* ambient = scene.light(0);
    scene.tick(0.05f);
    EXPECT_FLOAT_EQ(ambient->colour[0], 0.2f);
    scene.tick(0.1f);
    scene.tick(0.1f);
    EXPECT_FLOAT_EQ(ambient->colour[0], 0.5f) << "half the flash colour";
}

TEST_F(Scenes, AResetReappliesTheModelsHiddenFlags) {
    SceneFileSource s = oneZone();
    s.models = {keys({{"SLT", "box"}, {"StartEnabled", "0"}}), keys({{"SLT", "box"}})};
    BasicScene& scene = load(s);
    engine::RenderableObject* off = scene.models()[0]->renderable;
    engine::RenderableObject* on = scene.models()[1]->renderable;
    off->searchFlags &= static_cast<std::uint8_t>(~engine::SearchFlagHidden);
    on->searchFlags |= engine::SearchFlagHidden;
    scene.resetState();
    EXPECT_NE(off->searchFlags & engine::SearchFlagHidden, 0);
    EXPECT_EQ(on->searchFlags & engine::SearchFlagHidden, 0);
}

TEST_F(Scenes, ASceneGoesWhetherReleasedOrDeleted) {
    SceneFileSource s = oneZone();
    s.environment->set("TerrainFile", "flat");
    s.fog = ParamSectionSource{};
    s.lights = {keys({{"Type", "ObjectPoint"}, {"Position", "40, 5, 40"}, {"HasLightFlare", "1"}})};
    s.models = {keys({{"SLT", "box"}, {"Position", "40, 0, 40"}})};
    files.add("Tracks\\Test\\flat.dx.trn",
              engine::writeTerrainFile(
                  engine::terrainFromFunction(17, 17, 8.0f, [](float, float) { return 1.0f; }), nullptr));
    engine::AudioFileSource audio;
    audio.ambientSounds = {ParamSectionSource{}};
    load(s, nullptr, &audio);
    ASSERT_EQ(loaded, 1);
    ASSERT_NE(level->terrain, nullptr);
    // Through the last reference the children go first, then the scene.
    level.release()->release();
    EXPECT_EQ(BasicScene::current, nullptr);
    EXPECT_EQ(lights.lightCount(), 0);
    EXPECT_EQ(engine::liveSearchRegistrations(), 0);
    load(s, nullptr, &audio);
    level.reset();
    EXPECT_EQ(engine::liveSearchRegistrations(), 0);
}

} // namespace
