// Icons drawn headless through their material and read back: an image icon and a text icon
// where their transforms put them, the colour as texture factor, and the depth state an icon
// draw leaves behind.
#include "engine/pc/display_mode.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_icon.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/icon.h"

#include <gtest/gtest.h>

#include <limits>

namespace pc {
namespace {

using namespace platform;
using platform::test::Bgra;
using platform::test::nearRgb;

// Quadrants of the icon texture: red, green / blue, white.
constexpr std::uint32_t kQuadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
const Bgra kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

MaterialPassDesc iconPass() {
    MaterialPassDesc p;
    p.vertexShaderName = "icon.xvu"; // none: the fixed-function transforms draw the icon
    p.pixelShaderName = "default.xpu";
    p.textureMaps = {{"icontex", 0, 0}};
    for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter, engine::SamplerMipFilter})
        p.samplers[0][std::size_t(k)] = 0; // point sampling: sharp quadrant edges
    p.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] = std::uint32_t(Cull::None);
    p.renderStates[std::size_t(engine::renderStateKeyIndex("FOGENABLE"))] = 0;
    return p;
}

// Glyphs 'A' and 'B' are the red and the green quadrant, 160 x 240 screen units each.
class QuadrantFont : public engine::TextIconFont {
public:
    const char* name() const override { return "quadrants"; }
    float getTextWidth(const char*, int length) override { return 160.0f * float(length); }
    float getTextHeight(const char*, int) override { return 240.0f; }
    Glyph glyph(unsigned char c) const override {
        Glyph g;
        g.width = 160;
        g.height = 240;
        g.u0 = c == 'B' ? 0.5f : 0.0f;
        g.u1 = g.u0 + 0.5f;
        g.v0 = 0;
        g.v1 = 0.5f;
        return g;
    }
    float extraSpacing() const override { return 0; }
    float kerning(unsigned char, unsigned char) const override { return 0; }
};

class IconDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        MaterialFileDesc m;
        m.passes = {iconPass()};
        content->addMaterial("UI\\Tex\\iconmat.dxm", m);
        content->addMaterial("Font\\fontmat.dxm", m);
        const auto quadrants =
            test::argbTexture(2, 2, [](std::uint32_t x, std::uint32_t y) { return kQuadrants[y * 2 + x]; });
        // Textures resolve under their material's folder.
        content->add({{"UI\\Tex\\icontex.dxt", quadrants},
                      {"Font\\icontex.dxt", quadrants},
                      {"shaders\\default.xpu", {0, 0, 0, 0}}});
        content->tables.materials.add("UI\\Tex\\iconmat", nullptr);
        content->tables.materials.add("Font\\fontmat", nullptr);
    }

    engine::IconPlacement centred(float w, float h) {
        engine::IconPlacement p;
        p.x = 320;
        p.y = 240;
        p.width = w;
        p.height = h;
        p.horizontalAlignment = p.verticalAlignment = engine::AlignCentre;
        return p;
    }
    // One frame with the icons drawn.
    template <class Draw> void frameWith(Draw draw) {
        ASSERT_EQ(target->beginScene(), 1);
        draw();
        ASSERT_EQ(target->renderQueue(), 1);
    }

    test::TraceCollector quiet{"Shader"};
};

TEST_F(IconDraw, AnImageIconCoversItsPlacementWithItsTexture) {
    engine::DynamicImageIcon icon;
    ASSERT_EQ(icon.create("iconmat", centred(320, 240)), 1);
    loadAndRegister();
    frameWith([&] { icon.render(); });
    // The icon spans pixels 8 to 24 of the 32 x 32 target.
    EXPECT_TRUE(nearRgb(pixel(10, 10), kRed));
    EXPECT_TRUE(nearRgb(pixel(21, 10), kGreen));
    EXPECT_TRUE(nearRgb(pixel(10, 21), kBlue));
    EXPECT_TRUE(nearRgb(pixel(21, 21), kWhite));
    EXPECT_TRUE(nearRgb(pixel(4, 16), kBlack));
    EXPECT_TRUE(nearRgb(pixel(27, 16), kBlack));
    EXPECT_TRUE(nearRgb(pixel(16, 4), kBlack));
}

