// The race world's toy loader: the game's sections of the track's toy file into the scene and
// the terrain zones, their defaults, the balloons, the prepared form read first, and no sun
// flares in a split race.
#include "game/shell/world/qv_toy_loader.h"

#include "engine/core/game_object.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/toy_file_writer.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/world/qv_scene.h"
#include "game/vehicles/balloon_physics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace game {
namespace {

using scene_test::keys;

using engine::ParamSectionSource;

class RaceToys : public ::testing::Test {
protected:
    void TearDown() override {
        if (engine::ToyManager::current) {
            engine::ToyManager::current->detach();
            engine::ToyManager::current->release();
        }
    }
    // Writes the file as "Env\Toys\toys<n>" with the extension and loads it.
    int load(const engine::ToyFileSource& source, const char* extension = ".toy", bool split = false,
             const engine::ToyFileSource* beside = nullptr) {
        const std::string name = "Env\\Toys\\toys" + std::to_string(++count);
        files.add(name + extension, engine::writeToyFile(source));
        if (beside) files.add(name + ".toy", engine::writeToyFile(*beside));
        files.mount();
        scene = std::make_unique<QvScene>(true);
        zones = QvTerrainZones{};
        zones.zones[0].mudTime = 7.0f;
        QvToyLoader loader(scene.get(), nullptr, &zones);
        loader.splitScreen = split;
        const int loaded = loader.load(scene.get(), name.c_str(), &world);
        return loaded;
    }

    scene_test::Files files;
    engine::GameObject world{true};
    std::unique_ptr<QvScene> scene;
    QvTerrainZones zones;
    int count = 0;
};

TEST_F(RaceToys, TheGamesSectionsReachTheSceneAndTheZones) {
    engine::ToyFileSource f;
    f.namedSections = {
        {"QvWorld", keys({{"IPUCacheSize", "5"}})},
        {"CameraFlash", keys({{"BurstDuration", "3.5"}, {"AIFinishBurstPercent", "0.9"}})},
        {"Crowd", keys({{"CrowdPresent", "1"}})},
        {"InStadium", keys({{"InStadium", "1"}})},
        {"TerrainZones", keys({{"MudColorScale", "0.5, 0.25, 0.125"}, {"MaxMudAmount", "0.75"}})},
        {"TerrainZone3", keys({{"MapZoneFriction", "4"},
                               {"MudTime", "2"},
                               {"MudAmount", "0.5"},
                               {"CleanVehicle", "T"},
                               {"IsWater", "1"},
                               {"ResetTime", "6"},
                               {"WaterHeight", "-1.5"}})},
        {"TerrainZone16", keys({})},
        {"TerrainZone17", keys({{"MudTime", "9"}})},
    };
    ASSERT_EQ(load(f), 1);
    EXPECT_EQ(scene->ipuCacheSize, 5);
    EXPECT_FLOAT_EQ(scene->flashBurstDuration, 3.5f);
    EXPECT_FLOAT_EQ(scene->aiFinishBurstPercent, 0.9f);
    EXPECT_FLOAT_EQ(scene->playerWinBurstPercent, 0.4f) << "a missing key takes its default";
    EXPECT_FLOAT_EQ(scene->constantFlashPercent, 0.1f);
    EXPECT_EQ(scene->crowdPresent, 1);
    EXPECT_EQ(scene->inStadium, 1);
    EXPECT_EQ(zones.mudColorScale, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 0.0f}));
    EXPECT_FLOAT_EQ(zones.maxMudAmount, 0.75f);
    const QvTerrainZone& z = zones.zones[2];
    EXPECT_EQ(z.zoneFriction, 3);
    EXPECT_FLOAT_EQ(z.mudTime, 2.0f);
    EXPECT_FLOAT_EQ(z.mudAmount, 0.5f);
    EXPECT_EQ(z.cleanVehicle, 1);
    EXPECT_EQ(z.isWater, 1);
    EXPECT_FLOAT_EQ(z.resetTime, 6.0f);
    EXPECT_FLOAT_EQ(z.waterHeight, -1.5f);
    EXPECT_EQ(zones.zones[15].zoneFriction, -2) << "a zone without its friction row";
    EXPECT_FLOAT_EQ(zones.zones[0].mudTime, 7.0f) << "a zone the file leaves out keeps its values";
    for (int i : {1, 3, 14})
        EXPECT_EQ(zones.zones[static_cast<std::size_t>(i)].zoneFriction, -1) << i;
}

