#include "engine/pc/pixel_conversion.h"

#include "engine/core/data/byte_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/gr_bit_string.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

constexpr std::size_t Lookup555Size = 32768;
constexpr std::size_t Lookup565Size = 65536;
constexpr std::size_t PaletteSize = 768;

std::uint16_t get16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void putBgr(std::uint8_t* p, std::uint32_t b, std::uint32_t g, std::uint32_t r) {
    p[0] = std::uint8_t(b);
    p[1] = std::uint8_t(g);
    p[2] = std::uint8_t(r);
}

std::uint32_t bytesOfLayout(std::uint32_t layout) {
    switch (layout) {
    case Layout8:
        return 1;
    case Layout555:
    case Layout565:
    case Layout1555:
    case Layout4444:
        return 2;
    case Layout888:
        return 3;
    case Layout8888:
        return 4;
    default:
        return 0;
    }
}

std::uint32_t to555(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
}
std::uint32_t to565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
}

struct Rules {
    const ColorMapper* mapper;
    std::uint32_t threshold; // alpha threshold
    std::uint32_t key;       // 0xRRGGBB
    std::uint16_t key555, key565;
};

// One texel of the pair; false when the pair is not converted.
bool convertTexel(std::uint32_t dst, std::uint32_t src, const std::uint8_t* s, std::uint8_t* d,
                  const Rules& k) {
    const std::uint32_t pair = src * 10000 + dst;
    switch (pair) {
    case 8 * 10000 + 555:
        put16(d, k.mapper->colour555(*s));
        return true;
    case 8 * 10000 + 565:
        put16(d, k.mapper->colour565(*s));
        return true;
    case 8 * 10000 + 888:
        std::memcpy(d, k.mapper->getPalette() + *s * 3, 3);
        return true;
    case 555 * 10000 + 8:
        *d = k.mapper->getLookupTable()[get16(s) & 0x7FFF];
        return true;
    case 565 * 10000 + 8:
        *d = k.mapper->getLookup565()[get16(s)];
        return true;
    case 888 * 10000 + 8:
        *d = k.mapper->getLookupTable()[to555(s[2], s[1], s[0])];
        return true;
    default:
        break;
    }
    const std::uint32_t v = bytesOfLayout(src) == 2 ? get16(s) : 0;
    const std::uint32_t r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
    const std::uint32_t r6 = v >> 11, g6 = (v >> 5) & 63;
    const std::uint32_t a4 = v >> 12, r4 = (v >> 8) & 15, g4 = (v >> 4) & 15, b4 = v & 15;
    const bool belowThreshold = a4 * 16 < (k.threshold & ~15u);
    switch (pair) {
    case 555 * 10000 + 565:
        put16(d, r5 << 11 | (g5 << 1) << 5 | b5);
        return true;
    case 555 * 10000 + 888:
        if (v == 0x7C1F)
            putBgr(d, 255, 0, 255);
        else
            putBgr(d, b5 << 3, g5 << 3, r5 << 3);
        return true;
    case 555 * 10000 + 1555:
        put16(d, v == 0x7C1F ? k.key555 & 0x7FFFu : v | 0x8000u);
        return true;
    case 555 * 10000 + 8888:
        if (v == k.key555)
            putBgr(d, 255, 0, 255);
        else
            putBgr(d, b5 << 3, g5 << 3, r5 << 3);
        d[3] = 255;
        return true;
    case 565 * 10000 + 555:
        put16(d, r6 << 10 | (g6 >> 1) << 5 | b5);
        return true;
    case 565 * 10000 + 888:
        putBgr(d, b5 << 3, g6 << 2, r6 << 3);
        return true;
    case 565 * 10000 + 1555:
        put16(d, (r6 << 10 | (g6 >> 1) << 5 | b5) | (v == k.key565 ? 0u : 0x8000u));
        return true;
    case 565 * 10000 + 8888:
        if (v == k.key565)
            putBgr(d, 255, 0, 255);
        else
            putBgr(d, b5 << 3, g6 << 2, r6 << 3);
        d[3] = 255;
        return true;
    case 888 * 10000 + 555:
        put16(d, to555(s[2], s[1], s[0]));
        return true;
    case 888 * 10000 + 565:
        put16(d, to565(s[2], s[1], s[0]));
        return true;
    case 888 * 10000 + 1555:
        put16(d, s[2] == 255 && s[1] == 0 && s[0] == 255 ? k.key555 & 0x7FFFu
                                                         : to555(s[2], s[1], s[0]) | 0x8000u);
        return true;
    case 888 * 10000 + 8888:
        std::memcpy(d, s, 3);
        d[3] = (std::uint32_t(s[2]) << 16 | std::uint32_t(s[1]) << 8 | s[0]) == (k.key & 0xFFFFFF) ? 0 : 255;
        return true;
    case 1555 * 10000 + 555:
        put16(d, (v & 0x8000) ? v & 0x7FFFu : k.key555);
        return true;
    case 1555 * 10000 + 565:
        put16(d, (v & 0x8000) ? r5 << 11 | (g5 << 1) << 5 | b5 : k.key565);
        return true;
    case 1555 * 10000 + 8888:
        putBgr(d, b5 << 3, g5 << 3, r5 << 3);
        d[3] = (v & 0x8000) ? 255 : 0;
        return true;
    case 4444 * 10000 + 555:
        put16(d, belowThreshold ? k.key555 : (r4 << 1) << 10 | (g4 << 1) << 5 | b4 << 1);
        return true;
    case 4444 * 10000 + 565:
        put16(d, belowThreshold ? k.key565 : (r4 << 1) << 11 | (g4 << 2) << 5 | b4 << 1);
        return true;
    case 4444 * 10000 + 1555:
        put16(d, belowThreshold ? 0u : 0x8000u | (r4 << 1) << 10 | (g4 << 1) << 5 | b4 << 1);
        return true;
    case 4444 * 10000 + 8888:
        putBgr(d, b4 << 4, g4 << 4, r4 << 4);
        d[3] = std::uint8_t(a4 << 4);
        return true;
    case 8888 * 10000 + 888:
        std::memcpy(d, s, 3);
        return true;
    case 8888 * 10000 + 1555:
        put16(d, to555(s[2], s[1], s[0]) | (s[3] >= k.threshold ? 0x8000u : 0u));
        return true;
    case 8888 * 10000 + 4444:
        put16(d, std::uint32_t(s[3] >> 4) << 12 | std::uint32_t(s[2] >> 4) << 8 |
                     std::uint32_t(s[1] >> 4) << 4 | std::uint32_t(s[0] >> 4));
        return true;
    default:
        return false;
    }
}

