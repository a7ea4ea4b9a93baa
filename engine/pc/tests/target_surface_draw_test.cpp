// A prologue that draws into a render texture of its own, frame after frame: the texture's
// framebuffer is made once and bound again each frame, not made anew.
#include "engine/pc/tests/scene_draw_fixture.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

using namespace platform;
using platform::test::Bgra;
using platform::test::nearRgb;

using TargetSurfaceDraw = test::SceneDraw;

TEST_F(TargetSurfaceDraw, AProloguesTargetKeepsOneFramebufferFromFrameToFrame) {
    const struct {
        const char* name;
        const char* depth; // the prologue's own depth surface, or none
    } cases[] = {{"with a depth surface of its own", "&keptDepth"}, {"drawing into the view's depth", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrologueSettings p;
        p.renderTargetLocation = std::string("&kept") + (c.depth[0] ? "1" : "2");
        p.zBufferLocation = c.depth;
        p.renderTargetWidth = p.renderTargetHeight = 16;
        p.clearZBeforeUse = c.depth[0] ? 1 : 0;
        p.clearColor[0] = 255;
        p.clearColor[3] = 255;
        MaterialFileDesc m;
        m.prologue = p;
        m.passes = {MaterialPassDesc{}};
        const std::string name = std::string("mat\\kept") + (c.depth[0] ? "1" : "2");
        content->addMaterial(name + ".dxm", m);
        const int row = content->loadMaterial(name.c_str());
        auto* prologue = dynamic_cast<XboxRenderPrologue*>(content->material(row)->prologue.get());
        ASSERT_NE(prologue, nullptr);
        Texture* texture = content->pcTables.renderTextures.texture(prologue->targetIndex);
        ASSERT_NE(texture, nullptr);
        RefPtr<Surface> back = device_->getRenderTarget(0), depth = device_->getDepthStencilSurface();
        // Each frame the target, then the back buffer again, as the passes leave it.
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            device_->beginScene();
            const DeviceCounts before = device_->counts();
            prologue->draw();
            device_->setRenderTarget(0, back.get());
            device_->setDepthStencilSurface(depth.get());
            clear(0xFF000000);
            const DeviceCounts sent = device_->counts() - before;
            device_->endScene();
            EXPECT_EQ(sent.framebufferChanges, 2u);
            if (frame > 0) {
                EXPECT_EQ(sent.framebuffersMade, 0u) << "the first frame's are kept";
            }
        }
        RefPtr<Surface> texels = texture->getSurfaceLevel(0);
        EXPECT_TRUE(nearRgb(pixel(8, 8, texels.get()), Bgra{0, 0, 255, 255}));
    }
}

} // namespace
} // namespace pc
