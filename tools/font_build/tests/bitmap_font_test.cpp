#include "tools/font_build/bitmap_font.h"

#include "engine/ui/screen_text_font.h"
#include "platform/gfx/tests/device_fixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tools {
namespace {

constexpr int LineWidth = 512, LineHeight = 64;
constexpr int PenX = 6, Top = 10;

// The line as FreeType draws it itself: each glyph's coverage at its pen, kerned, the pen
// moved by the rounded advances; the brighter coverage wins where glyphs meet.
std::vector<int> freeTypeLine(const char* fontFile, int pixels, const char* text) {
    std::vector<int> alpha(LineWidth * LineHeight, 0);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontFile, 0, &face)) return alpha;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    const int ascender = int((face->size->metrics.ascender + 32) >> 6);
    int pen = PenX;
    FT_UInt previous = 0;
    for (const char* p = text; *p; ++p) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(*p));
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector kern{};
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
            pen += int((kern.x + 32) >> 6);
        }
        FT_Load_Glyph(face, index, FT_LOAD_RENDER);
        const FT_GlyphSlot g = face->glyph;
        for (int row = 0; row < int(g->bitmap.rows); ++row)
            for (int col = 0; col < int(g->bitmap.width); ++col) {
                const int x = pen + g->bitmap_left + col, y = Top + ascender - g->bitmap_top + row;
                if (x < 0 || y < 0 || x >= LineWidth || y >= LineHeight) continue;
                int& a = alpha[std::size_t(y * LineWidth + x)];
                a = std::max(a, int(g->bitmap.buffer[row * g->bitmap.pitch + col]));
            }
        pen += int((g->advance.x + 32) >> 6);
        previous = index;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return alpha;
}

class BitmapFontDraw : public platform::test::DeviceTest {};

TEST_F(BitmapFontDraw, ALineThroughTheDeviceMatchesFreeTypesOwn) {
    const char* fontFile = KESTRUN_TEST_FONT;
    BitmapFontOptions options;
    options.pixelSize = 28;
    BitmapFont font;
    std::string error;
    ASSERT_TRUE(makeBitmapFont(fontFile, options, font, &error)) << error;
    EXPECT_EQ(font.cel.glyphs.size(), 96u); // slot 0 and printable ASCII
    bool kerned = false;
    for (const engine::CelGlyph& g : font.cel.glyphs)
        kerned = kerned || !g.kerning.empty();
    EXPECT_TRUE(kerned);

    // The glyph file as the game reads it.
    std::vector<std::uint8_t> cel;
    ASSERT_TRUE(engine::writeCelFile(font.cel, cel, &error)) << error;
    engine::ScreenTextFont screen("DejaVuSans");
    ASSERT_EQ(screen.loadImage(cel), 1);

    // The texture on the device, as its rows are stored.
    const engine::TextureFileLevel& level = font.texture.levels[0];
    auto atlas =
        texture(level.width, level.height, platform::Format::A8R8G8B8,
                [&](std::uint8_t* row, std::uint32_t x, std::uint32_t y) {
                    std::memcpy(row + x * 4, &level.bytes[(std::size_t(y) * level.width + x) * 4], 4);
                });
    auto line =
        texture(LineWidth, LineHeight, platform::Format::A8R8G8B8,
                [](std::uint8_t* row, std::uint32_t x, std::uint32_t) { std::memset(row + x * 4, 0, 4); });

    const char* text = "AVATAR To Kestrun: Yew Wave 1947";
    // The first glyph's cell may start left of its pen.
    const int firstCell = screen.glyphFor('A').leadingOffset;
    ASSERT_EQ(screen.drawTextToTexture(line.get(), atlas.get(), text, PenX + firstCell, Top, 0, 0), 1);
    const std::vector<int> expected = freeTypeLine(fontFile, options.pixelSize, text);

    platform::LockedRect r;
    ASSERT_EQ(line->lockRect(0, &r, nullptr, platform::lock::ReadOnly), platform::Result::Ok);
    int inked = 0, worst = 0, off = 0;
    for (int y = 0; y < LineHeight; ++y)
        for (int x = 0; x < LineWidth; ++x) {
            const int drawn = static_cast<const std::uint8_t*>(r.bits)[y * r.pitch + x * 4 + 3];
            const int want = expected[std::size_t(y * LineWidth + x)];
            inked += want > 0;
            const int diff = std::abs(drawn - want);
            worst = std::max(worst, diff);
            off += diff > 4;
        }
    line->unlockRect(0);
    EXPECT_GT(inked, 2000);
    // Where the cells of kerned neighbours overlap, the later one's ink lies over the earlier's:
    // a few edge pixels may differ, and by a few levels only.
    EXPECT_LE(off, inked / 100) << "worst " << worst;
    EXPECT_LE(worst, 64);
    // The width the font measures is FreeType's advance sum.
    const float width = screen.getTextWidth(text);
    EXPECT_GT(width, 300.0f);
    EXPECT_LT(width, float(LineWidth - PenX));
}

TEST(BitmapFont, RefusesWhatItCannotMake) {
    BitmapFont font;
    std::string error;
    BitmapFontOptions options;
    EXPECT_FALSE(makeBitmapFont("no-such-font.ttf", options, font, &error));
    EXPECT_FALSE(error.empty());
    options.pixelSize = 0;
    EXPECT_FALSE(makeBitmapFont(KESTRUN_TEST_FONT, options, font, &error));
    options.pixelSize = 12;
    options.characters = "ab\x01";
    ASSERT_TRUE(makeBitmapFont(KESTRUN_TEST_FONT, options, font, &error)) << error;
    EXPECT_EQ(font.cel.glyphs.size(), 4u);
    EXPECT_EQ(font.texture.width & (font.texture.width - 1), 0u);
}

} // namespace
} // namespace tools
