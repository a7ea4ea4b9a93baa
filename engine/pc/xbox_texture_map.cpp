#include "engine/pc/xbox_texture_map.h"

#include "engine/core/data/string_helpers.h"
#include "engine/pc/pixel_conversion.h"
#include "engine/pc/render_device.h"
#include "engine/render/texture_file.h"
#include "platform/gfx/block_encoder.h"
#include "platform/gfx/device.h"
#include "platform/gfx/pixel_format.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pc {

using namespace platform;
using engine::TexelLayout;

namespace {

void warn(const std::string& name, const char* text) {
    trace(TraceLevel::Warning, "Texture", "%s: %s", name.c_str(), text);
}

Format deviceFormatOf(TexelLayout layout) {
    switch (layout) {
    case TexelLayout::Dxt1:
        return Format::Dxt1;
    case TexelLayout::Dxt2:
        return Format::Dxt2;
    case TexelLayout::Dxt3:
        return Format::Dxt3;
    case TexelLayout::Dxt4:
        return Format::Dxt4;
    case TexelLayout::Dxt5:
        return Format::Dxt5;
    case TexelLayout::Paletted:
    case TexelLayout::Argb8888:
        return Format::A8R8G8B8;
    case TexelLayout::Rgb888:
        return Format::X8R8G8B8;
    case TexelLayout::Xrgb555:
        return Format::X1R5G5B5;
    case TexelLayout::Rgb565:
        return Format::R5G6B5;
    case TexelLayout::Argb1555:
        return Format::A1R5G5B5;
    case TexelLayout::Argb4444:
        return Format::A4R4G4B4;
    case TexelLayout::Luminance8:
        return Format::L8;
    case TexelLayout::Unsupported:
        break;
    }
    return Format::Unknown;
}

// Levels of a single-level file asked with mip maps: halve the smaller side while it is at
// least 4; a smaller side below 4 asks for the whole chain (0).
std::uint32_t mipLevelsFor(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 0;
    for (std::uint32_t side = std::min(width, height); side >= 4; side /= 2)
        ++levels;
    return levels;
}

// Copies rows between a level's packed bytes and its locked pitch.
void copyRows(std::uint8_t* dst, std::int32_t dstPitch, const std::uint8_t* src, std::size_t srcPitch,
              std::uint32_t rows) {
    for (std::uint32_t y = 0; y < rows; ++y)
        std::memcpy(dst + std::size_t(y) * std::size_t(dstPitch), src + y * srcPitch, srcPitch);
}

bool isSixteenBit(Format f) {
    return f == Format::R5G6B5 || f == Format::X1R5G5B5 || f == Format::A1R5G5B5 || f == Format::A4R4G4B4;
}

// Level bytes as 32-bit pixels for formats without a box filter of their own.
std::vector<std::uint8_t> widened(Format f, const std::uint8_t* bytes, std::uint32_t w, std::uint32_t h,
                                  std::int32_t pitch) {
    std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
    if (isCompressedFormat(f)) {
        decodeCompressed(f, bytes, w, h, out.data());
    } else {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t l = bytes[std::size_t(y) * std::size_t(pitch) + x];
                std::uint8_t* p = out.data() + (std::size_t(y) * w + x) * 4;
                p[0] = p[1] = p[2] = l;
                p[3] = 255;
            }
    }
    return out;
}

} // namespace

int XboxTextureMap::loadImage(const engine::TextureFileImage& image, std::uint32_t loadFlags) {
    Device* device = renderDevice();
    const TexelLayout layout = engine::texelLayoutOfCode(image.formatCode);
    const Format format = deviceFormatOf(layout);
    if (!device || format == Format::Unknown || image.levels.empty()) return 0;
    const std::uint32_t fileLevels = std::uint32_t(image.levels.size());
    const bool buildMips = (loadFlags & engine::TextureBuildMips) && fileLevels == 1;
    const std::uint32_t levels = buildMips ? mipLevelsFor(image.width, image.height) : fileLevels;
    RefPtr<Texture> t = device->createTexture(image.width, image.height, levels, 0, format, Pool::Managed);
    if (!t || t->levelCount() < fileLevels) return 0;
    for (std::uint32_t i = 0; i < fileLevels; ++i) {
        const engine::TextureFileLevel& level = image.levels[i];
        SurfaceDesc desc;
        if (t->getLevelDesc(i, &desc) != Result::Ok || desc.width != level.width ||
            desc.height != level.height) {
            warn(name, "a level does not match the texture's size");
            return 0;
        }
        const std::uint32_t rows = formatRows(format, level.height);
        const std::uint32_t pitch = formatPitch(format, level.width);
        LockedRect locked;
        if (t->lockRect(i, &locked, nullptr, lock::NoSysLock) != Result::Ok ||
            locked.pitch < std::int32_t(pitch))
            return 0;
        auto* out = static_cast<std::uint8_t*>(locked.bits);
        if (layout == TexelLayout::Paletted) {
            // One palette index a texel in swizzled order, each replaced by its colour.
            for (std::uint32_t k = 0; k < level.width * level.height; ++k) {
                std::uint32_t x, y;
                engine::swizzledPosition(k, level.width, level.height, x, y);
                const std::uint32_t colour = image.palette[level.bytes[k]];
                std::memcpy(out + std::size_t(y) * std::size_t(locked.pitch) + x * 4, &colour, 4);
            }
        } else if (layout == TexelLayout::Rgb888) {
            for (std::uint32_t y = 0; y < level.height; ++y)
                convertPixels(out + std::size_t(y) * std::size_t(locked.pitch),
                              level.bytes.data() + y * level.width * 3, level.width, 1, level.width,
                              level.width, Layout8888, Layout888, false, nullptr, 0, 0);
        } else {
            // The file's rows are exactly the device's rows of this format.
            if (level.bytes.size() != std::size_t(pitch) * rows) {
                t->unlockRect(i);
                warn(name, "a level's byte count does not match the texture");
                return 0;
            }
            copyRows(out, locked.pitch, level.bytes.data(), pitch, rows);
        }
        if (t->unlockRect(i) != Result::Ok) return 0;
    }
    texture_ = std::move(t);
    mipLevels = std::int32_t(texture_->levelCount());
    // Levels the file does not hold are filtered from the first, never left empty.
    if (buildMips && texture_->levelCount() > 1) buildMipLevels();
    return 1;
}

