// Glyph fonts, static texts and the two kinds of edit-text field with their line layouts.
#include "engine/core/data/byte_writer.h"
#include "engine/ui/flash/swf_edit_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ByteWriter;

// Fonts of slotCount slots with a glyph of advance 994 (1024 units wide with the 30 the
// edit fields add) for the letters and the space.
void writeFont(ByteWriter& w, const std::string& name, std::uint32_t slots, std::int32_t value = 0) {
    w.u32(static_cast<std::uint32_t>(name.size() + 1));
    w.raw(name.c_str(), name.size() + 1);
    w.u32(static_cast<std::uint32_t>(value));
    w.u32(slots);
    for (std::uint32_t c = 0; c < slots; ++c) {
        const bool present = c == ' ' || (c >= 'a' && c <= 'z') || c == 200;
        w.u8(present);
        if (!present) continue;
        for (int i = 0; i < 16; ++i)
            w.u8(0);
        w.u32(0);
        w.s32(994);
        w.u32(0);
    }
}

std::vector<std::uint8_t> fontFile(std::initializer_list<std::pair<std::string, std::uint32_t>> fonts) {
    ByteWriter w;
    w.u32(static_cast<std::uint32_t>(fonts.size()));
    std::int32_t value = 0;
    for (const auto& [name, slots] : fonts)
        writeFont(w, name, slots, value++);
    return w.bytes;
}

TEST(FlashFontList, FindsFontsByNameInAnyCaseAndCodesWithinTheirSlots) {
    ui::SWFFontList fonts;
    std::string error;
    ASSERT_TRUE(fonts.read(fontFile({{"Sans", 256}, {"Small", 128}, {"SANS", 256}}), &error)) << error;
    EXPECT_EQ(fonts.fontCount(), 3u);
    EXPECT_EQ(fonts.findFont("sans")->value, 0); // the first of the name wins
    EXPECT_NE(fonts.getGlyph("sAnS", 200), nullptr);
    EXPECT_EQ(fonts.getGlyph("small", 200), nullptr);
    EXPECT_NE(fonts.getGlyph("small", 'q'), nullptr);
    EXPECT_EQ(fonts.getGlyph("small", 'Q'), nullptr);
    EXPECT_EQ(fonts.getGlyph("Serif", 'a'), nullptr);
    EXPECT_EQ(fonts.getGlyph("Sans", 'a')->advance, 994);
}

