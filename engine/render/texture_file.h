// The texture files as stored: the ".dxt" image (a format code, an optional palette and the
// levels), the ".atx" animated texture (frames of ".dxt" images back to back) and the ".dxs"
// header before its surface geometry. Readers check every count and size against the file
// and against the texture the levels make; writers make the files our content uses.
#pragma once

#include "engine/core/data/byte_reader.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What the texels of a format code are, as a device format is chosen for them.
enum class TexelLayout : std::uint8_t {
    Unsupported,
    Dxt1,
    Dxt2,
    Dxt3,
    Dxt4,
    Dxt5,
    Paletted,   // one palette index a texel, swizzled
    Argb8888,   // 4 bytes a texel (blue, green, red, alpha), rows
    Rgb888,     // 3 bytes, rows
    Xrgb555,    // 2 bytes, rows
    Rgb565,     // 2 bytes, rows
    Argb1555,   // 2 bytes, rows
    Argb4444,   // 2 bytes, rows
    Luminance8, // 1 byte, rows
};

TexelLayout texelLayoutOfCode(std::uint32_t formatCode);
bool isBlockLayout(TexelLayout layout);
// Bytes of one level of that layout; 0 for an unsupported one.
std::size_t texelLevelBytes(TexelLayout layout, std::uint32_t width, std::uint32_t height);
// Levels from width x height down to 1 x 1.
std::uint32_t fullMipChain(std::uint32_t width, std::uint32_t height);

// The codes our content writes.
enum TextureFormatCode : std::uint32_t {
    CodeDxt1 = 38,
    CodeDxt3 = 50,
    CodeDxt5 = 54,
    CodePaletted = 56,
    CodeL8 = 57,
    CodeArgb8888 = 200,
};

inline constexpr std::uint32_t TextureHeaderOlderLayout = 1;
inline constexpr std::uint32_t TextureHeaderNewerLayout = 2;
inline constexpr std::uint32_t TextureHeaderStreamed = 0x1000;
inline constexpr std::uint32_t MaxTextureSize = 8192;

struct TextureFileLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes;
};

struct TextureFileImage {
    std::uint32_t header = TextureHeaderNewerLayout;
    // As stored in a newer-layout file; an older file's codes 1 to 7 are read as theirs.
    std::uint32_t formatCode = CodeArgb8888;
    std::uint32_t paletteCount = 0;
    std::array<std::uint32_t, 256> palette{}; // A8R8G8B8 colours; codes 55 and 56 only
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<TextureFileLevel> levels; // the largest first

    bool olderLayout() const { return header == TextureHeaderOlderLayout; }
    bool streamed() const { return !olderLayout() && (header & TextureHeaderStreamed) != 0; }
    bool hasPalette() const { return formatCode == 55 || formatCode == 56; }
};

// Reads one image at the reader's position. False, with the reason, for a damaged image;
// the reader then stands somewhere inside it.
bool readTextureImage(ByteReader& in, TextureFileImage& out, std::string* error);
void appendTextureImage(const TextureFileImage& image, std::vector<std::uint8_t>& out);
std::vector<std::uint8_t> writeTextureImage(const TextureFileImage& image);

// Where texel i of a swizzled level of width x height goes.
void swizzledPosition(std::uint32_t i, std::uint32_t width, std::uint32_t height, std::uint32_t& x,
                      std::uint32_t& y);

// ".atx": version 1, the frame count, a reserved word 0, then the frames.
inline constexpr std::uint32_t AnimatedTextureVersion = 1;
bool readAnimatedTextureHeader(ByteReader& in, std::uint32_t& frameCount, std::string* error);
std::vector<std::uint8_t> writeAnimatedTexture(const std::vector<TextureFileImage>& frames);

// ".dxs": three words, then one surface geometry record.
inline constexpr std::size_t SurfaceTextureHeaderBytes = 12;

} // namespace engine
