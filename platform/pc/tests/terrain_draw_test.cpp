// The terrain drawn headless through its materials: two tiles under an ambient and a
// directional light in linear fog, seen straight down from known heights, so that every
// sample point lies at one depth and its colour follows the lighting and fog formulas.
#include "engine/render/fog.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/sky_cube.h"
#include "engine/scene/terrain.h"
#include "engine/world/portal.h"
#include "platform/pc/tests/scene_draw_fixture.h"
#include "platform/pc/tests/terrain_draw_content.h"
#include "platform/pc/xbox_fog_target.h"
#include "platform/pc/xbox_terrain.h"

#include <cmath>
#include <memory>

namespace pc {
namespace {

using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

class TerrainDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        camera->setClipPlanes(1.0f, 1000.0f);
        test::addTerrain(*content, 129, [](float, float) { return 0.0f; });
        test::addSky(*content, SkyColour);
        content->tables.materials.add("trk\\terrainlod", nullptr);
        lights = std::make_unique<engine::LightManager>();
        terrain = new engine::Terrain(true);
        terrain->textureFolder = "trk";
        ASSERT_EQ(terrain->load("trk\\ground.dx.trn", 1, 0, "detail", 0, 0, 0, 4, 0, 0, 0), terrain);
        fogTarget = std::make_unique<XboxFogTarget>(*target);
        fog = new engine::Fog(true);
        fog->setTarget(fogTarget.get());
        // Start 20 and end 100 feet: the end at the far distance, the start a depth before it.
        ASSERT_EQ(fog->init(FogColour, 1.0f, 0.0f, 100.0f, 20.0f, 80.0f), fog);
        root->addChild(fog, engine::EventRender3D | engine::EventPrepareGeometry);
        root->addChild(terrain, engine::EventRender3D | engine::EventPrepareGeometry);
        content->tables.materials.add("skyastexture", nullptr);
        sky = static_cast<engine::SkyCube*>((new engine::SkyCube(true))->load("sky.dx.cub", 1024.0f));
        ASSERT_NE(sky, nullptr);
        loadAndRegister();
    }
    void TearDown() override {
        if (sky && !sky->parent()) sky->release();
        sun.reset();
        ambient.reset();
        lights.reset();
        SceneDraw::TearDown();
    }

    // A sun of grey level sunLevel whose light meets flat ground at the cosine, and an
    // ambient light of ambientLevel.
    void light(float cosine, int sunLevel, int ambientLevel) {
        const float s = std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
        const Vec3 direction{-s, -cosine, 0, 0};
        sun = std::make_unique<engine::LightEmitter>(true);
        ambient = std::make_unique<engine::LightEmitter>(true);
        sun->setup(engine::LightEmitter::TypeDirectional, float(sunLevel), float(sunLevel), float(sunLevel),
                   255, nullptr, &direction, nullptr, 0);
        ambient->setup(engine::LightEmitter::TypeAmbient, float(ambientLevel), float(ambientLevel),
                       float(ambientLevel), 255, nullptr, nullptr, nullptr, 0);
        lights->addLight(sun.get(), 0);
        lights->addLight(ambient.get(), 0);
    }
    // Straight down onto the middle of the terrain.
    void lookDown(float height) {
        const Vec3 from{64, height, 64, 1}, forward{0, -1, 0, 0}, up{0, 0, 1, 0};
        camera->setPose(&from, &forward, &up, nullptr, nullptr);
        camera->updateMatrices();
    }
    // The world's +x on the screen: to the right when the camera's right axis points along it.
    bool redOnTheLeft() const { return engine::cameraAxis(camera->searchCamera(), 0).x > 0; }

    static constexpr std::uint32_t FogColour = 0xFF0000FFu; // blue, unchanged by the gamma table
    static constexpr std::uint32_t SkyColour = 0xFFFFFF00u; // yellow, which no fogged tile makes
    engine::SkyCube* sky = nullptr;
    std::unique_ptr<engine::LightManager> lights;
    std::unique_ptr<engine::LightEmitter> sun, ambient;
    std::unique_ptr<XboxFogTarget> fogTarget;
    engine::Terrain* terrain = nullptr;
    engine::Fog* fog = nullptr;
};

