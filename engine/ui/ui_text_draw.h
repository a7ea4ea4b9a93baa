// Drawing a line of interface text through the renderer's text icon. The renderer measures
// and lays glyphs out through its own font interface; the glyph source here stands between
// it and the bitmap fonts, so that neither side's font type reaches the other.
#pragma once

#include "engine/core/math/matrix4.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class DynamicTextIcon;

class UITextGlyphSource {
public:
    struct Glyph {
        float width = 0, height = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        float leftBearing = 0, rightBearing = 0;
        // The part of the cell with ink, as fractions of it: all that is drawn of it.
        float inkLeft = 0, inkTop = 0, inkRight = 1, inkBottom = 1;
    };
    virtual ~UITextGlyphSource() = default;
    virtual const char* fontName() const = 0;
    virtual float textWidth(const char* text, int length) const = 0;
    virtual float textHeight(const char* text, int length) const = 0;
    virtual Glyph glyph(unsigned char c) const = 0;
    virtual float spacing() const = 0;
    virtual float kerning(unsigned char first, unsigned char second) const = 0;
};

// What one draw shows.
struct UITextDrawState {
    const UITextGlyphSource* glyphs = nullptr;
    const std::string* material = nullptr; // below "Font\"
    const char* text = "";
    int capacity = 0;
    float x = 0, y = 0;
    std::int32_t horizontalJustification = 0, verticalJustification = 0;
    float angle = 0, scale = 1, depth = 0;
    std::uint32_t color = 0xFFFFFFFFu;
    const Matrix4* transform = nullptr;
};

class UITextDrawer {
public:
    UITextDrawer();
    ~UITextDrawer();
    UITextDrawer(const UITextDrawer&) = delete;
    UITextDrawer& operator=(const UITextDrawer&) = delete;

    // Queues the text; the icon is made again only when the material or the capacity
    // changes, and its glyphs only when the text, font or placement does.
    void draw(const UITextDrawState& state);
    // Makes the icon, so that its material is in use before the materials load.
    void prepare(const UITextDrawState& state);
    DynamicTextIcon* icon() const { return icon_.get(); }

private:
    class Font;
    std::unique_ptr<Font> font_;
    std::unique_ptr<DynamicTextIcon> icon_;
    std::string material_;
    std::string shown_;
    int capacity_ = -1;
};

} // namespace engine
