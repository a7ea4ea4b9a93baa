// The terrain drawn headless through its materials: two tiles under an ambient and a
// directional light in linear fog, seen straight down from known heights, so that every
// sample point lies at one depth and its colour follows the lighting and fog formulas; and
// shadows laid on the patches, one of them cast by a box through a projected shadow.
#include "engine/pc/shader_tables.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/tests/shadow_caster_content.h"
#include "engine/pc/tests/terrain_draw_content.h"
#include "engine/pc/xbox_fog_target.h"
#include "engine/pc/xbox_terrain.h"
#include "engine/render/fog.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/renderable_object.h"
#include "engine/render/sky_cube.h"
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_shadow.h"
#include "engine/world/portal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace pc {
namespace {

using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

// The receiver's program: the terrain's transform, the shadow's colour and facing alpha.
const char* kReceiverProgram = R"(void main() {
    gl_Position = uProjection * (uWorldView * vec4(aPosition.xyz, 1.0));
    oDiffuse = aColor0;
    oTexCoord[0] = aTexCoord0;
}
)";

// "shadowLOD": the receiver program over the patches, blended by alpha without depth writes,
// sampling the shadow texture when one is named.
void addReceiverMaterial(test::RenderContent& content, const char* vertexShader, const char* pixelShader,
                         const char* shadowTexture) {
    MaterialPassDesc pass;
    pass.vertexShaderName = vertexShader;
    pass.pixelShaderName = pixelShader;
    if (shadowTexture)
        pass.textureMaps = {{shadowTexture, 0, 0}};
    else
        pass.totalTextureMaps = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ALPHABLENDENABLE"))] = 1;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("SRCBLEND"))] =
        std::uint32_t(platform::Blend::SrcAlpha);
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("DESTBLEND"))] =
        std::uint32_t(platform::Blend::InvSrcAlpha);
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ZWRITEENABLE"))] = 0;
    MaterialFileDesc file;
    file.passes = {pass};
    content.addMaterial("shadowlod.dxm", file);
    content.add({{std::string("shaders\\") + vertexShader, engine::test::bytesOf(kReceiverProgram)},
                 {std::string("shaders\\") + pixelShader, {0}}});
    content.tables.materials.add("shadowlod", nullptr);
}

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

    // A box of the half sizes drawn only into a projected shadow: the shadow's material before
    // the receiver's, so that its texture is drawn first, and the terrain receiver's preset,
    // the shadow's colour at the texture's alpha times the vertex alpha.
    void makeShadowBox(float halfX, float halfY, float halfZ, float radius) {
        test::addShadowCaster(*content);
        shadow = new engine::ProjectedShadow(true);
        shadow->init(test::ShadowCasterMaterial);
        addReceiverMaterial(*content, "dxvterrainshadow.xvu", "dxpixelshaderps2_10000000000000000.xpu",
                            test::ShadowTexture);
        engine::GeometryFileSource box;
        box.nodes[0].halfExtent = Vec3{halfX, halfY, halfZ, 1};
        box.nodes[0].radius = radius;
        box.materials = {"shadowlod"};
        box.levels = {engine::GeometryLevelSource{0.0f, {engine::boxSurface(halfX, halfY, halfZ, 0)}}};
        content->add({{"caster.dxg", engine::writeGeometryFile(box)}});
        caster = engine::createRenderableObject(true);
        ASSERT_NE(caster->load("caster", 0, 0), nullptr);
    }
    // The box cast into its shadow, listed after the terrain (whose patches the receiver needs
    // listed for the frame) with the terrain's receiver, under the sun at the intensity, with
    // no fog over these heights.
    void castOnTheTerrain(float intensity) {
        shadow->addCaster(caster, 0);
        root->addChild(shadow, engine::EventTick | engine::EventPrepareGeometry | engine::EventRender3D);
        receiver = engine::TerrainShadow::setupFor(terrain, shadow, "shadow");
        ASSERT_NE(receiver, nullptr);
        root->addChild(receiver, engine::EventRender3D);
        loadAndRegister();
        engine::ProjectedShadow::shadowsBegun = true;
        light(1.0f, 204, 51);
        lights->shadowColourEnabled = 1;
        lights->shadowIntensity = intensity;
        fog->setRanges(1000.0f, 900.0f, 10.0f);
    }
    // A frame with the terrain's shadows on or off.
    void drawShadowed(bool withShadow) {
        engine::TerrainShadow::terrainShadowSwitch = withShadow;
        root->tick(0.03f);
        frame();
        engine::TerrainShadow::terrainShadowSwitch = true;
    }

    static constexpr std::uint32_t FogColour = 0xFF0000FFu; // blue, unchanged by the gamma table
    static constexpr std::uint32_t SkyColour = 0xFFFFFF00u; // yellow, which no fogged tile makes
    engine::SkyCube* sky = nullptr;
    std::unique_ptr<engine::LightManager> lights;
    std::unique_ptr<engine::LightEmitter> sun, ambient;
    std::unique_ptr<XboxFogTarget> fogTarget;
    engine::Terrain* terrain = nullptr;
    engine::Fog* fog = nullptr;
    // The shadow tests' box, its shadow and the terrain's receiver of it.
    engine::RenderableObject* caster = nullptr;
    engine::ProjectedShadow* shadow = nullptr;
    engine::TerrainShadow* receiver = nullptr;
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
    EXPECT_FLOAT_EQ(camera->farPlane, 100.0f) << "the fog's end is the far clip";
}

