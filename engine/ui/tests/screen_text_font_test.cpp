#include "engine/ui/screen_text_font.h"

#include "engine/core/data/byte_writer.h"
#include "platform/gfx/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

// A small font: 'A' 10 wide, 'V' 8, 'i' 3, ' ' 4, slot 0 6 wide and 12 high; spacing 1;
// 'A' then 'V' kerned by -3; 'i' has side offsets.
CelFile smallFont() {
    CelFile f;
    f.spacing = 1;
    auto glyph = [](std::uint32_t code, std::int16_t advance, std::int16_t lead, std::int16_t trail,
                    std::int16_t height, std::vector<CelKerningPair> kerning = {}) {
        CelGlyph g;
        g.code = code;
        g.left = float(code % 16) / 16.0f;
        g.top = float(code / 16) / 16.0f;
        g.right = g.left + 1.0f / 16.0f;
        g.bottom = g.top + 1.0f / 16.0f;
        g.advance = advance;
        g.leadingOffset = lead;
        g.trailingOffset = trail;
        g.height = height;
        g.kerning = std::move(kerning);
        return g;
    };
    f.glyphs.push_back(glyph(0, 6, 0, 0, 12));
    f.glyphs.push_back(glyph(' ', 4, 0, 0, 12));
    f.glyphs.push_back(glyph('A', 10, 0, 0, 12, {{'T', -1}, {'V', -3}}));
    f.glyphs.push_back(glyph('V', 8, 0, 0, 12));
    f.glyphs.push_back(glyph('i', 3, 2, 1, 12));
    return f;
}

std::vector<std::uint8_t> bytesOf(const CelFile& f) {
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(writeCelFile(f, out));
    return out;
}

struct LoadedFont {
    ScreenTextFont font{"small"};
    explicit LoadedFont(const CelFile& f = smallFont()) { EXPECT_EQ(font.loadImage(bytesOf(f)), 1); }
};

struct Lines : TextLineSink {
    std::vector<std::string> lines;
    int stopAfter = -1;
    int onLine(std::string_view line) override {
        lines.emplace_back(line);
        return stopAfter < 0 || int(lines.size()) < stopAfter;
    }
};

TEST(CelFile, WritesAndReadsBack) {
    const CelFile f = smallFont();
    CelFile back;
    std::string error;
    ASSERT_TRUE(readCelFile(bytesOf(f), back, &error)) << error;
    EXPECT_EQ(back.spacing, 1);
    ASSERT_EQ(back.glyphs.size(), f.glyphs.size());
    EXPECT_EQ(back.glyphs[2].code, std::uint32_t('A'));
    ASSERT_EQ(back.glyphs[2].kerning.size(), 2u);
    EXPECT_EQ(back.glyphs[2].kerning[1].adjust, -3);
    EXPECT_FLOAT_EQ(back.glyphs[4].left, f.glyphs[4].left);
}

// Each damage is refused with a reason while what came before it is kept.
TEST(CelFile, DamagedFilesAreReportedAndBounded) {
    const std::vector<std::uint8_t> good = bytesOf(smallFont());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t glyphsKept;
    };
    std::vector<Case> cases;
    cases.push_back({"header cut", {good.begin(), good.begin() + 9}, 0});
    cases.push_back({"last glyph cut", {good.begin(), good.end() - 3}, 4});
    {
        std::vector<std::uint8_t> b = good;
        b[8] = 200; // count of 200 with five records
        cases.push_back({"count beyond the data", b, 5});
    }
    {
        std::vector<std::uint8_t> b = good;
        b[8] = 0;
        b[9] = 1; // 256 glyphs: no metrics, nothing kept
        cases.push_back({"256 glyphs", b, 0});
    }
    for (const Case& c : cases) {
        CelFile out;
        std::string error;
        EXPECT_FALSE(readCelFile(c.bytes, out, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out.glyphs.size(), c.glyphsKept) << c.what;
    }
}

