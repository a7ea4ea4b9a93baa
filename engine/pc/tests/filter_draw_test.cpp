// Full-screen filters drawn headless and read back: the filter's texture chain, its render
// target save, its draws into textures and its softening copies, and the bloom added over a
// frame with a bright spot.
#include "engine/pc/tests/post_effect_content.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_filter_foundation.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

using namespace platform;
using platform::test::Bgra;
using platform::test::nearRgb;

class FilterDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        test::addFilterShaders(*content);
    }
    // A render-target texture cleared to the colour.
    RefPtr<Texture> targetTexture(std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
        RefPtr<Texture> t =
            device_->createTexture(w, h, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
        EXPECT_TRUE(t);
        RefPtr<Surface> back = device_->getRenderTarget(0);
        RefPtr<Surface> depth = device_->getDepthStencilSurface();
        RefPtr<Surface> s = t->getSurfaceLevel(0);
        device_->setRenderTarget(0, s.get());
        device_->setDepthStencilSurface(nullptr);
        device_->clear(0, nullptr, clear::Target, argb, 1.0f, 0);
        device_->setRenderTarget(0, back.get());
        device_->setDepthStencilSurface(depth.get());
        return t;
    }
    Bgra texel(Texture& t, int x, int y) {
        RefPtr<Surface> s = t.getSurfaceLevel(0);
        return pixel(x, y, s.get());
    }
    // The back buffer black with a white square of 4 pixels at (14, 4).
    void spotFrame(std::uint32_t background) {
        device_->beginScene();
        plainStates();
        clear(background);
        quad(14, 4, 18, 8, 0xFFFFFFFF);
        device_->endScene();
        cache->reset(false); // the device's states again as the cache has them
    }
};

TEST_F(FilterDraw, TheChainHalvesEachTextureAndAFailedTextureStopsIt) {
    XboxFilterFoundation f;
    ASSERT_EQ(f.init(device_.get(), 64, 32, 6, 3, true, 1.0f, false), 1);
    ASSERT_EQ(f.textureCount, 3);
    const int sizes[3][2] = {{64, 32}, {32, 16}, {16, 8}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.texture(i)->width(), std::uint32_t(sizes[i][0]));
        EXPECT_EQ(f.texture(i)->height(), std::uint32_t(sizes[i][1]));
        EXPECT_EQ(f.texture(i)->format(), Format::A8R8G8B8) << "format 6 is taken as A8R8G8B8";
    }
    EXPECT_EQ(f.tapOffsets[1][0], 1.0f);
    EXPECT_EQ(f.tapOffsets[1][1], -1.0f);
    EXPECT_EQ(f.tapWeights[2][3], 0.433f);

    test::TraceCollector quiet("Filter");
    XboxFilterFoundation none;
    EXPECT_EQ(none.init(device_.get(), 0, 16, 21, 2, false, 1.0f, false), 0);
    EXPECT_EQ(none.textureCount, 0);
}

TEST_F(FilterDraw, SavesDoNotNestAndARestoreWithoutASaveChangesNothing) {
    XboxFilterFoundation a, b;
    a.init(device_.get(), 8, 8, 21, 1, false, 1.0f, false);
    b.init(device_.get(), 8, 8, 21, 1, false, 1.0f, false);
    EXPECT_EQ(a.restoreRenderTarget(), 0);
    RefPtr<Surface> back = device_->getRenderTarget(0);
    ASSERT_EQ(a.saveRenderTarget(), 1);
    EXPECT_EQ(b.saveRenderTarget(), 0) << "one save for every filter";
    RefPtr<Surface> other = a.texture(0)->getSurfaceLevel(0);
    device_->setRenderTarget(0, other.get());
    EXPECT_EQ(b.restoreRenderTarget(), 1);
    EXPECT_EQ(device_->getRenderTarget(0).get(), back.get()) << "the first save came back";
    EXPECT_FALSE(XboxFilterFoundation::saveOutstanding());
    EXPECT_EQ(a.restoreRenderTarget(), 0);
}

