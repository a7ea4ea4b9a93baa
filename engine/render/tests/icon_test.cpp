#include "engine/render/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <string>

namespace {

using engine::DynamicImageIcon;
using engine::DynamicTextIcon;
using engine::IconPlacement;
using engine::TextIconData;

// Where the item's transform puts a vertex of the icon.
std::pair<float, float> placed(const engine::IconVSDataItem& item, float x, float y) {
    const auto& m = item.transform.m;
    return {x * m[0][0] + y * m[1][0] + 0.5f * m[2][0] + m[3][0],
            x * m[0][1] + y * m[1][1] + 0.5f * m[2][1] + m[3][1]};
}

struct Box {
    float left, top, right, bottom;
};

// The screen box of the first quad of the icon.
Box screenBox(const engine::Icon& icon) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (int i = 0; i < 6; ++i) {
        const auto& v = icon.geometryItem()->vertices()[std::size_t(i)];
        const auto [x, y] = placed(*icon.transformItem(), v.x, v.y);
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    }
    return b;
}

IconPlacement placement(float x, float y, int horizontal, int vertical) {
    IconPlacement p;
    p.x = x;
    p.y = y;
    p.width = 100;
    p.height = 50;
    p.horizontalAlignment = horizontal;
    p.verticalAlignment = vertical;
    p.anchorX = 10;
    p.anchorY = -5;
    return p;
}

TEST(ImageIcon, AlignmentsPlaceTheQuadAroundItsPosition) {
    const struct {
        int horizontal, vertical;
        Box expected;
    } cases[] = {
        {1, 1, {270, 215, 370, 265}}, // centred on (320, 240)
        {0, 0, {320, 240, 420, 290}}, // top-left corner there
        {2, 2, {220, 190, 320, 240}}, // bottom-right corner there
        {3, 3, {280, 210, 380, 260}}, // the custom anchor shifts the centre
        {0, 2, {320, 190, 420, 240}},
    };
    for (const auto& c : cases) {
        DynamicImageIcon icon;
        ASSERT_EQ(icon.create("icon", placement(320, 240, c.horizontal, c.vertical)), 1);
        icon.render();
        const Box b = screenBox(icon);
        SCOPED_TRACE(std::to_string(c.horizontal) + "," + std::to_string(c.vertical));
        EXPECT_FLOAT_EQ(b.left, c.expected.left);
        EXPECT_FLOAT_EQ(b.top, c.expected.top);
        EXPECT_FLOAT_EQ(b.right, c.expected.right);
        EXPECT_FLOAT_EQ(b.bottom, c.expected.bottom);
    }
}

TEST(ImageIcon, VerticesCarryThePlacementsTextureRectangle) {
    IconPlacement p = placement(0, 0, 1, 1);
    p.uLeft = 0.25f;
    p.vTop = 0.5f;
    p.uRight = 0.75f;
    p.vBottom = 1.0f;
    DynamicImageIcon icon;
    icon.create("icon", p);
    const auto& v = icon.geometryItem()->vertices();
    ASSERT_EQ(v.size(), 6u); // four vertices make a quad list of six
    EXPECT_EQ(icon.geometryItem()->triangleCount(), 2);
    const float expected[6][4] = {{-50, 25, 0.25f, 1.0f},  {-50, -25, 0.25f, 0.5f}, {50, 25, 0.75f, 1.0f},
                                  {-50, -25, 0.25f, 0.5f}, {50, 25, 0.75f, 1.0f},   {50, -25, 0.75f, 0.5f}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].z, 0.5f);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].u, expected[i][2]);
        EXPECT_FLOAT_EQ(v[std::size_t(i)].v, expected[i][3]);
    }
}

TEST(ImageIcon, RotationTurnsAboutThePositionOnlyWhenCentred) {
    const float quarter = 1.5707964f;
    {
        DynamicImageIcon centred;
        centred.create("icon", placement(320, 240, 1, 1));
        centred.setRotation(quarter);
        centred.render();
        const Box b = screenBox(centred);
        // A quarter turn swaps the sides about (320, 240).
        EXPECT_NEAR(b.left, 295, 0.5f);
        EXPECT_NEAR(b.right, 345, 0.5f);
        EXPECT_NEAR(b.top, 190, 0.5f);
        EXPECT_NEAR(b.bottom, 290, 0.5f);
    }
    {
        DynamicImageIcon corner;
        corner.create("icon", placement(320, 240, 0, 0));
        corner.setRotation(quarter);
        corner.render();
        const Box b = screenBox(corner);
        // The anchor (50, 25) turns to (-25, 50): the centre moves to (295, 290).
        EXPECT_NEAR((b.left + b.right) * 0.5f, 295, 0.5f);
        EXPECT_NEAR((b.top + b.bottom) * 0.5f, 290, 0.5f);
        EXPECT_NEAR(b.right - b.left, 50, 0.5f);
    }
}

