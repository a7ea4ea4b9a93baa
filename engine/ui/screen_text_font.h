// The bitmap fonts of the interface: a texture of glyph images and a ".cel" file of glyph
// metrics and kerning. A font measures, fits, shortens and wraps text and copies its glyphs
// into lockable textures; the list holds the loaded fonts, found by name, and the font
// folder that the language selects.
#pragma once

#include "engine/ui/cel_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Texture;
}

namespace engine {

// The folder every font name is below; a language adds its own folder under it.
inline constexpr const char* FontBaseFolder = "Font\\";

// A palette entry of this colour, alpha 0, is free for the blit to take.
inline constexpr std::uint32_t FreePaletteEntry = 0x00010203u;

// An 8-bit palettised image in memory: an index a pixel, in rows, and 256 A8R8G8B8 entries.
struct PalettedImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> indices;
    std::array<std::uint32_t, 256> palette{};
};

// The part of a glyph's cell its ink can reach, as fractions of the cell's width and height
// from its left and top: the whole cell until the glyph image is measured.
struct GlyphInk {
    float left = 0, top = 0, right = 1, bottom = 1;
    bool empty() const { return !(right > left && bottom > top); }
};

class ScreenTextFont {
public:
    explicit ScreenTextFont(std::string_view name);
    // Frees the glyphs and gives back the texture row.
    ~ScreenTextFont();
    ScreenTextFont(const ScreenTextFont&) = delete;
    ScreenTextFont& operator=(const ScreenTextFont&) = delete;

    // Reads the font folder followed by fileName; with reload the glyphs and the texture row
    // are released first. With a texture name the texture "Font\<textureName>" is registered
    // and read from the font folder followed by the texture name. 0 when the file cannot be
    // opened; a damaged file keeps the glyphs read before the damage (traced).
    int load(const char* fileName, const char* textureName, int reload);
    // The same from a file image in memory, without a texture; 0 for a damaged image.
    int loadImage(std::span<const std::uint8_t> bytes);
    void release();

    // Pixels (0 for the empty text): the advances plus, between neighbours, the kerning,
    // the second's leading offset, the spacing and the first's trailing offset.
    float getTextWidth(const char* text) const;
    float getTextWidth(std::string_view text) const;
    // The height of the first character's glyph; 0 for the empty text.
    float getLineHeight(const char* text) const;
    int getGlyphInfo(int code, float* advance, float* height, float* left, float* right, float* top,
                     float* bottom) const;
    int getGlyphPairInfo(int code, int nextCode, float* advance, float* height, float* gap, float* left,
                         float* right, float* top, float* bottom) const;

    // Copies the glyph images into texture at (x, y), aligned by verticalAlign (0 top,
    // 1 centre, 2 bottom) and horizontalAlign (0 left, 1 centre, 2 right), clipped to both
    // textures. R8G8B8 and A8R8G8B8 destinations take the pixels as they are, but for fully
    // transparent ones, which leave the destination; others are left alone. The glyph image is the font's
    // texture, or the one given. 1 when it drew.
    int drawTextToTexture(platform::Texture* texture, const char* text, int x, int y, int verticalAlign,
                          int horizontalAlign) const;
    int drawTextToTexture(platform::Texture* texture, platform::Texture* glyphImage, const char* text, int x,
                          int y, int verticalAlign, int horizontalAlign) const;

    // The same into an 8-bit palettised image (the device has none of its own): each glyph
    // pixel with ink is blended with the pixel under it by their alphas and looked up in the
    // image's palette in order, taking the first free entry or the first within 4 in every
    // channel (else the nearest).
    int drawTextToImage(PalettedImage& image, platform::Texture* glyphImage, const char* text, int x, int y,
                        int verticalAlign, int horizontalAlign) const;