TEST_F(IconDraw, TransformsMoveTurnAndTintTheIcon) {
    engine::DynamicImageIcon icon;
    ASSERT_EQ(icon.create("iconmat", centred(320, 240)), 1);
    loadAndRegister();
    // Half a turn about the centre, half the size, moved to the left quarter, half grey.
    icon.setRotation(3.14159265f);
    icon.setScale(0.5f);
    icon.setPosition(160, 240);
    icon.setColour(0xFF808080);
    frameWith([&] { icon.render(); });
    // Now pixels 4 to 12 across and 12 to 20 down, white in the top left.
    EXPECT_TRUE(nearRgb(pixel(5, 13), Bgra{128, 128, 128, 255}, 4));
    EXPECT_TRUE(nearRgb(pixel(10, 13), Bgra{128, 0, 0, 255}, 4));
    EXPECT_TRUE(nearRgb(pixel(5, 18), Bgra{0, 128, 0, 255}, 4));
    EXPECT_TRUE(nearRgb(pixel(10, 18), Bgra{0, 0, 128, 255}, 4));
    EXPECT_TRUE(nearRgb(pixel(16, 16), kBlack));
    auto* item = dynamic_cast<XboxIconVSDataItem*>(icon.transformItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->lastTextureFactor(), 0xFF808080u);
}

TEST_F(IconDraw, ATextIconLaysItsGlyphsOutAroundItsPosition) {
    QuadrantFont font;
    engine::TextIconData data(8);
    data.font = &font;
    data.x = 320;
    data.y = 240;
    data.horizontalAlignment = data.verticalAlignment = engine::AlignCentre;
    engine::DynamicTextIcon text;
    ASSERT_EQ(text.createText("fontmat", data, 8, false), 1);
    text.setText("AB");
    loadAndRegister();
    frameWith([&] { text.render(); });
    // "AB" is 320 x 240 units around the centre: red then green.
    EXPECT_TRUE(nearRgb(pixel(10, 16), kRed));
    EXPECT_TRUE(nearRgb(pixel(21, 16), kGreen));
    EXPECT_TRUE(nearRgb(pixel(4, 16), kBlack));

    // The text's own position places it when its layout is applied again.
    text.text()->y = 120;
    text.setText("BA");
    frameWith([&] { text.render(); });
    EXPECT_TRUE(nearRgb(pixel(10, 4), kGreen));
    EXPECT_TRUE(nearRgb(pixel(21, 4), kRed));
    EXPECT_TRUE(nearRgb(pixel(16, 24), kBlack));
}

// Drawn by the inked part of each cell alone, a text gives the picture its whole cells give:
// filtered, blended over a background, magnified by 1.6 and off the pixel grid.
TEST_F(IconDraw, ATextDrawnByItsGlyphsInkBoxesLooksAsItsWholeCellsDo) {
    MaterialPassDesc pass = iconPass();
    pass.textureMaps = {{"inktex", 0, 0}};
    for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter})
        pass.samplers[0][std::size_t(k)] = 2; // linear
    pass.samplers[0][std::size_t(engine::SamplerMipFilter)] = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ALPHABLENDENABLE"))] = 1;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("SRCBLEND"))] = 5;  // source alpha
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("DESTBLEND"))] = 6; // its inverse
    MaterialFileDesc m;
    m.passes = {pass};
    content->addMaterial("Font\\inkmat.dxm", m);
    // An 8 x 8 cell, white, inked at texels 3..5 x 2..6 in steps of alpha.
    content->add({{"Font\\inktex.dxt", test::argbTexture(8, 8, [](std::uint32_t x, std::uint32_t y) {
                       const bool ink = x >= 3 && x < 5 && y >= 2 && y < 6;
                       return ink ? (0x60u + 0x10u * (x + y)) << 24 | 0xFF8020u : 0x00FFFFFFu;
                   })}});
    content->tables.materials.add("Font\\inkmat", nullptr);
    struct InkFont : QuadrantFont {
        float getTextWidth(const char*, int length) override { return 256.0f * float(length); }
        float getTextHeight(const char*, int) override { return 192.0f; }
        Glyph glyph(unsigned char) const override {
            Glyph g;
            g.width = 256; // 8 texels over 12.8 pixels
            g.height = 192;
            if (trimmed) // half a texel out from the ink
                g.inkLeft = 2.5f / 8, g.inkTop = 1.5f / 8, g.inkRight = 5.5f / 8, g.inkBottom = 6.5f / 8;
            return g;
        }
        bool trimmed = false;
    } font;
    engine::TextIconData data(4);
    data.font = &font;
    data.x = 327; // a third of a pixel off the grid
    data.y = 243;
    data.horizontalAlignment = data.verticalAlignment = engine::AlignCentre;
    engine::DynamicTextIcon text;
    ASSERT_EQ(text.createText("inkmat", data, 4, false), 1);
    text.setText("AA");
    loadAndRegister();
    target->clearColour = 0xFF304050;
    const auto picture = [&] {
        std::vector<Bgra> out;
        frameWith([&] { text.render(); });
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x)
                out.push_back(pixel(x, y));
        return out;
    };
    const std::vector<Bgra> whole = picture();
    font.trimmed = true;
    text.setText("AA"); // laid out again, with the ink boxes
    const std::vector<Bgra> inked = picture();
    int shown = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(nearRgb(inked[i], whole[i], 1));
        shown += !nearRgb(whole[i], Bgra{0x50, 0x40, 0x30, 255}, 2);
    }
    // Both glyphs' ink is on the picture: a few pixels each, not the whole cells.
    EXPECT_GE(shown, 8);
    EXPECT_LT(shown, 2 * 13 * 13);
}