TEST_F(RaceToys, AFileWithoutTheSectionsKeepsEveryDefault) {
    engine::ToyFileSource f;
    f.namedSections = {{"TerrainZone2", keys({{"MudTime", "4"}})},
                       {"CameraFlash", keys({{"BurstDuration", "nan"}})}};
    ASSERT_EQ(load(f), 1);
    EXPECT_EQ(scene->ipuCacheSize, 3);
    EXPECT_EQ(scene->crowdPresent, 0);
    EXPECT_EQ(scene->inStadium, 0);
    EXPECT_FLOAT_EQ(scene->flashBurstDuration, 2.0f) << "a value that is no number keeps the default";
    EXPECT_FLOAT_EQ(zones.zones[1].mudTime, 0.0f) << "without TerrainZones no zone is read";
    EXPECT_FLOAT_EQ(zones.zones[0].mudTime, 7.0f);
    EXPECT_FLOAT_EQ(zones.maxMudAmount, 1.0f);
}

TEST_F(RaceToys, ThePreparedFileIsReadFirstAndNoFileLoadsNothing) {
    engine::ToyFileSource prepared, plain;
    prepared.namedSections = {{"Crowd", keys({{"CrowdPresent", "1"}})}};
    plain.namedSections = {{"Crowd", keys({{"CrowdPresent", "0"}})},
                           {"InStadium", keys({{"InStadium", "1"}})}};
    ASSERT_EQ(load(prepared, ".tob", false, &plain), 1);
    EXPECT_EQ(scene->crowdPresent, 1);
    EXPECT_EQ(scene->inStadium, 0) << "the plain file is not read";

    files.mount();
    scene = std::make_unique<QvScene>(true);
    QvToyLoader loader(scene.get(), nullptr, &zones);
    EXPECT_EQ(loader.load(scene.get(), "Env\\Toys\\missing", &world), 0);
}

TEST_F(RaceToys, ASplitRaceReadsNoSunFlares) {
    engine::ToyFileSource f;
    f.sunFlares = {keys({{"TextureMap", "flare"}, {"LightDirection", "0, -1, 0"}})};
    ASSERT_EQ(load(f, ".toy", true), 1);
    EXPECT_TRUE(scene->sunFlares().empty());
    // Unsplit, as many as the engine's loader makes.
    ASSERT_EQ(load(f, ".toy", false), 1);
    const std::size_t made = scene->sunFlares().size();
    EXPECT_GT(made, 0u);
    engine::ToyLoader plain;
    QvScene other(true);
    files.add("Env\\Toys\\plain.toy", engine::writeToyFile(f));
    files.mount();
    ASSERT_EQ(plain.load(&other, "Env\\Toys\\plain", &world), 1);
    EXPECT_EQ(made, other.sunFlares().size());
}

// A scene of named models over flat ground, as the balloons take them; its files are read
// through the ground's own file system.
class BalloonScene : public QvScene {
public:
    explicit BalloonScene(const std::vector<const char*>& names) : QvScene(true) {
        for (const char* name : names) {
            auto* node = new engine::VelmiranObject(true);
            node->setName(name);
            node->setOwnBounds(engine::Vec3{0, 0, 0, 1}, engine::Vec3{5, 6, 5, 1}, 9.0f);
            node->setLocalPosition(engine::Vec3{0, 60, 0, 1});
            staticModels.push_back({node, name, 0});
        }
    }
    ~BalloonScene() override {
        for (StaticModel& m : staticModels)
            m.object->release();
        staticModels.clear();
    }
    engine::TerrainSurface* levelTerrain() const override { return &ground.terrain; }
    // The balloon set "Name" with its physics file, when given, in "Env\Fair\".
    void addFiles(const char* name, const char* parts) {
        engine::ToyFileSource f;
        f.namedSections = {{"Balloons", keys({{"Name", name}})}};
        const std::string toy = engine::writeToyFile(f);
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files{
            {"Env\\Fair\\fair.toy", {toy.begin(), toy.end()}}};
        if (parts) files.push_back({"Env\\Fair\\Hot.pco", {parts, parts + std::strlen(parts)}});
        ground.addFiles(files);
    }
    mutable physics_world::World ground{10.0f, 65};
};