TEST(FlashFontList, RefusesDamagedFiles) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    ByteWriter zeroThenFont;
    zeroThenFont.u32(0);
    writeFont(zeroThenFont, "Sans", 128);
    ByteWriter tooManySlots;
    tooManySlots.u32(1);
    writeFont(tooManySlots, "Sans", 257);
    ByteWriter hugeCount;
    hugeCount.u32(0xFFFFFFFF);
    writeFont(hugeCount, "Sans", 8);
    const Case cases[] = {
        {"no font counted but one there", zeroThenFont.bytes, "bytes after the last font"},
        {"slots beyond the codes", tooManySlots.bytes, "more glyph slots"},
        {"count sizes nothing", hugeCount.bytes, "font count beyond the file"},
        {"empty", {}, "ends inside"},
    };
    for (const Case& c : cases) {
        ui::SWFFontList fonts;
        std::string error;
        EXPECT_FALSE(fonts.read(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(fonts.fontCount(), 0u) << c.name;
    }
    ByteWriter none;
    none.u32(0);
    ui::SWFFontList fonts;
    EXPECT_TRUE(fonts.read(none.bytes, nullptr));
    EXPECT_EQ(fonts.fontCount(), 0u);
    EXPECT_EQ(fonts.getGlyph("Sans", 'a'), nullptr);
    const std::vector<std::uint8_t> whole = fontFile({{"Sans", 128}});
    for (std::size_t n = 0; n < whole.size(); n += 7)
        EXPECT_FALSE(fonts.read(std::span(whole).first(n), nullptr)) << n;
}

// A named font tag for the font list's "Sans".
ui::SWFTagDefineFont2 namedFont() {
    ui::SWFTagDefineFont2 font;
    font.kind = ui::SWFKindDefineFont2;
    font.name = "Sans";
    return font;
}

TEST(FlashStaticText, PreparesOneRunAtTheFontScaleWithTheLastColour) {
    ui::SWFFontList fonts;
    ASSERT_TRUE(fonts.read(fontFile({{"Sans", 256}}), nullptr));
    ui::SWFTagDefineFont2 font = namedFont();
    ui::SWFTag* tags[] = {&font};

    ByteWriter w;
    w.u16(4);
    for (int v : {0, 0, 400, 400})
        w.s32(v);
    w.s16(0), w.s16(0);
    for (float v : {1.0f, 1.0f, 0.0f, 0.0f})
        w.f32(v);
    w.u32(4);
    w.u8(1); // font, height 512, x 40, y 300
    w.u8(1 | 2 | 8);
    w.s32(40);
    w.s32(300);
    w.u16(1);
    w.u16(512);
    w.u8(2);
    w.u8(0);
    w.u8(3);
    for (std::uint8_t code : {'a', 'B', 'c'}) {
        w.s32(-1);
        w.s32(code == 'B' ? 250 : 200);
        w.u8(code);
        w.u8(0), w.u8(0), w.u8(0);
    }
    w.u8(7); // another type: read as nothing
    w.u8(1); // a colour after the glyphs colours the whole text
    w.u8(4);
    w.raw("\x11\x22\x33\xff", 4);
    ui::SWFReader in(w.bytes);
    ui::SWFTagDefineText text;
    ASSERT_TRUE(text.read(in)) << in.error();
    EXPECT_EQ(in.remaining(), 0u);
    text.prepare(tags, &fonts);
    ASSERT_NE(text.layout, nullptr);
    EXPECT_EQ(text.colour, (ui::SWFRgba{0x11, 0x22, 0x33, 0xff}));
    EXPECT_FLOAT_EQ(text.layout->runMatrix.scaleX, 0.5f);
    EXPECT_EQ(text.layout->runMatrix.tx, 40);
    EXPECT_EQ(text.layout->runMatrix.ty, 300);
    ASSERT_EQ(text.layout->glyphs.size(), 3u);
    EXPECT_EQ(text.layout->glyphs[0].shape, &fonts.getGlyph("Sans", 'a')->shape);
    EXPECT_EQ(text.layout->glyphs[1].shape, nullptr); // no 'B': draws nothing, still advances
    EXPECT_EQ(text.layout->glyphs[1].advance, 250.0f);
    EXPECT_EQ(text.layout->totalAdvance, 650);
    EXPECT_TRUE(text.records.empty());
}

TEST(FlashStaticText, RecordCountZeroStillHoldsOneRecord) {
    ByteWriter w;
    w.u16(1);
    for (int i = 0; i < 4; ++i)
        w.s32(0);
    for (int i = 0; i < 20; ++i)
        w.u8(0);
    w.u32(0);
    w.u8(1);
    w.u8(0);
    ui::SWFReader in(w.bytes);
    ui::SWFTagDefineText text;
    ASSERT_TRUE(text.read(in)) << in.error();
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(text.records.size(), 1u);
}

// A glyph field 100 twips wide inside margins of 10, at a font height of 20 twips: every
// letter and space is 20 twips wide.
struct GlyphField {
    ui::SWFFontList fonts;
    ui::SWFTagDefineFont2 font = namedFont();
    ui::SWFTag* tags[1] = {&font};
    ui::SWFTagDefineEditTextGlyph field;

    GlyphField() {
        EXPECT_TRUE(fonts.read(fontFile({{"Sans", 128}}), nullptr));
        field.flags = ui::SWFTagDefineEditText::HasFont | ui::SWFTagDefineEditText::WordWrap;
        field.fontReference = 1;
        field.fontHeight = 20;
        field.bounds = {0, 100, 120, 300};
        field.leftMargin = field.rightMargin = 10;
        field.link(tags, &fonts);
    }
    std::vector<std::string> lines(const std::string& text) {
        field.setText(text);
        field.prepare();
        std::vector<std::string> out;
        for (const auto& l : field.lines) {
            std::string s;
            for (const auto& g : l.glyphs)
                s += g.shape ? '#' : '?';
            out.push_back(s);
        }
        return out;
    }
};

TEST(FlashGlyphEditText, WrapsAtSpacesAndAtSigns) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"abc", {"###"}},
        {"ab cd", {"##", "##"}},
        {"ab@cd", {"##", "##"}}, // an at sign breaks even where both fit
        // A first word wider than the line is not split and keeps the rest of its
        // paragraph on its line, which overflows.
        {"abcdefgh ij", {"###########"}},
        {"abcdefgh ij kl", {"##############"}},
        {"abcdefgh ij@kl", {"###########", "##"}},
        {"ab abcdefgh cd", {"##", "###########"}},
        {"a abcdefgh", {"#", "########"}},
        {"ab cd ef gh", {"##", "##", "##", "##"}},
        {"", {""}},
        {"a@@b", {"#", "", "#"}},
    };
    for (const Case& c : cases) {
        GlyphField f;
        EXPECT_EQ(f.lines(c.text), c.lines) << c.text;
    }
    GlyphField f;
    f.field.flags &= ~ui::SWFTagDefineEditText::WordWrap;
    EXPECT_EQ(f.lines("abcdefgh ij kl mnop"), std::vector<std::string>{"###################"});
    f.field.fontHeight = 0;
    f.field.lines.clear();
    EXPECT_TRUE(f.lines("abc").empty());
}

