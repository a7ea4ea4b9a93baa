// The sun flare drawn headless over a terrain with a wall: the sample rectangle around the
// sun measured by an occlusion query after the scene, the glare hidden behind the wall and
// shown in the open.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/tests/terrain_draw_content.h"
#include "engine/render/sun_flare.h"
#include "engine/scene/terrain.h"

#include <cmath>

namespace pc {
namespace {

using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

class SunFlareDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        camera->setClipPlanes(1.0f, 1000.0f);
        // Flat ground, and beyond z = 40 a wall 60 feet high.
        test::addTerrain(*content, 129, [](float, float z) { return z > 40.0f ? 60.0f : 0.0f; });
        // A white glare, and one whose upper half is clear.
        content->add(
            {{"glare.dxt", test::argbTexture(4, 4, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; })},
             {"halfglare.dxt", test::argbTexture(4, 4, [](std::uint32_t, std::uint32_t y) {
                  return y < 2 ? 0x00FFFFFFu : 0xFFFFFFFFu;
              })}});
        for (const char* name : {"glare", "halfglare"}) {
            MaterialPassDesc pass;
            pass.vertexShaderName = "dxvsunflare.xvu";
            pass.pixelShaderName = "dxpsunflare.xpu";
            pass.textureMaps = {{std::string(name) + ".dxt", 0, 0}};
            MaterialFileDesc glare;
            glare.passes = {pass};
            content->addMaterial(std::string(name) + ".dxm", glare);
        }
        MaterialPassDesc measure;
        measure.totalTextureMaps = 0;
        MaterialFileDesc retrieve;
        retrieve.passes = {measure};
        content->addMaterial("flarezretrieve.dxm", retrieve);
        content->add(
            {{"shaders\\dxvsunflare.xvu", engine::test::bytesOf("void main() { gl_Position = aPosition; }")},
             {"shaders\\dxpsunflare.xpu", {0}}});
        // Drawn in this order: the terrain, the measurement, the glare.
        content->tables.materials.add("trk\\terrainlod", nullptr);
        content->tables.materials.add("flarezretrieve", nullptr);
        content->tables.materials.add("glare", nullptr);
        content->tables.materials.add("halfglare", nullptr);
        terrain = new engine::Terrain(true);
        terrain->textureFolder = "trk";
        ASSERT_EQ(terrain->load("trk\\ground.dx.trn", 1, 0, "detail", 0, 0, 0, 4, 0, 0, 0), terrain);
        root->addChild(terrain, engine::EventRender3D | engine::EventPrepareGeometry);
    }

    // A flare whose sun stands ahead of the camera at the elevation (degrees), its glare 8
    // pixels wide; the sample rectangle 16 x 16.
    engine::SunFlare* flare(float elevation, const char* material = "glare") {
        const float e = elevation * 3.14159265f / 180.0f;
        auto* f = new engine::SunFlare(true);
        const Vec3 intoScene{0, -std::sin(e), -forwardZ * std::cos(e), 0};
        f->setup(material, nullptr, intoScene, 1.0f, 1.0f, 8, 8, 1, 255, 255, 255, 255, false);
        engine::SunFlareDisplay display;
        display.screenWidth = display.settingsWidth = display.displayWidth = float(kSize);
        display.screenHeight = display.settingsHeight = display.displayHeight = float(kSize);
        display.aspectKind = 2;
        f->setDisplay(display);
        root->addChild(f, engine::EventRender3D | engine::EventPrepareGeometry);
        loadAndRegister();
        return f;
    }
    // At the middle of the ground, 3 feet up, looking along z (+1 toward the wall).
    void look(float z) {
        forwardZ = z;
        const Vec3 from{64, 3, 20, 1}, forward{0, 0, z, 0}, up{0, 1, 0, 0};
        camera->setPose(&from, &forward, &up, nullptr, nullptr);
        camera->updateMatrices();
    }

    float forwardZ = 1.0f;
    engine::Terrain* terrain = nullptr;
};

TEST_F(SunFlareDraw, TheGlareIsHiddenBehindTheWallAndShownInTheOpen) {
    const struct {
        const char* what;
        float toward, elevation;
        bool open;
    } cases[] = {
        {"behind the wall", 1.0f, 20.0f, false},
        {"over the open end of the terrain", -1.0f, 20.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        look(c.toward);
        engine::SunFlare* f = flare(c.elevation);
        frame();
        frame();
        frame();
        ASSERT_EQ(f->sunInView, 1);
        EXPECT_EQ(f->clampedSample().area(), 256);
        EXPECT_FLOAT_EQ(f->onScreen, 255.0f) << "the whole rectangle on the screen";
        const Bgra at = pixel(f->sunX, f->sunY);
        if (c.open) {
            EXPECT_GT(f->openSky, 0.9f);
            EXPECT_GT(std::min({at.r, at.g, at.b}), 190) << "the glare over the clear colour";
        } else {
            EXPECT_LT(f->openSky, 0.05f);
            EXPECT_LT(at.b, 128) << "the wall shows, no glare";
        }
        f->detach();
        f->release();
    }
}

TEST_F(SunFlareDraw, TheGlaresOwnAlphaShapesIt) {
    look(-1.0f);
    engine::SunFlare* f = flare(20.0f, "halfglare");
    frame();
    frame();
    frame();
    ASSERT_GT(f->openSky, 0.9f);
    // The sprite's 8 rows: the upper four clear, the lower four the glare.
    const Bgra above = pixel(f->sunX, f->sunY - 2), below = pixel(f->sunX, f->sunY + 2);
    EXPECT_LT(std::min({above.r, above.g, above.b}), 190) << "the clear half leaves the sky";
    EXPECT_GT(std::min({below.r, below.g, below.b}), 190) << "the glare";
    f->detach();
    f->release();
}

} // namespace
} // namespace pc