TEST_F(FilterDraw, ATextureDrawnIntoAnotherKeepsToTheLimitsOnlyWhenTheTargetHoldsThem) {
    XboxFilterFoundation f;
    f.init(device_.get(), 8, 8, 21, 0, false, 1.0f, false);
    f.useShaders(XboxFilterFoundation::VertexShaderName, XboxFilterFoundation::PixelShaderName);
    loadAndRegister();
    RefPtr<Texture> green = solidTexture(0xFF00FF00);
    const struct {
        std::uint32_t w, h;
        int drawnRight, drawnBottom; // the drawn area's far corner, exclusive
    } cases[] = {{64, 64, 32, 32}, {16, 64, 16, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        RefPtr<Texture> t = targetTexture(c.w, c.h, 0xFFFF0000);
        device_->beginScene();
        ASSERT_EQ(f.saveRenderTarget(), 1);
        f.renderTextureTo(t.get(), 32, 32, green.get(), 0, 0, 1, 1);
        ASSERT_EQ(f.restoreRenderTarget(), 1);
        device_->endScene();
        EXPECT_TRUE(nearRgb(texel(*t, 1, 1), {0, 255, 0, 0}));
        EXPECT_TRUE(nearRgb(texel(*t, c.drawnRight - 2, c.drawnBottom - 2), {0, 255, 0, 0}));
        if (c.drawnRight < int(c.w)) {
            // Outside the used size the target keeps its red.
            EXPECT_TRUE(nearRgb(texel(*t, c.drawnRight + 4, 4), {0, 0, 255, 0}));
            EXPECT_TRUE(nearRgb(texel(*t, 4, c.drawnBottom + 4), {0, 0, 255, 0}));
        }
        EXPECT_EQ(f.quad[0].x, -float(c.drawnRight) / 2) << "the quad keeps its corners";
    }
}

TEST_F(FilterDraw, AFlippedDrawPutsTheQuadsTextureCoordinatesBack) {
    XboxFilterFoundation f;
    f.init(device_.get(), 8, 8, 21, 1, false, 1.0f, true);
    f.useShaders(XboxFilterFoundation::VertexShaderName, XboxFilterFoundation::PixelShaderName);
    loadAndRegister();
    const auto before = f.quad;
    EXPECT_EQ(before[0].y, 1.0f) << "a flipped quad starts at the top";
    EXPECT_EQ(before[0].v, 1.0f);
    f.setSource(f.texture(0), 8, 8);
    device_->beginScene();
    f.drawFilterQuad(false, true, 0.5f, 1.0f);
    device_->endScene();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.quad[std::size_t(i)].u, before[std::size_t(i)].u);
        EXPECT_EQ(f.quad[std::size_t(i)].v, before[std::size_t(i)].v);
    }
}

TEST_F(FilterDraw, SofteningRedrawsTheWholeSourceUprightIntoTheInnerSquareOnly) {
    XboxFilterFoundation f;
    ASSERT_EQ(f.init(device_.get(), 128, 128, 21, 1, false, 1.0f, false), 1);
    // 256 x 256: the top half blue, the bottom half green.
    RefPtr<Texture> source = targetTexture(256, 256, 0xFF00FF00);
    {
        RefPtr<Surface> s = source->getSurfaceLevel(0);
        RefPtr<Surface> back = device_->getRenderTarget(0);
        RefPtr<Surface> depth = device_->getDepthStencilSurface();
        device_->setRenderTarget(0, s.get());
        device_->setDepthStencilSurface(nullptr);
        const Rect top{0, 0, 256, 128};
        device_->clear(1, &top, clear::Target, 0xFF0000FF, 1.0f, 0);
        device_->setRenderTarget(0, back.get());
        device_->setDepthStencilSurface(depth.get());
    }
    EXPECT_EQ(f.smoothSource(), 0) << "no target yet";
    ASSERT_TRUE(f.setSource(source.get(), 256, 256));
    device_->beginScene();
    EXPECT_EQ(f.smoothSource(), 1);
    device_->endScene();
    const Bgra blue{255, 0, 0, 0}, green{0, 255, 0, 0};
    EXPECT_TRUE(nearRgb(texel(*source, 64, 20), blue));
    EXPECT_TRUE(nearRgb(texel(*source, 64, 110), green)) << "the whole source, upright, in the inner square";
    EXPECT_TRUE(nearRgb(texel(*source, 200, 64), blue)) << "outside the square the texture keeps its texels";
    EXPECT_TRUE(nearRgb(texel(*source, 64, 200), green));
}

