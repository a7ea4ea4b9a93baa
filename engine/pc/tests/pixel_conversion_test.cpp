// Pixel layout conversions, box filters and the colour mapper with the worked values of their
// rules: colour keys, the alpha threshold, dithering to five bits, alpha-weighted and rounded
// averages, and a palette gaining magenta.
#include "engine/pc/pixel_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pc {
namespace {

std::uint32_t convertOne(std::uint32_t dstLayout, std::uint32_t srcLayout, std::uint32_t texel,
                         std::uint32_t threshold = 0, std::uint32_t key = 0,
                         const ColorMapper* mapper = nullptr) {
    std::uint8_t in[4], out[4] = {};
    std::memcpy(in, &texel, 4);
    EXPECT_EQ(convertPixels(out, in, 1, 1, 1, 1, dstLayout, srcLayout, false, mapper, threshold, key), 1);
    std::uint32_t v = 0;
    std::memcpy(&v, out, 4);
    return v;
}

TEST(PixelConversion, KeysThresholdsAndShiftsOfEachPair) {
    const struct {
        const char* name;
        std::uint32_t dst, src, texel, threshold, key, want;
    } cases[] = {
        {"888 magenta to 1555 is the key without bit 15", 1555, 888, 0xFF00FF, 0, 0, 0x0000},
        {"888 nearly magenta to 1555", 1555, 888, 0xFF00FE, 0, 0, 0xFC1F},
        {"4444 below the threshold gives the key", 555, 4444, 0x7F00, 128, 0x0000FF, 0x001F},
        {"4444 at the threshold keeps red", 555, 4444, 0x8F00, 128, 0, 30u << 10},
        {"4444 to 565 shifts green by two", 565, 4444, 0xF0F0, 0, 0, 0x0780},
        {"4444 below the threshold to 1555 is 0", 1555, 4444, 0x0FFF, 16, 0, 0},
        {"4444 to 8888", 8888, 4444, 0x8421, 0, 0, 0x80402010},
        {"555 key colour to 888", 888, 555, 0x7C1F, 0, 0, 0xFF00FF},
        {"555 to 565 widens green", 565, 555, 0x03E0, 0, 0, 0x07C0},
        {"555 to 8888 with the key", 8888, 555, 0x001F, 0, 0x0000FF, 0xFFFF00FF},
        {"555 to 8888", 8888, 555, 0x7C00, 0, 0, 0xFFF80000},
        {"555 magenta to 1555 takes the key colour", 1555, 555, 0x7C1F, 0, 0x0000FF, 0x001F},
        {"565 to 555 loses green's low bit", 555, 565, 0x07E0, 0, 0, 0x03E0},
        {"565 key to 1555 has no bit 15", 1555, 565, 0xF81F, 0, 0xFF00FF, 0x7C1F},
        {"565 to 8888 with the key", 8888, 565, 0x0000, 0, 0, 0xFFFF00FF},
        {"888 to 8888 keys the colour", 8888, 888, 0x123456, 0, 0x123456, 0x00123456},
        {"888 to 8888 other colours are opaque", 8888, 888, 0x123457, 0, 0x123456, 0xFF123457},
        {"888 to 565", 565, 888, 0xFFFFFF, 0, 0, 0xFFFF},
        {"1555 clear to 565 is the key", 565, 1555, 0x7FFF, 0, 0x00FF00, 0x07E0},
        {"1555 set to 555", 555, 1555, 0xFFFF, 0, 0, 0x7FFF},
        {"1555 to 8888", 8888, 1555, 0x801F, 0, 0, 0xFF0000F8},
        {"8888 to 888", 888, 8888, 0x80FFEEDD, 0, 0, 0xFFEEDD},
        {"8888 to 1555 below the threshold", 1555, 8888, 0x7FFF0000, 128, 0, 0x7C00},
        {"8888 to 1555 at the threshold", 1555, 8888, 0x80FF0000, 128, 0, 0xFC00},
        {"8888 to 4444", 4444, 8888, 0xF0E0D0C0, 0, 0, 0xFEDC},
        {"the same layout copies", 565, 565, 0x1234, 0, 0, 0x1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertOne(c.dst, c.src, c.texel, c.threshold, c.key), c.want);
    }
}

TEST(PixelConversion, PairsWithoutARuleAreRefused) {
    std::uint8_t in[4] = {}, out[4] = {};
    EXPECT_EQ(convertPixels(out, in, 1, 1, 1, 1, 565, 8888, false, nullptr, 0, 0), 0);
    EXPECT_EQ(convertPixels(out, in, 1, 1, 1, 1, 8888, 565 + 1, false, nullptr, 0, 0), 0);
    EXPECT_EQ(convertPixels(out, in, 1, 1, 1, 1, 8, 555, false, nullptr, 0, 0), 0); // needs a mapper
}

void greyMapper(ColorMapper& m, std::uint32_t count) {
    std::vector<std::uint8_t> palette(768), lookup555(32768), lookup565(65536);
    for (std::uint32_t i = 0; i < count; ++i)
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = std::uint8_t(i);
    for (std::size_t c = 0; c < lookup555.size(); ++c)
        lookup555[c] = std::uint8_t(c & 0x1F);
    m.setTables(0, count, palette.data(), lookup555.data(), lookup565.data());
}

TEST(PixelConversion, DitheredTrueColourQuantizesToFiveBitsAndDiffusesTheError) {
    // A flat row of value 4: half a step below the next one, so the error builds up.
    const std::uint32_t w = 8;
    std::vector<std::uint8_t> src(w * 3, 4), dst(w * 3);
    ASSERT_EQ(convertPixels(dst.data(), src.data(), w, 1, w, w, 888, 888, true, nullptr, 0, 0), 1);
    int sum = 0;
    for (std::uint32_t i = 0; i < w * 3; ++i) {
        EXPECT_TRUE(dst[i] == 0 || dst[i] == 8) << i;
        sum += dst[i];
    }
    EXPECT_NEAR(sum / double(w * 3), 4.0, 1.5); // the mean survives
    // Exact steps pass unchanged.
    std::vector<std::uint8_t> exact(w * 3, 16), out(w * 3);
    convertPixels(out.data(), exact.data(), w, 1, w, w, 888, 888, true, nullptr, 0, 0);
    EXPECT_EQ(out, exact);
}

TEST(ColorMapper, APartPaletteGainsMagentaAndItsLookups) {
    std::vector<std::uint8_t> palette(768, 0), lookup555(32768, 7), lookup565(65536, 9);
    const std::vector<std::uint8_t> block =
        writeColorMapperBlock(0, 200, palette.data(), lookup555.data(), lookup565.data());
    engine::ByteReader in(block);
    ColorMapper m(in);
    ASSERT_TRUE(m.complete());
    EXPECT_EQ(m.count, 201u);
    EXPECT_EQ(m.getLookupTable()[0x7C1F], 200);
    EXPECT_EQ(m.getLookup565()[0xF81F], 200);
    EXPECT_EQ(m.getPalette()[200 * 3], 255);
    EXPECT_EQ(m.getPalette()[200 * 3 + 1], 0);
    EXPECT_EQ(m.colour555(200), 0x7C1F);
    EXPECT_EQ(m.colour565(200), 0xF81F);
    EXPECT_EQ(m.getLookupTable()[5], 7);
}

// LZW codes of a run of equal bytes, most significant bit first from 9 bits: the byte, then
// each new dictionary entry (one byte longer), widening the codes when an entry needs it.
std::vector<std::uint8_t> lzwRun(std::uint8_t byte, std::uint32_t length) {
    std::vector<std::pair<std::uint32_t, int>> codes;
    int width = 9;
    const auto emit = [&](std::uint32_t code) {
        for (; code >= (1u << width); ++width)
            codes.emplace_back(257, width);
        codes.emplace_back(code, width);
    };
    emit(byte);
    std::uint32_t left = length - 1, next = 259;
    while (left > 0) {
        const std::uint32_t entry = next - 259 + 2;
        const std::uint32_t code = entry <= left ? next++ : 259 + left - 2;
        left -= entry <= left ? entry : left;
        emit(code);
    }
    emit(256);
    std::vector<std::uint8_t> out;
    std::uint64_t bits = 0;
    int count = 0;
    for (const auto& [code, w] : codes) {
        bits = bits << w | code;
        for (count += w; count >= 8; count -= 8)
            out.push_back(std::uint8_t(bits >> (count - 8)));
    }
    if (count) out.push_back(std::uint8_t(bits << (8 - count)));
    return out;
}

TEST(ColorMapper, PackedChunksOfAnotherSizeExpandThroughLzw) {
    std::vector<std::uint8_t> block;
    const auto word = [&block](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block.push_back(std::uint8_t(v >> (8 * i)));
    };
    word(0);
    word(256); // a full palette gains no magenta
    word(1);
    for (const auto& [value, size] : {std::pair{9, 768u}, std::pair{5, 32768u}, std::pair{3, 65536u}}) {
        const std::vector<std::uint8_t> packed = lzwRun(std::uint8_t(value), size);
        word(std::uint32_t(packed.size()));
        block.insert(block.end(), packed.begin(), packed.end());
    }
    engine::ByteReader in(block);
    ColorMapper m(in);
    ASSERT_TRUE(m.complete());
    EXPECT_EQ(m.count, 256u);
    EXPECT_EQ(m.getPalette()[767], 9);
    EXPECT_EQ(m.getLookupTable()[0x7C1F], 5);
    EXPECT_EQ(m.getLookup565()[65535], 3);
    // A chunk cut short is a short read.
    block.resize(block.size() - 8);
    engine::ByteReader cut(block);
    EXPECT_FALSE(ColorMapper(cut).complete());
}

TEST(ColorMapper, AShortBlockStopsAndLeavesTheRestZero) {
    std::vector<std::uint8_t> palette(768, 3), lookup555(32768, 7), lookup565(65536, 9);
    std::vector<std::uint8_t> block =
        writeColorMapperBlock(0, 10, palette.data(), lookup555.data(), lookup565.data());
    block.resize(12 + 4 + 768 + 4 + 100);
    engine::ByteReader in(block);
    ColorMapper m(in);
    EXPECT_FALSE(m.complete());
    EXPECT_EQ(m.count, 10u); // no magenta added
    EXPECT_EQ(m.getPalette()[0], 3);
    EXPECT_EQ(m.getLookupTable()[0], 0);
    EXPECT_EQ(m.colour555(0), 0); // the colour tables are not built either
}

TEST(ColorMapper, PalettedTexelsConvertThroughItsTables) {
    ColorMapper m;
    greyMapper(m, 32);
    EXPECT_EQ(convertOne(888, 8, 20, 0, 0, &m), 0x141414u);
    EXPECT_EQ(convertOne(565, 8, 16, 0, 0, &m), std::uint32_t(2 << 11 | 4 << 5 | 2));
    EXPECT_EQ(convertOne(8, 555, 0x0011, 0, 0, &m), 0x11u);
    EXPECT_EQ(convertOne(8, 888, 0x0000F0, 0, 0, &m), 30u); // blue 0xF0 >> 3
}

std::uint32_t box(std::uint32_t format, std::vector<std::uint16_t> block, std::uint32_t flags = 0) {
    std::uint16_t out = 0;
    EXPECT_EQ(downsamplePixels(&out, block.data(), 1, 1, 1, 2, 1, format, nullptr, flags), 1);
    return out;
}

TEST(BoxFilters, RoundingOfEachSixteenBitFilter) {
    const auto red565 = [](std::uint16_t r) { return std::uint16_t(r << 11); };
    EXPECT_EQ(box(23, {red565(1), red565(1), red565(0), red565(0)}) >> 11, 0u);
    EXPECT_EQ(box(23, {red565(1), red565(1), red565(1), red565(0)}) >> 11, 1u);
    EXPECT_EQ(box(23, {red565(31), red565(31), red565(31), red565(30)}) >> 11, 31u);
    EXPECT_EQ(box(24, {1 << 10, 1 << 10, 1 << 10, 0}) >> 10, 0u);
    EXPECT_EQ(box(26, {0xF000, 0xF000, 0x0000, 0x0000}), 0x7000u);
    // 1555: fewer than two opaque texels give 0; otherwise the rounded average of those.
    EXPECT_EQ(box(25, {0x801F, 0x0000, 0x0000, 0x0000}), 0u);
    EXPECT_EQ(box(25, {0x801F, 0x8001, 0x0000, 0x0000}), 0x8010u);
    // Colour key: key texels do not count; four of them give the key.
    EXPECT_EQ(box(24, {0x7C1F, 0x7C1F, 0x7C1F, 0x7C1F}, DownsampleColourKey), 0x7C1Fu);
    EXPECT_EQ(box(24, {0x7C1F, 0x0003, 0x0004, 0x7C1F}, DownsampleColourKey), 0x0004u);
    EXPECT_EQ(box(23, {0xF81F, 0x0020, 0x0040, 0x0040}, DownsampleColourKey), 0x0040u);
    // The fast filters truncate per channel, like the plain 555 one.
    EXPECT_EQ(box(23, {0xFFFF, 0xFFFF, 0xFFFF, 0x0000}, DownsampleFast16),
              std::uint32_t(23 << 11 | 47 << 5 | 23));
    EXPECT_EQ(box(24, {0x7FFF, 0x7FFF, 0x0000, 0x0000}, DownsampleFast16),
              std::uint32_t(15 << 10 | 15 << 5 | 15));
}

TEST(BoxFilters, TrueColourAveragesOnlyTexelsWithAlpha) {
    const std::uint32_t block[4] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x64102030};
    std::uint32_t out = 1;
    ASSERT_EQ(downsamplePixels(&out, block, 1, 1, 1, 2, 1, 21, nullptr, 0), 1);
    EXPECT_EQ(out, 0x64102030u);
    const std::uint32_t clear[4] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    ASSERT_EQ(downsamplePixels(&out, clear, 1, 1, 1, 2, 1, 21, nullptr, 0), 1);
    EXPECT_EQ(out, 0u);
    const std::uint8_t rgb[12] = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33};
    std::uint8_t got[3];
    ASSERT_EQ(downsamplePixels(got, rgb, 1, 1, 1, 2, 1, 20, nullptr, 0), 1);
    EXPECT_EQ(got[0], 11);
    EXPECT_EQ(downsamplePixels(got, rgb, 1, 1, 1, 2, 1, 22, nullptr, 0), 0);
}

