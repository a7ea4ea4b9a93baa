#include "platform/gfx/pixel_format.h"

#include <algorithm>

namespace platform {

bool isCompressedFormat(Format format) {
    switch (format) {
    case Format::Dxt1:
    case Format::Dxt2:
    case Format::Dxt3:
    case Format::Dxt4:
    case Format::Dxt5:
        return true;
    default:
        return false;
    }
}

uint32_t formatBytes(Format format) {
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A8B8G8R8:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D32:
        return 4;
    case Format::R8G8B8:
        return 3;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
    case Format::A8L8:
    case Format::D16:
    case Format::Index16:
        return 2;
    case Format::A8:
    case Format::L8:
    case Format::P8:
        return 1;
    case Format::Index32:
        return 4;
    case Format::Dxt1:
        return 8;
    case Format::Dxt2:
    case Format::Dxt3:
    case Format::Dxt4:
    case Format::Dxt5:
        return 16;
    default:
        return 0;
    }
}

bool isTextureFormat(Format format) {
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A8B8G8R8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
    case Format::A8:
    case Format::L8:
    case Format::A8L8:
    case Format::P8:
        return true;
    default:
        return isCompressedFormat(format);
    }
}

uint32_t formatPitch(Format format, uint32_t width) {
    if (isCompressedFormat(format)) return std::max(1u, (width + 3) / 4) * formatBytes(format);
    return width * formatBytes(format);
}

uint32_t formatRows(Format format, uint32_t height) {
    return isCompressedFormat(format) ? std::max(1u, (height + 3) / 4) : height;
}

size_t levelBytes(Format format, uint32_t width, uint32_t height) {
    return size_t(formatPitch(format, width)) * formatRows(format, height);
}

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

Rgba expand565(uint16_t c) {
    const uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255};
}

// The four colours of a colour block; `fourColour` forces the four-colour mode (DXT2-5).
void colourPalette(const uint8_t* block, bool fourColour, Rgba out[4]) {
    const uint16_t c0 = uint16_t(block[0] | block[1] << 8);
    const uint16_t c1 = uint16_t(block[2] | block[3] << 8);
    out[0] = expand565(c0);
    out[1] = expand565(c1);
    if (fourColour || c0 > c1) {
        out[2] = {uint8_t((2 * out[0].r + out[1].r) / 3), uint8_t((2 * out[0].g + out[1].g) / 3),
                  uint8_t((2 * out[0].b + out[1].b) / 3), 255};
        out[3] = {uint8_t((out[0].r + 2 * out[1].r) / 3), uint8_t((out[0].g + 2 * out[1].g) / 3),
                  uint8_t((out[0].b + 2 * out[1].b) / 3), 255};
    } else {
        out[2] = {uint8_t((out[0].r + out[1].r) / 2), uint8_t((out[0].g + out[1].g) / 2),
                  uint8_t((out[0].b + out[1].b) / 2), 255};
        out[3] = {0, 0, 0, 0};
    }
}

void alphaPalette(const uint8_t* block, uint8_t out[8]) {
    const uint32_t a0 = block[0], a1 = block[1];
    out[0] = uint8_t(a0);
    out[1] = uint8_t(a1);
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i)
            out[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (uint32_t i = 1; i < 5; ++i)
            out[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
        out[6] = 0;
        out[7] = 255;
    }
}

} // namespace

void decodeCompressed(Format format, const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* bgra) {
    const uint32_t blockBytes = formatBytes(format);
    const uint32_t bw = std::max(1u, (width + 3) / 4), bh = std::max(1u, (height + 3) / 4);
    const bool explicitAlpha = format == Format::Dxt2 || format == Format::Dxt3;
    const bool interpolatedAlpha = format == Format::Dxt4 || format == Format::Dxt5;
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            const uint8_t* block = blocks + (size_t(by) * bw + bx) * blockBytes;
            const uint8_t* colourBlock = format == Format::Dxt1 ? block : block + 8;
            Rgba colours[4];
            colourPalette(colourBlock, format != Format::Dxt1, colours);
            const uint32_t indices = uint32_t(colourBlock[4]) | uint32_t(colourBlock[5]) << 8 |
                                     uint32_t(colourBlock[6]) << 16 | uint32_t(colourBlock[7]) << 24;
            uint8_t alphas[8] = {};
            uint64_t alphaBits = 0;
            if (interpolatedAlpha) {
                alphaPalette(block, alphas);
                for (int i = 0; i < 6; ++i)
                    alphaBits |= uint64_t(block[2 + i]) << (8 * i);
            }
            for (uint32_t py = 0; py < 4; ++py) {
                const uint32_t y = by * 4 + py;
                if (y >= height) break;
                for (uint32_t px = 0; px < 4; ++px) {
                    const uint32_t x = bx * 4 + px;
                    if (x >= width) break;
                    const uint32_t i = py * 4 + px;
                    Rgba c = colours[(indices >> (2 * i)) & 3];
                    if (explicitAlpha) {
                        const uint8_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
                        c.a = uint8_t(nibble << 4 | nibble);
                    } else if (interpolatedAlpha) {
                        c.a = alphas[(alphaBits >> (3 * i)) & 7];
                    }
                    uint8_t* out = bgra + (size_t(y) * width + x) * 4;
                    out[0] = c.b;
                    out[1] = c.g;
                    out[2] = c.r;
                    out[3] = c.a;
                }
            }
        }
    }
}

} // namespace platform