    // The glyph a character is measured and drawn with: its own, else slot 0's, else an
    // empty one.
    const CelGlyph& glyphFor(unsigned char code) const;
    const CelGlyph* glyph(int code) const;
    int glyphCount() const;
    // The ink box of the glyph glyphFor(code) draws. A text is drawn cell by cell, and most of
    // a cell is transparent: drawing only the box shades far fewer pixels for the same picture.
    const GlyphInk& inkFor(unsigned char code) const;
    // Finds each glyph's ink box in the glyph image, with half a texel's margin (a filtered
    // sample that far out still takes some ink); an image without alpha, with smaller
    // levels, or none, leaves every box the whole cell. load() measures the font's own image.
    void measureInk(platform::Texture* glyphImage);
    // The adjust of the pair (code, next), 0 when the font has none.
    int kerning(const CelGlyph& glyph, unsigned char next) const;

    const std::string& name() const { return name_; }
    const std::string& textureName() const { return textureName_; }
    int textureRow() const { return textureRow_; }
    std::int16_t spacing() const { return spacing_; }
    // The folder the files are read from, "Font\" or "Font\<language>\".
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& folder() const { return folder_; }

    static constexpr std::size_t MaxTextureName = 80;

private:
    void adopt(CelFile& file);
    // Pixels that the pair (first, next) adds between their advances.
    float pairGap(const CelGlyph& first, unsigned char next) const;

    std::string name_;
    std::string folder_ = FontBaseFolder;
    std::string textureName_;
    int textureRow_ = -1;
    std::int16_t spacing_ = 0;
    std::array<std::unique_ptr<CelGlyph>, CelSlotCount> glyphs_;
    std::array<GlyphInk, CelSlotCount> ink_{};
};

// The loaded fonts, owned, in load order, with the font folder they are read from.
class ScreenTextFontList {
public:
    ScreenTextFontList();
    ~ScreenTextFontList();
    ScreenTextFontList(const ScreenTextFontList&) = delete;
    ScreenTextFontList& operator=(const ScreenTextFontList&) = delete;

    // The font of that name, reloaded in place with reload; otherwise a new font read from
    // "<name>.cel" with the texture "Font\<name>". A font whose file cannot be opened is kept
    // without glyphs.
    ScreenTextFont* loadFont(const char* name, int reload);
    int unloadFont(const char* name);
    ScreenTextFont* findFont(const char* name) const;
    void reloadAll();
    void clear();

    int count() const { return int(fonts_.size()); }
    ScreenTextFont* fontAt(int index) const;

    // The folder given to every font and used by later loads; fonts are not reloaded here.
    void setFontFolder(std::string folder);
    const std::string& fontFolder() const { return folder_; }

private:
    std::vector<std::unique_ptr<ScreenTextFont>> fonts_;
    std::string folder_ = FontBaseFolder;
};

// Receives the lines of the wrappers: non-zero to go on, 0 to stop.
class TextLineSink {
public:
    virtual ~TextLineSink() = default;
    virtual int onLine(std::string_view line) = 0;
};

// Splits text at each "\n" (empty paragraphs between two breaks kept, none after a final
// one) and wraps each paragraph; stops when a paragraph's wrap returns 0.
int wrapText(std::string_view text, float maxWidth, int maxChars, const ScreenTextFont& font,
             TextLineSink& sink);
// Breaks one paragraph at its spaces into lines of at most maxWidth pixels and maxChars
// characters (no character limit when maxChars is below 1); a word wider than the line is a
// line of its own, and a word longer than maxChars is cut into pieces of maxChars. The last
// sink result.
int wrapLine(std::string_view text, float maxWidth, int maxChars, const ScreenTextFont& font,
             TextLineSink& sink);
// The largest i such that the first i + 1 characters are at most maxWidth pixels wide
// (truncated); 0 when not even one fits or the text is empty.
int fitTextToWidth(std::string_view text, float maxWidth, const ScreenTextFont& font);
// Shortens text in place to what fits, ending in "...", when more than two characters fit
// and not all of them.
void truncateTextWithEllipsis(char* text, float maxWidth, const ScreenTextFont& font);
void truncateTextWithEllipsis(std::string& text, float maxWidth, const ScreenTextFont& font);
// CR LF pairs as single line feeds.
std::string normalizeNewlines(std::string_view text);

} // namespace engine
