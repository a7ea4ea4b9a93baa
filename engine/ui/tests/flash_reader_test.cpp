// The movie and glyph-font readers on small hand-made files: a valid movie reads back, and
// each kind of damage is refused with its message.
#include "engine/core/data/byte_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/render/icon.h"
#include "engine/ui/flash/swf_movie.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::ByteWriter;

// A movie of one shape (character 1), one sprite placing it (2) and one device field (3),
// with a root frame placing the sprite. Each field below is one thing a test can damage.
struct MovieFixture {
    std::uint32_t groupCount = 1, vertexCount = 4, groupVertices = 4;
    std::uint32_t stripFirst = 0, stripCount = 4;
    // The record's extra ranges, {first vertex, count}.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> extras;
    std::uint32_t shapeRecords = 1;
    std::uint16_t spritePlaces = 1;
    std::uint16_t rootPlaces = 2;
    std::string label = std::string("intro\0", 6);
    std::uint32_t frameTags = 1;
    std::string variable = std::string("TXT___Title\0", 12);
    std::uint32_t editTextCount = 1;
    std::uint32_t materialCount = 1;
    std::uint32_t tagCount = 3;
    std::uint8_t styleKind = 0;
    float version = 1.44f;
    const char* magic = "FSH";

    std::vector<std::uint8_t> bytes() const {
        ByteWriter w;
        w.f32(version);
        w.raw(magic, 4);
        for (int v : {0, 0, 2000, 1000})
            w.s32(v);
        w.u16(12);
        w.u32(groupCount);
        if (groupCount) {
            w.u32(vertexCount);
            w.u8(0);
            w.u32(0);
            w.u32(groupVertices);
            for (std::uint32_t i = 0; i < groupVertices && i < 64; ++i) {
                w.f32(static_cast<float>(i & 1) * 10);
                w.f32(static_cast<float>(i >> 1) * 10);
            }
        }
        w.u32(tagCount);
        // 1: the shape.
        w.u8(1);
        w.u16(1);
        for (int v : {0, 0, 200, 200})
            w.s32(v);
        w.u32(shapeRecords);
        w.u8(static_cast<std::uint8_t>(extras.size()));
        for (const auto& [first, count] : extras) {
            w.u32(first);
            w.u32(count);
        }
        w.u8(1);
        w.u32(0);
        w.u32(stripCount);
        w.u32(stripFirst);
        w.u32(styleKind);
        w.raw("\xff\x00\x00\xff", 4);
        // 2: the sprite, one frame placing character spritePlaces.
        w.u8(14);
        w.u16(2);
        w.u16(1);
        w.u8(0);
        w.u32(1);
        place(w, 1, spritePlaces);
        // 3: the device field.
        w.u8(13);
        w.u16(0x2001);
        w.u16(7);
        for (int v : {0, 0, 2000, 400})
            w.s32(v);
        w.u8(0);
        w.u16(0);
        w.u16(0);
        w.u16(0);
        w.s32(40);
        w.u16(200);
        for (const char* t : {"title", "Tiny", "TinyFont", "Menu"}) {
            w.u32(static_cast<std::uint32_t>(std::strlen(t) + 1));
            w.raw(t, std::strlen(t) + 1);
        }
        w.u32(static_cast<std::uint32_t>(variable.size()));
        w.raw(variable.data(), variable.size());
        w.s32(2);
        w.s32(0);
        // Root timeline.
        w.u32(1);
        w.u8(static_cast<std::uint8_t>(label.size()));
        w.raw(label.data(), label.size());
        w.u32(frameTags);
        place(w, 1, rootPlaces);
        w.u32(editTextCount);
        w.u32(materialCount);
        for (std::uint32_t m = 0; m < materialCount && m < 8; ++m) {
            w.u32(m);
            w.u32(4);
        }
        return w.bytes;
    }

    static void place(ByteWriter& w, std::uint16_t depth, std::uint16_t character) {
        w.u8(6);
        w.u16(depth);
        w.u16(character);
        w.u8(0);
        w.u8(1);
        w.s16(100);
        w.s16(-40);
        for (float v : {2.0f, 0.5f, 0.0f, 0.0f})
            w.f32(v);
        w.u8(1);
        w.u8(1);
        w.raw("\x80\x80\x80\xff", 4);
        w.u8(0);
        w.u8(1);
        w.u8(4);
        w.raw("one", 4);
    }
};

struct Loaded {
    ui::SWFTagManager manager;
    ui::SWFMovie movie;
    std::string error;
    bool ok = false;
    explicit Loaded(const std::vector<std::uint8_t>& bytes) {
        manager.init(nullptr);
        ok = movie.loadFromBytes(bytes, manager, &error);
    }
};

