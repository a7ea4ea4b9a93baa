// TGA images: true-colour types 2 (uncompressed) and 10 (run-length) at 16, 24 or 32
// bits read through the file system; uncompressed images written for screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colorMapFirst = 0;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntrySize = 0;
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t descriptor = 0; // bit 5: first row at the top
};

inline constexpr std::uint8_t TgaTopFirst = 0x20;

// The pixels as stored (blue, green, red, alpha order), top row first after a load. The
// buffers are reused by the next load into the same image when they are large enough.
struct TgaImage {
    TgaHeader header;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> row;
};

// 1, or 0 for a short read or a kind of image the engine does not read.
int tgaReadHeader(int item, TgaHeader& header);
int tgaLoad(int item, TgaImage& image);

// Writes an uncompressed image; pitch 0 means the natural row length. 1 or 0.
int tgaWrite(const TgaHeader& header, const void* pixels, const std::string& path, int rowPitch,
             std::uint32_t greenMask, std::uint8_t descriptor, bool convertFrom32);
int tgaWrite24(const void* pixels, int width, int height, const std::string& path, int rowPitch = 0);
// The 32-bit form when to24 is 0, else 24-bit taken from 32-bit pixels.
int tgaWrite24or32(const void* pixels, int width, int height, const std::string& path, int rowPitch,
                   int to24);
int tgaWrite16(const void* pixels, int width, int height, const std::string& path, int rowPitch,
               std::uint32_t greenMask);

} // namespace engine
