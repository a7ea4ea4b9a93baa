// The X screen as the server shows it, captured with xwd: what the tests of the window and
// of the game see of the picture.
#pragma once

#include "platform/gfx/tests/device_fixture.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace platform::test {

// An xwd capture of the screen: 24 or 32 bits a pixel through its colour masks.
struct Capture {
    std::uint32_t width = 0, height = 0, bytesPerLine = 0, bytesPerPixel = 4;
    bool msbFirst = false;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    std::vector<std::uint8_t> pixels;

    Bgra at(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p =
            pixels.data() + std::size_t{y} * bytesPerLine + std::size_t{x} * bytesPerPixel;
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < bytesPerPixel; ++i)
            v |= std::uint32_t(p[msbFirst ? i : bytesPerPixel - 1 - i]) << (8 * (bytesPerPixel - 1 - i));
        auto channel = [v](std::uint32_t mask) {
            if (!mask) return 0;
            return int((v & mask) >> __builtin_ctz(mask));
        };
        return {channel(blueMask), channel(greenMask), channel(redMask), 255};
    }
};

inline std::uint32_t bigEndian(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The root window through the xwd program, whose header is written most significant byte
// first.
inline std::optional<Capture> captureScreen(const std::string& xwd, std::string* error) {
    const std::string command = xwd + " -root -silent";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *error = "cannot run " + command;
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    std::array<std::uint8_t, 65536> chunk;
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    if (pclose(pipe) != 0 || data.size() < 100) {
        *error = command + " failed";
        return std::nullopt;
    }
    auto field = [&](int index) { return bigEndian(data.data() + 4 * index); };
    const std::uint32_t headerSize = field(0), version = field(1), format = field(2),
                        bitsPerPixel = field(11), colours = field(19);
    Capture c;
    c.width = field(4);
    c.height = field(5);
    c.msbFirst = field(7) != 0;
    c.bytesPerLine = field(12);
    c.bytesPerPixel = bitsPerPixel / 8;
    c.redMask = field(14);
    c.greenMask = field(15);
    c.blueMask = field(16);
    const std::size_t start = std::size_t{headerSize} + std::size_t{colours} * 12;
    if (version != 7 || format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        c.bytesPerLine < c.width * c.bytesPerPixel ||
        data.size() < start + std::size_t{c.bytesPerLine} * c.height) {
        *error = "not a 24- or 32-bit ZPixmap capture";
        return std::nullopt;
    }
    c.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(start), data.end());
    return c;
}

} // namespace platform::test
