// The medal glyph font: a bitmap font whose characters are small coloured pictures, drawn by
// hand rather than from outlines, for the menus' places and marks. "1" a gold medal, "2" a
// silver one, "3" a bronze one, "4" the empty ring of no medal, "5" a padlock (not open yet),
// "6" a green tick (done); the space is blank and every other character draws nothing.
// The glyphs keep their own colours: the text is drawn in white to show them as they are.
#pragma once

#include "tools/font_build/bitmap_font.h"

namespace tools {

// The characters the font draws, in order.
inline constexpr const char* MedalGlyphs = "123456";

// Every glyph a square cell of pixelSize (8 to 256) on the baseline; false, with the reason,
// for a size out of range.
bool makeMedalFont(int pixelSize, BitmapFont& out, std::string* error);

} // namespace tools
