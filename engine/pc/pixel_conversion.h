// Converting texels between the pixel layouts (8 palette index, 555, 565, 888, 1555, 4444,
// 8888, by those decimal codes), with the colour key, alpha threshold and error-diffusion
// dithering rules; the 2x2 box filters that build mip levels per device format; and the
// colour tables of one palette that map colours to palette indices.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/data/byte_reader.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

enum PixelLayout : std::uint32_t {
    Layout8 = 8,
    Layout555 = 555,
    Layout565 = 565,
    Layout888 = 888,
    Layout1555 = 1555,
    Layout4444 = 4444,
    Layout8888 = 8888,
};

// The 555 and 565 forms of a key colour given as 0xRRGGBB.
std::uint16_t keyColour555(std::uint32_t rgb);
std::uint16_t keyColour565(std::uint32_t rgb);

// The colour tables of one palette.
class ColorMapper : public engine::BaseObject {
public:
    ColorMapper();
    // Reads a serialized block; a short read stops there and leaves the rest zero.
    explicit ColorMapper(engine::ByteReader& in);
    ~ColorMapper() override;

    // Whether the whole block was read.
    bool complete() const { return complete_; }
    const std::uint8_t* getPalette() const { return palette_.data(); } // 256 x blue, green, red
    const std::uint8_t* getLookupTable() const { return lookup555_.data(); }
    const std::uint8_t* getLookup565() const { return lookup565_.data(); }
    std::uint16_t colour555(std::uint8_t index) const { return colours555_[index]; }
    std::uint16_t colour565(std::uint8_t index) const { return colours565_[index]; }

    // For writers and tests: the tables as given, then the same finishing as a read.
    void setTables(std::uint32_t firstIndex, std::uint32_t count, const std::uint8_t* palette,
                   const std::uint8_t* lookup555, const std::uint8_t* lookup565);

    std::uint32_t firstIndex = 0;
    std::uint32_t count = 0;

private:
    void finish();

    bool complete_ = false;
    std::array<std::uint8_t, 768> palette_{};
    std::array<std::uint16_t, 256> colours555_{};
    std::array<std::uint16_t, 256> colours565_{};
    std::vector<std::uint8_t> lookup555_;
    std::vector<std::uint8_t> lookup565_;
};

// A serialized ColorMapper block (packed chunks stay raw).
std::vector<std::uint8_t> writeColorMapperBlock(std::uint32_t firstIndex, std::uint32_t count,
                                                const std::uint8_t* palette, const std::uint8_t* lookup555,
                                                const std::uint8_t* lookup565);

// The palette a paletted texture carries: its entry count and 256 A8R8G8B8 entries.
struct XboxPalette {
    // Keeps the count and reads 256 entries of 4 bytes; false on a short read.
    bool load(std::int32_t entryCount, engine::ByteReader& in);

    std::int32_t count = 0;
    std::array<std::uint32_t, 256> entries{};
};

// Pitches in pixels of each layout. 1 done, 0 for a pair it does not convert (an 8-bit
// side also needs the colour mapper).
int convertPixels(void* dst, const void* src, std::uint32_t width, std::uint32_t height,
                  std::uint32_t dstPitch, std::uint32_t srcPitch, std::uint32_t dstLayout,
                  std::uint32_t srcLayout, bool dither, const ColorMapper* mapper,
                  std::uint32_t alphaThreshold, std::uint32_t keyColour);

enum DownsampleFlags : std::uint32_t { DownsampleFast16 = 0x1, DownsampleColourKey = 0x2 };

// width x height is the output size; levels 0 copies, n filters n times from a source of
// (width << n) x (height << n). d3dFormat picks the filter: 20, 21, 23, 24, 25, 26 or 41.
// 0 for another format.
int downsamplePixels(void* dst, const void* src, std::uint32_t width, std::uint32_t height,
                     std::uint32_t dstPitch, std::uint32_t srcPitch, std::uint32_t levels,
                     std::uint32_t d3dFormat, const ColorMapper* mapper, std::uint32_t flags);

// The next mip level of any size (max(1, w / 2) x max(1, h / 2), packed rows) from a level of
// packed rows: the 2x2 box filter of the format, the last row and column repeated where a
// side is odd. 0 for a format without a filter.
int downsampleLevel(void* dst, const void* src, std::uint32_t srcWidth, std::uint32_t srcHeight,
                    std::uint32_t d3dFormat, const ColorMapper* mapper, std::uint32_t flags);

// The mip step of paletted textures: every output texel the source texel at (x s, y s),
// s = srcPitch / width.
void pointSamplePaletted(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t width,
                         std::uint32_t height, std::uint32_t dstPitch, std::uint32_t srcPitch);

} // namespace pc
