#include "engine/core/data/tga_image.h"

#include "engine/core/data/data_access.h"
#include "platform/os/path_resolver.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// Larger images are refused rather than allocated from a damaged header.
constexpr std::uint64_t MaxPixels = 64ull * 1024 * 1024;

bool readU8(DataAccess& fs, int item, std::uint8_t& v) {
    return fs.readItems(item, &v, 1, 1) == 1;
}

bool readU16(DataAccess& fs, int item, std::uint16_t& v) {
    std::uint8_t b[2];
    if (fs.readItems(item, b, 1, 2) != 2) return false;
    v = std::uint16_t(b[0] | b[1] << 8);
    return true;
}

void refuse(const char* why) {
    platform::trace(platform::TraceLevel::Warning, "Tga", "%s", why);
}

} // namespace

int tgaReadHeader(int item, TgaHeader& h) {
    DataAccess* fs = DataAccess::current();
    if (!fs) return 0;
    const bool ok = readU8(*fs, item, h.idLength) && readU8(*fs, item, h.colorMapType) &&
                    readU8(*fs, item, h.imageType) && readU16(*fs, item, h.colorMapFirst) &&
                    readU16(*fs, item, h.colorMapLength) && readU8(*fs, item, h.colorMapEntrySize) &&
                    readU16(*fs, item, h.xOrigin) && readU16(*fs, item, h.yOrigin) &&
                    readU16(*fs, item, h.width) && readU16(*fs, item, h.height) &&
                    readU8(*fs, item, h.depth) && readU8(*fs, item, h.descriptor);
    if (!ok) return refuse("short header"), 0;
    if (h.depth != 16 && h.depth != 24 && h.depth != 32) return refuse("unsupported depth"), 0;
    if (h.imageType != 2 && h.imageType != 10) return refuse("unsupported image type"), 0;
    if (h.colorMapType != 0) return refuse("colour-mapped image"), 0;
    return 1;
}

int tgaLoad(int item, TgaImage& image) {
    DataAccess* fs = DataAccess::current();
    if (!fs || !tgaReadHeader(item, image.header)) return 0;
    const TgaHeader& h = image.header;
    // The image id, when there is one, is skipped.
    fs->seek(item, h.idLength, 1);
    const std::uint32_t bpp = h.depth / 8u;
    const std::uint64_t pixels = std::uint64_t(h.width) * h.height;
    const std::uint64_t left = fs->size(item) - fs->tell(item);
    // Even run-length packets need a count byte and one pixel per 128 pixels.
    const std::uint64_t needed = h.imageType == 2 ? pixels * bpp : (pixels + 127) / 128 * (1 + bpp);
    if (pixels == 0) return refuse("empty image"), 0;
    if (pixels > MaxPixels || needed > left) return refuse("pixels do not fit the file"), 0;
    const std::size_t bytes = std::size_t(pixels * bpp);
    image.pixels.resize(bytes);
    std::uint8_t* out = image.pixels.data();

    if (h.imageType == 2) {
        if (fs->read(item, out, int(bytes)) != int(bytes)) return refuse("short pixel data"), 0;
    } else {
        std::uint64_t done = 0;
        std::uint8_t pixel[4];
        while (done < pixels) {
            std::uint8_t count = 0;
            if (!readU8(*fs, item, count)) return refuse("short run-length data"), 0;
            const std::uint64_t n = std::min<std::uint64_t>((count & 0x7F) + 1u, pixels - done);
            if (count & 0x80) {
                if (fs->read(item, pixel, int(bpp)) != int(bpp)) return refuse("short run-length data"), 0;
                for (std::uint64_t k = 0; k < n; ++k)
                    std::memcpy(out + (done + k) * bpp, pixel, bpp);
            } else if (fs->read(item, out + done * bpp, int(n * bpp)) != int(n * bpp)) {
                return refuse("short run-length data"), 0;
            }
            done += n;
        }
    }
    if (!(image.header.descriptor & TgaTopFirst)) {
        const std::size_t rowBytes = std::size_t(h.width) * bpp;
        image.row.resize(rowBytes);
        for (std::size_t top = 0, bottom = h.height ? h.height - 1u : 0; top < bottom; ++top, --bottom) {
            std::memcpy(image.row.data(), out + top * rowBytes, rowBytes);
            std::memcpy(out + top * rowBytes, out + bottom * rowBytes, rowBytes);
            std::memcpy(out + bottom * rowBytes, image.row.data(), rowBytes);
        }
        image.header.descriptor |= TgaTopFirst;
    }
    return 1;
}

