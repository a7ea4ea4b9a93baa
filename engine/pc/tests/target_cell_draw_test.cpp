// Prologues that share one render texture through cells of it: each clears and draws only its
// own cell, without a depth surface, and the texture stays one framebuffer whichever cell draws.
#include "engine/pc/tests/scene_draw_fixture.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

using namespace platform;
using platform::test::Bgra;
using platform::test::nearRgb;

class TargetCellDraw : public test::SceneDraw {
protected:
    XboxRenderPrologue* cellMaterial(const char* name, std::int32_t left, std::int32_t width,
                                     std::uint8_t red, std::uint8_t blue) {
        PrologueSettings p;
        p.renderTargetLocation = "&cells";
        p.renderTargetWidth = 32;
        p.renderTargetHeight = 16;
        p.renderTargetCellLeft = left;
        p.renderTargetCellTop = 0;
        p.renderTargetCellWidth = width;
        p.renderTargetCellHeight = 16;
        p.clearZBeforeUse = 0;
        p.clearColor[0] = red;
        p.clearColor[2] = blue;
        p.clearColor[3] = 255;
        MaterialFileDesc m;
        m.prologue = p;
        m.passes = {MaterialPassDesc{}};
        content->addMaterial(std::string("mat\\") + name + ".dxm", m);
        const int row = content->loadMaterial((std::string("mat\\") + name).c_str());
        return dynamic_cast<XboxRenderPrologue*>(content->material(row)->prologue.get());
    }
};

TEST_F(TargetCellDraw, EachCellClearsAndDrawsOnlyItselfInOneFramebuffer) {
    XboxRenderPrologue* left = cellMaterial("left", 0, 16, 255, 0);
    XboxRenderPrologue* right = cellMaterial("right", 16, 16, 0, 255);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->targetIndex, right->targetIndex) << "one texture";
    EXPECT_EQ(right->cell[0], 16u);
    EXPECT_EQ(right->cell[2], 16u);
    Texture* cells = content->pcTables.renderTextures.texture(left->targetIndex);
    ASSERT_NE(cells, nullptr);
    const Bgra red{0, 0, 255, 255}, blue{255, 0, 0, 255};
    RefPtr<Surface> back = device_->getRenderTarget(0), depth = device_->getDepthStencilSurface();

    // Two frames, each both cells and then the back buffer: the texture is one framebuffer,
    // made once and kept while its prologues live.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        device_->beginScene();
        const DeviceCounts before = device_->counts();
        left->draw();
        EXPECT_FALSE(device_->getDepthStencilSurface()) << "a cell draws without the view's depth";
        EXPECT_EQ(cache->targetCell().x, 0u);
        EXPECT_EQ(cache->targetCell().width, 16u);
        right->draw();
        EXPECT_EQ(device_->getViewport().x, 16u) << "the passes draw into the cell";
        EXPECT_EQ(device_->getViewport().width, 16u);
        EXPECT_EQ(cache->targetCell().x, 16u);
        device_->setRenderTarget(0, back.get());
        device_->setDepthStencilSurface(depth.get());
        clear(0xFF000000);
        const DeviceCounts sent = device_->counts() - before;
        device_->endScene();
        EXPECT_EQ(sent.clears, 3u);
        EXPECT_EQ(sent.clearedPixels, 32u * 16u + kSize * kSize) << "each cell's clear covers the cell";
        EXPECT_EQ(sent.framebufferChanges, 2u) << "the second cell keeps the framebuffer";
        if (frame == 1) {
            EXPECT_EQ(sent.framebuffersMade, 0u) << "the first frame's are kept";
        }
    }
    RefPtr<Surface> texels = cells->getSurfaceLevel(0);
    EXPECT_TRUE(nearRgb(pixel(4, 8, texels.get()), red));
    EXPECT_TRUE(nearRgb(pixel(15, 2, texels.get()), red));
    EXPECT_TRUE(nearRgb(pixel(16, 2, texels.get()), blue));
    EXPECT_TRUE(nearRgb(pixel(28, 12, texels.get()), blue));

    // The left cell again, now cleared blue by a third material of the same cell: the right
    // one keeps what it had.
    XboxRenderPrologue* again = cellMaterial("again", 0, 16, 0, 255);
    ASSERT_NE(again, nullptr);
    device_->beginScene();
    again->draw();
    device_->endScene();
    EXPECT_TRUE(nearRgb(pixel(4, 8, texels.get()), blue));
    EXPECT_TRUE(nearRgb(pixel(28, 12, texels.get()), blue));
}

TEST_F(TargetCellDraw, ACellOutsideItsTargetIsTheWholeTarget) {
    const struct {
        const char* name;
        std::int32_t left, width;
        std::uint32_t cellWidth; // 0: the whole target
    } cases[] = {{"inside", 8, 16, 16},   {"at the edge", 16, 16, 16}, {"past the edge", 17, 16, 0},
                 {"negative", -1, 16, 0}, {"empty", 0, 0, 0},          {"huge", 0, 0x7FFFFFFF, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XboxRenderPrologue* p = cellMaterial(c.name, c.left, c.width, 255, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->cell[2], c.cellWidth);
        device_->beginScene();
        p->draw();
        device_->endScene();
        EXPECT_EQ(device_->getViewport().width, c.cellWidth ? c.cellWidth : 32u);
        EXPECT_EQ(cache->targetCell().width, c.cellWidth);
    }
}

} // namespace
} // namespace pc
