// Flash edit-text fields, the movie's slots for texts the game supplies: glyph fields laid
// out here from a font of the glyph font list, with word wrap, and device fields whose
// lines a screen font draws (reached through SWFScreenFontLink).
#pragma once

#include "engine/ui/flash/swf_font.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class SWFWordWrapListener {
public:
    virtual ~SWFWordWrapListener() = default;
    // One wrapped line; nonzero while another may follow.
    virtual int addLine(std::string_view line) = 0;
};

// One line of a device field as its screen font draws it: the text anchored at the origin of
// the matrix (pixels), aligned 0 left, 1 centre or 2 right (-1 keeps the last alignment) and
// centred vertically.
class SWFTextLineIcon {
public:
    virtual ~SWFTextLineIcon() = default;
    virtual void draw(std::string_view text, const engine::Matrix4& at, std::int32_t alignment,
                      std::uint32_t argb, float depth) = 0;
};

// The screen font a device field draws with, as the field needs it.
class SWFScreenFontLink {
public:
    virtual ~SWFScreenFontLink() = default;
    // A line icon of the font with its material (below the font folder) holding up to
    // capacity characters; null when the font draws nothing.
    virtual std::unique_ptr<SWFTextLineIcon> makeLineIcon(std::string_view, int) { return nullptr; }
    // The width of a text in pixels, as the game's pages measure what they put in a field.
    virtual float textWidth(std::string_view) const { return 0.0f; }
    // Wraps text to the width in pixels, calling the listener once per line until it
    // returns 0; capacity is the most characters the field holds.
    virtual void wordWrap(std::string_view text, float widthPixels, int capacity,
                          SWFWordWrapListener& listener) = 0;
};

// What device fields look up when the movie is linked: screen fonts and text capacities.
class SWFEditTextServices {
public:
    virtual ~SWFEditTextServices() = default;
    virtual SWFScreenFontLink* findScreenFont(std::string_view name) = 0;
    // The longest text of the entry, or -1 when the table has none of that key.
    virtual int textCapacity(std::string_view table, std::string_view key) = 0;
};

class SWFTagDefineEditText : public SWFTag {
public:
    enum : std::uint16_t {
        HasFont = 0x1,
        HasMaxLength = 0x2,
        HasColour = 0x4,
        WordWrap = 0x40,
        HasLayout = 0x2000
    };
    enum : std::uint8_t { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };
    // The number of leading characters of a variable name that are not part of the key.
    static constexpr std::size_t KeyPrefix = 6;

    virtual void prepare() = 0;
    // The key of the field's text in its table: the variable name less its prefix; empty
    // when the name is too short to have one.
    std::string_view textKey() const;
    // The text the game gives the field; prepare lays it out.
    void setText(std::string_view text) { currentText.assign(text); }

    std::string variableName;
    std::string currentText;
    bool hasColour = false;
    SWFRgba colour;
    std::uint16_t identifier = 0xFFFF;
    std::uint16_t flags = 0;
    SWFBounds bounds;
    std::uint16_t fontHeight = 0;
    std::int32_t leading = 0;
    std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    std::uint8_t alignment = AlignLeft;

protected:
    bool readCommon(SWFReader& in);
};

struct SWFEditTextLine {
    SWFMatrix matrix;
    std::vector<SWFPlacedGlyph> glyphs;
};

// Start and length of one laid-out line in a field's text.
struct SWFLineSpan {
    std::size_t start = 0, length = 0;
    bool operator==(const SWFLineSpan&) const = default;
};

class SWFTagDefineEditTextGlyph : public SWFTagDefineEditText {
public:
    bool read(SWFReader& in) override;
    // The movie's tags and the glyph fonts, before preparation.
    void link(std::span<SWFTag* const> tags, const SWFFontList* fonts);
    void prepare() override;

    // Twips of a text at the field's height in the named font of the list.
    double measure(std::string_view text, const char* fontName) const;
    // Characters of text that go on a line of the width.
    std::size_t fitLength(std::string_view text, std::string_view breaks, const char* fontName,
                          double width) const;
    // The lines of text: paragraphs at each at sign, each cut to the width.
    std::vector<SWFLineSpan> splitLines(std::string_view text, const char* fontName, double width) const;

    std::uint8_t materialNumber = 0;
    std::uint16_t fontReference = 0;
    bool hasMaxLength = false;
    std::uint16_t maxLength = 0;
    std::vector<SWFEditTextLine> lines;

private:
    const char* fontName() const;

    std::span<SWFTag* const> tags_;
    const SWFFontList* fonts_ = nullptr;
};

class SWFTagDefineEditTextDevice : public SWFTagDefineEditText, public SWFWordWrapListener {
public:
    // A text entry that is not found leaves the field this many characters.
    static constexpr int DefaultCapacity = 256;
    // A field holds at most this many lines.
    static constexpr std::int32_t MaxLines = 64;

    struct Line {
        std::string text;
        std::int32_t alignment = -1; // as the screen font aligns: 0 left, 1 centre, 2 right
        SWFMatrix matrix;
        std::unique_ptr<SWFTextLineIcon> icon; // null without a screen font
    };

    bool read(SWFReader& in) override;
    // Finds the screen font and the text capacity.
    void link(SWFEditTextServices* services);
    void prepare() override;
    int addLine(std::string_view line) override;
    SWFScreenFontLink* getFont() const { return font_; }
    // The used lines, each by its icon at its matrix after the node's, in the colour; a page
    // that overrides the colour keeps its own and the movie gives only the alpha.
    void draw(const engine::Matrix4& node, SWFRgba colour, float depth);

    std::string instanceName;
    std::string screenFontName;
    std::string fontMaterialName;
    std::string textTableName;
    std::vector<Line> lineSlots; // max line count of them
    std::int32_t maxLineCount = 0;
    std::int32_t textCapacity = DefaultCapacity;
    std::int32_t linesUsed = 0;
    std::int32_t colourOverride = 0;
    std::uint32_t overrideColour = 0xFFFFFFFFu; // the page's colour while colourOverride is set
    std::int32_t wrapMode = 0;

private:
    SWFScreenFontLink* font_ = nullptr;
};

} // namespace ui