TEST_F(TerrainDraw, StripsGoToTheDeviceOnceAndAgainOnlyWhenTheyChange) {
    light(1.0f, 204, 51);
    lookDown(40.0f);
    auto* base =
        dynamic_cast<XboxTerrainPassItem*>(terrain->passGeometry(engine::Terrain::MaterialBase)->surfaceData);
    ASSERT_NE(base, nullptr);
    frame();
    const Bgra first = pixel(6, 16);
    EXPECT_GT(base->patchesUploaded, 0);
    EXPECT_EQ(base->patchesUploaded, base->patchesDrawn);
    frame();
    EXPECT_EQ(base->patchesUploaded, 0) << "the same view: nothing sent again";
    EXPECT_GT(base->patchesDrawn, 0);
    EXPECT_TRUE(nearRgb(pixel(6, 16), first, 0));
    // Far up every patch coarsens or leaves the view; back down the strips come again.
    lookDown(900.0f);
    frame();
    lookDown(40.0f);
    frame();
    EXPECT_TRUE(nearRgb(pixel(6, 16), first, 1));
    EXPECT_LE(base->patchesHeld(), std::size_t(64));
}

// Bumps of every size make strips of odd and even lengths and patches of several levels;
// joined into one strip per tile, each keeps its triangles and their facing: no pixel of the
// ground shows the clear colour through it.
TEST_F(TerrainDraw, ThePatchesOfATileGoAsOneDrawAndLeaveNoHoles) {
    terrain->detach();
    terrain->release();
    test::addTerrain(*content, 129, [](float x, float z) {
        return 2.0f * std::sin(x * 0.37f) * std::cos(z * 0.23f) + 0.7f * std::sin(x * 1.9f + z * 1.3f);
    });
    terrain = new engine::Terrain(true);
    terrain->textureFolder = "trk";
    ASSERT_EQ(terrain->load("trk\\ground.dx.trn", 1, 0, "detail", 0, 0, 0, 4, 0, 0, 0), terrain);
    root->addChild(terrain, engine::EventRender3D | engine::EventPrepareGeometry);
    loadAndRegister();
    light(0.7f, 204, 51);
    fog->setRanges(1000.0f, 900.0f, 10.0f); // no fog: a hole shows the clear colour alone
    auto* base =
        dynamic_cast<XboxTerrainPassItem*>(terrain->passGeometry(engine::Terrain::MaterialBase)->surfaceData);
    ASSERT_NE(base, nullptr);
    for (const float height : {30.0f, 70.0f}) {
        SCOPED_TRACE(height);
        lookDown(height);
        const platform::DeviceCounts before = device_->counts();
        frame();
        const platform::DeviceCounts drawn = device_->counts() - before;
        EXPECT_GT(base->patchesDrawn, 4);
        EXPECT_LE(drawn.draws, 4u) << "one draw for each of the four tiles in view";
        int holes = 0;
        for (int y = 2; y < int(kSize) - 2; y += 3)
            for (int x = 2; x < int(kSize) - 2; x += 3) {
                const Bgra p = pixel(x, y);
                if (std::max(p.r, p.g) < 20) ++holes;
            }
        EXPECT_EQ(holes, 0);
    }
}