int tgaWrite(const TgaHeader& header, const void* pixels, const std::string& path, int rowPitch,
             std::uint32_t greenMask, std::uint8_t descriptor, bool convertFrom32) {
    if (!pixels || (header.depth != 16 && header.depth != 24 && header.depth != 32)) return 0;
    const bool absolute = !path.empty() && path.front() == '/';
    const platform::PathResolver resolver(absolute ? "/" : ".");
    const auto target =
        resolver.resolveForWrite(absolute ? std::string_view(path).substr(1) : std::string_view(path));
    if (!target) return 0;
    std::FILE* f = std::fopen(target->c_str(), "wb");
    if (!f) return 0;

    std::uint8_t head[18] = {};
    head[2] = 2;
    head[12] = std::uint8_t(header.width);
    head[13] = std::uint8_t(header.width >> 8);
    head[14] = std::uint8_t(header.height);
    head[15] = std::uint8_t(header.height >> 8);
    head[16] = header.depth;
    head[17] = descriptor;
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;

    const auto* src = static_cast<const std::uint8_t*>(pixels);
    const std::size_t w = header.width;
    std::vector<std::uint8_t> line;
    for (std::size_t y = 0; ok && y < header.height; ++y) {
        if (header.depth == 32) {
            const std::size_t pitch = rowPitch > 0 ? std::size_t(rowPitch) : w * 4;
            ok = std::fwrite(src + y * pitch, 1, w * 4, f) == w * 4;
        } else if (header.depth == 24) {
            if (convertFrom32) {
                const std::size_t pitch = rowPitch > 0 ? std::size_t(rowPitch) : w * 4;
                line.resize(w * 3);
                for (std::size_t x = 0; x < w; ++x)
                    std::memcpy(&line[x * 3], src + y * pitch + x * 4, 3);
            } else {
                const std::size_t pitch = (rowPitch > 0 ? std::size_t(rowPitch) : w * 3) / 3 * 3;
                line.assign(src + y * pitch, src + y * pitch + w * 3);
            }
            ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        } else {
            const std::size_t pitch = (rowPitch > 0 ? std::size_t(rowPitch) : w * 2) & ~std::size_t(1);
            line.resize(w * 2);
            for (std::size_t x = 0; x < w; ++x) {
                std::uint16_t p = std::uint16_t(src[y * pitch + x * 2] | src[y * pitch + x * 2 + 1] << 8);
                // A 5-6-5 source becomes 5-5-5.
                if (greenMask != 0x3E0) p = std::uint16_t(((p >> 1) & 0x7FE0) | (p & 0x1F));
                line[x * 2] = std::uint8_t(p);
                line[x * 2 + 1] = std::uint8_t(p >> 8);
            }
            ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
        }
    }
    return (std::fclose(f) == 0 && ok) ? 1 : 0;
}

namespace {

TgaHeader headerOf(int width, int height, int depth) {
    TgaHeader h;
    h.width = std::uint16_t(width);
    h.height = std::uint16_t(height);
    h.depth = std::uint8_t(depth);
    return h;
}

} // namespace

int tgaWrite24(const void* pixels, int width, int height, const std::string& path, int rowPitch) {
    return tgaWrite(headerOf(width, height, 24), pixels, path, rowPitch, 0, 0, false);
}

int tgaWrite24or32(const void* pixels, int width, int height, const std::string& path, int rowPitch,
                   int to24) {
    if (!to24) return tgaWrite(headerOf(width, height, 32), pixels, path, rowPitch, 0, 0, false);
    return tgaWrite(headerOf(width, height, 24), pixels, path, rowPitch, 0, 0, true);
}

int tgaWrite16(const void* pixels, int width, int height, const std::string& path, int rowPitch,
               std::uint32_t greenMask) {
    return tgaWrite(headerOf(width, height, 16), pixels, path, rowPitch, greenMask, 0, false);
}

} // namespace engine