TEST_F(IconDraw, TheDrawLeavesTheDepthStateAsItFoundIt) {
    engine::DynamicImageIcon icon;
    ASSERT_EQ(icon.create("iconmat", centred(320, 240)), 1);
    loadAndRegister();
    icon.setColour(0xFF00FF00);
    for (std::uint32_t depth : {1u, 0u}) {
        cache->applyRenderStateNow(rs::ZEnable, depth);
        frameWith([&] { icon.render(); });
        cache->setRenderState(rs::ZEnable, depth);
        EXPECT_EQ(cache->renderState(rs::ZEnable).wanted, depth);
        icon.geometryItem()->draw();
        EXPECT_EQ(cache->renderState(rs::ZEnable).wanted, depth) << "not the texture factor";
        EXPECT_EQ(cache->renderState(rs::TextureFactor).applied, 0xFF00FF00u);
    }
}

TEST_F(IconDraw, TheTextureFactorAndProjectionFollowTheItemAndTheDisplay) {
    XboxIconVSDataItem item;
    const float white[4] = {1, 1, 1, 1};
    vertexShaderConstants().setRegisters(reg::ColourScale, white, 1);
    item.draw();
    EXPECT_EQ(item.lastTextureFactor(), 0xFFFFFFFFu);
    const float scales[4] = {0.5f, 1, 1, 1};
    item.setColor(0x80FF40FF, scales);
    item.draw();
    EXPECT_EQ(item.lastTextureFactor(), 0x807F40FFu);
    EXPECT_EQ(cache->renderState(rs::TextureFactor).applied, 0x807F40FFu);

    EXPECT_EQ(item.projectionWidth(), int(kSize));
    displayState().displayWidth = 64;
    item.draw();
    EXPECT_EQ(item.projectionWidth(), 64);
}