TEST(ImageIcon, SettersOnlyMarkAndTheNextRenderRebuilds) {
    DynamicImageIcon icon;
    icon.create("icon", placement(100, 100, 0, 0));
    icon.render();
    IconPlacement moved = placement(200, 50, 0, 0);
    moved.width = 10;
    icon.setPlacement(moved);
    icon.setColour(0x80FF0000);
    EXPECT_EQ(icon.transformItem()->colour, 0xFFFFFFFFu);
    icon.render();
    EXPECT_EQ(icon.dirty, 0);
    EXPECT_EQ(icon.transformItem()->colour, 0x80FF0000u);
    const Box b = screenBox(icon);
    EXPECT_FLOAT_EQ(b.left, 200);
    EXPECT_FLOAT_EQ(b.right, 210);
    EXPECT_FLOAT_EQ(b.top, 50);

    icon.visible = 0;
    icon.setPosition(0, 0);
    icon.render();
    EXPECT_NE(icon.dirty, 0); // an invisible icon does nothing
}

// Glyphs as wide as their code's last digit plus one, 10 high; kerning only for "AV".
class TestFont : public engine::TextIconFont {
public:
    const char* name() const override { return "testfont"; }
    float getTextWidth(const char* text, int length) override {
        ++widthCalls;
        float w = 0;
        for (int i = 0; i < length; ++i) {
            w += glyph(static_cast<unsigned char>(text[i])).width;
            if (i + 1 < length)
                w += 1.0f +
                     kerning(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
        }
        return w;
    }
    float getTextHeight(const char*, int) override { return 10; }
    Glyph glyph(unsigned char c) const override {
        Glyph g;
        g.width = float(c % 10 + 1);
        g.height = 10;
        g.u0 = float(c) / 256.0f;
        g.u1 = float(c + 1) / 256.0f;
        g.leftBearing = 0.25f;
        g.rightBearing = 0.25f;
        return g;
    }
    float extraSpacing() const override { return 0.5f; }
    float kerning(unsigned char a, unsigned char b) const override {
        return a == 'A' && b == 'V' ? -2.0f : 0.0f;
    }
    int widthCalls = 0;
};

TEST(TextIcon, GlyphsAdvanceByWidthBearingsSpacingAndKerning) {
    TestFont font;
    TextIconData data(8);
    data.font = &font;
    data.horizontalAlignment = data.verticalAlignment = engine::AlignCentre;
    DynamicTextIcon icon;
    ASSERT_EQ(icon.createText("font", data, 8, false), 1);
    icon.setText("AVA");
    icon.render();
    // 'A' is 65 % 10 + 1 = 6 wide, 'V' 86 % 10 + 1 = 7; spacing 1, and -2 for "AV".
    const float total = 6 + 1 - 2 + 7 + 1 + 6;
    const auto& v = icon.geometryItem()->vertices();
    EXPECT_EQ(icon.geometryItem()->vertexCount(), 12);
    const float lefts[3] = {-total / 2, -total / 2 + 6 - 1, -total / 2 + 6 - 1 + 7 + 1};
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_FLOAT_EQ(v[std::size_t(g * 6 + 1)].x, lefts[g]);
        EXPECT_FLOAT_EQ(v[std::size_t(g * 6 + 1)].y, -5);
        EXPECT_FLOAT_EQ(v[std::size_t(g * 6 + 2)].y, 5);
    }
    EXPECT_FLOAT_EQ(v[1].u, 65.0f / 256.0f);
}