TEST_F(TerrainDraw, AFogGivenNoTargetGoesToTheRenderTargetBeingDrawn) {
    light(1.0f, 204, 51);
    lookDown(40.0f);
    fog->detach();
    fog->release();
    fog = new engine::Fog(true);
    ASSERT_EQ(fog->init(0xFFFF0000u, 0.5f, 0.0f, 300.0f, 100.0f, 50.0f), fog);
    EXPECT_EQ(target->clearColour, 0xFFFF0000u);
    root->addChild(fog, engine::EventRender3D | engine::EventPrepareGeometry);
    frame();
    EXPECT_FLOAT_EQ(camera->farPlane, 200.0f) << "the end half way from 100 to 300";
    EXPECT_FLOAT_EQ(target->targetVector[0], 150.0f) << "the start the depth before the end";
    EXPECT_FLOAT_EQ(target->targetVector[1], 200.0f);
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

TEST_F(TerrainDraw, TheDetailTextureCoversTheTilesByItsAlpha) {
    const struct {
        const char* what;
        std::uint32_t alpha;
    } cases[] = {{"clear: the tile alone", 0x00}, {"half", 0x80}, {"opaque: the detail alone", 0xFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "detail" + std::to_string(c.alpha);
        const std::uint32_t white = c.alpha << 24 | 0x00FFFFFFu;
        content->add({{"trk\\" + name + ".dxt",
                       test::argbTexture(4, 4, [white](std::uint32_t, std::uint32_t) { return white; })}});
        terrain->detach();
        terrain->release();
        terrain = new engine::Terrain(true);
        terrain->textureFolder = "trk";
        ASSERT_EQ(terrain->load("trk\\ground.dx.trn", 1, 0, name.c_str(), 0, 0, 0, 4, 0, 0, 0), terrain);
        root->addChild(terrain, engine::EventRender3D | engine::EventPrepareGeometry);
        loadAndRegister();
        if (!sun) light(1.0f, 204, 51);         // fully lit: the tiles' own colours
        fog->setRanges(1000.0f, 900.0f, 10.0f); // no fog at this height
        lookDown(40.0f);
        frame();
        const int share = int(c.alpha);
        const Bgra red = pixel(redOnTheLeft() ? 6 : int(kSize) - 7, int(kSize / 2));
        EXPECT_TRUE(nearRgb(red, Bgra{share, share, 255, 0}));
    }
}

TEST_F(TerrainDraw, TheFinalPassLaysItsLayersOverThePatchesNearTheCamera) {
    // Sixteen layers, the last one blue: drawn last over the near patches, it is what shows.
    std::vector<engine::TextureFileImage> frames(16);
    for (int i = 0; i < 16; ++i) {
        engine::TextureFileImage& f = frames[std::size_t(i)];
        f.width = f.height = 4;
        const std::uint32_t colour = i == 15 ? 0xFF0000FFu : 0xFFFFFFFFu;
        engine::TextureFileLevel level{4, 4, std::vector<std::uint8_t>(64)};
        for (int t = 0; t < 16; ++t)
            std::memcpy(level.bytes.data() + t * 4, &colour, 4);
        f.levels.push_back(std::move(level));
    }
    MaterialPassDesc pass;
    pass.vertexShaderName = "DXVTerrain.xvu";
    pass.pixelShaderName = "DXPTerrain.xpu";
    pass.textureMaps = {{"layers", 1, 0}, {"detail", 1, 1}};
    pass.shaderConstants = {{"TerrainColor", {1, 1, 1, 1}}};
    MaterialFileDesc file;
    file.passes = {pass};
    content->addMaterial("trk\\terrainfinal.dxm", file);
    content->add({{"trk\\layers.atx", engine::writeAnimatedTexture(frames)}});
    content->tables.materials.add("trk\\terrainfinal", nullptr);
    // A terrain loaded now finds the final material.
    terrain->detach();
    terrain->release();
    terrain = new engine::Terrain(true);
    terrain->textureFolder = "trk";
    ASSERT_EQ(terrain->load("trk\\ground.dx.trn", 1, 0, "detail", 0, 0, 0, 4, 0, 0, 0), terrain);
    ASSERT_GE(terrain->materialRows[engine::Terrain::MaterialFinal], 0);
    root->addChild(terrain, engine::EventRender3D | engine::EventPrepareGeometry);
    loadAndRegister();
    light(1.0f, 204, 51);
    const struct {
        const char* what;
        float height;
        bool layered;
    } cases[] = {{"40 feet up: every patch in reach", 40.0f, true},
                 {"beyond the final pass's reach", 150.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fog->setRanges(1000.0f, 900.0f, 10.0f); // no fog over these heights
        lookDown(c.height);
        frame();
        const Bgra at = pixel(int(kSize / 2) + 6, int(kSize / 2));
        if (c.layered) {
            EXPECT_TRUE(nearRgb(at, Bgra{255, 0, 0, 0}));
        } else {
            EXPECT_LT(at.b, 60) << "the tiles of the base pass";
        }
    }
}

TEST_F(TerrainDraw, AShadowDarkensThePatchesUnderItThatTheCameraSees) {
    // The sky test's preset: the vertex colour alone, no fog.
    addReceiverMaterial(*content, "dxvskytest.xvu", "dxpskytest.xpu", nullptr);
    engine::ShadowProjection shadow;
    shadow.casterCentre = Vec3{40, 20, 40, 1};
    shadow.forward = Vec3{0, -1, 0, 0};
    shadow.up = Vec3{0, 0, 1, 0};
    shadow.scaledRadius = 10.0f;
    // Looking down, the texture spans the 20 feet about the caster in x and z.
    shadow.worldToTexture.m[0][0] = 0.05f;
    shadow.worldToTexture.m[1][1] = shadow.worldToTexture.m[2][2] = 0.0f;
    shadow.worldToTexture.m[2][1] = -0.05f;
    shadow.intensity = 128.0f;
    engine::TerrainShadow* receiver = engine::TerrainShadow::setup(terrain, &shadow, "shadow");
    ASSERT_NE(receiver, nullptr);
    root->addChild(receiver, engine::EventRender3D);
    loadAndRegister();
    light(1.0f, 204, 51);
    lookDown(40.0f);
    const auto [sx, sy] = onScreen(40, 0, 40);
    const auto [ox, oy] = onScreen(80, 0, 80);
    const auto draw = [&](bool withShadow) {
        ASSERT_EQ(target->beginScene(), 1);
        root->prepareGeometry();
        // The projected shadow's per-frame calls: what it covers, then what the camera drew.
        if (withShadow) {
            EXPECT_EQ(receiver->update(camera->searchCamera()), 1);
            EXPECT_EQ(receiver->isReceiving(), 1);
        }
        root->render3D();
        ASSERT_EQ(target->renderQueue(), 1);
    };
    draw(false);
    const Bgra plain = pixel(sx, sy), open = pixel(ox, oy);
    draw(true);
    const Bgra shaded = pixel(sx, sy);
    // Black at alpha 128 / 255 over the fogged tile.
    const float keep = 1.0f - 128.0f / 255.0f;
    EXPECT_TRUE(nearRgb(shaded, Bgra{int(std::lround(plain.b * keep)), int(std::lround(plain.g * keep)),
                                     int(std::lround(plain.r * keep)), 0}));
    EXPECT_TRUE(nearRgb(pixel(ox, oy), open)) << "beyond the shadow";
    EXPECT_GT(std::max(plain.r, plain.g), 100);
    // Switched off, the receiver queues nothing.
    engine::TerrainShadow::terrainShadowSwitch = false;
    draw(true);
    engine::TerrainShadow::terrainShadowSwitch = true;
    EXPECT_TRUE(nearRgb(pixel(sx, sy), plain));
}

TEST(TerrainShadowTriangles, OnlyTheTrianglesTheTextureReachesAreSent) {
    // A strip of two rows whose columns run off the texture's right edge, and some loose
    // vertices beyond several edges at once or without coordinates at all.
    std::vector<engine::TerrainVertex> vertices(12);
    for (int k = 0; k < 8; ++k) {
        vertices[std::size_t(k)].u0 = float(k / 2) * 0.8f - 0.2f;
        vertices[std::size_t(k)].v0 = k % 2 == 0 ? 0.2f : 0.8f;
    }
    const auto at = [&](int k, float u, float v) {
        vertices[std::size_t(k)].u0 = u;
        vertices[std::size_t(k)].v0 = v;
    };
    at(8, -1.0f, 0.5f);
    at(9, 2.0f, 0.5f);
    at(10, 0.5f, 2.0f);
    at(11, std::nanf(""), std::nanf(""));
    const struct {
        const char* what;
        std::vector<std::uint16_t> strip, list;
    } cases[] = {
        {"a strip running off the edge", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4}},
        {"corners beyond different edges", {8, 9, 10}, {8, 9, 10}},
        {"all beyond the bottom", {10, 10, 10}, {}},
        {"a degenerate and a missing vertex", {0, 0, 1, 2, 50}, {0, 2, 1}},
        {"coordinates that are not numbers", {11, 4, 6}, {11, 4, 6}},
    };
    std::vector<std::uint16_t> out;
    for (const auto& c : cases) {
        shadowedTriangles(vertices, c.strip.data(), c.strip.size(), out);
        EXPECT_EQ(out, c.list) << c.what;
    }
    at(10, 0.5f, 3.0f);
    at(9, 0.5f, 1.5f);
    shadowedTriangles(vertices, std::vector<std::uint16_t>{10, 9, 10, 9}.data(), 4, out);
    EXPECT_TRUE(out.empty()) << "degenerate throughout";
    const std::uint16_t below[] = {9, 10, 0, 1};
    shadowedTriangles(vertices, below, 4, out);
    EXPECT_EQ(out, (std::vector<std::uint16_t>{9, 10, 0, 10, 1, 0})) << "one corner inside keeps a triangle";
}

TEST_F(TerrainDraw, AnObjectsProjectedShadowFallsOnTheTerrainUnderIt) {
    // A flat box over the red tile: its shadow's radius is its half diagonal, 17.1 feet.
    ASSERT_NO_FATAL_FAILURE(makeShadowBox(12, 2, 12, 17.1f));
    caster->setLocalPosition(40.0f, 10.0f, 40.0f);
    Vec3 position{0, 0, 0, 1}, down{0, -1, 0, 0};
    shadow->setLight(position, down, engine::ShadowProjection::KindDirectional);
    ASSERT_NO_FATAL_FAILURE(castOnTheTerrain(128.0f));
    lookDown(40.0f);
    drawShadowed(false);
    const struct {
        const char* what;
        float x, z;
        bool shaded;
    } points[] = {{"under the box", 40, 40, true},
                  {"under the box's edge", 46, 36, true},
                  {"beside the box", 57, 40, false},
                  {"far from the box", 80, 80, false}};
    std::vector<Bgra> plain;
    for (const auto& p : points) {
        const auto [x, y] = onScreen(p.x, 0, p.z);
        plain.push_back(pixel(x, y));
    }
    EXPECT_GT(plain[0].r, 100) << "the lit red tile";
    const struct {
        const char* what;
        float colour[3]; // 0 to 255
    } colours[] = {{"a black shadow", {0, 0, 0}}, {"a blue shadow", {0, 0, 255}}};
    const float alpha = 128.0f / 255.0f;
    for (const auto& c : colours) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            lights->shadowColour[i] = c.colour[i];
        drawShadowed(true);
        EXPECT_EQ(receiver->isReceiving(), 1);
        EXPECT_TRUE(receiver->queued());
        for (std::size_t i = 0; i < std::size(points); ++i) {
            SCOPED_TRACE(points[i].what);
            const auto [x, y] = onScreen(points[i].x, 0, points[i].z);
            const Bgra& before = plain[i];
            // The lit tile blended with the shadow's colour at its intensity.
            const auto blend = [&](int channel, float shadowChannel) {
                return int(std::lround(float(channel) * (1.0f - alpha) + shadowChannel * alpha));
            };
            const Bgra expected = points[i].shaded
                                      ? Bgra{blend(before.b, c.colour[2]), blend(before.g, c.colour[1]),
                                             blend(before.r, c.colour[0]), 0}
                                      : before;
            EXPECT_TRUE(nearRgb(pixel(x, y), expected));
        }
    }
    // The shadow goes before its receiver: the receiver stays and draws nothing more.
    shadow->release();
    EXPECT_EQ(receiver->listedWith(), nullptr);
    drawShadowed(true);
    EXPECT_FALSE(receiver->queued());
    const auto [ux, uy] = onScreen(40, 0, 40);
    EXPECT_TRUE(nearRgb(pixel(ux, uy), plain[0])) << "no shadow once it is gone";
    caster->release();
}

// The shadow on the ground where the sun casts it: a box held over flat ground darkens
// the ground its shape hides from the sun, straight under it with the sun overhead and
// carried away from the sun by its height times the slant, and nothing beside that.
TEST_F(TerrainDraw, ABoxsShadowLiesWhereTheSunCastsItForEverySunAndHeight) {
    constexpr float HalfX = 3, HalfY = 1, HalfZ = 2;
    ASSERT_NO_FATAL_FAILURE(makeShadowBox(HalfX, HalfY, HalfZ, 3.75f));
    ASSERT_NO_FATAL_FAILURE(castOnTheTerrain(160.0f));
    for (int i = 0; i < 3; ++i)
        lights->shadowColour[i] = 0.0f;
    // Low over the ground, so that a pixel spans a fraction of a foot.
    lookDown(12.0f);
    // Where a ground point falls on the screen, in pixels and their fractions.
    const auto screenAt = [&](float x, float z) {
        const engine::Matrix4& m = camera->viewProjection;
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = x * m.m[0][c] + z * m.m[2][c] + m.m[3][c];
        return std::pair{(clip[0] / clip[3] * 0.5f + 0.5f) * float(kSize),
                         (0.5f - clip[1] / clip[3] * 0.5f) * float(kSize)};
    };
    const float feetPerPixel = 10.0f / std::fabs(screenAt(74, 64).first - screenAt(64, 64).first);
    // A pixel's width of slack (the rasteriser may place a point's pixel half a pixel over)
    // and a texel's, a ninth of a foot.
    const float Slack = feetPerPixel + 0.15f;
    const struct {
        Vec3 sun;
        float height, x, z; // the box's middle
    } cases[] = {{{0, -1, 0, 0}, 2, 64, 64},       {{0, -1, 0, 0}, 6, 63, 65},
                 {{0.5f, -1, 0, 0}, 5, 62, 64},    {{-0.5f, -1, 0, 0}, 5, 66, 64},
                 {{0, -1, 0.6f, 0}, 6, 64, 62},    {{0, -1, -0.6f, 0}, 6, 64, 66},
                 {{0.8f, -1, 0.3f, 0}, 3, 62, 63}, {{-0.4f, -1, -0.7f, 0}, 4, 66, 67}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sun " << c.sun.x << "," << c.sun.y << "," << c.sun.z << " height " << c.height);
        Vec3 position{0, 0, 0, 1}, direction = c.sun;
        ASSERT_EQ(shadow->setLight(position, direction, engine::ShadowProjection::KindDirectional), 1);
        caster->setLocalPosition(c.x, c.height, c.z);
        // Whether the ray from a ground point back towards the sun meets the box grown by
        // grow on every side.
        const auto hidden = [&](float gx, float gz, float grow) {
            const float origin[3] = {gx, 0, gz}, toSun[3] = {-direction.x, -direction.y, -direction.z};
            const float lo[3] = {c.x - HalfX - grow, c.height - HalfY - grow, c.z - HalfZ - grow};
            const float hi[3] = {c.x + HalfX + grow, c.height + HalfY + grow, c.z + HalfZ + grow};
            float enter = 0, leave = 1e9f;
            for (int a = 0; a < 3; ++a) {
                if (std::fabs(toSun[a]) < 1e-6f) {
                    if (origin[a] < lo[a] || origin[a] > hi[a]) return false;
                    continue;
                }
                float t0 = (lo[a] - origin[a]) / toSun[a], t1 = (hi[a] - origin[a]) / toSun[a];
                if (t0 > t1) std::swap(t0, t1);
                enter = std::max(enter, t0);
                leave = std::min(leave, t1);
            }
            return enter <= leave;
        };
        drawShadowed(false);
        std::vector<Bgra> plain;
        std::vector<std::pair<int, int>> at;
        std::vector<std::pair<float, float>> ground;
        // One ground point inside each pixel of the screen.
        std::vector<bool> taken(kSize * kSize, false);
        for (float gz = 54; gz <= 74; gz += 0.125f)
            for (float gx = 54; gx <= 74; gx += 0.125f) {
                const auto [fx, fy] = screenAt(gx, gz);
                const int x = int(std::floor(fx)), y = int(std::floor(fy));
                if (x < 1 || y < 1 || x >= int(kSize) - 1 || y >= int(kSize) - 1 ||
                    std::fabs(fx - float(x) - 0.5f) > 0.2f || std::fabs(fy - float(y) - 0.5f) > 0.2f ||
                    taken[std::size_t(y) * kSize + std::size_t(x)])
                    continue;
                taken[std::size_t(y) * kSize + std::size_t(x)] = true;
                at.push_back({x, y});
                ground.push_back({gx, gz});
                plain.push_back(pixel(x, y));
            }
        drawShadowed(true);
        ASSERT_EQ(receiver->isReceiving(), 1);
        int shaded = 0, open = 0, wrong = 0;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const auto [gx, gz] = ground[i];
            const Bgra now = pixel(at[i].first, at[i].second);
            const int dimmed = (plain[i].r + plain[i].g + plain[i].b) - (now.r + now.g + now.b);
            if (hidden(gx, gz, -Slack)) {
                ++shaded;
                if (dimmed < 60) {
                    ++wrong;
                    ADD_FAILURE() << "no shadow at " << gx << "," << gz;
                }
            } else if (!hidden(gx, gz, Slack)) {
                ++open;
                if (dimmed > 6) {
                    ++wrong;
                    ADD_FAILURE() << "a shadow at " << gx << "," << gz << " that the box does not cast";
                }
            }
            if (wrong > 8) break;
        }
        EXPECT_GT(shaded, 20) << "the ground the box hides is on the screen";
        EXPECT_GT(open, 300);
    }
    shadow->release();
    caster->release();
}

} // namespace
} // namespace pc