TEST(CelFile, SlotlessCodesBadRectanglesAndKerningPastTheFileAreRefused) {
    ByteWriter w;
    w.u32(0), w.u16(0), w.s16(0), w.u32(3);
    auto record = [&](std::uint32_t code, float l, float t, float r, float b, std::uint16_t pairs) {
        w.u32(code), w.f32(l), w.f32(t), w.f32(r), w.f32(b);
        w.u32(0), w.s16(5), w.s16(0), w.s16(0), w.s16(7), w.u16(pairs);
    };
    record(300, 0, 0, 0.5f, 0.5f, 0); // no slot for 300
    record('a', -2.0f, std::numeric_limits<float>::quiet_NaN(), 4.0f, std::numeric_limits<float>::infinity(),
           0);
    record('b', 0, 0, 0.5f, 0.5f, 60000); // pairs run past the end
    w.u16('c'), w.s16(-1);
    CelFile out;
    std::string error;
    EXPECT_FALSE(readCelFile(w.bytes, out, &error));
    ASSERT_EQ(out.glyphs.size(), 2u);
    EXPECT_EQ(out.glyphs[0].code, std::uint32_t('a'));
    EXPECT_EQ(out.glyphs[0].left, 0.0f);
    EXPECT_EQ(out.glyphs[0].top, 0.0f);
    EXPECT_EQ(out.glyphs[0].right, 1.0f);
    EXPECT_EQ(out.glyphs[0].bottom, 0.0f);
    EXPECT_EQ(out.glyphs[1].kerning.size(), 1u);

    ScreenTextFont font("damaged");
    EXPECT_EQ(font.loadImage(w.bytes), 0);
    EXPECT_EQ(font.glyphCount(), 2);
    EXPECT_EQ(font.glyph(300), nullptr);
}

TEST(CelFile, WriterRefusesWhatCannotBeRead) {
    CelFile f;
    f.glyphs.resize(1);
    f.glyphs[0].code = 256;
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(writeCelFile(f, out));
    f.glyphs.assign(256, CelGlyph{});
    EXPECT_FALSE(writeCelFile(f, out));
}