// Two rows of three 16.16 channels, shared by every dithered conversion; never shrunk.
std::vector<std::int32_t>& ditherRows() {
    static std::vector<std::int32_t> rows;
    return rows;
}

bool isDitheredPair(std::uint32_t dst, std::uint32_t src) {
    return (src == Layout888 &&
            (dst == Layout888 || dst == Layout555 || dst == Layout565 || dst == Layout8)) ||
           ((src == Layout555 || src == Layout565) && dst == Layout8);
}

// Error diffusion to five bits a channel (the 8-bit destination through the mapper).
void ditherPixels(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t width, std::uint32_t height,
                  std::uint32_t dstPitch, std::uint32_t srcPitch, std::uint32_t dstLayout,
                  std::uint32_t srcLayout, const ColorMapper* mapper) {
    constexpr std::int32_t Step = 8 << 16;
    const std::uint32_t sb = bytesOfLayout(srcLayout), db = bytesOfLayout(dstLayout);
    std::vector<std::int32_t>& rows = ditherRows();
    if (rows.size() < std::size_t(width) * 6) rows.resize(std::size_t(width) * 6);
    std::int32_t* cur = rows.data();
    std::int32_t* next = rows.data() + std::size_t(width) * 3;
    std::fill(next, next + std::size_t(width) * 3, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::swap(cur, next);
        std::fill(next, next + std::size_t(width) * 3, 0);
        const std::uint8_t* s = src + std::size_t(y) * srcPitch * sb;
        // The row widened, onto the error it received.
        for (std::uint32_t x = 0; x < width; ++x) {
            std::int32_t r, g, b;
            if (srcLayout == Layout888) {
                b = s[x * 3], g = s[x * 3 + 1], r = s[x * 3 + 2];
            } else {
                const std::uint32_t v = get16(s + x * 2);
                if (srcLayout == Layout565) {
                    r = std::int32_t((v >> 11) << 3), g = std::int32_t(((v >> 5) & 63) << 2),
                    b = std::int32_t((v & 31) << 3);
                } else {
                    r = std::int32_t(((v >> 10) & 31) << 3), g = std::int32_t(((v >> 5) & 31) << 3),
                    b = std::int32_t((v & 31) << 3);
                }
            }
            cur[x * 3] += r << 16;
            cur[x * 3 + 1] += g << 16;
            cur[x * 3 + 2] += b << 16;
        }
        std::uint8_t* d = dst + std::size_t(y) * dstPitch * db;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::int32_t q[3];
            for (int c = 0; c < 3; ++c) {
                const std::int32_t v = cur[x * 3 + c];
                std::int64_t quant =
                    (std::int64_t(v) >= 0 ? std::int64_t(v) / Step : (std::int64_t(v) - Step + 1) / Step) *
                    Step;
                if (v - quant > Step / 2) quant += Step;
                q[c] = std::int32_t(std::clamp<std::int64_t>(quant, 0, 0xFFFFFF));
            }
            const std::uint32_t r8 = std::uint32_t(q[0]) >> 16, g8 = std::uint32_t(q[1]) >> 16,
                                b8 = std::uint32_t(q[2]) >> 16;
            if (dstLayout == Layout8) {
                const std::uint8_t index = mapper->getLookupTable()[to555(r8, g8, b8)];
                const std::uint8_t* entry = mapper->getPalette() + index * 3;
                if ((std::int32_t(entry[2]) << 16) == cur[x * 3] &&
                    (std::int32_t(entry[1]) << 16) == cur[x * 3 + 1] &&
                    (std::int32_t(entry[0]) << 16) == cur[x * 3 + 2]) {
                    q[0] = entry[2] << 16;
                    q[1] = entry[1] << 16;
                    q[2] = entry[0] << 16;
                }
                d[x] = index;
            } else if (dstLayout == Layout888) {
                putBgr(d + x * 3, b8, g8, r8);
            } else {
                put16(d + x * 2, dstLayout == Layout565 ? to565(r8, g8, b8) : to555(r8, g8, b8));
            }
            for (int c = 0; c < 3; ++c) {
                const std::int32_t e = cur[x * 3 + c] - q[c];
                const std::int32_t right = e * 7 / 16, below = e * 5 / 16, belowLeft = e * 3 / 16;
                const std::int32_t belowRight = e - right - below - belowLeft;
                if (x + 1 < width) {
                    cur[(x + 1) * 3 + c] += right;
                    next[(x + 1) * 3 + c] += belowRight;
                }
                if (x > 0) next[(x - 1) * 3 + c] += belowLeft;
                next[x * 3 + c] += below;
            }
        }
    }
}

} // namespace

