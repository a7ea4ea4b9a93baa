#include "tools/font_build/bitmap_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <vector>

namespace tools {

namespace {

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

// One rendered glyph with where its cell starts relative to the pen.
struct Rendered {
    unsigned char code = 0;
    int advance = 0;   // pixels the pen moves
    int cellStart = 0; // first column of the cell from the pen (<= 0)
    int cellEnd = 0;   // one past the last (>= advance)
    int left = 0, top = 0;
    int width = 0, rows = 0;
    std::vector<std::uint8_t> coverage;
    int x = 0, y = 0; // cell position in the texture
};

int roundPixels(FT_Pos value) {
    return int((value + 32) >> 6);
}

} // namespace

std::string printableAscii() {
    std::string s;
    for (int c = 32; c <= 126; ++c)
        s += char(c);
    return s;
}

bool makeBitmapFont(const std::string& fontFile, const BitmapFontOptions& options, BitmapFont& out,
                    std::string* error) {
    out = BitmapFont{};
    if (options.pixelSize < 4 || options.pixelSize > 256)
        return fail(error, "the pixel size must be 4 to 256");
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary)) return fail(error, "FreeType does not start");
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(rawLibrary, fontFile.c_str(), 0, &rawFace))
        return fail(error, fontFile + " is no font FreeType reads");
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face(rawFace);
    if (FT_Set_Pixel_Sizes(rawFace, 0, FT_UInt(options.pixelSize)))
        return fail(error, "the font has no such size");

    out.ascender = roundPixels(rawFace->size->metrics.ascender);
    out.lineHeight = out.ascender - roundPixels(rawFace->size->metrics.descender);

    std::string characters = options.characters.empty() ? printableAscii() : options.characters;
    std::vector<Rendered> glyphs;
    // Slot 0 first: the fallback's image for characters the font lacks.
    std::vector<unsigned char> codes{0};
    for (const char c : characters)
        if (c != 0 && std::find(codes.begin(), codes.end(), static_cast<unsigned char>(c)) == codes.end())
            codes.push_back(static_cast<unsigned char>(c));
    if (codes.size() >= engine::CelSlotCount) return fail(error, "a font holds at most 255 glyphs");

    for (const unsigned char code : codes) {
        const unsigned char drawn = code == 0 ? static_cast<unsigned char>(options.fallback) : code;
        if (FT_Load_Char(rawFace, drawn, FT_LOAD_RENDER))
            return fail(error, "character " + std::to_string(int(drawn)) + " does not render");
        const FT_GlyphSlot slot = rawFace->glyph;
        Rendered r;
        r.code = code;
        r.advance = roundPixels(slot->advance.x);
        r.left = slot->bitmap_left;
        r.top = slot->bitmap_top;
        r.width = int(slot->bitmap.width);
        r.rows = int(slot->bitmap.rows);
        r.cellStart = std::min(0, r.left);
        r.cellEnd = std::max(r.advance, r.left + r.width);
        r.coverage.resize(std::size_t(r.width) * std::size_t(r.rows));
        for (int row = 0; row < r.rows; ++row)
            for (int col = 0; col < r.width; ++col)
                r.coverage[std::size_t(row * r.width + col)] =
                    slot->bitmap.buffer[row * slot->bitmap.pitch + col];
        glyphs.push_back(std::move(r));
    }

    // Rows of cells, the texture's side doubled until they fit.
    int side = 64;
    for (;; side *= 2) {
        if (side > 4096) return fail(error, "the glyphs do not fit a 4096 x 4096 texture");
        int x = options.padding, y = options.padding;
        bool fits = true;
        for (Rendered& r : glyphs) {
            const int w = r.cellEnd - r.cellStart;
            if (x + w + options.padding > side) {
                x = options.padding;
                y += out.lineHeight + options.padding;
            }
            if (w + 2 * options.padding > side || y + out.lineHeight + options.padding > side) {
                fits = false;
                break;
            }
            r.x = x;
            r.y = y;
            x += w + options.padding;
        }
        if (fits) break;
    }

    engine::TextureFileImage& t = out.texture;
    t.formatCode = engine::CodeArgb8888;
    t.width = t.height = std::uint32_t(side);
    engine::TextureFileLevel level;
    level.width = level.height = std::uint32_t(side);
    level.bytes.assign(std::size_t(side) * std::size_t(side) * 4, 0);
    for (std::size_t i = 0; i < level.bytes.size(); i += 4)
        level.bytes[i] = level.bytes[i + 1] = level.bytes[i + 2] = 0xFF; // white, no coverage

    out.cel.spacing = options.spacing;
    for (const Rendered& r : glyphs) {
        for (int row = 0; row < r.rows; ++row) {
            const int ty = r.y + out.ascender - r.top + row;
            if (ty < r.y || ty >= r.y + out.lineHeight) continue;
            for (int col = 0; col < r.width; ++col) {
                const int tx = r.x + (r.left - r.cellStart) + col;
                level.bytes[(std::size_t(ty) * std::size_t(side) + std::size_t(tx)) * 4 + 3] =
                    r.coverage[std::size_t(row * r.width + col)];
            }
        }
        engine::CelGlyph g;
        g.code = r.code;
        g.left = float(r.x) / float(side);
        g.top = float(r.y) / float(side);
        g.right = float(r.x + r.cellEnd - r.cellStart) / float(side);
        g.bottom = float(r.y + out.lineHeight) / float(side);
        // The cell is copied whole; the side offsets take the pen back to FreeType's origin.
        g.advance = std::int16_t(r.cellEnd - r.cellStart);
        g.leadingOffset = std::int16_t(r.cellStart);
        g.trailingOffset = std::int16_t(r.advance - r.cellEnd);
        g.height = std::int16_t(out.lineHeight);
        if (FT_HAS_KERNING(rawFace) && r.code != 0) {
            const FT_UInt index = FT_Get_Char_Index(rawFace, r.code);
            for (const Rendered& next : glyphs) {
                if (next.code == 0) continue;
                FT_Vector kern{};
                if (FT_Get_Kerning(rawFace, index, FT_Get_Char_Index(rawFace, next.code), FT_KERNING_DEFAULT,
                                   &kern))
                    continue;
                const int adjust = roundPixels(kern.x);
                if (adjust != 0) g.kerning.push_back({next.code, std::int16_t(adjust)});
            }
            std::sort(g.kerning.begin(), g.kerning.end(),
                      [](const engine::CelKerningPair& a, const engine::CelKerningPair& b) {
                          return a.nextCode < b.nextCode;
                      });
        }
        out.cel.glyphs.push_back(std::move(g));
    }
    t.levels.push_back(std::move(level));
    return true;
}

} // namespace tools
