#include "tools/font_build/medal_font.h"

#include "engine/ui/screen_text_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace tools {
namespace {

struct Colour {
    double r = 0, g = 0, b = 0;
    int opaque = 0; // texels of the measured rows at least half covered
    int inked = 0;  // texels of the whole cell with any coverage
};

// The glyph's texels: its ink over the whole cell, its colour over the rows from `from` (a
// share of the cell's height) down, where a medal's disc lies below its ribbon.
Colour measure(const BitmapFont& font, const engine::CelGlyph& g, double from) {
    const engine::TextureFileLevel& level = font.texture.levels.at(0);
    const int x0 = int(g.left * float(level.width) + 0.5f), x1 = int(g.right * float(level.width) + 0.5f);
    const int y0 = int(g.top * float(level.height) + 0.5f), y1 = int(g.bottom * float(level.height) + 0.5f);
    Colour c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* t = &level.bytes[(std::size_t(y) * level.width + std::size_t(x)) * 4];
            c.inked += t[3] > 0;
            if (t[3] < 128 || y < y0 + int(from * (y1 - y0))) continue;
            ++c.opaque;
            c.b += t[0];
            c.g += t[1];
            c.r += t[2];
        }
    if (c.opaque) {
        c.r /= c.opaque;
        c.g /= c.opaque;
        c.b /= c.opaque;
    }
    return c;
}

const engine::CelGlyph* glyphOf(const BitmapFont& font, unsigned code) {
    for (const engine::CelGlyph& g : font.cel.glyphs)
        if (g.code == code) return &g;
    return nullptr;
}

struct GlyphCase {
    char code;
    const char* what;
    double from;
    std::function<bool(const Colour&)> looks;
};

class MedalFont : public testing::TestWithParam<int> {};

TEST_P(MedalFont, EachGlyphIsItsOwnColouredPictureInASquareCell) {
    const int size = GetParam();
    BitmapFont font;
    std::string error;
    ASSERT_TRUE(makeMedalFont(size, font, &error)) << error;
    ASSERT_EQ(font.texture.levels.size(), 1u);
    EXPECT_EQ(font.texture.width & (font.texture.width - 1), 0u) << "a power-of-two side";
    EXPECT_EQ(font.lineHeight, size);

    const GlyphCase cases[] = {
        {'1', "gold", 0.55, [](const Colour& c) { return c.r > 200 && c.g > 150 && c.r - c.b > 110; }},
        {'2', "silver", 0.55,
         [](const Colour& c) { return c.r > 150 && std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 25; }},
        {'3', "bronze", 0.55, [](const Colour& c) { return c.r > 150 && c.g < 140 && c.g - c.b > 30; }},
        {'4', "a grey ring", 0.0, [](const Colour& c) { return std::abs(c.r - c.b) < 10 && c.r < 200; }},
        {'5', "a grey padlock", 0.5, [](const Colour& c) { return std::abs(c.r - c.b) < 20; }},
        {'6', "a green tick", 0.0, [](const Colour& c) { return c.g > c.r + 40 && c.g > c.b + 40; }},
    };
    std::vector<Colour> seen;
    for (const GlyphCase& k : cases) {
        SCOPED_TRACE(std::string(1, k.code) + " " + k.what + " at " + std::to_string(size));
        const engine::CelGlyph* g = glyphOf(font, static_cast<unsigned char>(k.code));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->advance, size);
        EXPECT_GT(g->trailingOffset, 0) << "pictures side by side do not touch";
        EXPECT_EQ(g->height, size);
        EXPECT_LT(g->left, g->right);
        EXPECT_LE(g->right, 1.0f);
        EXPECT_LE(g->bottom, 1.0f);
        const Colour c = measure(font, *g, k.from);
        EXPECT_GT(c.inked, size * size / 10) << "the picture is drawn";
        EXPECT_LT(c.inked, size * size) << "the picture leaves its corners clear";
        ASSERT_GT(c.opaque, 0);
        EXPECT_TRUE(k.looks(c)) << c.r << "," << c.g << "," << c.b;
        seen.push_back(c);
    }
    // The three medals are told apart by their metal alone.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            EXPECT_GT(std::abs(seen[a].r - seen[b].r) + std::abs(seen[a].g - seen[b].g) +
                          std::abs(seen[a].b - seen[b].b),
                      40.0)
                << a << " and " << b;
    // The empty ring's middle is clear.
    const engine::CelGlyph* ring = glyphOf(font, '4');
    const engine::TextureFileLevel& level = font.texture.levels[0];
    const int cx = int((ring->left + ring->right) * 0.5f * float(level.width));
    const int cy = int((ring->top * 0.4f + ring->bottom * 0.6f) * float(level.height));
    EXPECT_EQ(level.bytes[(std::size_t(cy) * level.width + std::size_t(cx)) * 4 + 3], 0);

    // The space and the fallback draw nothing; the fallback stands in for other characters.
    for (const unsigned code : {0u, unsigned(' ')}) {
        const engine::CelGlyph* g = glyphOf(font, code);
        ASSERT_NE(g, nullptr) << code;
        EXPECT_EQ(measure(font, *g, 0.0).inked, 0) << code;
    }

    // As the game reads it: the glyphs' widths add up along a line.
    std::vector<std::uint8_t> cel;
    ASSERT_TRUE(engine::writeCelFile(font.cel, cel, &error)) << error;
    engine::ScreenTextFont screen("Medal");
    ASSERT_EQ(screen.loadImage(cel), 1);
    EXPECT_EQ(screen.glyphFor('1').advance, size);
    EXPECT_EQ(screen.glyphFor('x').advance, screen.glyphFor(0).advance) << "the fallback";
    EXPECT_GT(screen.getTextWidth("123"), 3.0f * float(size) - 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MedalFont, testing::Values(8, 28, 96, 256));

TEST(MedalFontSize, RefusesSizesOutOfRange) {
    BitmapFont font;
    for (const int size : {-1, 0, 7, 257, 100000}) {
        std::string error;
        EXPECT_FALSE(makeMedalFont(size, font, &error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

} // namespace
} // namespace tools
