#include "platform/gfx/block_encoder.h"

#include "platform/gfx/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

struct Texel {
    int r, g, b, a;
};

std::uint16_t pack565(const Texel& t) {
    return std::uint16_t((t.r * 31 + 127) / 255 << 11 | (t.g * 63 + 127) / 255 << 5 | (t.b * 31 + 127) / 255);
}

Texel unpack565(std::uint16_t c) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2, 255};
}

int distance(const Texel& a, const Texel& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The colour half of a block: the two end colours of the block's colour range, and for each
// texel the nearest colour of the four (or of three and transparent in DXT1's second mode).
void encodeColours(const Texel (&block)[16], bool transparentMode, std::uint8_t* out) {
    // The range of each channel, along the block's main direction: a channel that falls
    // while the widest one rises runs the other way.
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0}, sum[3] = {}, n = 0;
    for (const Texel& t : block) {
        if (transparentMode && t.a < 128) continue;
        const int c[3] = {t.r, t.g, t.b};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
            sum[k] += c[k];
        }
        ++n;
    }
    if (n == 0) lo[0] = lo[1] = lo[2] = hi[0] = hi[1] = hi[2] = 0; // every texel transparent
    int widest = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[widest] - lo[widest]) widest = k;
    for (int k = 0; k < 3 && n > 0; ++k) {
        long covariance = 0;
        for (const Texel& t : block) {
            if (transparentMode && t.a < 128) continue;
            const int c[3] = {t.r, t.g, t.b};
            covariance += long(c[k] * n - sum[k]) * long(c[widest] * n - sum[widest]);
        }
        if (covariance < 0) std::swap(lo[k], hi[k]);
    }
    const Texel low{lo[0], lo[1], lo[2], 255}, high{hi[0], hi[1], hi[2], 255};
    std::uint16_t c0 = pack565(high), c1 = pack565(low);
    // The mode is in the order of the two colours: c0 > c1 four colours, else three.
    if (transparentMode ? c0 > c1 : c0 < c1) std::swap(c0, c1);
    const bool four = c0 > c1;
    const Texel e0 = unpack565(c0), e1 = unpack565(c1);
    Texel palette[4] = {e0, e1};
    if (four) {
        palette[2] = {(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3, 255};
        palette[3] = {(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3, 255};
    } else {
        palette[2] = {(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2, 255};
    }
    std::uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        if (transparentMode && block[i].a < 128) {
            best = 3;
        } else if (c0 != c1) {
            const int choices = four ? 4 : 3;
            for (int k = 1; k < choices; ++k)
                if (distance(block[i], palette[k]) < distance(block[i], palette[best])) best = k;
        }
        indices |= std::uint32_t(best) << (2 * i);
    }
    out[0] = std::uint8_t(c0);
    out[1] = std::uint8_t(c0 >> 8);
    out[2] = std::uint8_t(c1);
    out[3] = std::uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = std::uint8_t(indices >> (8 * i));
}

void encodeExplicitAlpha(const Texel (&block)[16], std::uint8_t* out) {
    std::memset(out, 0, 8);
    for (int i = 0; i < 16; ++i)
        out[i / 2] |= std::uint8_t(((block[i].a * 15 + 127) / 255) << ((i & 1) * 4));
}

void encodeInterpolatedAlpha(const Texel (&block)[16], std::uint8_t* out) {
    int a0 = 0, a1 = 255;
    for (const Texel& t : block) {
        a0 = std::max(a0, t.a);
        a1 = std::min(a1, t.a);
    }
    int levels[8] = {a0, a1};
    for (int i = 1; i < 7; ++i)
        levels[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    std::uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        for (int k = 1; k < 8 && a0 > a1; ++k)
            if (std::abs(block[i].a - levels[k]) < std::abs(block[i].a - levels[best])) best = k;
        bits |= std::uint64_t(best) << (3 * i);
    }
    out[0] = std::uint8_t(a0);
    out[1] = std::uint8_t(a1);
    for (int i = 0; i < 6; ++i)
        out[2 + i] = std::uint8_t(bits >> (8 * i));
}

} // namespace

void encodeCompressed(Format format, const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height,
                      std::uint8_t* blocks) {
    const std::uint32_t blockBytes = formatBytes(format);
    const std::uint32_t bw = std::max(1u, (width + 3) / 4), bh = std::max(1u, (height + 3) / 4);
    for (std::uint32_t by = 0; by < bh; ++by) {
        for (std::uint32_t bx = 0; bx < bw; ++bx) {
            // Texels past the edge repeat the last row and column.
            Texel block[16];
            for (std::uint32_t i = 0; i < 16; ++i) {
                const std::uint32_t x = std::min(bx * 4 + i % 4, width - 1),
                                    y = std::min(by * 4 + i / 4, height - 1);
                const std::uint8_t* p = bgra + (std::size_t(y) * width + x) * 4;
                block[i] = {p[2], p[1], p[0], p[3]};
            }
            std::uint8_t* out = blocks + (std::size_t(by) * bw + bx) * blockBytes;
            switch (format) {
            case Format::Dxt1: {
                bool transparent = false;
                for (const Texel& t : block)
                    transparent |= t.a < 128;
                encodeColours(block, transparent, out);
                break;
            }
            case Format::Dxt2:
            case Format::Dxt3:
                encodeExplicitAlpha(block, out);
                encodeColours(block, false, out + 8);
                break;
            default:
                encodeInterpolatedAlpha(block, out);
                encodeColours(block, false, out + 8);
                break;
            }
        }
    }
}

} // namespace platform