std::uint16_t keyColour555(std::uint32_t rgb) {
    return std::uint16_t(to555((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

std::uint16_t keyColour565(std::uint32_t rgb) {
    return std::uint16_t(to565((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

int convertPixels(void* dstPixels, const void* srcPixels, std::uint32_t width, std::uint32_t height,
                  std::uint32_t dstPitch, std::uint32_t srcPitch, std::uint32_t dstLayout,
                  std::uint32_t srcLayout, bool dither, const ColorMapper* mapper,
                  std::uint32_t alphaThreshold, std::uint32_t keyColour) {
    auto* dst = static_cast<std::uint8_t*>(dstPixels);
    const auto* src = static_cast<const std::uint8_t*>(srcPixels);
    const std::uint32_t sb = bytesOfLayout(srcLayout), db = bytesOfLayout(dstLayout);
    if (!dst || !src || sb == 0 || db == 0) return 0;
    if ((srcLayout == Layout8 || dstLayout == Layout8) && srcLayout != dstLayout && !mapper) return 0;
    if (dither && isDitheredPair(dstLayout, srcLayout)) {
        ditherPixels(dst, src, width, height, dstPitch, srcPitch, dstLayout, srcLayout, mapper);
        return 1;
    }
    if (srcLayout == dstLayout) {
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(dst + std::size_t(y) * dstPitch * db, src + std::size_t(y) * srcPitch * sb,
                        std::size_t(width) * sb);
        return 1;
    }
    const Rules rules{mapper, alphaThreshold, keyColour, keyColour555(keyColour), keyColour565(keyColour)};
    std::uint8_t probe[4];
    const std::uint8_t zero[4] = {};
    if (!convertTexel(dstLayout, srcLayout, zero, probe, rules)) return 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* s = src + std::size_t(y) * srcPitch * sb;
        std::uint8_t* d = dst + std::size_t(y) * dstPitch * db;
        for (std::uint32_t x = 0; x < width; ++x)
            convertTexel(dstLayout, srcLayout, s + x * sb, d + x * db, rules);
    }
    return 1;
}

// --- Box filters -----------------------------------------------------------------------

namespace {

// The output texel at d from the 2x2 block whose texels are p[0..3].
using BoxFilter = void (*)(std::uint8_t* d, const std::uint8_t* const p[4], const ColorMapper* mapper);

void box888(std::uint8_t* d, const std::uint8_t* const p[4], const ColorMapper*) {
    for (int c = 0; c < 3; ++c)
        d[c] = std::uint8_t((p[0][c] + p[1][c] + p[2][c] + p[3][c]) >> 2);
}

void box8888(std::uint8_t* d, const std::uint8_t* const p[4], const ColorMapper*) {
    std::uint32_t sum[4] = {}, n = 0;
    for (int i = 0; i < 4; ++i) {
        if (p[i][3] == 0) continue;
        ++n;
        for (int c = 0; c < 4; ++c)
            sum[c] += p[i][c];
    }
    for (int c = 0; c < 4; ++c)
        d[c] = n ? std::uint8_t(sum[c] / n) : 0;
}

// 16-bit channels as (shift, bits) from the lowest.
struct Channels {
    int shift[4];
    int bits[4];
    int count;
};
constexpr Channels channels565{{0, 5, 11, 0}, {5, 6, 5, 0}, 3};
constexpr Channels channels555{{0, 5, 10, 0}, {5, 5, 5, 0}, 3};
constexpr Channels channels4444{{0, 4, 8, 12}, {4, 4, 4, 4}, 4};

template <const Channels& ch, int round>
void box16(std::uint8_t* d, const std::uint8_t* const p[4], const ColorMapper*) {
    std::uint32_t out = 0;
    for (int c = 0; c < ch.count; ++c) {
        const std::uint32_t mask = (1u << ch.bits[c]) - 1;
        std::uint32_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += (get16(p[i]) >> ch.shift[c]) & mask;
        out |= ((sum + round) / 4) << ch.shift[c];
    }
    put16(d, out);
}

// The average of the counted texels rounded to nearest: 8-bit sums plus half a step each.
template <const Channels& ch>
std::uint32_t roundedAverage(const std::uint8_t* const p[4], const bool counted[4], std::uint32_t n) {
    std::uint32_t out = 0;
    for (int c = 0; c < ch.count; ++c) {
        const int lost = 8 - ch.bits[c];
        const std::uint32_t mask = (1u << ch.bits[c]) - 1;
        std::uint32_t sum = 0;
        for (int i = 0; i < 4; ++i)
            if (counted[i]) sum += ((get16(p[i]) >> ch.shift[c]) & mask) << lost;
        out |= (((sum + (1u << lost) / 2 * n) / n) >> lost) << ch.shift[c];
    }
    return out;
}

void box1555(std::uint8_t* d, const std::uint8_t* const p[4], const ColorMapper*) {
    bool counted[4];
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n += (counted[i] = (get16(p[i]) & 0x8000) != 0);
    put16(d, n < 2 ? 0u : 0x8000u | roundedAverage<channels555>(p, counted, n));
}

template <const Channels& ch, std::uint16_t key>
void boxKeyed(std::uint8_t* d, const std::uint8_t* const p[4], const ColorMapper*) {
    bool counted[4];
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n += (counted[i] = get16(p[i]) != key);
    put16(d, n == 0 ? key : roundedAverage<ch>(p, counted, n));
}

// The channels summed in separate bit lanes of one word: a truncating average.
template <std::uint32_t lanes>
void boxFast(std::uint8_t* d, const std::uint8_t* const p[4], const ColorMapper*) {
    std::uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t v = get16(p[i]);
        sum += (v | v << 16) & lanes;
    }
    const std::uint32_t avg = (sum >> 2) & lanes;
    put16(d, (avg | avg >> 16) & 0xFFFF);
}

void boxPaletted(std::uint8_t* d, const std::uint8_t* const p[4], const ColorMapper* mapper) {
    const std::uint8_t* palette = mapper->getPalette();
    int key = -1;
    for (int i = 0; i < 256 && key < 0; ++i)
        if (palette[i * 3] == 255 && palette[i * 3 + 1] == 0 && palette[i * 3 + 2] == 255) key = i;
    std::uint32_t sum[3] = {}, n = 0;
    for (int i = 0; i < 4; ++i) {
        if (*p[i] == key) continue;
        ++n;
        for (int c = 0; c < 3; ++c)
            sum[c] += palette[*p[i] * 3 + c];
    }
    if (key >= 0 && n < 2) {
        *d = std::uint8_t(key);
        return;
    }
    std::uint32_t avg[3];
    for (int c = 0; c < 3; ++c)
        avg[c] = (sum[c] + n / 2) / n;
    *d = mapper->getLookupTable()[to555(avg[2], avg[1], avg[0])];
}

BoxFilter boxFilterFor(std::uint32_t format, std::uint32_t flags, std::uint32_t& bytes) {
    switch (format) {
    case 20:
        bytes = 3;
        return box888;
    case 21:
        bytes = 4;
        return box8888;
    case 23:
        bytes = 2;
        if (flags & DownsampleColourKey) return boxKeyed<channels565, 0xF81F>;
        if (flags & DownsampleFast16) return boxFast<0x07E0F81F>;
        return box16<channels565, 1>;
    case 24:
        bytes = 2;
        if (flags & DownsampleColourKey) return boxKeyed<channels555, 0x7C1F>;
        if (flags & DownsampleFast16) return boxFast<0x03E07C1F>;
        return box16<channels555, 0>;
    case 25:
        bytes = 2;
        return box1555;
    case 26:
        bytes = 2;
        return box16<channels4444, 0>;
    case 41:
        bytes = 1;
        return boxPaletted;
    default:
        return nullptr;
    }
}

} // namespace

int downsamplePixels(void* dstPixels, const void* srcPixels, std::uint32_t width, std::uint32_t height,
                     std::uint32_t dstPitch, std::uint32_t srcPitch, std::uint32_t levels,
                     std::uint32_t d3dFormat, const ColorMapper* mapper, std::uint32_t flags) {
    std::uint32_t bytes = 0;
    const BoxFilter filter = boxFilterFor(d3dFormat, flags, bytes);
    if (!filter || (d3dFormat == 41 && !mapper)) return 0;
    auto* dst = static_cast<std::uint8_t*>(dstPixels);
    const auto* src = static_cast<const std::uint8_t*>(srcPixels);
    if (levels == 0) {
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(dst + std::size_t(y) * dstPitch * bytes, src + std::size_t(y) * srcPitch * bytes,
                        std::size_t(width) * bytes);
        return 1;
    }
    // Each pass halves; the passes before the last write a scratch level.
    std::vector<std::uint8_t> scratch[2];
    const std::uint8_t* from = src;
    std::uint32_t fromPitch = srcPitch;
    for (std::uint32_t pass = 1; pass <= levels; ++pass) {
        const std::uint32_t w = width << (levels - pass), h = height << (levels - pass);
        std::uint8_t* to = dst;
        std::uint32_t toPitch = dstPitch;
        if (pass < levels) {
            scratch[pass & 1].resize(std::size_t(w) * h * bytes);
            to = scratch[pass & 1].data();
            toPitch = w;
        }
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint8_t* row0 = from + std::size_t(2 * y) * fromPitch * bytes;
            const std::uint8_t* row1 = row0 + std::size_t(fromPitch) * bytes;
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t* p[4] = {row0 + 2 * x * bytes, row0 + (2 * x + 1) * bytes,
                                            row1 + 2 * x * bytes, row1 + (2 * x + 1) * bytes};
                filter(to + (std::size_t(y) * toPitch + x) * bytes, p, mapper);
            }
        }
        from = to;
        fromPitch = toPitch;
    }
    return 1;
}

int downsampleLevel(void* dst, const void* src, std::uint32_t srcWidth, std::uint32_t srcHeight,
                    std::uint32_t d3dFormat, const ColorMapper* mapper, std::uint32_t flags) {
    std::uint32_t bytes = 0;
    if (!boxFilterFor(d3dFormat, flags, bytes) || srcWidth == 0 || srcHeight == 0) return 0;
    const std::uint32_t w = std::max(1u, srcWidth / 2), h = std::max(1u, srcHeight / 2);
    std::vector<std::uint8_t> padded(std::size_t(w) * h * 4 * bytes);
    const auto* s = static_cast<const std::uint8_t*>(src);
    for (std::uint32_t y = 0; y < h * 2; ++y)
        for (std::uint32_t x = 0; x < w * 2; ++x)
            std::memcpy(padded.data() + (std::size_t(y) * w * 2 + x) * bytes,
                        s + (std::size_t(std::min(y, srcHeight - 1)) * srcWidth + std::min(x, srcWidth - 1)) *
                                bytes,
                        bytes);
    return downsamplePixels(dst, padded.data(), w, h, w, w * 2, 1, d3dFormat, mapper, flags);
}

void pointSamplePaletted(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t width,
                         std::uint32_t height, std::uint32_t dstPitch, std::uint32_t srcPitch) {
    if (width == 0) return;
    const std::uint32_t s = srcPitch / width;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            dst[std::size_t(y) * dstPitch + x] = src[std::size_t(y) * s * srcPitch + x * s];
}

// --- Colour mapper ---------------------------------------------------------------------

ColorMapper::ColorMapper() : lookup555_(Lookup555Size), lookup565_(Lookup565Size) {}

ColorMapper::ColorMapper(engine::ByteReader& in) : ColorMapper() {
    std::uint32_t packed = 0;
    if (!in.readU32(firstIndex) || !in.readU32(count) || !in.readU32(packed)) return;
    std::uint8_t* tables[3] = {palette_.data(), lookup555_.data(), lookup565_.data()};
    const std::size_t sizes[3] = {PaletteSize, Lookup555Size, Lookup565Size};
    for (int t = 0; t < 3; ++t) {
        std::uint32_t stored = std::uint32_t(sizes[t]);
        if (packed && !in.readU32(stored)) return;
        if (stored == sizes[t]) {
            if (!in.readBytes(tables[t], sizes[t])) return;
            continue;
        }
        // Any other size is LZW-packed and expands to the table.
        if (!in.canRead(stored, 1)) return;
        std::vector<std::uint8_t> bytes(stored);
        in.readBytes(bytes.data(), stored);
        if (engine::lzwDecode(tables[t], std::uint32_t(sizes[t]), bytes.data(), stored) != sizes[t]) return;
    }
    complete_ = true;
    finish();
}

ColorMapper::~ColorMapper() {
    if (engine::DataAccess* fs = engine::DataAccess::current()) fs->forgetCachedData(this);
}

void ColorMapper::setTables(std::uint32_t first, std::uint32_t entries, const std::uint8_t* palette,
                            const std::uint8_t* lookup555, const std::uint8_t* lookup565) {
    firstIndex = first;
    count = entries;
    std::memcpy(palette_.data(), palette, PaletteSize);
    std::memcpy(lookup555_.data(), lookup555, Lookup555Size);
    std::memcpy(lookup565_.data(), lookup565, Lookup565Size);
    complete_ = true;
    finish();
}

void ColorMapper::finish() {
    // A palette with room left gains magenta, the key of 16-bit images.
    if (count < 256 && firstIndex + count < 256) {
        const std::uint32_t index = firstIndex + count;
        putBgr(palette_.data() + index * 3, 255, 0, 255);
        lookup555_[0x7C1F] = std::uint8_t(index);
        lookup565_[0xF81F] = std::uint8_t(index);
        ++count;
    }
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = palette_.data() + i * 3;
        colours555_[std::size_t(i)] = std::uint16_t(to555(e[2], e[1], e[0]));
        colours565_[std::size_t(i)] = std::uint16_t(to565(e[2], e[1], e[0]));
    }
}

std::vector<std::uint8_t> writeColorMapperBlock(std::uint32_t firstIndex, std::uint32_t count,
                                                const std::uint8_t* palette, const std::uint8_t* lookup555,
                                                const std::uint8_t* lookup565) {
    engine::ByteWriter out;
    out.u32(firstIndex);
    out.u32(count);
    out.u32(1); // packed chunks, each stored raw
    const std::uint8_t* tables[3] = {palette, lookup555, lookup565};
    const std::size_t sizes[3] = {PaletteSize, Lookup555Size, Lookup565Size};
    for (int t = 0; t < 3; ++t) {
        out.u32(std::uint32_t(sizes[t]));
        out.raw(tables[t], sizes[t]);
    }
    return out.bytes;
}

bool XboxPalette::load(std::int32_t entryCount, engine::ByteReader& in) {
    count = entryCount;
    for (std::uint32_t& e : entries)
        if (!in.readU32(e)) return false;
    return true;
}

} // namespace pc