TEST_F(TerrainDraw, SamplePointsFollowTheLightingAndTheFog) {
    const struct {
        const char* what;
        float height, cosine;
        int sun, ambient;
    } cases[] = {
        {"half the sun, near", 40.0f, 0.5f, 204, 51},
        {"the sun from above, far", 80.0f, 1.0f, 153, 51},
        {"sun below the horizon: ambient only", 30.0f, -0.5f, 204, 102},
        {"bright enough to saturate", 60.0f, 1.0f, 255, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (sun) {
            lights->removeLight(sun.get());
            lights->removeLight(ambient.get());
        }
        light(c.cosine, c.sun, c.ambient);
        lookDown(c.height);
        frame();
        // Lit = ambient + sun x max(0, cosine), at most 1; the fog keeps (end - depth) / (end - start).
        const float lit =
            std::min(1.0f, (float(c.ambient) + float(c.sun) * std::max(0.0f, c.cosine)) / 255.0f);
        const float keep = std::clamp((100.0f - c.height) / 80.0f, 0.0f, 1.0f);
        const int tile = int(std::lround(255.0f * lit * keep));
        const int blue = int(std::lround(255.0f * (1.0f - keep)));
        const int mid = int(kSize / 2);
        const Bgra left = pixel(6, mid), right = pixel(int(kSize) - 7, mid);
        const Bgra& red = redOnTheLeft() ? left : right;
        const Bgra& green = redOnTheLeft() ? right : left;
        EXPECT_TRUE(nearRgb(red, Bgra{blue, 0, tile, 0})) << "the red tile";
        EXPECT_TRUE(nearRgb(green, Bgra{blue, tile, 0, 0})) << "the green tile";
    }
    EXPECT_GT(terrain->statistics.triangles, 0);
}

TEST_F(TerrainDraw, WithTheDrawingSwitchOffNothingIsDrawn) {
    light(1.0f, 204, 51);
    lookDown(40.0f);
    engine::Terrain::drawingSwitch = false;
    frame();
    engine::Terrain::drawingSwitch = true;
    // Only the clear colour: the fog's, which the fog gave the target.
    EXPECT_TRUE(nearRgb(pixel(6, int(kSize / 2)), Bgra{255, 0, 0, 0}));
    frame();
    EXPECT_FALSE(nearRgb(pixel(6, int(kSize / 2)), Bgra{255, 0, 0, 0}));
}

TEST_F(TerrainDraw, TheSkyLiesBehindTheTerrainAndShowsAboveIt) {
    light(1.0f, 204, 51);
    // Low over the near edge, looking over the terrain and a little down.
    const Vec3 from{64, 20, -10, 1}, forward{0, -0.2f, 1, 0}, up{0, 1, 0, 0};
    camera->setPose(&from, &forward, &up, nullptr, nullptr);
    camera->updateMatrices();
    const Bgra yellow{0, 255, 255, 0};
    // Without the sky: the fog's clear colour above the terrain.
    frame();
    EXPECT_TRUE(nearRgb(pixel(6, 1), Bgra{255, 0, 0, 0}));
    root->addChild(sky, engine::EventRender3D | engine::EventPrepareGeometry);
    frame();
    EXPECT_TRUE(nearRgb(pixel(6, 1), yellow)) << "the sky above the horizon";
    EXPECT_TRUE(nearRgb(pixel(int(kSize) - 7, 1), yellow));
    // Below, the terrain in front of the sky's lower panels, nearer than the box's walls.
    const Bgra ground = pixel(6, int(kSize) - 2);
    EXPECT_FALSE(nearRgb(ground, yellow, 40));
    EXPECT_GT(std::max(ground.r, ground.g), 60) << "a lit tile";
    EXPECT_EQ(sky->geometry->materialRow, sky->materialIndex);
}

} // namespace
} // namespace pc
