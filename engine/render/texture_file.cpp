#include "engine/render/texture_file.h"

#include "engine/core/data/byte_writer.h"

#include <algorithm>

namespace engine {

namespace {

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// The codes 1 to 7 of the older layout.
std::uint32_t codeOfOlderLayout(std::uint32_t code) {
    static constexpr std::uint32_t newer[8] = {0, 38, 48, 50, 52, 54, 56, 57};
    return code >= 1 && code <= 7 ? newer[code] : code;
}

std::uint32_t olderCodeOf(std::uint32_t code) {
    static constexpr std::uint32_t newer[8] = {0, 38, 48, 50, 52, 54, 56, 57};
    for (std::uint32_t i = 1; i < 8; ++i)
        if (newer[i] == code) return i;
    return code;
}

} // namespace

TexelLayout texelLayoutOfCode(std::uint32_t code) {
    switch (code) {
    case 37:
    case 38:
        return TexelLayout::Dxt1;
    case 47:
    case 48:
        return TexelLayout::Dxt2;
    case 49:
    case 50:
        return TexelLayout::Dxt3;
    case 51:
    case 52:
        return TexelLayout::Dxt4;
    case 53:
    case 54:
        return TexelLayout::Dxt5;
    case 55:
    case 56:
        return TexelLayout::Paletted;
    case 200:
    case 15:
    case 30:
    case 35:
    case 36:
    case 43:
    case 44:
        return TexelLayout::Argb8888;
    case 1:
    case 16:
        return TexelLayout::Rgb888;
    case 2:
    case 17:
        return TexelLayout::Xrgb555;
    case 3:
    case 18:
        return TexelLayout::Rgb565;
    case 13:
    case 28:
    case 33:
    case 34:
        return TexelLayout::Argb1555;
    case 14:
    case 29:
        return TexelLayout::Argb4444;
    case 57:
        return TexelLayout::Luminance8;
    default:
        // Palette indices without a palette (4, 19, 39, 40), layout 4 (45, 46) and the rest.
        return TexelLayout::Unsupported;
    }
}

bool isBlockLayout(TexelLayout layout) {
    return layout >= TexelLayout::Dxt1 && layout <= TexelLayout::Dxt5;
}

std::size_t texelLevelBytes(TexelLayout layout, std::uint32_t width, std::uint32_t height) {
    const std::size_t texels = std::size_t(width) * height;
    const std::size_t blocks = std::size_t(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4);
    switch (layout) {
    case TexelLayout::Dxt1:
        return blocks * 8;
    case TexelLayout::Dxt2:
    case TexelLayout::Dxt3:
    case TexelLayout::Dxt4:
    case TexelLayout::Dxt5:
        return blocks * 16;
    case TexelLayout::Paletted:
    case TexelLayout::Luminance8:
        return texels;
    case TexelLayout::Argb8888:
        return texels * 4;
    case TexelLayout::Rgb888:
        return texels * 3;
    case TexelLayout::Xrgb555:
    case TexelLayout::Rgb565:
    case TexelLayout::Argb1555:
    case TexelLayout::Argb4444:
        return texels * 2;
    case TexelLayout::Unsupported:
        break;
    }
    return 0;
}

std::uint32_t fullMipChain(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

bool readTextureImage(ByteReader& in, TextureFileImage& out, std::string* error) {
    out = TextureFileImage{};
    std::uint32_t code = 0, third = 0;
    if (!in.readU32(out.header) || !in.readU32(code) || !in.readU32(third))
        return fail(error, "the texture header is cut short");
    std::uint32_t levelCount = 0;
    if (out.olderLayout()) {
        levelCount = third;
        if (!in.readU32(out.paletteCount) || !in.readU32(out.width) || !in.readU32(out.height))
            return fail(error, "the texture header is cut short");
        out.formatCode = codeOfOlderLayout(code);
    } else {
        out.paletteCount = third;
        out.formatCode = code;
    }
    const TexelLayout layout = texelLayoutOfCode(out.formatCode);
    if (layout == TexelLayout::Unsupported)
        return fail(error, "format code " + std::to_string(code) + " names no texture layout that loads");
    if (out.hasPalette()) {
        for (std::uint32_t& entry : out.palette)
            if (!in.readU32(entry)) return fail(error, "the palette is cut short");
    }
    if (!out.olderLayout() && (!in.readU32(levelCount) || !in.readU32(out.width) || !in.readU32(out.height)))
        return fail(error, "the texture header is cut short");
    if (out.width == 0 || out.height == 0 || out.width > MaxTextureSize || out.height > MaxTextureSize)
        return fail(error, "texture size " + std::to_string(out.width) + " x " + std::to_string(out.height) +
                               " is outside 1 to " + std::to_string(MaxTextureSize));
    if (levelCount == 0) levelCount = 1;
    const std::uint32_t chain = fullMipChain(out.width, out.height);
    if (levelCount > chain)
        return fail(error,
                    std::to_string(levelCount) + " levels where the size has " + std::to_string(chain));
    out.levels.resize(levelCount);
    // Stored from the smallest level to the largest; kept largest first.
    for (std::uint32_t k = 0; k < levelCount; ++k) {
        const std::uint32_t level = levelCount - 1 - k;
        TextureFileLevel& l = out.levels[level];
        std::uint32_t bytes = 0;
        if (!in.readU32(l.width) || !in.readU32(l.height) || !in.readU32(bytes))
            return fail(error, "level " + std::to_string(level) + " is cut short");
        const std::uint32_t w = std::max(1u, out.width >> level), h = std::max(1u, out.height >> level);
        if (l.width != w || l.height != h)
            return fail(error, "level " + std::to_string(level) + " is " + std::to_string(l.width) + " x " +
                                   std::to_string(l.height) + " where the texture needs " +
                                   std::to_string(w) + " x " + std::to_string(h));
        const std::size_t expected = texelLevelBytes(layout, w, h);
        if (bytes != expected)
            return fail(error, "level " + std::to_string(level) + " holds " + std::to_string(bytes) +
                                   " bytes where its size needs " + std::to_string(expected));
        if (!in.canRead(bytes, 1))
            return fail(error, "level " + std::to_string(level) + " runs past the end");
        l.bytes.resize(bytes);
        in.readBytes(l.bytes.data(), bytes);
    }
    return true;
}

void appendTextureImage(const TextureFileImage& image, std::vector<std::uint8_t>& bytes) {
    ByteWriter out;
    out.u32(image.header);
    if (image.olderLayout()) {
        out.u32(olderCodeOf(image.formatCode));
        out.u32(std::uint32_t(image.levels.size()));
        out.u32(image.paletteCount);
        out.u32(image.width);
        out.u32(image.height);
    } else {
        out.u32(image.formatCode);
        out.u32(image.paletteCount);
    }
    if (image.hasPalette())
        for (std::uint32_t entry : image.palette)
            out.u32(entry);
    if (!image.olderLayout()) {
        out.u32(std::uint32_t(image.levels.size()));
        out.u32(image.width);
        out.u32(image.height);
    }
    for (std::size_t k = image.levels.size(); k-- > 0;) {
        const TextureFileLevel& l = image.levels[k];
        out.u32(l.width);
        out.u32(l.height);
        out.u32(std::uint32_t(l.bytes.size()));
        out.raw(l.bytes);
    }
    bytes.insert(bytes.end(), out.bytes.begin(), out.bytes.end());
}

std::vector<std::uint8_t> writeTextureImage(const TextureFileImage& image) {
    std::vector<std::uint8_t> out;
    appendTextureImage(image, out);
    return out;
}

void swizzledPosition(std::uint32_t i, std::uint32_t width, std::uint32_t height, std::uint32_t& x,
                      std::uint32_t& y) {
    std::uint32_t xBits = 0, yBits = 0;
    for (std::uint32_t v = width; v > 1; v >>= 1)
        ++xBits;
    for (std::uint32_t v = height; v > 1; v >>= 1)
        ++yBits;
    x = y = 0;
    std::uint32_t bit = 0, xAt = 0, yAt = 0;
    while (xAt < xBits || yAt < yBits) {
        if (xAt < xBits) x |= ((i >> bit++) & 1u) << xAt++;
        if (yAt < yBits) y |= ((i >> bit++) & 1u) << yAt++;
    }
}

bool readAnimatedTextureHeader(ByteReader& in, std::uint32_t& frameCount, std::string* error) {
    std::uint32_t version = 0, reserved = 0;
    if (!in.readU32(version) || !in.readU32(frameCount) || !in.readU32(reserved))
        return fail(error, "the animated texture header is cut short");
    if (version != AnimatedTextureVersion)
        return fail(error, "animated texture version " + std::to_string(version) + " is not 1");
    if (reserved != 0) return fail(error, "the reserved word of the animated texture is not 0");
    // A frame takes at least its header and one level's header.
    if (!in.canRead(frameCount, 9 * 4))
        return fail(error, std::to_string(frameCount) + " frames do not fit in the file");
    return true;
}

std::vector<std::uint8_t> writeAnimatedTexture(const std::vector<TextureFileImage>& frames) {
    ByteWriter out;
    out.u32(AnimatedTextureVersion);
    out.u32(std::uint32_t(frames.size()));
    out.u32(0);
    for (const TextureFileImage& f : frames)
        appendTextureImage(f, out.bytes);
    return out.bytes;
}

} // namespace engine