TEST_F(IconDraw, ARangeDrawShowsItsStripAndKeepsTheDepthState) {
    XboxIconVSDataItem transform;
    XboxIconGeometryDataItem strip;
    strip.create(4, engine::IconGeometryDataItem::TriangleStrip);
    strip.lockVertices();
    const float corners[4][2] = {{0, 240}, {0, 0}, {320, 240}, {320, 0}}; // the top-left quarter
    for (int i = 0; i < 4; ++i) {
        engine::IconVertex v;
        v.x = corners[i][0];
        v.y = corners[i][1];
        v.z = 0.5f;
        v.flags = engine::IconVertex::WritePosition;
        strip.setVertex(i, v);
    }
    strip.unlockVertices();
    const float white[4] = {1, 1, 1, 1};
    vertexShaderConstants().setRegisters(reg::ColourScale, white, 1);
    const float scales[4] = {1, 1, 1, 1};
    transform.setColor(0xFF00FF00, scales);
    transform.setTransform(engine::IdentityMatrix4); // interface units onto the target
    cache->applyRenderStateNow(rs::ZEnable, 1);
    engine::TextureMap* white1 = engine::createTextureMap(false);
    const std::uint8_t texel[4] = {255, 255, 255, 255};
    ASSERT_EQ(white1->createFromPixels(texel, 1, 1, 4, engine::Source8888, 0), 1);
    ASSERT_EQ(target->beginScene(), 1);
    dynamic_cast<XboxTextureMap*>(white1)->bindToStage(0);
    transform.draw();
    strip.drawRange(0, 4);
    strip.drawRange(2, 10); // past the vertices: nothing
    ASSERT_EQ(target->renderQueue(), 1);
    device_->setTexture(0, nullptr);
    white1->release();
    EXPECT_EQ(cache->renderState(rs::ZEnable).wanted, 1u);
    EXPECT_TRUE(nearRgb(pixel(4, 4), kGreen));
    EXPECT_TRUE(nearRgb(pixel(12, 12), kGreen));
    EXPECT_TRUE(nearRgb(pixel(20, 4), kBlack));
    EXPECT_TRUE(nearRgb(pixel(4, 20), kBlack));

    // Without a texture the colour alone fills the strip.
    transform.setColor(0xFFFF0000, scales);
    ASSERT_EQ(target->beginScene(), 1);
    transform.draw();
    strip.drawRange(0, 4);
    ASSERT_EQ(target->renderQueue(), 1);
    EXPECT_TRUE(nearRgb(pixel(4, 4), kRed));
    EXPECT_TRUE(nearRgb(pixel(20, 20), kBlack));
}

TEST_F(IconDraw, AQuadListItemHoldsSixVerticesForFourAndDrawsTwoTriangles) {
    XboxIconGeometryDataItem item;
    EXPECT_GE(item.create(4, engine::IconGeometryDataItem::QuadList), 0);
    EXPECT_EQ(item.vertices().size(), 6u);
    EXPECT_EQ(item.triangleCount(), 2);
    ASSERT_NE(item.vertexBuffer(), nullptr);
    EXPECT_EQ(item.vertexBuffer()->size(), 6u * 20u);
}

// A split screen's player's half, the fallback of an unusable area, and an icon placed inside an
// area keeping it after the area is gone.
TEST(InterfaceAreas, ASplitPlayersHalfAndAnUnusableAreaFallsBackToTheDisplays) {
    DisplayState& d = displayState();
    const DisplayState saved = d;
    d.uiScaleX = 1.6f;
    d.uiScaleY = 1.6f;
    const struct {
        int player;
        bool leftAndRight;
        float sx, sy, ox, oy;
    } halves[] = {{1, false, 1.6f, 0.8f, 0, 0},
                  {2, false, 1.6f, 0.8f, 0, 384},
                  {1, true, 0.8f, 1.6f, 0, 0},
                  {2, true, 0.8f, 1.6f, 512, 0}};
    for (const auto& h : halves) {
        const InterfaceArea a = splitInterfaceArea(h.player, h.leftAndRight);
        EXPECT_FLOAT_EQ(a.scaleX, h.sx);
        EXPECT_FLOAT_EQ(a.scaleY, h.sy);
        EXPECT_FLOAT_EQ(a.offsetX, h.ox);
        EXPECT_FLOAT_EQ(a.offsetY, h.oy);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const InterfaceArea bad : {InterfaceArea{nan, 1, 0, 0}, InterfaceArea{1, 0, 0, 0},
                                    InterfaceArea{1, 1, std::numeric_limits<float>::infinity(), 0}}) {
        const InterfaceArea good{2, 2, 10, 10};
        setInterfaceArea(&good);
        setInterfaceArea(&bad);
        EXPECT_FLOAT_EQ(interfaceArea().scaleX, 1.6f);
        EXPECT_FLOAT_EQ(interfaceArea().offsetX, 0.0f);
    }
    // An icon placed inside an area keeps it.
    const InterfaceArea right = splitInterfaceArea(2, true);
    setInterfaceArea(&right);
    XboxIconVSDataItem item;
    engine::Matrix4 m = engine::IdentityMatrix4;
    m.m[3][0] = 100;
    m.m[3][1] = 50;
    item.setTransform(m);
    setInterfaceArea(nullptr);
    EXPECT_FLOAT_EQ(item.transform.m[3][0], 100 * 0.8f + 512);
    EXPECT_FLOAT_EQ(item.transform.m[3][1], 50 * 1.6f);
    d = saved;
}

} // namespace
} // namespace pc