TEST(FlashMovieReader, ReadsEveryFieldOfTheFixture) {
    Loaded l(MovieFixture{}.bytes());
    ASSERT_TRUE(l.ok) << l.error;
    const ui::SWFMovie& m = l.movie;
    EXPECT_EQ(m.stage, (ui::SWFBounds{0, 0, 2000, 1000}));
    EXPECT_EQ(m.frameRate, 12.0f);
    ASSERT_EQ(m.tags.size(), 3u);
    const auto* shape = static_cast<const ui::SWFTagDefineShape3*>(m.tags[0]);
    ASSERT_EQ(shape->kind, ui::SWFKindDefineShape);
    ASSERT_EQ(shape->shape.records.size(), 1u);
    const ui::SWFShapeRecord& r = shape->shape.records[0];
    EXPECT_EQ(r.vertexCount, 4);
    EXPECT_EQ(r.colour, (ui::SWFRgba{255, 0, 0, 255}));
    EXPECT_EQ(r.geometry, m.graphics.geometry);
    ASSERT_NE(r.geometry, nullptr);
    EXPECT_EQ(r.geometry->vertexCount(), 4);
    EXPECT_FLOAT_EQ(r.geometry->vertices()[3].x, 10.0f);
    EXPECT_FLOAT_EQ(r.geometry->vertices()[3].y, 10.0f);
    EXPECT_FLOAT_EQ(r.geometry->vertices()[3].z, 0.5f);

    const auto* sprite = static_cast<const ui::SWFTagDefineSprite*>(m.tags[1]);
    ASSERT_EQ(sprite->frames.size(), 1u);
    const auto* place = static_cast<const ui::SWFTagPlaceObject2*>(sprite->frames[0].tags[0]);
    EXPECT_EQ(place->character, 1);
    ASSERT_NE(place->placement.matrix, nullptr);
    EXPECT_EQ(place->placement.matrix->tx, 100);
    EXPECT_EQ(place->placement.matrix->ty, -40);
    EXPECT_EQ(place->placement.matrix->scaleY, 0.5f);
    ASSERT_NE(place->placement.colorTransform, nullptr);
    EXPECT_EQ(place->placement.colorTransform->mulR, 0x80);
    EXPECT_TRUE(place->placement.hasName);
    EXPECT_EQ(place->placement.name, "one");

    ASSERT_EQ(m.root->frames.size(), 1u);
    EXPECT_EQ(m.root->frames[0].label, "intro");
    ASSERT_EQ(m.editTexts.size(), 1u);
    auto* field = m.findEditText("TITLE");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->variableName, "TXT___Title");
    EXPECT_EQ(field->textKey(), "Title");
    EXPECT_EQ(field->maxLineCount, 2);
    EXPECT_EQ(field->fontHeight, 200);
    EXPECT_EQ(m.materials.count(), 1);
}

TEST(FlashMovieReader, RefusesDamagedFiles) {
    struct Case {
        const char* name;
        std::function<void(MovieFixture&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"version 1.45", [](MovieFixture& f) { f.version = 1.45f; }, "version 1.44"},
        {"magic", [](MovieFixture& f) { f.magic = "FSX"; }, "not an FSH movie"},
        {"tag count sizes nothing", [](MovieFixture& f) { f.tagCount = 0xFFFFFFFF; },
         "tag count beyond the file"},
        {"frame tag count", [](MovieFixture& f) { f.frameTags = 0x7FFFFFFF; }, "tag count beyond the file"},
        {"shape record count", [](MovieFixture& f) { f.shapeRecords = 0x40000000; }, "shape record count"},
        {"material count", [](MovieFixture& f) { f.materialCount = 0x20000000; }, "material count"},
        {"group beyond buffer", [](MovieFixture& f) { f.vertexCount = 3; }, "beyond the vertex buffer"},
        {"group short of buffer", [](MovieFixture& f) { f.vertexCount = 5; }, "fewer vertices"},
        {"group data beyond file", [](MovieFixture& f) { f.groupVertices = f.vertexCount = 100000; },
         "beyond the file"},
        {"strip beyond buffer", [](MovieFixture& f) { f.stripFirst = 1; }, "outside the vertex buffer"},
        {"strip far beyond buffer", [](MovieFixture& f) { f.stripFirst = 0xFFFFFFFE; },
         "outside the vertex buffer"},
        {"fill without strip", [](MovieFixture& f) { f.stripCount = 0; }, "without a strip"},
        {"style kind 12", [](MovieFixture& f) { f.styleKind = 12; }, "style kind"},
        {"label unterminated", [](MovieFixture& f) { f.label = "intro!"; }, "label without its terminator"},
        {"variable unterminated", [](MovieFixture& f) { f.variable = "TXT___Title"; },
         "variable name without"},
        {"character not there", [](MovieFixture& f) { f.rootPlaces = 9; }, "not in the movie"},
        {"sprite places itself", [](MovieFixture& f) { f.spritePlaces = 2; }, "not defined before it"},
        {"sprite places a later tag", [](MovieFixture& f) { f.spritePlaces = 3; }, "not defined before it"},
        {"edit texts undercounted", [](MovieFixture& f) { f.editTextCount = 0; }, "edit-text count"},
        {"edit texts overcounted", [](MovieFixture& f) { f.editTextCount = 0xFFFFFFFF; }, "edit-text count"},
    };
    for (const Case& c : cases) {
        MovieFixture f;
        c.damage(f);
        Loaded l(f.bytes());
        EXPECT_FALSE(l.ok) << c.name;
        EXPECT_NE(l.error.find(c.message), std::string::npos) << c.name << ": " << l.error;
        EXPECT_TRUE(l.movie.tags.empty()) << c.name;
        EXPECT_EQ(l.movie.root, nullptr) << c.name;
    }
}