TEST(FlashGlyphEditText, PlacesLinesByAlignmentAndHeight) {
    struct Case {
        std::uint8_t alignment;
        std::int16_t x;
    };
    // "ab" is 40 twips of the 100 available.
    for (const Case c : {Case{0, 10}, Case{1, 70}, Case{2, 40}, Case{9, 10}}) {
        GlyphField f;
        f.field.alignment = c.alignment;
        f.lines("ab cd");
        ASSERT_EQ(f.field.lines.size(), 2u);
        EXPECT_EQ(f.field.lines[0].matrix.tx, c.x) << int(c.alignment);
        EXPECT_EQ(f.field.lines[0].matrix.ty, 120);
        EXPECT_EQ(f.field.lines[1].matrix.ty, 140);
        EXPECT_FLOAT_EQ(f.field.lines[0].matrix.scaleX, 20.0f / 1024);
        EXPECT_FLOAT_EQ(f.field.lines[0].glyphs[0].advance, 20.0f);
    }
    GlyphField f;
    EXPECT_EQ(f.field.measure("ab", "Sans"), 40.0);
    EXPECT_EQ(f.field.measure("", "Sans"), 0.0);
    EXPECT_EQ(f.field.measure("AB", "Sans"), 0.0);
}

// Wraps at every space, as a screen font would a narrow field.
class WordPerLine : public ui::SWFScreenFontLink {
public:
    void wordWrap(std::string_view text, float widthPixels, int, ui::SWFWordWrapListener& listener) override {
        width = widthPixels;
        while (true) {
            const std::size_t end = text.find(' ');
            if (!listener.addLine(text.substr(0, end)) || end == std::string_view::npos) return;
            text.remove_prefix(end + 1);
        }
    }
    float width = 0;
};

class Services : public ui::SWFEditTextServices {
public:
    ui::SWFScreenFontLink* findScreenFont(std::string_view name) override {
        return name == "Tiny" ? &font : nullptr;
    }
    int textCapacity(std::string_view table, std::string_view key) override {
        asked.push_back(std::string(table) + "/" + std::string(key));
        return key == "Title" ? 8 : -1;
    }
    WordPerLine font;
    std::vector<std::string> asked;
};