TEST_F(RaceToys, TheBalloonSetTakesTheUntakenModelsNamedAfterIt) {
    engine::buildMathTables();
    const char* parts =
        "[PhysicsParts]\nSimulationHz = 40\n[PhysicsPart1]\nWeight = 400\nMaxAltitude = 300\n";
    struct Case {
        const char* set;
        bool withFile;
        std::vector<const char*> models;
        int balloons; // -1: no set
    };
    for (const Case& c :
         {Case{"hot", true, {"HotAir1", "Tree", "HOTAIR2", "Ho"}, 2}, Case{"hot", true, {"Tree"}, 0},
          Case{"Hot", false, {"Hot1"}, -1}, Case{"", true, {"Hot1"}, -1}}) {
        SCOPED_TRACE(std::string(c.set) + (c.withFile ? " with its file" : " without its file"));
        BalloonScene fair(c.models);
        fair.addFiles(c.set, c.withFile ? parts : nullptr);
        engine::GameObject physics(true);
        QvToyLoader loader(&fair, nullptr, &zones);
        ASSERT_EQ(loader.load(&fair, "Env\\Fair\\fair", &physics), 1);
        BalloonPhysics* set = loader.balloons();
        if (c.balloons < 0) {
            EXPECT_EQ(set, nullptr) << "no set without its physics file or its name";
            TearDown();
            continue;
        }
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->balloonCount(), c.balloons);
        EXPECT_EQ(set->name(), c.set);
        EXPECT_FLOAT_EQ(set->particleSystem().simulationRate, 40.0f);
        for (const auto& m : fair.staticModels) {
            const bool balloon = m.instanceName.size() > 2 && m.instanceName != "Tree";
            EXPECT_EQ(m.used, balloon ? 1 : 0) << m.instanceName;
        }
        if (c.balloons > 0) {
            EXPECT_FLOAT_EQ(set->maxAltitude, 300.0f);
        }
        TearDown();
    }
}

TEST_F(RaceToys, ATakenModelIsNoBalloon) {
    engine::buildMathTables();
    BalloonScene fair({"Hot1", "Hot2"});
    fair.addFiles("Hot", "[PhysicsPart1]\nWeight = 400\n");
    fair.staticModels[0].used = 1;
    engine::GameObject physics(true);
    QvToyLoader loader(&fair, nullptr, &zones);
    ASSERT_EQ(loader.load(&fair, "Env\\Fair\\fair", &physics), 1);
    ASSERT_NE(loader.balloons(), nullptr);
    EXPECT_EQ(loader.balloons()->balloonCount(), 1);
    EXPECT_EQ(loader.balloons()->balloon(0).sceneObject, fair.staticModels[1].object);
    EXPECT_FLOAT_EQ(loader.balloons()->particleSystem().simulationRate, 0.0f)
        << "without PhysicsParts the rate is 0";
    TearDown();
}

// A balloon set's rate is bounded as every physics rate: beyond it (a step of millions of
// sub-steps a frame) the set is left out, within it the balloons fly at that rate.
TEST_F(RaceToys, ABalloonRateOutsideThePhysicsBoundLeavesTheSetOut) {
    engine::buildMathTables();
    for (const char* hz : {"1e9", "1001", "-1", "nan", "inf", "-inf", "0", "1000", "55"}) {
        SCOPED_TRACE(hz);
        BalloonScene fair({"Hot1", "Hot2"});
        const std::string parts =
            std::string("[PhysicsParts]\nSimulationHz = ") + hz + "\n[PhysicsPart1]\nWeight = 400\n";
        fair.addFiles("Hot", parts.c_str());
        engine::GameObject physics(true);
        QvToyLoader loader(&fair, nullptr, &zones);
        ASSERT_EQ(loader.load(&fair, "Env\\Fair\\fair", &physics), 1);
        const float rate = std::strtof(hz, nullptr);
        if (rate >= 0.0f && rate <= 1000.0f) {
            ASSERT_NE(loader.balloons(), nullptr);
            EXPECT_EQ(loader.balloons()->balloonCount(), 2);
            EXPECT_EQ(loader.balloons()->particleSystem().simulationRate, rate);
        } else {
            EXPECT_EQ(loader.balloons(), nullptr);
            EXPECT_EQ(fair.staticModels[0].used, 0) << "the models stay scene models";
        }
        TearDown();
    }
}

} // namespace
} // namespace game
