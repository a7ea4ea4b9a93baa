// The race world's toy loader: the game's sections of the track's toy file into the scene and
// the terrain zones, their defaults, the prepared form read first, and no sun flares in a split
// race.
#include "game/shell/qv_toy_loader.h"

#include "engine/core/game_object.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/scene/toy_file_writer.h"
#include "engine/scene/toy_manager.h"
#include "game/shell/qv_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace game {
namespace {

using engine::ParamSectionSource;

ParamSectionSource keys(std::initializer_list<std::pair<const char*, std::string>> list) {
    ParamSectionSource s;
    for (const auto& [k, value] : list)
        s.set(k, value);
    return s;
}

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

} // namespace
} // namespace game