TEST(ScreenTextFont, MeasuresWithOffsetsSpacingAndKerning) {
    LoadedFont f;
    struct Case {
        const char* text;
        float width;
    };
    const Case cases[] = {
        {"", 0},
        {"A", 10},
        {"AV", 10 + 8 + 1 - 3}, // kerned pair
        {"VA", 8 + 10 + 1},     // no pair that way round
        {"Ai", 10 + 3 + 2 + 1}, // 'i' leads by 2
        {"iA", 3 + 10 + 1 + 1}, // 'i' trails by 1
        {"AT", 10 + 6 + 1 - 1}, // 'T' has no glyph: slot 0's, and the pair still counts
        {"\xff", 6},            // high bytes are unsigned codes
        {"AVA", 10 + 8 + 10 + 1 - 3 + 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(f.font.getTextWidth(c.text), c.width) << c.text;
    EXPECT_FLOAT_EQ(f.font.getLineHeight("A"), 12.0f);
    EXPECT_FLOAT_EQ(f.font.getLineHeight(""), 0.0f);

    float advance, height, gap, l, r, t, b;
    f.font.getGlyphPairInfo('A', 'V', &advance, &height, &gap, &l, &r, &t, &b);
    EXPECT_FLOAT_EQ(advance, 10.0f);
    EXPECT_FLOAT_EQ(height, 12.0f);
    EXPECT_FLOAT_EQ(gap, -2.0f);
    EXPECT_FLOAT_EQ(l, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(t, 4.0f / 16.0f);
}

TEST(ScreenTextFont, FontWithoutGlyphsMeasuresNothing) {
    ScreenTextFont font("none");
    EXPECT_EQ(font.load("missing.cel", nullptr, 0), 0);
    EXPECT_FLOAT_EQ(font.getTextWidth("abc"), 0.0f);
    Lines lines;
    EXPECT_NE(wrapText("a b", 10, 10, font, lines), 0);
}

TEST(ScreenTextFont, FitsAndShortensWithEllipsis) {
    LoadedFont f;
    // "AAAAAA": widths 10, 21, 32, 43, 54, 65.
    struct Case {
        float maxWidth;
        int fit;
        const char* shortened;
    };
    const Case cases[] = {
        {9, 0, "AAAAAA"},     // not even one
        {10, 0, "AAAAAA"},    // one fits: index 0
        {21.9f, 1, "AAAAAA"}, // two fit: unchanged
        {32, 2, "..."},
        {54, 4, "AA..."},
        {65, 5, "AAAAAA"}, // all fit: unchanged
        {std::numeric_limits<float>::infinity(), 5, "AAAAAA"},
        {std::numeric_limits<float>::quiet_NaN(), 0, "AAAAAA"},
        {-1e30f, 0, "AAAAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitTextToWidth("AAAAAA", c.maxWidth, f.font), c.fit) << c.maxWidth;
        char text[] = "AAAAAA";
        truncateTextWithEllipsis(text, c.maxWidth, f.font);
        EXPECT_STREQ(text, c.shortened) << c.maxWidth;
        std::string s = "AAAAAA";
        truncateTextWithEllipsis(s, c.maxWidth, f.font);
        EXPECT_EQ(s, c.shortened) << c.maxWidth;
    }
    EXPECT_EQ(fitTextToWidth("", 100, f.font), 0);
}

TEST(ScreenTextFont, WrapsParagraphsAtSpacesByWidthAndLength) {
    LoadedFont f;
    // "A" is 10 wide, "A A" 10 + 4 + 10 + 2 spacings = 26.
    struct Case {
        const char* text;
        float maxWidth;
        int maxChars;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"A A A", 26, 100, {"A A", "A"}},
        {"AV AV", 37, 100, {"AV AV"}}, // kerned: 16, then " AV" 4 + 1 + 16
        {"AV AV", 36, 100, {"AV", "AV"}},
        {"A A A", 1000, 3, {"A A", "A"}},       // the character limit breaks first
        {"A  A", 1000, 100, {"A  A"}},          // two spaces: an empty word kept
        {"AAAAAA A", 20, 100, {"AAAAAA", "A"}}, // a word wider than the line stands alone
        {"A AAAAAA A", 20, 100, {"A", "AAAAAA", "A"}},
        {"AAAAAAA", 1000, 3, {"AAA", "AAA", "A"}}, // longer than the line's buffer: cut
        {"", 10, 10, {""}},
        {"A\n\nA\n", 100, 100, {"A", "", "A"}}, // empty paragraph kept, none after the last break
        {"A A", std::numeric_limits<float>::quiet_NaN(), 100, {"A A"}},
        {"A A", -1, 100, {"A", "A", ""}}, // the last line is handed on even when empty
    };
    for (const Case& c : cases) {
        Lines lines;
        wrapText(c.text, c.maxWidth, c.maxChars, f.font, lines);
        EXPECT_EQ(lines.lines, c.lines) << c.text << " / " << c.maxWidth << " / " << c.maxChars;
        for (const std::string& line : lines.lines)
            EXPECT_LE(int(line.size()), c.maxChars) << c.text;
    }
}

TEST(ScreenTextFont, WrapStopsWhenTheSinkSaysSo) {
    LoadedFont f;
    Lines lines;
    lines.stopAfter = 2;
    EXPECT_EQ(wrapText("A A A A\nA A", 10, 100, f.font, lines), 0);
    EXPECT_EQ(lines.lines.size(), 2u);
}

TEST(ScreenTextFont, NormalizesLineEnds) {
    EXPECT_EQ(normalizeNewlines("a\r\nb\rc\r\n\r\n"), "a\nb\rc\n\n");
    EXPECT_EQ(normalizeNewlines(""), "");
}

TEST(ScreenTextFontList, FindsReloadsAndUnloadsByNameWithoutCase) {
    ScreenTextFontList list;
    ScreenTextFont* a = list.loadFont("Menu", 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(list.loadFont("MENU", 0), a);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.findFont("menu"), a);
    list.setFontFolder("Font\\GER\\");
    EXPECT_EQ(a->folder(), "Font\\GER\\");
    EXPECT_EQ(list.loadFont("Other", 0)->folder(), "Font\\GER\\");
    EXPECT_EQ(list.unloadFont("mEnU"), 1);
    EXPECT_EQ(list.unloadFont("menu"), 0);
    EXPECT_EQ(list.findFont("Menu"), nullptr);
    EXPECT_EQ(list.count(), 1);
}

// The blit copies each glyph's cell to the pen, aligned, kerned and clipped to the target.
class FontBlit : public platform::test::DeviceTest {
protected:
    // Glyph cells of the 256 x 256 image: cell (code % 16, code / 16) is 16 x 16 and holds
    // the colour code | 0xFF000000 in every texel.
    platform::RefPtr<platform::Texture> glyphImage() {
        return texture(256, 256, platform::Format::A8R8G8B8,
                       [](std::uint8_t* row, std::uint32_t x, std::uint32_t y) {
                           const std::uint32_t code = (y / 16) * 16 + x / 16;
                           std::uint8_t* p = row + x * 4;
                           p[0] = std::uint8_t(code), p[1] = 0, p[2] = 0, p[3] = 0xFF;
                       });
    }
    platform::RefPtr<platform::Texture> target(std::uint32_t w, std::uint32_t h, platform::Format format) {
        const int bytes = format == platform::Format::R8G8B8 ? 3 : 4;
        return texture(w, h, format, [bytes](std::uint8_t* row, std::uint32_t x, std::uint32_t) {
            std::fill(row + x * bytes, row + x * bytes + bytes, std::uint8_t(0));
        });
    }
    // The glyph code at a pixel of the target (0 where nothing was drawn).
    int codeAt(platform::Texture& t, int x, int y, int bytes) {
        platform::LockedRect r;
        EXPECT_EQ(t.lockRect(0, &r, nullptr, platform::lock::ReadOnly), platform::Result::Ok);
        const int code = static_cast<const std::uint8_t*>(r.bits)[y * r.pitch + x * bytes];
        t.unlockRect(0);
        return code;
    }
};

TEST_F(FontBlit, PlacesGlyphsAtTheKernedPenAndAligns) {
    LoadedFont f;
    auto image = glyphImage();
    {
        const int bytes = 4;
        auto t = target(64, 32, platform::Format::A8R8G8B8);
        ASSERT_EQ(f.font.drawTextToTexture(t.get(), image.get(), "AV", 2, 3, 0, 0), 1);
        // 'A' at 2..11, then the pen moves by 10 + 1 - 3: 'V' at 10..17.
        EXPECT_EQ(codeAt(*t, 2, 3, bytes), 'A');
        EXPECT_EQ(codeAt(*t, 9, 14, bytes), 'A');
        EXPECT_EQ(codeAt(*t, 10, 3, bytes), 'V');
        EXPECT_EQ(codeAt(*t, 17, 14, bytes), 'V');
        EXPECT_EQ(codeAt(*t, 18, 3, bytes), 0);
        EXPECT_EQ(codeAt(*t, 2, 15, bytes), 0); // 12 rows only
        EXPECT_EQ(codeAt(*t, 1, 3, bytes), 0);
    }
    // Centred both ways at (32, 16): the 16-pixel text starts at 24, the 12 rows at 10.
    auto t = target(64, 32, platform::Format::A8R8G8B8);
    ASSERT_EQ(f.font.drawTextToTexture(t.get(), image.get(), "AV", 32, 16, 1, 1), 1);
    EXPECT_EQ(codeAt(*t, 24, 10, 4), 'A');
    EXPECT_EQ(codeAt(*t, 23, 10, 4), 0);
    EXPECT_EQ(codeAt(*t, 24, 9, 4), 0);
    // Right and bottom aligned at (64, 32): ends at the target's last pixel.
    t = target(64, 32, platform::Format::A8R8G8B8);
    ASSERT_EQ(f.font.drawTextToTexture(t.get(), image.get(), "AV", 64, 32, 2, 2), 1);
    EXPECT_EQ(codeAt(*t, 63, 31, 4), 'V');
    EXPECT_EQ(codeAt(*t, 48, 20, 4), 'A');
}

TEST_F(FontBlit, EmptyPixelsOfACellLeaveTheTarget) {
    LoadedFont f;
    // Cells whose lower half is transparent.
    auto image = texture(
        256, 256, platform::Format::A8R8G8B8, [](std::uint8_t* row, std::uint32_t x, std::uint32_t y) {
            std::uint8_t* p = row + x * 4;
            p[0] = std::uint8_t((y / 16) * 16 + x / 16), p[1] = 0, p[2] = 0, p[3] = (y % 16) < 8 ? 0xFF : 0;
        });
    auto t =
        texture(32, 16, platform::Format::A8R8G8B8, [](std::uint8_t* row, std::uint32_t x, std::uint32_t) {
            std::fill(row + x * 4, row + x * 4 + 4, std::uint8_t(0x7F));
        });
    ASSERT_EQ(f.font.drawTextToTexture(t.get(), image.get(), "AV", 0, 0, 0, 0), 1);
    EXPECT_EQ(codeAt(*t, 1, 7, 4), 'A');
    EXPECT_EQ(codeAt(*t, 1, 9, 4), 0x7F);
    EXPECT_EQ(codeAt(*t, 9, 9, 4), 0x7F); // where 'V' is kerned into 'A'
}

TEST_F(FontBlit, PalettisedImagesBlendAndFindTheirEntries) {
    LoadedFont f;
    // Half-transparent white glyphs over opaque black: (0.5 x 255) / 1.5 is 85 a channel.
    auto image =
        texture(256, 256, platform::Format::A8R8G8B8, [](std::uint8_t* row, std::uint32_t x, std::uint32_t) {
            std::uint8_t* p = row + x * 4;
            p[0] = p[1] = p[2] = 0xFF, p[3] = 0x80;
        });
    struct Case {
        const char* what;
        std::uint32_t entry7, entry9;
        bool free;
        int index;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {"a free entry takes the colour", 0xFF000000u, 0xFF000000u, true, 1, 0x80555555u},
        {"an entry within 4", 0x80565656u, 0x80555555u, false, 7, 0x80565656u},
        {"else the nearest", 0xFF000000u, 0x80606060u, false, 9, 0x80606060u},
    };
    for (const Case& c : cases) {
        PalettedImage target;
        target.width = 24;
        target.height = 16;
        target.indices.assign(24 * 16, 0);
        target.palette.fill(c.free ? FreePaletteEntry : 0xFF000000u);
        target.palette[0] = 0xFF000000u;
        target.palette[7] = c.entry7;
        target.palette[9] = c.entry9;
        ASSERT_EQ(f.font.drawTextToImage(target, image.get(), "AV", 2, 1, 0, 0), 1) << c.what;
        EXPECT_EQ(target.indices[1 * 24 + 2], c.index) << c.what;
        EXPECT_EQ(target.indices[12 * 24 + 17], c.index) << c.what; // the last row of 'V'
        EXPECT_EQ(target.indices[0], 0) << c.what;
        EXPECT_EQ(target.indices[1 * 24 + 18], 0) << c.what;
        EXPECT_EQ(target.palette[std::size_t(c.index)], c.colour) << c.what;
        if (c.free) {
            // Where 'V' is kerned into 'A' it blends with 'A': (0.5 x 255 + 0.5 x 85) / 1.
            EXPECT_EQ(target.indices[1 * 24 + 10], 2);
            EXPECT_EQ(target.palette[2], 0x80AAAAAAu);
            EXPECT_EQ(target.palette[3], FreePaletteEntry);
        }
    }
    PalettedImage wrong;
    wrong.width = wrong.height = 4; // no pixels for its size
    EXPECT_EQ(f.font.drawTextToImage(wrong, image.get(), "A", 0, 0, 0, 0), 0);
}

TEST_F(FontBlit, ClipsToTheTargetAndRefusesOtherFormats) {
    LoadedFont f;
    auto image = glyphImage();
    auto t = target(8, 8, platform::Format::A8R8G8B8);
    for (const int x : {-1000000000, -5, 5, 1000000000})
        EXPECT_EQ(f.font.drawTextToTexture(t.get(), image.get(), "AVAVAVAV", x, -6, 0, 0), 1);
    EXPECT_EQ(codeAt(*t, 0, 0, 4), 'A');
    auto other = target(8, 8, platform::Format::X8R8G8B8);
    EXPECT_EQ(f.font.drawTextToTexture(other.get(), image.get(), "A", 0, 0, 0, 0), 0);
    EXPECT_EQ(codeAt(*other, 0, 0, 4), 0);
    EXPECT_EQ(f.font.drawTextToTexture(nullptr, image.get(), "A", 0, 0, 0, 0), 0);
    EXPECT_EQ(f.font.drawTextToTexture(t.get(), "A", 0, 0, 0, 0), 0); // no texture of its own
}

// The ink box of each glyph is found in the glyph image, half a texel out from its inked
// texels and inside its cell; what has no alpha to measure keeps the whole cell.
TEST_F(FontBlit, EachGlyphsInkBoxIsItsInkedTexelsAndHalfATexelMore) {
    LoadedFont f;
    // 'A' (cell 16..32 x 64..80) inked at 20..26 x 67..75, faintly at one texel; 'V' without ink;
    // 'i' inked to its cell's edges; slot 0 (0..16 x 0..16) inked at 0..4 x 8..16; the cell beside
    // 'A' (32..48 x 64..80) inked at its bottom left texel, which a draw of 'A' blends in too.
    const auto inked = [](std::uint32_t x, std::uint32_t y) -> std::uint8_t {
        if (x >= 20 && x < 26 && y >= 67 && y < 75) return x == 20 && y == 67 ? 1 : 0xFF;
        if (x == 32 && y == 79) return 0xFF;
        const std::uint32_t ix = 'i' % 16 * 16, iy = 'i' / 16 * 16;
        if (x >= ix && x < ix + 16 && y >= iy && y < iy + 16) return 0x80;
        if (x < 4 && y >= 8 && y < 16) return 0xFF;
        return 0;
    };
    auto image = texture(256, 256, platform::Format::A8R8G8B8,
                         [&](std::uint8_t* row, std::uint32_t x, std::uint32_t y) {
                             std::uint8_t* p = row + x * 4;
                             p[0] = p[1] = p[2] = 0xFF, p[3] = inked(x, y);
                         });
    f.font.measureInk(image.get());
    struct Case {
        unsigned char code;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {'A', 3.5f / 16, 2.5f / 16, 1, 1}, // to the ink beside its bottom right corner
        {'V', 0, 0, 0, 0},
        {'i', 0, 0, 1, 1},
        {0, 0, 7.5f / 16, 4.5f / 16, 1},
        {'Z', 0, 7.5f / 16, 4.5f / 16, 1}, // no glyph of its own: slot 0's, as it is drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        const GlyphInk& ink = f.font.inkFor(c.code);
        EXPECT_FLOAT_EQ(ink.left, c.left);
        EXPECT_FLOAT_EQ(ink.top, c.top);
        EXPECT_FLOAT_EQ(ink.right, c.right);
        EXPECT_FLOAT_EQ(ink.bottom, c.bottom);
    }
    EXPECT_TRUE(f.font.inkFor('V').empty());
    EXPECT_FALSE(f.font.inkFor('A').empty());

    // No alpha to measure, smaller levels, no image, or the glyphs read again: every cell whole.
    auto opaque =
        texture(256, 256, platform::Format::X8R8G8B8, [](std::uint8_t* row, std::uint32_t x, std::uint32_t) {
            std::fill(row + x * 4, row + x * 4 + 4, std::uint8_t(0));
        });
    const auto whole = [&f](unsigned char code) {
        const GlyphInk& ink = f.font.inkFor(code);
        return ink.left == 0 && ink.top == 0 && ink.right == 1 && ink.bottom == 1;
    };
    f.font.measureInk(opaque.get());
    EXPECT_TRUE(whole('A') && whole('V'));
    platform::RefPtr<platform::Texture> mipped =
        device_->createTexture(256, 256, 2, 0, platform::Format::A8R8G8B8, platform::Pool::Managed);
    ASSERT_TRUE(mipped);
    f.font.measureInk(mipped.get());
    EXPECT_TRUE(whole('A') && whole('V'));
    f.font.measureInk(image.get());
    f.font.measureInk(nullptr);
    EXPECT_TRUE(whole('A') && whole('V'));
    f.font.measureInk(image.get());
    ASSERT_EQ(f.font.loadImage(bytesOf(smallFont())), 1);
    EXPECT_TRUE(whole('A') && whole('V'));
    // A font without glyphs has no ink boxes but the whole one.
    ScreenTextFont empty("none");
    empty.measureInk(image.get());
    EXPECT_TRUE(empty.inkFor('A').left == 0 && empty.inkFor('A').right == 1);
}

} // namespace
} // namespace engine
