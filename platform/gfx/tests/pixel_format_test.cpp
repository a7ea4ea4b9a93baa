#include "platform/gfx/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform {
namespace {

TEST(PixelFormatTest, LevelSizesOfPlainAndBlockFormats) {
    EXPECT_EQ(levelBytes(Format::A8R8G8B8, 5, 3), 60u);
    EXPECT_EQ(levelBytes(Format::R5G6B5, 5, 3), 30u);
    EXPECT_EQ(levelBytes(Format::L8, 5, 3), 15u);
    // Blocks cover 4x4 pixels; a level smaller than a block still takes one.
    EXPECT_EQ(levelBytes(Format::Dxt1, 8, 8), 32u);
    EXPECT_EQ(levelBytes(Format::Dxt1, 1, 1), 8u);
    EXPECT_EQ(levelBytes(Format::Dxt5, 6, 5), 64u);
    EXPECT_EQ(formatPitch(Format::Dxt3, 9), 48u);
    EXPECT_EQ(formatRows(Format::Dxt3, 9), 3u);
}

// Colours c0 = pure red (0xF800), c1 = pure blue (0x001F).
std::vector<uint8_t> decode(Format f, const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out(4 * 4 * 4);
    decodeCompressed(f, block.data(), 4, 4, out.data());
    return out;
}

TEST(PixelFormatTest, Dxt1FourColourBlock) {
    // c0 > c1: four colours; indices 0, 1, 2, 3 along the first row.
    const auto px = decode(Format::Dxt1, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0});
    const uint8_t want[4][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {85, 0, 170, 255}, {170, 0, 85, 255}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(px[i * 4 + c], want[i][c]) << "pixel " << i << " channel " << c;
    // The rest of the block uses index 0.
    EXPECT_EQ(px[15 * 4 + 2], 255);
}

TEST(PixelFormatTest, Dxt1ThreeColourBlockHasTransparentBlack) {
    // c0 <= c1: the third colour is the midpoint, the fourth transparent black.
    const auto px = decode(Format::Dxt1, {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0});
    EXPECT_EQ(px[2 * 4 + 0], 127);
    EXPECT_EQ(px[2 * 4 + 2], 127);
    EXPECT_EQ(px[2 * 4 + 3], 255);
    EXPECT_EQ(px[3 * 4 + 0], 0);
    EXPECT_EQ(px[3 * 4 + 3], 0);
}

TEST(PixelFormatTest, Dxt3ExplicitAlphaNibbles) {
    std::vector<uint8_t> block = {0x10, 0xF2, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    const auto px = decode(Format::Dxt3, block);
    EXPECT_EQ(px[0 * 4 + 3], 0x00);
    EXPECT_EQ(px[1 * 4 + 3], 0x11);
    EXPECT_EQ(px[2 * 4 + 3], 0x22);
    EXPECT_EQ(px[3 * 4 + 3], 0xFF);
    EXPECT_EQ(px[4 * 4 + 3], 0x00);
    EXPECT_EQ(px[0 * 4 + 2], 255); // red from the colour block
}

TEST(PixelFormatTest, Dxt5InterpolatedAlpha) {
    // a0 = 255 > a1 = 0: eight steps. Indices 0, 1, 2, 7 for the first four pixels:
    // bits 000 001 010 111 -> 0x88 0x0E in the first bytes of the index field.
    std::vector<uint8_t> block = {255, 0, 0x88, 0x0E, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    const auto px = decode(Format::Dxt5, block);
    EXPECT_EQ(px[0 * 4 + 3], 255);
    EXPECT_EQ(px[1 * 4 + 3], 0);
    EXPECT_EQ(px[2 * 4 + 3], 218); // (6 * 255 + 1 * 0) / 7
    EXPECT_EQ(px[3 * 4 + 3], 36);  // (1 * 255 + 6 * 0) / 7
    // a0 <= a1: six steps, then 0 and 255 for indices 6 and 7.
    block = {0, 200, 0xB0, 0x0E, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    const auto six = decode(Format::Dxt5, block);
    EXPECT_EQ(six[0 * 4 + 3], 0);   // index 0
    EXPECT_EQ(six[1 * 4 + 3], 0);   // index 6
    EXPECT_EQ(six[2 * 4 + 3], 40);  // index 2: (4 * 0 + 1 * 200) / 5
    EXPECT_EQ(six[3 * 4 + 3], 255); // index 7 spans bytes: 111 at bits 9-11
}

TEST(PixelFormatTest, PartialBlocksStayInsideTheImage) {
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    std::vector<uint8_t> out(2 * 3 * 4 + 4, 0xAB);
    decodeCompressed(Format::Dxt1, block.data(), 2, 3, out.data());
    EXPECT_EQ(out[2 * 3 * 4 - 2], 255); // last pixel's red
    for (size_t i = 2 * 3 * 4; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xAB) << i;
}

} // namespace
} // namespace platform