// A glyph is drawn over the inked part of its cell alone, at that part's place and texels;
// the pen moves by the whole cell as before.
TEST(TextIcon, EachGlyphCoversOnlyTheInkedPartOfItsCell) {
    struct InkFont : TestFont {
        Glyph glyph(unsigned char c) const override {
            Glyph g = TestFont::glyph(c);
            g.v1 = 0.5f;
            if (c == 'A') g.inkLeft = ink[0], g.inkTop = ink[1], g.inkRight = ink[2], g.inkBottom = ink[3];
            return g;
        }
        float ink[4] = {0, 0, 1, 1};
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float ink[4];
        float left, top, right, bottom; // of the quad, the cell being 0..6 x -5..5
    };
    const Case cases[] = {
        {"a box inside", {0.25f, 0.5f, 0.75f, 0.9f}, 1.5f, 0, 4.5f, 4},
        {"the whole cell", {0, 0, 1, 1}, 0, -5, 6, 5},
        {"no ink", {0, 0, 0, 0}, 0, -5, 0, -5},
        {"edges crossed", {0.75f, 0.5f, 0.25f, 0.2f}, 4.5f, 0, 4.5f, 0},
        {"past the cell", {-2, -1, 3, 9}, 0, -5, 6, 5},
        {"not finite", {nan, -inf, inf, nan}, 0, -5, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InkFont font;
        std::copy(std::begin(c.ink), std::end(c.ink), font.ink);
        TextIconData data(4);
        data.font = &font;
        DynamicTextIcon icon;
        ASSERT_EQ(icon.createText("font", data, 4, false), 1);
        icon.setText("AA");
        icon.render();
        const auto& v = icon.geometryItem()->vertices();
        // "AA" is 6 + 1 + 6 wide, from -6.5: the first cell at -6.5..-0.5.
        const float x0 = -6.5f;
        // Corners 1 (top left) and 2 (bottom right) of the first quad, then the second's.
        EXPECT_FLOAT_EQ(v[1].x, x0 + c.left);
        EXPECT_FLOAT_EQ(v[1].y, -5 + (c.top + 5));
        EXPECT_FLOAT_EQ(v[2].x, x0 + c.right);
        EXPECT_FLOAT_EQ(v[2].y, -5 + (c.bottom + 5));
        // Texels where the corners lie in the cell: u 65/256..66/256, v 0..0.5.
        EXPECT_FLOAT_EQ(v[1].u, (65.0f + c.left / 6) / 256.0f);
        EXPECT_FLOAT_EQ(v[1].v, (c.top + 5) / 20.0f);
        EXPECT_FLOAT_EQ(v[2].u, (65.0f + c.right / 6) / 256.0f);
        EXPECT_FLOAT_EQ(v[2].v, (c.bottom + 5) / 20.0f);
        EXPECT_FLOAT_EQ(v[7].x, x0 + 7 + c.left);
        EXPECT_FLOAT_EQ(v[8].x, x0 + 7 + c.right);
    }
}

TEST(TextIcon, TheLastCharacterTakesNoSpacingFromAKerningPair) {
    // "VA" ends on 'A'; "AV" would kern, but no pair follows the last character.
    TestFont font;
    TextIconData data(4);
    data.font = &font;
    DynamicTextIcon icon;
    icon.createText("font", data, 4, false);
    icon.setText("A");
    icon.render();
    const auto& v = icon.geometryItem()->vertices();
    EXPECT_FLOAT_EQ(v[5].x - v[1].x, 6.0f);
    EXPECT_FLOAT_EQ(v[1].x, -3.0f);
}

TEST(TextIcon, TextIsCutAtTheCapacityAndSizesAreRecomputedOnlyWhenStale) {
    TestFont font;
    TextIconData data(4);
    data.font = &font;
    DynamicTextIcon icon;
    icon.createText("font", data, 4, false);
    icon.setText("ABCDEFG");
    EXPECT_STREQ(icon.text()->text(), "ABCD");
    EXPECT_EQ(icon.text()->length(), 4);
    icon.render();
    const int calls = font.widthCalls;
    icon.text()->getTextWidth();
    icon.render();
    EXPECT_EQ(font.widthCalls, calls);
    icon.setText("AB");
    icon.render();
    EXPECT_EQ(font.widthCalls, calls + 1);
}

TEST(TextIcon, AnEmptyTextDrawsNothing) {
    TestFont font;
    TextIconData data(4);
    data.font = &font;
    DynamicTextIcon icon;
    icon.createText("font", data, 4, false);
    icon.setPosition(100, 100);
    icon.render();
    // Nothing was handed to the item: the position is still waiting.
    EXPECT_NE(icon.dirty & engine::Icon::DirtyTransform, 0);
    EXPECT_FLOAT_EQ(icon.transformItem()->transform.m[3][0], 0.0f);
}

TEST(TextIconData, CopyFromALongerTextKeepsTheCurrentLength) {
    TestFont font;
    TextIconData longer(10), shorter(3);
    longer.setText("ABCDEFGHIJ");
    longer.font = &font;
    longer.x = 7;
    shorter.setText("xy");
    shorter.copy(longer);
    EXPECT_STREQ(shorter.text(), "AB");
    EXPECT_EQ(shorter.font, &font);
    EXPECT_FLOAT_EQ(shorter.x, 7);
    TextIconData fits(10);
    fits.copy(shorter);
    EXPECT_STREQ(fits.text(), "AB");
}

TEST(IconGeometryItem, WritesOnlyWhileLockedAndWhatTheFlagsAsk) {
    engine::IconGeometryDataItem item;
    item.create(4, engine::IconGeometryDataItem::QuadList);
    engine::IconVertex v;
    v.x = 5;
    v.u = 0.5f;
    v.flags = engine::IconVertex::WritePosition | engine::IconVertex::WriteTexCoords;
    item.setVertex(0, v);
    EXPECT_FLOAT_EQ(item.vertices()[0].x, 0.0f);
    item.lockVertices();
    item.setVertex(0, v);
    v.x = 9;
    v.u = 0.75f;
    v.flags = engine::IconVertex::WriteTexCoords;
    item.setVertex(0, v);
    item.setVertex(6, v); // past the end: ignored
    EXPECT_TRUE(item.unlockVertices());
    EXPECT_FALSE(item.unlockVertices());
    EXPECT_FLOAT_EQ(item.vertices()[0].x, 5.0f);
    EXPECT_FLOAT_EQ(item.vertices()[0].u, 0.75f);
}

} // namespace