TEST(BoxFilters, SeveralLevelsFilterThroughScratchAndZeroLevelsCopy) {
    std::vector<std::uint32_t> source(4 * 4, 0xFF000000);
    source[0] = 0xFF0000FF;
    std::uint32_t out = 0;
    ASSERT_EQ(downsamplePixels(&out, source.data(), 1, 1, 1, 4, 2, 21, nullptr, 0), 1);
    EXPECT_EQ(out, 0xFF00000Fu); // 255 / 4, then / 4 again
    std::uint32_t copy[2] = {};
    ASSERT_EQ(downsamplePixels(copy, source.data(), 2, 1, 2, 4, 0, 21, nullptr, 0), 1);
    EXPECT_EQ(copy[0], 0xFF0000FFu);
}

TEST(BoxFilters, AnOddLevelRepeatsItsLastColumnAndRow) {
    // 3 x 1 halves to 1 x 1 from texels 0 and 1, each counted twice.
    const std::uint32_t level[3] = {0xFF000010, 0xFF000030, 0xFFFFFFFF};
    std::uint32_t out = 0;
    ASSERT_EQ(downsampleLevel(&out, level, 3, 1, 21, nullptr, 0), 1);
    EXPECT_EQ(out, 0xFF000020u);
    std::uint16_t column[2] = {0x0001, 0x0003}, half = 0;
    ASSERT_EQ(downsampleLevel(&half, column, 1, 2, 23, nullptr, 0), 1);
    EXPECT_EQ(half, 0x0002);
    EXPECT_EQ(downsampleLevel(&half, column, 1, 2, 99, nullptr, 0), 0);
}

TEST(BoxFilters, PalettedTexelsAverageThroughTheMapperAroundTheKey) {
    ColorMapper m;
    greyMapper(m, 31); // index 31 becomes magenta, the key
    const std::uint8_t twoKeys[4] = {31, 31, 31, 8};
    std::uint8_t out = 0;
    ASSERT_EQ(downsamplePixels(&out, twoKeys, 1, 1, 1, 2, 1, 41, &m, 0), 1);
    EXPECT_EQ(out, 31);
    const std::uint8_t grey[4] = {31, 8, 16, 9};
    ASSERT_EQ(downsamplePixels(&out, grey, 1, 1, 1, 2, 1, 41, &m, 0), 1);
    // (8 + 16 + 9) / 3 rounded is grey 11, whose 555 form this lookup maps to index 1.
    EXPECT_EQ(out, 1);
}

TEST(BoxFilters, PalettedMipsPointSample) {
    const std::uint8_t src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::uint8_t dst[4] = {};
    pointSamplePaletted(dst, src, 2, 2, 2, 4);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 3);
    EXPECT_EQ(dst[2], 9);
    EXPECT_EQ(dst[3], 11);
}

} // namespace
} // namespace pc
