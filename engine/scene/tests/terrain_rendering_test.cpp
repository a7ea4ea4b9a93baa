// What the terrain hands its drawing: the light record, the constant registers of every
// terrain pass, and the detail texture, materials and textures it takes up at load.
#include "engine/scene/terrain.h"

#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/scene/tests/scene_test_support.h"

#include <gtest/gtest.h>

namespace {

using engine::Matrix4;
using engine::Terrain;
using engine::TerrainShaderConstants;
using engine::Vec3;
using scene_test::v;

TEST(TerrainConstants, RegistersCarryTheLightsTheCameraAndTheScaledColour) {
    engine::LightManager manager;
    engine::LightEmitter sun(true), sky(true);
    const Vec3 down = v(0, -1, 0);
    sun.setup(engine::LightEmitter::TypeDirectional, 255, 204, 102, 255, nullptr, &down, nullptr, 0);
    sky.setup(engine::LightEmitter::TypeAmbient, 51, 102, 153, 255, nullptr, nullptr, nullptr, 0);
    manager.addLight(&sun, 0);
    manager.addLight(&sky, 0);
    Terrain terrain(true);
    const engine::SearchCamera camera = scene_test::lookingAt(v(10, 20, 30), v(0, 0, 0));
    terrain.updateLighting(camera, engine::IdentityMatrix4);
    EXPECT_TRUE(terrain.lightRecord.lightEnabled);
    EXPECT_FLOAT_EQ(terrain.lightRecord.lightDirection.y, -1.0f);
    EXPECT_FLOAT_EQ(terrain.lightRecord.lightColour[1], 0.8f);

    const struct {
        const char* what;
        float in[4];
        float scale;
    } cases[] = {
        {"largest 1: unchanged", {1, 0.5f, 0.25f, 1}, 1}, {"largest 1.5: halved", {1.5f, 1, 0.5f, 1}, 0.5f},
        {"largest 2: halved", {2, 1, 1, 1}, 0.5f},        {"largest 3: quartered", {3, 1, 1, 1}, 0.25f},
        {"largest 5: unchanged", {5, 1, 1, 1}, 1},
    };
    for (const auto& c : cases) {
        TerrainShaderConstants k;
        terrain.shaderConstants(c.in, k);
        const TerrainShaderConstants::Block* scaled = k.find(-64);
        ASSERT_NE(scaled, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(scaled->values[static_cast<std::size_t>(i)], c.in[i] * c.scale) << c.what;
        }
        // Row n of the colour matrix times component n of the scaled register.
        const TerrainShaderConstants::Block* colours = k.find(-88);
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(colours->count, 4);
        EXPECT_FLOAT_EQ(colours->values[1 * 4 + 0], 0.8f * c.in[1] * c.scale)
            << c.what << ": the sun's green";
        EXPECT_FLOAT_EQ(colours->values[2 * 4 + 3], 0.6f * c.in[2] * c.scale)
            << c.what << ": the ambient blue";
    }
    TerrainShaderConstants k;
    const float one[4] = {1, 1, 1, 1};
    terrain.shaderConstants(one, k);
    EXPECT_FLOAT_EQ(k.find(-92)->values[1], 1.0f) << "row 0: toward the sun";
    EXPECT_FLOAT_EQ(k.find(-94)->values[2], 30.0f) << "the camera";
    EXPECT_FLOAT_EQ(k.find(-32)->values[0], 7.0f);
    EXPECT_FLOAT_EQ(k.find(-31)->values[2], 0.35f);
    EXPECT_FLOAT_EQ(k.find(-33)->values[0], 32768.0f);
    EXPECT_EQ(k.find(-72)->count, 4);
    EXPECT_EQ(k.ambient, 0xFF336699u);

    manager.removeLight(&sun);
    terrain.updateLighting(camera, engine::IdentityMatrix4);
    EXPECT_FALSE(terrain.lightRecord.lightEnabled) << "no directional light: light 0 off";
}

TEST(TerrainConstants, TheFinalPassLayersFollowTheirIndices) {
    EXPECT_FLOAT_EQ(engine::terrainFinalPassOffsets()[0], 1.0f / 1152.0f);
    EXPECT_FLOAT_EQ(engine::terrainFinalPassOffsets()[1], -1.0f / 1152.0f);
    const std::array<float, 4> layer = engine::terrainFinalPassLayer(15, 1, 0);
    EXPECT_FLOAT_EQ(layer[0], 1.5f);
    EXPECT_FLOAT_EQ(layer[1], 256.0f);
    EXPECT_FLOAT_EQ(layer[2], 0.5f);
    EXPECT_FLOAT_EQ(layer[3], 0.0f);
}

class TerrainResources : public ::testing::Test {
protected:
    // A terrain file with two 8888 tiles, in the folder "trk".
    void writeTerrain(bool lod) {
        engine::TerrainSource s = engine::terrainFromFunction(33, 33, 2.0f, [](float x, float) { return x; });
        s.lod = lod;
        for (int i = 0; i < 2; ++i) {
            engine::TerrainTexture t;
            t.format = 200;
            t.width = t.height = 4;
            t.levels.push_back({2, 2, std::vector<std::uint8_t>(16, 1)});
            t.levels.push_back({4, 4, std::vector<std::uint8_t>(64, 2)});
            s.textures.push_back(t);
        }
        std::string error;
        files.add("trk\\ground.dx.trn", engine::writeTerrainFile(s, &error));
        files.mount();
    }