// Only a fill without any strip is damaged: a main strip of one or two vertices and extra
// ranges of any count up to the buffer's are kept, the movie with them.
TEST(FlashMovieReader, KeepsStripsTooShortToDraw) {
    struct Case {
        std::uint32_t strip;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> extras;
    };
    const Case cases[] = {{1, {}}, {2, {}}, {4, {{0, 0}}}, {4, {{0, 1}, {2, 2}}}, {1, {{3, 1}}}};
    for (const Case& c : cases) {
        MovieFixture f;
        f.stripCount = c.strip;
        f.extras = c.extras;
        Loaded l(f.bytes());
        ASSERT_TRUE(l.ok) << c.strip << ": " << l.error;
        const auto& record = static_cast<ui::SWFTagDefineShape3*>(l.movie.tags[0])->shape.records[0];
        EXPECT_EQ(record.vertexCount, static_cast<std::int32_t>(c.strip));
        EXPECT_EQ(record.extraRanges.size(), c.extras.size());
    }
    MovieFixture outside;
    outside.extras = {{3, 2}};
    EXPECT_NE(Loaded(outside.bytes()).error.find("extra range outside"), std::string::npos);
}

TEST(FlashMovieReader, RefusesEveryTruncation) {
    const std::vector<std::uint8_t> whole = MovieFixture{}.bytes();
    for (std::size_t n = 0; n < whole.size(); ++n) {
        Loaded l(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_FALSE(l.ok) << n;
        EXPECT_FALSE(l.error.empty()) << n;
    }
    std::vector<std::uint8_t> longer = whole;
    longer.push_back(0);
    EXPECT_NE(Loaded(longer).error.find("bytes after"), std::string::npos);
}

TEST(FlashMovieReader, LoadsMoviesAndFontsOfTheDataFolder) {
    engine::test::FileSystemFixture files;
    engine::PakWriter pak;
    pak.add("data\\UI\\menu.fsh", MovieFixture{}.bytes());
    engine::ByteWriter none;
    none.u32(0);
    pak.add("data\\Font\\menu.fff", none.bytes);
    files.addPak(pak);
    ui::SWFTagManager manager;
    manager.init(nullptr);
    ui::SWFMovie movie;
    std::string error;
    EXPECT_TRUE(movie.load(*files.data, "UI\\menu.fsh", manager, &error)) << error;
    EXPECT_EQ(movie.tags.size(), 3u);
    EXPECT_FALSE(movie.load(*files.data, "UI\\other.fsh", manager, &error));
    EXPECT_EQ(error, "FSH movie: cannot open UI\\other.fsh");
    EXPECT_TRUE(movie.tags.empty());
    ui::SWFFontList fonts;
    EXPECT_TRUE(fonts.load(*files.data, "Font\\menu.fff", &error)) << error;
    EXPECT_FALSE(fonts.load(*files.data, "Font\\other.fff", &error));
    EXPECT_EQ(error, "glyph font file: cannot open Font\\other.fff");
}

TEST(FlashTagManager, PoolsOfOneObjectPerBlockStillLoad) {
    ui::SWFTagPoolSizes sizes;
    for (auto& s : sizes.sizes)
        s = 1;
    ui::SWFTagManager manager;
    manager.init(&sizes);
    ui::SWFMovie movie;
    std::string error;
    ASSERT_TRUE(movie.loadFromBytes(MovieFixture{}.bytes(), manager, &error)) << error;
    ASSERT_TRUE(movie.loadFromBytes(MovieFixture{}.bytes(), manager, &error)) << error;
    EXPECT_EQ(manager.entry(ui::SWFKindPlaceObject)->getCreatedCount(), 4);
    EXPECT_EQ(manager.entry(ui::SWFKindPlaceObject)->blockCount(), 4);
    EXPECT_EQ(manager.entry(ui::SWFKindPlaceObject)->getKind(), ui::SWFKindPlaceObject);
    EXPECT_EQ(manager.createTag(18), nullptr);
}

TEST(FlashTagManager, UnknownKindIsRefused) {
    ui::SWFTagManager manager;
    manager.init(nullptr);
    const std::uint8_t bytes[] = {18, 0, 0};
    ui::SWFReader in(bytes);
    in.manager = &manager;
    EXPECT_EQ(manager.readTag(in), nullptr);
    EXPECT_NE(in.error().find("unknown tag kind"), std::string::npos);
}

// The kinds our tool does not write, read from hand-made bodies.
TEST(FlashTagManager, ReadsEmbeddedFontsMorphShapesAndEmptyTags) {
    ui::SWFTagManager manager;
    manager.init(nullptr);
    ByteWriter w;
    w.u8(0);
    w.u8(3); // two glyphs of one and no records, then their values and the font info
    w.u16(9);
    w.u16(2);
    w.u32(1);
    w.u8(0);
    w.u8(1);
    w.u32(0);
    w.u32(3);
    w.u32(1);
    w.u32(0);
    w.raw("\x01\x02\x03\xff", 4);
    w.u32(0);
    w.u16(11);
    w.u16(12);
    w.u8(3);
    w.u16(9);
    w.u8(4);
    w.raw("Mono", 4);
    w.u8(1);
    w.u16(0x41);
    w.u16(0x2603);
    w.u8(16); // a morph shape: bounds, one fill style, no line style, empty shapes
    w.u16(4);
    for (int v : {0, 0, 10, 10, 0, 0, 20, 20})
        w.s32(v);
    w.u16(1);
    w.u32(5);
    w.raw("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    w.u16(0);
    w.u32(0);
    w.u32(0);
    ui::SWFReader in(w.bytes);
    in.manager = &manager;
    in.vertexCount = 4;
    const ui::SWFTag* empty = manager.readTag(in);
    ASSERT_NE(empty, nullptr) << in.error();
    EXPECT_EQ(empty->kind, ui::SWFKindTag);
    const auto* font = static_cast<const ui::SWFTagDefineFont1*>(manager.readTag(in));
    ASSERT_NE(font, nullptr) << in.error();
    EXPECT_EQ(font->kind, ui::SWFKindDefineFont);
    ASSERT_EQ(font->font.glyphShapes.size(), 2u);
    ASSERT_EQ(font->font.glyphShapes[0].records.size(), 1u);
    EXPECT_EQ(font->font.glyphShapes[0].records[0].colour, (ui::SWFRgba{1, 2, 3, 255}));
    EXPECT_TRUE(font->font.glyphShapes[1].records.empty());
    EXPECT_EQ(font->values, (std::vector<std::uint16_t>{11, 12}));
    EXPECT_EQ(font->info.name, "Mono");
    EXPECT_EQ(font->info.codes, (std::vector<std::uint16_t>{0x41, 0x2603}));
    const auto* morph = static_cast<const ui::SWFTagDefineMorphShape*>(manager.readTag(in));
    ASSERT_NE(morph, nullptr) << in.error();
    EXPECT_EQ(morph->kind, ui::SWFKindDefineMorphShape);
    EXPECT_EQ(morph->endBounds, (ui::SWFBounds{0, 0, 20, 20}));
    ASSERT_EQ(morph->fillStyles.styles.size(), 1u);
    EXPECT_EQ(morph->fillStyles.styles[0].endColour, (ui::SWFRgba{5, 6, 7, 8}));
    EXPECT_EQ(in.remaining(), 0u);
    // A glyph range beyond the buffer is refused here as in shapes.
    ui::SWFReader shortBuffer(w.bytes);
    shortBuffer.manager = &manager;
    shortBuffer.vertexCount = 3;
    ASSERT_NE(manager.readTag(shortBuffer), nullptr);
    EXPECT_EQ(manager.readTag(shortBuffer), nullptr);
    EXPECT_NE(shortBuffer.error().find("outside the vertex buffer"), std::string::npos);
}

TEST(FlashActionCode, WellFormedStreamsEndInsideTheirBytes) {
    struct Case {
        std::string code;
        bool ok;
    };
    const Case cases[] = {
        {std::string("\x06\x00", 2), true},  {std::string("\x96\x02\x00\x07\x01\x00", 6), true},
        {std::string("\x06", 1), false},     {std::string("\x96\x05\x00\x07\x00", 5), false},
        {std::string("\x96\x01", 2), false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::isWellFormedActionCode(c.code), c.ok) << c.code.size();
}

} // namespace