TEST_F(FilterDraw, TheBloomAddsASoftenedCopyAroundTheBrightSpotAndOnlyThere) {
    XboxHighDynamicRange bloom;
    ASSERT_EQ(bloom.setup(128, 128, 1, 21), 1);
    loadAndRegister();
    spotFrame(0xFF000000);
    device_->beginScene();
    EXPECT_EQ(bloom.execute(), 1);
    device_->endScene();
    EXPECT_TRUE(nearRgb(pixel(15, 5), {255, 255, 255, 0}));
    // Beside the spot the bloom spreads light (a texel of 128 is a quarter of a pixel here);
    // away from it and at its mirror image, none.
    EXPECT_GT(pixel(18, 5).g, 40);
    EXPECT_GT(pixel(16, 8).g, 20);
    for (const auto& [x, y] : {std::pair{22, 5}, {10, 5}, {16, 12}, {16, 25}, {2, 28}})
        EXPECT_TRUE(nearRgb(pixel(x, y), {0, 0, 0, 0}, 6)) << x << ", " << y;
}

TEST_F(FilterDraw, TheBloomSkipsASplitViewAndItsDebugFormReplacesTheFrame) {
    XboxHighDynamicRange bloom;
    ASSERT_EQ(bloom.setup(128, 128, 1, 21), 1);
    loadAndRegister();
    const struct {
        const char* name;
        int viewportWidth;
        bool debug;
        int background; // grey level afterwards, of 0x40 drawn
    } cases[] = {{"additive", int(kSize), false, 0x80},
                 {"split view", int(kSize / 2), false, 0x40},
                 {"debug", int(kSize), true, 0x40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera->viewport.width = c.viewportWidth;
        bloom.debug = c.debug;
        spotFrame(0xFF404040);
        device_->beginScene();
        bloom.execute();
        device_->endScene();
        EXPECT_TRUE(nearRgb(pixel(2, 28), {c.background, c.background, c.background, 0}, 8));
    }
    camera->viewport.width = int(kSize);
}

TEST_F(FilterDraw, TheBloomsFormatKeyPicksSixteenBitTextures) {
    content->addText("mat\\bloom.dxm", "[FilterStream]\nfilterAlgorithm = HDR\nhdrTextureFormat = 1\n"
                                       "hdrBufferSize = 32\nhdrNumPasses = 2\nhdrAlphaScale = -1\n");
    const int row = content->loadMaterial("mat\\bloom");
    XboxSurfaceMaterial* m = content->material(row);
    ASSERT_NE(m, nullptr);
    ASSERT_GT(m->filterStreamCount, 0);
    auto* bloom = dynamic_cast<XboxHighDynamicRange*>(m->filterStreams[0]->algorithm.get());
    ASSERT_NE(bloom, nullptr);
    ASSERT_TRUE(bloom->bloomTexture);
    EXPECT_EQ(bloom->bloomTexture->format(), Format::R5G6B5);
    ASSERT_NE(bloom->filter, nullptr);
    EXPECT_EQ(bloom->filter->textureCount, 2);
    EXPECT_EQ(bloom->filter->texture(1)->format(), Format::R5G6B5);
    EXPECT_EQ(bloom->filter->texture(1)->width(), 32u);
    EXPECT_EQ(bloom->alphaScale, 1.0f) << "a scale of 0 or below is not taken";
}

TEST_F(FilterDraw, ClearingFrameAlphaClearsTheTargetUnlessSwitchedOff) {
    XboxClearFrameAlpha c;
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        XboxClearFrameAlpha::clearEnabled = on;
        device_->beginScene();
        clear(0xFF808080);
        EXPECT_EQ(c.execute(), 1);
        device_->endScene();
        EXPECT_EQ(pixel(3, 3).g, on ? 0 : 0x80);
    }
}

} // namespace
} // namespace pc
