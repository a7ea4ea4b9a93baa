// A movie's shapes drawn through the device as the player queues them: the strips of each
// record, queued on its material and drawn by the material's entry, cover the pixels that
// FreeType's rasterisation of the source outline covers, away from the edges.
#include "engine/pc/shader_registers.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_icon.h"
#include "tools/flash_build/tests/flash_reference.h"

#include <gtest/gtest.h>

namespace {

using namespace flashtest;
using platform::test::Bgra;

class FlashDeviceDraw : public pc::test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        // One interface unit to the pixel.
        pc::DisplayState& d = pc::displayState();
        d.displayWidth = d.displayHeight = int(kSize);
        d.uiScaleX = d.uiScaleY = 1.0f;
    }

    // The shape at character 1 drawn at the matrix in the colour, in a frame of its own.
    void drawShape(Movie& m, const engine::Matrix4& at, ui::SWFRgba colour) {
        m.movie.createMaterialGeometry();
        auto* shape = static_cast<ui::SWFTagDefineShape3*>(m.movie.tags.at(0));
        const ui::SWFDrawContext context{&m.manager, &m.movie.materials, false, 0, nullptr};
        for (auto& r : shape->shape.records)
            EXPECT_EQ(r.draw(context, at, colour, -1), 1);
        // What the interface's material passes set: no culling, a full colour scale.
        cache->applyRenderStateNow(platform::rs::CullMode, std::uint32_t(platform::Cull::None));
        const float white[4] = {1, 1, 1, 1};
        pc::vertexShaderConstants().setRegisters(pc::reg::ColourScale, white, 1);
        ASSERT_EQ(target->beginScene(), 1);
        for (int i = 0; i < m.movie.materials.slotCount(); ++i)
            m.movie.materials.getAt(i)->entry->draw();
        ASSERT_EQ(target->renderQueue(), 1);
    }
    bool lit(int x, int y) {
        const Bgra p = pixel(x, y);
        return p.r > 128;
    }
};

TEST_F(FlashDeviceDraw, ShapeStripsCoverTheOutlinesPixels) {
    struct Case {
        const char* name;
        const char* outline;
    };
    const Case cases[] = {
        {"concave", "move 1 1\nline 15 1\nline 15 5\nline 5 5\nline 5 15\nline 1 15\nclose\n"},
        {"ring", "move 1 1\nline 15 1\nline 15 15\nline 1 15\nclose\nmove 5 5\nline 11 5\nline 11 11\nline 5 "
                 "11\nclose\n"},
        {"curved", "move 2 8\ncurve 2 2 8 2\ncurve 14 2 14 8\ncurve 14 14 8 14\ncurve 2 14 2 8\n"},
    };
    FreeType ft;
    for (const Case& c : cases) {
        Movie m(std::string("shape s\n  fill 255 0 0 255\n") + c.outline + "end\n");
        ASSERT_NE(m.movie.graphics.geometry, nullptr);
        // Twice the size, moved by a pixel and a half: the placement's matrix applies.
        ui::SWFMatrix at;
        at.scaleX = at.scaleY = 2;
        at.tx = 30;
        at.ty = 30;
        drawShape(m, at.toMatrix4(), {255, 0, 0, 255});
        const Coverage reference =
            rasterise(ft.lib, int(kSize), m.source.shapes[0].regions[0].steps, 2, 1.5, 1.5, true);
        expectSameInside(
            reference, int(kSize), [&](int x, int y) { return lit(x, y); }, c.name);
    }
}

TEST_F(FlashDeviceDraw, AlphaZeroDrawsNothingAndTheColourReachesThePixels) {
    Movie m("shape s\n  fill 255 0 0 255\n  move 0 0\n  line 32 0\n  line 32 32\n  line 0 32\nend\n");
    drawShape(m, engine::IdentityMatrix4, {0, 255, 0, 255});
    EXPECT_TRUE(platform::test::near(pixel(16, 16), Bgra{0, 255, 0, 255}, 4));
    drawShape(m, engine::IdentityMatrix4, {255, 255, 255, 0});
    EXPECT_TRUE(platform::test::near(pixel(16, 16), Bgra{0, 0, 0, 255}, 4));
}

} // namespace