ui::SWFTagDefineEditTextDevice deviceField(std::int32_t maxLines, std::int32_t wrap) {
    ui::SWFTagDefineEditTextDevice field;
    field.bounds = {100, 200, 2100, 1200};
    field.leftMargin = 100;
    field.rightMargin = 0;
    field.fontHeight = 200;
    field.leading = 40;
    field.maxLineCount = maxLines;
    field.lineSlots.resize(static_cast<std::size_t>(maxLines));
    field.wrapMode = wrap;
    field.screenFontName = "Tiny";
    field.textTableName = "Menu";
    field.variableName = "TXT___Title";
    return field;
}

std::vector<std::string> usedLines(const ui::SWFTagDefineEditTextDevice& field) {
    std::vector<std::string> out;
    for (int i = 0; i < field.linesUsed; ++i)
        out.push_back(field.lineSlots[static_cast<std::size_t>(i)].text);
    return out;
}

TEST(FlashDeviceEditText, SplitsAtLineBreaksUpToItsLines) {
    struct Case {
        const char* text;
        std::int32_t maxLines;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one\ntwo\nthree", 2, {"one", "two"}},
        {"one\r\ntwo", 4, {"one", "two"}},
        {"one\rtwo", 4, {"one\rtwo"}},
        {"", 2, {""}},
        {"abcdefghijkl", 1, {"abcdefgh"}}, // cut to the capacity
        {"x", 0, {}},
    };
    Services services;
    for (const Case& c : cases) {
        ui::SWFTagDefineEditTextDevice field = deviceField(c.maxLines, 0);
        field.link(&services);
        field.setText(c.text);
        field.prepare();
        EXPECT_EQ(usedLines(field), c.lines) << c.text;
    }
}

TEST(FlashDeviceEditText, WrapsThroughTheScreenFontAndCentresEachLine) {
    Services services;
    ui::SWFTagDefineEditTextDevice field = deviceField(3, 1);
    field.link(&services);
    EXPECT_EQ(field.textCapacity, 8);
    EXPECT_EQ(services.asked, std::vector<std::string>{"Menu/Title"});
    field.setText("red green blue white");
    for (std::uint8_t alignment : {0, 1, 2, 7}) {
        field.alignment = alignment;
        field.prepare();
        ASSERT_EQ(usedLines(field), (std::vector<std::string>{"red", "green", "blue"}));
        EXPECT_FLOAT_EQ(services.font.width, 95.0f); // (2100 - 0 - 200) twips
        const std::int16_t x[] = {200, 2100, 1150, 200};
        const std::int32_t align[] = {0, 2, 1};
        for (int i = 0; i < 3; ++i) {
            const auto& line = field.lineSlots[static_cast<std::size_t>(i)];
            EXPECT_EQ(line.matrix.tx, x[std::min<int>(alignment, 3)]);
            EXPECT_EQ(line.matrix.ty, 200 + 120 + 240 * i);
            if (alignment < 3) {
                EXPECT_EQ(line.alignment, align[alignment]);
            }
        }
    }
}

TEST(FlashDeviceEditText, ShortOrMissingVariableNamesLookNothingUp) {
    for (const char* name : {"", "TXT_", "TXT___"}) {
        Services services;
        ui::SWFTagDefineEditTextDevice field = deviceField(1, 0);
        field.variableName = name;
        EXPECT_TRUE(field.textKey().empty()) << name;
        field.link(&services);
        EXPECT_TRUE(services.asked.empty()) << name;
        EXPECT_EQ(field.textCapacity, ui::SWFTagDefineEditTextDevice::DefaultCapacity);
    }
    // Without its screen font a wrapping field still shows its lines.
    ui::SWFTagDefineEditTextDevice field = deviceField(2, 1);
    field.link(nullptr);
    field.setText("a b\nc");
    field.prepare();
    EXPECT_EQ(usedLines(field), (std::vector<std::string>{"a b", "c"}));
}

} // namespace
