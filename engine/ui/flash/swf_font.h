// Flash text: glyph fonts (embedded in a movie, or named and taken from the ".fff" font
// list), the text records of a static text, and the one-time layout of such a text into a
// run of placed glyphs.
#pragma once

#include "engine/ui/flash/swf_tag.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct SWFFontGlyph {
    std::uint8_t metrics[16] = {};
    std::uint32_t extra = 0;
    std::int32_t advance = 0; // font units: 1024 is the font height
    SWFShape shape;
};

struct SWFFontData {
    std::string name;
    std::int32_t value = 0;
    std::int32_t slotCount = 128;
    std::vector<std::unique_ptr<SWFFontGlyph>> glyphs; // by character code; null where none
};

// The glyph fonts of a resource group, read from a ".fff" file.
class SWFFontList {
public:
    // Slots are indexed by a character's byte value.
    static constexpr std::uint32_t MaxSlots = 256;

    // False with error set for a damaged file; the list is then empty.
    bool read(std::span<const std::uint8_t> bytes, std::string* error);
    // False when the file cannot be read or is damaged: a file of the data folder
    // ("Font\\<name>.fff") read through the file system, or one of the host's.
    bool load(engine::DataAccess& files, std::string_view name, std::string* error);
    bool loadHostFile(const std::string& path, std::string* error);
    void release() { fonts_.clear(); }
    // The first font of that name (any case); null when none, the code is beyond its
    // slots, or the slot is empty.
    const SWFFontGlyph* getGlyph(const char* fontName, std::uint8_t code) const;
    const SWFFontData* findFont(const char* fontName) const;
    std::size_t fontCount() const { return fonts_.size(); }

private:
    std::vector<std::unique_ptr<SWFFontData>> fonts_;
};

class SWFTagDefineFont : public SWFTag {
public:
    std::vector<SWFShape> glyphShapes; // empty for kind 17
    std::uint16_t fontNumber = 0;
    std::uint16_t glyphCount = 0;
};

struct SWFTagDefineFontInfo {
    std::uint8_t kind = 0;
    std::uint16_t fontNumber = 0;
    std::string name;
    std::uint8_t flags = 0;
    std::vector<std::uint16_t> codes;
};

class SWFTagDefineFont1 : public SWFTag {
public:
    bool read(SWFReader& in) override;
    SWFTagDefineFont font;
    std::vector<std::uint16_t> values;
    SWFTagDefineFontInfo info;
};

class SWFTagDefineFont2 : public SWFTag {
public:
    bool read(SWFReader& in) override;
    std::uint16_t fontNumber = 0;
    std::uint16_t glyphCount = 0;
    std::uint32_t values[3] = {};
    std::string name;
    std::uint16_t value = 0;
};

struct SWFGlyphEntry {
    std::int32_t glyphIndex = -1;
    std::int32_t advance = 0; // twips
    std::uint8_t code = 0;
};

struct SWFTextRecord {
    enum : std::uint8_t { StyleChange = 1, Glyphs = 2 };
    enum : std::uint8_t { HasX = 1, HasY = 2, HasColour = 4, HasFont = 8 };
    std::uint8_t type = 0; // 0: a record of another type, read as nothing
    std::uint8_t flags = 0;
    std::uint16_t font = 0;
    SWFRgba colour;
    std::int32_t x = 0, y = 0;
    std::uint16_t height = 0;
    std::vector<SWFGlyphEntry> glyphs;

    bool read(SWFReader& in);
};

struct SWFPlacedGlyph {
    float advance = 0; // twips
    const SWFShape* shape = nullptr;
};

struct SWFTextLayout {
    std::vector<SWFPlacedGlyph> glyphs;
    std::int16_t totalAdvance = 0;
    SWFMatrix runMatrix;
};

class SWFTagDefineText : public SWFTag {
public:
    bool read(SWFReader& in) override;
    // Once, after the movie is read: fonts are found by their references in tags.
    void prepare(std::span<SWFTag* const> tags, const SWFFontList* fonts);

    std::vector<SWFTextRecord> records;
    std::unique_ptr<SWFTextLayout> layout;
    SWFBounds bounds;
    SWFMatrix matrix;
    SWFRgba colour;
    std::uint16_t textNumber = 0;
};

// The glyph shape of a font tag (kind 3 or 17) for an entry; null when there is none.
const SWFShape* findGlyphShape(const SWFTag* fontTag, const SWFGlyphEntry& entry, const SWFFontList* fonts);
// The name a font tag selects fonts of the list by; empty for embedded fonts.
const char* fontTagName(const SWFTag* fontTag);

} // namespace ui