int XboxTextureMap::createFromPixels(const std::uint8_t* pixels, std::uint32_t pixelWidth,
                                     std::uint32_t pixelHeight, std::uint32_t pitch,
                                     std::uint32_t sourceLayout, std::uint32_t loadFlags) {
    Device* device = renderDevice();
    if (!device || !pixels || pixelWidth == 0 || pixelHeight == 0) return 0;
    // Widened to 8888 with key colour 0: pure black 24-bit (and 16-bit) texels get alpha 0.
    std::vector<std::uint8_t> argb(std::size_t(pixelWidth) * pixelHeight * 4);
    std::vector<std::uint8_t> rgb(std::size_t(pixelWidth) * 3);
    for (std::uint32_t y = 0; y < pixelHeight; ++y) {
        const std::uint8_t* row = pixels + std::size_t(y) * pitch;
        std::uint8_t* out = argb.data() + std::size_t(y) * pixelWidth * 4;
        if (sourceLayout == engine::Source8888) {
            std::memcpy(out, row, std::size_t(pixelWidth) * 4);
            continue;
        }
        const std::uint8_t* from = row;
        if (sourceLayout == engine::Source555) {
            convertPixels(rgb.data(), row, pixelWidth, 1, pixelWidth, pixelWidth, Layout888, Layout555, false,
                          nullptr, 0, 0);
            from = rgb.data();
        }
        convertPixels(out, from, pixelWidth, 1, pixelWidth, pixelWidth, Layout8888, Layout888, false, nullptr,
                      0, 0);
    }
    const Format format = sourceLayout == engine::Source8888 ? Format::A8R8G8B8 : Format::X8R8G8B8;
    const std::uint32_t levels = (loadFlags & engine::TextureBuildMips) ? 0 : 1;
    RefPtr<Texture> t = device->createTexture(pixelWidth, pixelHeight, levels, 0, format, Pool::Managed);
    if (!t) return 0;
    LockedRect locked;
    if (t->lockRect(0, &locked, nullptr, lock::NoSysLock) != Result::Ok) return 0;
    copyRows(static_cast<std::uint8_t*>(locked.bits), locked.pitch, argb.data(), std::size_t(pixelWidth) * 4,
             pixelHeight);
    if (t->unlockRect(0) != Result::Ok) return 0;
    texture_ = std::move(t);
    flags = loadFlags;
    width = std::int32_t(pixelWidth);
    height = std::int32_t(pixelHeight);
    imageFormat = std::int32_t(format);
    mipLevels = std::int32_t(texture_->levelCount());
    if (texture_->levelCount() > 1) buildMipLevels();
    return 1;
}