    engine::test::TestTextureScope textures;
    scene_test::Files files;
    engine::RenderStringTables tables;
};

TEST_F(TerrainResources, LoadTakesTheDetailTextureTheMaterialsItFindsAndMakesTheTiles) {
    writeTerrain(true);
    const int lodRow = tables.materials.add("trk\\terrainlod", nullptr);
    int detailRow = -1;
    {
        auto* t = new Terrain(true);
        t->textureFolder = "trk";
        ASSERT_EQ(t->load("trk\\ground.dx.trn", 1, 8, "none", 1, 0, 0, 8, 0, 0, 0), t);
        detailRow = t->detailTextureRow;
        ASSERT_GE(detailRow, 0);
        EXPECT_STREQ(tables.textures.name(detailRow), "trk\\graynois.tga") << "none gives the grey noise";
        EXPECT_EQ(tables.textures.loadFlags(detailRow), 18u);
        EXPECT_EQ(t->materialRows[Terrain::MaterialBase], lodRow);
        EXPECT_EQ(tables.materials.useCount(lodRow), 1);
        EXPECT_EQ(t->materialRows[Terrain::MaterialAdditional], -1) << "looked up without falling back";
        EXPECT_EQ(t->detailTiling, 360) << "64 x 8 is held to 360";
        t->release();
        // 64 x the largest multipliers is held to 360 too, without overflowing.
        for (const int multiplier : {33554432, 2147483647}) {
            t = new Terrain(true);
            t->textureFolder = "trk";
            ASSERT_EQ(t->load("trk\\ground.dx.trn", 1, 8, "none", 1, 0, 0, multiplier, 0, 0, 0), t);
            EXPECT_EQ(t->detailTiling, 360) << multiplier;
            t->release();
        }
        t = new Terrain(true);
        t->textureFolder = "trk";
        ASSERT_EQ(t->load("trk\\ground.dx.trn", 1, 8, "none", 1, 0, 0, 8, 0, 0, 0), t);
        EXPECT_FLOAT_EQ(t->detailScale, 0.125f);
        const auto* tile = dynamic_cast<engine::test::TestTexture*>(t->textureMap(1));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->levels, 2);
        EXPECT_EQ(tile->flags, 8u | engine::TextureBuildMips);
        EXPECT_EQ(t->textureMap(2), nullptr);
        t->release();
    }
    EXPECT_EQ(tables.materials.useCount(lodRow), 0) << "the terrain gives its uses back";
    EXPECT_EQ(tables.textures.useCount(detailRow), 0);
}

TEST_F(TerrainResources, APlainTerrainLooksUpOnlyItsOwnMaterial) {
    writeTerrain(false);
    const int plainRow = tables.materials.add("trk\\terrainplain", nullptr);
    tables.materials.add("trk\\terrainadditional", nullptr);
    auto* t = new Terrain(true);
    t->textureFolder = "trk\\";
    ASSERT_EQ(t->load("trk\\ground.dx.trn", 1, 8, "rocks.tga", 0, 0, 0, 4, 0, 0, 0), t);
    EXPECT_STREQ(tables.textures.name(t->detailTextureRow), "trk\\rocks.tga");
    EXPECT_EQ(t->materialRows[Terrain::MaterialBase], plainRow);
    EXPECT_EQ(t->materialRows[Terrain::MaterialAdditional], -1);
    EXPECT_EQ(t->detailTiling, 256);
    t->release();
}

} // namespace
