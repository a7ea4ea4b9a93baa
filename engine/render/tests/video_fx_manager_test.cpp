// Screen transitions and post effects as their manager drives them: when each effect is
// drawn, with which rectangle and alpha, how fades chain and notify, the viewport gate of
// split screens, and the bloom's and the overlay's on and off rules.
#include "engine/render/video_fx_manager.h"

#include "engine/render/camera.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/render/video_card.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

class RecordingListener : public ViewportFadeListener {
public:
    void onFadedOut(std::int32_t viewport) override { calls.push_back({'o', viewport}); }
    void onFadedIn(std::int32_t viewport) override { calls.push_back({'i', viewport}); }
    std::vector<std::pair<char, std::int32_t>> calls;
};

class GammaCard : public VideoCard {
public:
    int resetForMode() override { return 1; }
    int present() override { return 1; }
    void startFadeOut(std::uint32_t ms) override { outs.push_back(ms); }
    void requestFadeIn(std::uint32_t ms) override { ins.push_back(ms); }
    void fadeOut(std::uint32_t) override {}
    void fadeIn(std::uint32_t) override {}
    bool gammaDark() const override { return dark; }
    std::vector<std::uint32_t> outs, ins;
    bool dark = false;
};

class Effects : public testing::Test {
protected:
    void SetUp() override {
        target.shown = {4.0f / 3.0f, 640, 480, 0, 0};
        target.width = 640;
        target.height = 480;
        camera = new Camera(false);
        ASSERT_EQ(camera->init(4.0f / 3.0f, 640, 480), camera);
        target.camera = camera;
        viewportPasses() = {};
        fx = new VideoFXManager(true);
        fx->init(1, 0x7F);
        fx->videoCard = &card;
    }
    void TearDown() override {
        fx->release();
        camera->release();
        viewportPasses() = {};
    }
    // One game step and its drawing.
    void frame(float seconds) {
        fx->tick(seconds);
        fx->render3D();
    }

    test::StubTarget target;
    GammaCard card;
    Camera* camera = nullptr;
    VideoFXManager* fx = nullptr;
};

TEST_F(Effects, AFadeOfNoTimeIsBlackAtOnceAndItsChainedFadeInEndsTheNextFrame) {
    RecordingListener listener;
    ViewportFade& fade = *fx->screenFade;
    ASSERT_EQ(fx->fadeScreen(0, 0, true), 1);
    fade.addListener(&listener);
    EXPECT_EQ(fx->fadeScreen(0, 0, true), 0) << "already fading to black";
    frame(0.0f);
    EXPECT_EQ(fade.lastAlpha, 255);
    EXPECT_EQ(fade.flags, ViewportFade::FadingIn | ViewportFade::FadeBackIn | ViewportFade::Covered);
    EXPECT_EQ(fade.fadeOutAndIn(100, 100), 0) << "a chained fade refuses a new one";
    frame(0.0f);
    EXPECT_EQ(fade.lastAlpha, 0) << "the frame that ends the fade draws it once more, clear";
    EXPECT_EQ(fade.flags, 0u);
    EXPECT_FALSE(fade.isActive());
    EXPECT_EQ(fade.drawCount, 2);
    const std::vector<std::pair<char, std::int32_t>> calls = {{'o', -1}, {'i', -1}};
    EXPECT_EQ(listener.calls, calls);
    EXPECT_EQ(fade.listeners.count(), 0) << "listeners are told once";
}

TEST_F(Effects, AFadeDarkensWithItsProgressAndHoldsBlackWithoutAFadeBack) {
    ViewportFade& fade = *fx->screenFade;
    ASSERT_EQ(fade.fadeOutAndIn(1000, 1000), 1);
    fade.flags &= ~std::uint32_t(ViewportFade::FadeBackIn);
    const struct {
        float step;
        std::int32_t alpha;
    } steps[] = {{0.25f, 63}, {0.25f, 127}, {0.5f, 255}, {0.5f, 255}};
    for (const auto& s : steps) {
        frame(s.step);
        EXPECT_EQ(fade.lastAlpha, s.alpha);
    }
    EXPECT_EQ(fade.flags, std::uint32_t(ViewportFade::Covered)) << "held black";
    EXPECT_EQ(fade.icon->colour, 0xFF000000u);
    EXPECT_EQ(fade.icon->placement().width, 640.0f);
    EXPECT_EQ(fade.icon->placement().height, 480.0f);
    fx->fadeScreenIn(1000, true);
    frame(0.5f);
    EXPECT_EQ(fade.lastAlpha, 127);
    fx->resetViewportFades();
    EXPECT_EQ(fade.flags, 0u);
    EXPECT_FALSE(fade.isActive());
}