int XboxTextureMap::buildMipLevels() {
    if (!texture_ || texture_->isCube()) return 0;
    auto* t = static_cast<Texture*>(texture_.get());
    const Format f = t->format();
    // Formats with a box filter of their own filter their texels; the others filter 8888.
    const bool own = isSixteenBit(f) || f == Format::A8R8G8B8 || f == Format::X8R8G8B8;
    const std::uint32_t bytes = own ? formatBytes(f) : 4;
    const std::uint32_t filterFormat =
        own && f != Format::X8R8G8B8 ? std::uint32_t(f) : std::uint32_t(Format::A8R8G8B8);
    for (std::uint32_t level = 1; level < t->levelCount(); ++level) {
        SurfaceDesc from, to;
        t->getLevelDesc(level - 1, &from);
        t->getLevelDesc(level, &to);
        LockedRect src, dst;
        if (t->lockRect(level - 1, &src, nullptr, lock::ReadOnly) != Result::Ok) return 0;
        const auto* s = static_cast<const std::uint8_t*>(src.bits);
        std::vector<std::uint8_t> working;
        if (own) {
            working.resize(std::size_t(from.width) * from.height * bytes);
            for (std::uint32_t y = 0; y < from.height; ++y)
                std::memcpy(working.data() + std::size_t(y) * from.width * bytes,
                            s + std::size_t(y) * std::size_t(src.pitch), std::size_t(from.width) * bytes);
            // X8R8G8B8 texels all count, whatever their alpha byte holds.
            if (f == Format::X8R8G8B8)
                for (std::size_t i = 3; i < working.size(); i += 4)
                    working[i] = 255;
        } else {
            working = widened(f, s, from.width, from.height, src.pitch);
        }
        t->unlockRect(level - 1);
        std::vector<std::uint8_t> half(std::size_t(to.width) * to.height * bytes);
        downsampleLevel(half.data(), working.data(), from.width, from.height, filterFormat, nullptr, 0);
        if (t->lockRect(level, &dst, nullptr, lock::NoSysLock) != Result::Ok) return 0;
        auto* d = static_cast<std::uint8_t*>(dst.bits);
        if (own) {
            copyRows(d, dst.pitch, half.data(), std::size_t(to.width) * bytes, to.height);
        } else if (isCompressedFormat(f)) {
            std::vector<std::uint8_t> blocks(levelBytes(f, to.width, to.height));
            encodeCompressed(f, half.data(), to.width, to.height, blocks.data());
            copyRows(d, dst.pitch, blocks.data(), formatPitch(f, to.width), formatRows(f, to.height));
        } else {
            for (std::uint32_t y = 0; y < to.height; ++y)
                for (std::uint32_t x = 0; x < to.width; ++x)
                    d[std::size_t(y) * std::size_t(dst.pitch) + x] =
                        half[(std::size_t(y) * to.width + x) * 4];
        }
        if (t->unlockRect(level) != Result::Ok) return 0;
    }
    return 1;
}

void XboxTextureMap::bindToStage(std::uint32_t stage) {
    if (Device* device = renderDevice()) device->setTexture(stage, texture_.get());
}

int XboxCubeTextureMap::loadFaces(const char* faceName, int tag, std::uint32_t loadFlags) {
    Device* device = renderDevice();
    if (!device || !faceName) return 0;
    flags = loadFlags;
    char base[256];
    engine::safeStrncpy(base, faceName, sizeof base);
    engine::removeFileExtension(base);
    for (int i = 0; i < 6; ++i) {
        char name[sizeof base + 4];
        std::snprintf(name, sizeof name, "%s%02d", base, i);
        faces_[std::size_t(i)] =
            engine::ObjectRef<engine::BaseTextureMap>::adopt(engine::loadTextureFile(name, tag, loadFlags));
        if (!faces_[std::size_t(i)]) {
            warn(name, "a face of the cube texture is missing");
            return 0;
        }
    }
    Texture* faceTextures[6];
    for (int i = 0; i < 6; ++i) {
        auto* face = dynamic_cast<XboxTextureMap*>(faces_[std::size_t(i)].get());
        BaseTexture* t = face ? face->deviceTexture() : nullptr;
        faceTextures[i] = t && !t->isCube() ? static_cast<Texture*>(t) : nullptr;
        if (!faceTextures[i]) return 0;
    }
    const Format format = faceTextures[0]->format();
    const std::uint32_t edge = faceTextures[0]->width();
    for (Texture* t : faceTextures)
        if (t->width() != edge || t->height() != edge || t->format() != format) {
            warn(name, "the cube's faces are not square, of one size and of one format");
            return 0;
        }
    RefPtr<CubeTexture> cube = device->createCubeTexture(edge, 1, 0, format, Pool::Managed);
    if (!cube) return 0;
    const std::uint32_t rows = formatRows(format, edge), pitch = formatPitch(format, edge);
    for (int i = 0; i < 6; ++i) {
        LockedRect to, from;
        if (cube->lockRect(CubeFace(i), 0, &to, nullptr, 0) != Result::Ok) return 0;
        if (faceTextures[i]->lockRect(0, &from, nullptr, lock::ReadOnly | lock::NoSysLock) != Result::Ok) {
            cube->unlockRect(CubeFace(i), 0);
            return 0;
        }
        for (std::uint32_t y = 0; y < rows; ++y)
            std::memcpy(static_cast<std::uint8_t*>(to.bits) + std::size_t(y) * std::size_t(to.pitch),
                        static_cast<const std::uint8_t*>(from.bits) +
                            std::size_t(y) * std::size_t(from.pitch),
                        pitch);
        const bool unlocked = faceTextures[i]->unlockRect(0) == Result::Ok;
        if (cube->unlockRect(CubeFace(i), 0) != Result::Ok || !unlocked) return 0;
        static_cast<XboxTextureMap*>(faces_[std::size_t(i)].get())->dropDeviceTexture();
    }
    texture_ = std::move(cube);
    width = height = std::int32_t(edge);
    imageFormat = std::int32_t(format);
    mipLevels = 1;
    return 1;
}

} // namespace pc
