// The ".cel" glyph file of a bitmap font: spacing, then per glyph its texture rectangle,
// advance, side offsets, height and kerning pairs. The reader keeps what it could read of a
// damaged file and says what was wrong; the writer makes the files of our font tool.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct CelKerningPair {
    std::uint16_t nextCode = 0;
    std::int16_t adjust = 0;
};

struct CelGlyph {
    std::uint32_t code = 0;
    // Texture coordinates, 0 to 1, in the file's order.
    float left = 0, top = 0, right = 0, bottom = 0;
    std::int16_t advance = 0;
    std::int16_t leadingOffset = 0;
    std::int16_t trailingOffset = 0;
    std::int16_t height = 0;
    std::vector<CelKerningPair> kerning; // ascending nextCode
};

struct CelFile {
    std::int16_t spacing = 0;
    std::vector<CelGlyph> glyphs;
};

// Glyph codes a font has slots for.
inline constexpr std::uint32_t CelSlotCount = 256;

// Reads a whole ".cel" image. Glyphs are read until the count or the data ends; what could
// be read stays in out. False, with the reason in error, when the file is damaged: short,
// a glyph code without a slot (skipped), a file of 256 or more glyphs (whose records have no
// metrics, so nothing is kept of them), or rectangles outside the texture or not finite
// (clamped to 0..1). Kerning pairs out of order are sorted.
bool readCelFile(std::span<const std::uint8_t> bytes, CelFile& out, std::string* error);

// Writes the file with every glyph's metrics block; false (nothing written) for 256 or more
// glyphs, a code without a slot or more kerning pairs than a glyph can hold.
bool writeCelFile(const CelFile& file, std::vector<std::uint8_t>& out, std::string* error = nullptr);

} // namespace engine