TEST_F(Effects, AGammaFadeBlocksOutAndAsksForTheFadeInOnTheNextDrawing) {
    ASSERT_EQ(fx->fadeScreen(300, 500, false), 1);
    EXPECT_EQ(card.outs, std::vector<std::uint32_t>{300});
    EXPECT_TRUE(card.ins.empty());
    fx->render3D();
    EXPECT_EQ(card.ins, std::vector<std::uint32_t>{500});
    fx->render3D();
    EXPECT_EQ(card.ins.size(), 1u) << "asked once";
}

TEST_F(Effects, AFadeFromBlackOverADarkGammaBringsTheGammaBackAtOnce) {
    ASSERT_EQ(fx->fadeScreenIn(500, true), 1);
    fx->render3D();
    EXPECT_TRUE(card.ins.empty()) << "the gamma is not dark";
    card.dark = true;
    fx->render3D();
    EXPECT_EQ(card.ins, std::vector<std::uint32_t>{0});
    fx->resetViewportFades();
    fx->render3D();
    EXPECT_EQ(card.ins.size(), 1u) << "only while fading in";
}

TEST_F(Effects, TheFramePassesWidenASplitScreenToTheWholeScreenAndPutTheCamerasViewportBack) {
    EXPECT_EQ(fx->frameBeginPass, nullptr) << "one viewport needs no passes";
    // A render area 448 high, 16 below the top of a 640 x 480 back buffer.
    target.shown = {4.0f / 3.0f, 640, 448, 0, 16};
    VideoFXManager* two = new VideoFXManager(true);
    two->init(2, 0);
    ASSERT_NE(two->frameBeginPass, nullptr);
    ASSERT_NE(two->frameEndPass, nullptr);
    camera->setViewport(0, 224, 640, 224);
    const CameraViewport untouched = two->frameEndPass->data.viewport;
    two->render3D();
    EXPECT_EQ(two->frameEndPass->data.viewport.height, untouched.height) << "off until the game sets them on";
    two->framePassesOn = 1;
    two->render3D();
    const struct {
        const char* what;
        ViewportChangePass* pass;
        CameraViewport expected;
    } cases[] = {{"begin", two->frameBeginPass.get(), {0, 0, 640, 480, 0.0f, 1.0f}},
                 {"end", two->frameEndPass.get(), {0, 240, 640, 224, 0.0f, 1.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.pass->data.draw();
        EXPECT_EQ(target.applied.x, c.expected.x);
        EXPECT_EQ(target.applied.y, c.expected.y);
        EXPECT_EQ(target.applied.width, c.expected.width);
        EXPECT_EQ(target.applied.height, c.expected.height);
        EXPECT_EQ(target.applied.minZ, c.expected.minZ);
        EXPECT_EQ(target.applied.maxZ, c.expected.maxZ);
    }
    EXPECT_EQ(camera->viewport.y, 240) << "the camera keeps its own viewport";
    two->release();
}

TEST_F(Effects, TheCrossFadeStartsAt200AndFallsWithTheCubeOfItsProgress) {
    CrossFade& x = *fx->screenCrossFade;
    fx->startCrossFade(1000);
    const struct {
        float step;
        std::int32_t alpha; // from the icon's colour
    } steps[] = {{0.0f, 200}, {0.5f, 175}, {0.25f, 115}};
    for (const auto& s : steps) {
        frame(s.step);
        EXPECT_EQ(std::int32_t(x.icon->colour >> 24), s.alpha);
    }
    EXPECT_EQ(x.icon->placement().uRight, 1.0f);
    frame(0.25f);
    EXPECT_FALSE(x.isActive()) << "at 0 it goes off";
    EXPECT_EQ(x.drawCount, 3);
}

TEST_F(Effects, AMotionBlurOfNothingStaysOffAndTheFirstFrameAfterAStartDrawsNoBlur) {
    MotionBlur& blur = *fx->screenMotionBlur;
    fx->startMotionBlur(0.0f, 1.0f);
    EXPECT_FALSE(blur.isActive());
    fx->startMotionBlur(50.0f, 1.0f);
    ASSERT_TRUE(blur.isActive());
    frame(0.0f);
    EXPECT_EQ(blur.drawCount, 0);
    frame(0.5f);
    EXPECT_EQ(blur.drawCount, 1);
    EXPECT_EQ(blur.icon->colour >> 24, 63u) << "(1 - 0.5) x 0.5 x 255";
    frame(0.5f);
    EXPECT_FALSE(blur.isActive());
}

TEST_F(Effects, ASplitScreenDrawsViewportEffectsInTheirPassesAndFullScreenOnesLast) {
    VideoFXManager* two = new VideoFXManager(true);
    two->init(2, VideoFXManager::WithGaussianBlurs);
    viewportPasses().count = 2;
    two->startGaussianBlur(1.0f);
    GaussianBlur& screen = *two->screenGaussianBlur;
    GaussianBlur& second = *two->gaussianBlurs[1];
    second.activate();
    second.restart(1.0f);
    camera->setViewport(0, 240, 640, 240);
    for (std::int32_t pass : {0, 1}) {
        viewportPasses().current = pass;
        two->render3D();
    }
    EXPECT_EQ(second.drawCount, 1) << "in its own pass only";
    EXPECT_EQ(second.icon->placement().y, 240.0f);
    EXPECT_EQ(screen.drawCount, 1) << "in the last pass only";
    EXPECT_EQ(screen.icon->placement().height, 480.0f);
    EXPECT_EQ(camera->viewport.y, 240) << "the whole screen only while queueing";
    EXPECT_EQ(camera->viewport.height, 240);
    two->release();
}

TEST_F(Effects, TheBloomGoesOffAboveOneAndAfterADrawingWithNoProgress) {
    HdrBloomEffect& bloom = *fx->screenHdrBloom;
    fx->setHdrBloom(1.0f, 2.0f);
    EXPECT_FALSE(bloom.isActive());
    fx->setHdrBloom(0.0f, 0.0f);
    EXPECT_TRUE(bloom.isActive());
    frame(0.1f);
    EXPECT_FALSE(bloom.isActive()) << "progress 0 switches it off";
    fx->setHdrBloom(2.0f, 0.1f);
    frame(0.5f);
    EXPECT_TRUE(bloom.isActive());
    EXPECT_FLOAT_EQ(bloom.progress, 0.25f) << "grows from 0 with the time";
}

TEST_F(Effects, TheOverlayOfTheDefaultModeIsOnButUnseenAndItsColourReadsBack) {
    ColorOverlay& overlay = *fx->screenColorOverlay;
    fx->showColorOverlay();
    frame(0.0f);
    EXPECT_TRUE(overlay.isActive());
    EXPECT_EQ(overlay.drawCount, 0);
    fx->setColorOverlay(10, 20, 300, 128, 0);
    EXPECT_EQ(overlay.icon->colour, 0x800A142Cu) << "each part taken as a byte";
    const std::array<float, 4> c = fx->getColorOverlayColor();
    EXPECT_EQ(c, (std::array<float, 4>{10, 20, 44, 128}));
    frame(0.0f);
    EXPECT_EQ(overlay.drawCount, 1);
    fx->hideColorOverlay();
    EXPECT_FALSE(overlay.isActive());
}

TEST_F(Effects, DepthOfFieldFollowsItsSwitchAndTheManagerIsReachableWhileItLives) {
    EXPECT_EQ(VideoFXManager::current(), fx);
    fx->enableDepthOfField(true);
    frame(0.1f);
    EXPECT_EQ(fx->screenDepthOfField->drawCount, 1);
    fx->enableDepthOfField(false);
    frame(0.1f);
    EXPECT_FALSE(fx->screenDepthOfField->isActive());
    EXPECT_EQ(fx->screenDepthOfField->drawCount, 1);
    EXPECT_EQ(fx->fadeViewport(3, 10, 10), 0) << "a slot init did not fill";
    EXPECT_FALSE(fx->isViewportFading(3));
}

} // namespace
} // namespace engine
