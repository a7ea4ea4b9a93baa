// Each screen transition drawn headless through its material at the half-way point of its
// run, over a white frame, and read back: the fade's black, the cross fade's and the blurs'
// textured picture at their alphas, depth of field opaque, the colour overlay's colour, and
// the bloom effect's material running its bloom over a grey frame.
#include "engine/pc/tests/post_effect_content.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/render/video_fx_manager.h"

#include <gtest/gtest.h>

#include <functional>

namespace pc {
namespace {

using namespace platform;
using platform::test::Bgra;
using platform::test::nearRgb;

class TransitionDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        engine::viewportPasses() = {};
        test::addTransitionContent(*content);
        // The bloom effect binds to a material the table already holds.
        content->loadMaterial("FullSceneHdrBloom");

        fx = new engine::VideoFXManager(true);
        fx->init(1, 0x3F);
        root->addChild(fx, engine::VideoFXManager::EffectMask);
        loadAndRegister();
        target->clearColour = 0xFFFFFFFF;
    }
    void TearDown() override {
        engine::viewportPasses() = {};
        SceneDraw::TearDown();
    }
    void step(float seconds) {
        root->tick(seconds);
        frame();
    }

    engine::VideoFXManager* fx = nullptr;
};

TEST_F(TransitionDraw, EachTransitionAtItsHalfWayPoint) {
    const Bgra white{255, 255, 255, 0};
    const struct {
        const char* name;
        std::function<void(engine::VideoFXManager&)> start;
        Bgra want;
    } cases[] = {
        // Black at alpha 127 over white.
        {"fade", [](engine::VideoFXManager& m) { m.fadeScreen(1000, 1000, true); }, {128, 128, 128, 0}},
        // Red at 200 - 0.125 x 200 = 175.
        {"cross fade", [](engine::VideoFXManager& m) { m.startCrossFade(1000); }, {80, 80, 255, 0}},
        // Red at (1 - 0.5) x 255 = 127.
        {"motion blur",
         [](engine::VideoFXManager& m) { m.startMotionBlur(100.0f, 1.0f); },
         {128, 128, 255, 0}},
        {"gaussian blur", [](engine::VideoFXManager& m) { m.startGaussianBlur(1.0f); }, {128, 128, 255, 0}},
        {"depth of field", [](engine::VideoFXManager& m) { m.enableDepthOfField(true); }, {0, 0, 255, 0}},
        {"colour overlay",
         [](engine::VideoFXManager& m) {
             m.setColorOverlay(0, 0, 255, 128, 0);
             m.showColorOverlay();
         },
         {255, 127, 127, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(*fx);
        step(0.0f); // the first frame of a motion blur draws none
        step(0.5f);
        EXPECT_TRUE(nearRgb(pixel(16, 16), c.want, 4))
            << "got b g r " << pixel(16, 16).b << " " << pixel(16, 16).g << " " << pixel(16, 16).r;
        EXPECT_TRUE(nearRgb(pixel(1, 30), c.want, 4)) << "the quad covers the screen";
        fx->resetViewportFades();
        fx->stopCrossFade();
        fx->startMotionBlur(0.0f, 0.0f);
        fx->screenMotionBlur->deactivate();
        fx->screenGaussianBlur->deactivate();
        fx->enableDepthOfField(false);
        fx->hideColorOverlay();
        step(0.0f);
        EXPECT_TRUE(nearRgb(pixel(16, 16), white)) << "switched off";
    }
}

TEST_F(TransitionDraw, TheBloomEffectRunsItsMaterialsBloomWhileOn) {
    ASSERT_NE(fx->screenHdrBloom->geometry, nullptr);
    target->clearColour = 0xFF404040;
    fx->setHdrBloom(1.0f, 0.1f);
    step(0.5f);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {128, 128, 128, 0}, 8)) << "the frame added onto itself";
    fx->setHdrBloom(0.0f, 0.0f);
    step(0.0f);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {64, 64, 64, 0}, 3));
}

} // namespace
} // namespace pc
