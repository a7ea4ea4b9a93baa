// Bitmap fonts drawn from real outlines: each character of a TrueType font is rendered by
// FreeType at one pixel size into a cell of a texture, with the ".cel" metrics that let the
// screen font place it where FreeType's own pen would (advance, side bearings, kerning).
#pragma once

#include "engine/render/texture_file.h"
#include "engine/ui/cel_file.h"

#include <cstdint>
#include <string>

namespace tools {

struct BitmapFontOptions {
    int pixelSize = 24;
    // The characters to draw, each a byte code 1-255; slot 0 takes the glyph of fallback.
    std::string characters;
    char fallback = '?';
    int padding = 1; // transparent pixels around every cell
    std::int16_t spacing = 0;
};

// Printable ASCII, 32 to 126.
std::string printableAscii();

struct BitmapFont {
    engine::CelFile cel;
    // A8R8G8B8 rows, white with the glyph coverage as alpha; power-of-two sides.
    engine::TextureFileImage texture;
    int ascender = 0; // pixels above the baseline
    int lineHeight = 0;
};

// False, with the reason, when the font cannot be read or sized, a character has no glyph
// slot, or the cells do not fit a 4096 x 4096 texture.
bool makeBitmapFont(const std::string& fontFile, const BitmapFontOptions& options, BitmapFont& out,
                    std::string* error);

} // namespace tools
