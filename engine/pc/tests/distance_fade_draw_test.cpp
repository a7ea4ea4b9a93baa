// The distance-fade prologue of a material drawn headless: its target size handed to the
// scene's fade, and the camera's part of the back buffer copied into its render texture.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_distance_fade.h"
#include "engine/render/render_scene.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

using namespace platform;
using platform::test::Bgra;
using platform::test::nearRgb;

class FadingScene : public engine::RenderScene {
public:
    int materialLodUseFeet() const override { return 1; }
    engine::DistanceFade* distanceFade() const override { return fade; }
    engine::DistanceFade* fade = nullptr;
};

class DistanceFadeDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        displayState().screenViewport = {0, 0, int(kSize), int(kSize)};
        fade = new engine::DistanceFade(true);
        fade->setup(500.0f, 250.0f, 1.0f, 1000.0f);
        scene.fade = fade;
    }
    void TearDown() override {
        fade->release();
        SceneDraw::TearDown();
    }
    // The back buffer's top half red and its bottom half blue.
    void halves() {
        device_->beginScene();
        plainStates();
        clear(0xFF0000FF);
        quad(0, 0, float(kSize), float(kSize) / 2, 0xFFFF0000);
        device_->endScene();
        cache->reset(false);
    }

    FadingScene scene;
    engine::DistanceFade* fade = nullptr;
};

TEST_F(DistanceFadeDraw, ThePrologueCopiesTheCamerasPartOfTheFrameIntoItsTexture) {
    MaterialFileDesc m;
    PrologueSettings p;
    p.distanceFade = 1;
    p.renderTargetLocation = "&fadeCopy";
    p.renderTargetWidth = 16;
    p.renderTargetHeight = 16;
    m.prologue = p;
    m.passes = {MaterialPassDesc{}};
    content->addMaterial("mat\\fade.dxm", m);
    const int row = content->loadMaterial("mat\\fade");
    auto* prologue = dynamic_cast<XboxRenderPrologue*>(content->material(row)->prologue.get());
    ASSERT_NE(prologue, nullptr);
    EXPECT_EQ(fade->quad[2].x, 16.0f) << "the prologue's size reaches the scene's fade";
    Texture* copy = content->pcTables.renderTextures.texture(prologue->targetIndex);
    ASSERT_NE(copy, nullptr);
    RefPtr<Surface> texels = copy->getSurfaceLevel(0);
    const Bgra red{0, 0, 255, 0}, blue{255, 0, 0, 0};
    const struct {
        const char* name;
        engine::CameraViewport viewport;
        Bgra top, bottom; // texels (8, 2) and (8, 13)
    } cases[] = {{"whole screen", {0, 0, 32, 32, 0, 1}, red, blue},
                 {"lower half", {0, 16, 32, 16, 0, 1}, blue, blue},
                 {"upper half", {0, 0, 32, 16, 0, 1}, red, red}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera->viewport = c.viewport;
        halves();
        device_->beginScene();
        prologue->draw();
        device_->endScene();
        EXPECT_TRUE(nearRgb(pixel(8, 2, texels.get()), c.top));
        EXPECT_TRUE(nearRgb(pixel(8, 13, texels.get()), c.bottom));
    }
    EXPECT_TRUE(nearRgb(pixel(8, 30), blue)) << "the frame itself is left as it was";
}

// Only a prologue that draws into a texture and a depth buffer of its own, both cleared first,
// draws alone: what came before it in the frame cannot change its picture.
TEST_F(DistanceFadeDraw, APrologueDrawsAloneOnlyIntoItsOwnClearedTargetAndDepth) {
    const struct {
        const char* name;
        void (*change)(PrologueSettings&);
        bool alone;
    } cases[] = {
        {"own target and depth, both cleared", [](PrologueSettings&) {}, true},
        {"the frame's target", [](PrologueSettings& p) { p.renderTargetLocation.clear(); }, false},
        {"the frame's depth", [](PrologueSettings& p) { p.zBufferLocation.clear(); }, false},
        {"target kept", [](PrologueSettings& p) { p.clearTargetBeforeUse = 0; }, false},
        {"depth kept", [](PrologueSettings& p) { p.clearZBeforeUse = 0; }, false},
        {"a copy of the frame", [](PrologueSettings& p) { p.distanceFade = 1; }, false},
        {"a filter of the frame", [](PrologueSettings& p) { p.filterTexture = 1; }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "mat\\alone" + std::to_string(++n);
        PrologueSettings p;
        p.renderTargetLocation = "&aloneTarget" + std::to_string(n);
        p.zBufferLocation = "&aloneDepth" + std::to_string(n);
        p.renderTargetWidth = p.renderTargetHeight = 16;
        c.change(p);
        MaterialFileDesc m;
        m.prologue = p;
        m.passes = {MaterialPassDesc{}};
        m.epilogue = EpilogueSettings{};
        content->addMaterial(name + ".dxm", m);
        const engine::SurfaceMaterial* loaded = content->material(content->loadMaterial(name.c_str()));
        ASSERT_TRUE(loaded && loaded->prologue);
        EXPECT_EQ(loaded->prologue->drawsAlone(), c.alone);
    }
}

} // namespace
} // namespace pc
