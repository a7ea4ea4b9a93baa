// The block encoder against the decoder: flat blocks come back exactly, DXT1 keeps its
// transparent texels, the alpha forms keep alpha within their steps, and a gradient stays
// within the error of its end colours.
#include "platform/gfx/block_encoder.h"

#include "platform/gfx/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::vector<uint8_t> roundTrip(Format format, const std::vector<uint8_t>& bgra, uint32_t w, uint32_t h) {
    std::vector<uint8_t> blocks(levelBytes(format, w, h)), back(bgra.size());
    encodeCompressed(format, bgra.data(), w, h, blocks.data());
    decodeCompressed(format, blocks.data(), w, h, back.data());
    return back;
}

int worst(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channel) {
    int most = 0;
    for (size_t i = channel; i < a.size(); i += 4)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

TEST(BlockEncoder, FlatColoursOfEveryFormatComeBackExactly) {
    for (Format f : {Format::Dxt1, Format::Dxt3, Format::Dxt5}) {
        SCOPED_TRACE(formatBytes(f));
        std::vector<uint8_t> flat;
        for (int i = 0; i < 16; ++i)
            flat.insert(flat.end(), {0xFF, 0x00, 0x84, 0xFF}); // exact in 565
        EXPECT_EQ(roundTrip(f, flat, 4, 4), flat);
    }
}

TEST(BlockEncoder, Dxt1KeepsTransparentTexelsAndTheOthersColour) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {0, 0xFF, 0, uint8_t(i % 2 ? 0 : 255)});
    const std::vector<uint8_t> back = roundTrip(Format::Dxt1, pixels, 4, 4);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i * 4 + 3], i % 2 ? 0 : 255);
        if (i % 2 == 0) {
            EXPECT_EQ(back[i * 4 + 1], 0xFF);
        }
    }
}

TEST(BlockEncoder, AlphaAndGradientsStayWithinTheirSteps) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.insert(pixels.end(), {uint8_t(i * 4), uint8_t(255 - i * 4), 128, uint8_t(i * 4)});
    for (Format f : {Format::Dxt3, Format::Dxt5}) {
        SCOPED_TRACE(formatBytes(f));
        const std::vector<uint8_t> back = roundTrip(f, pixels, 8, 8);
        // A block spans 108 of each channel: four colours 36 apart, eight alphas 15 apart.
        EXPECT_LE(worst(pixels, back, 3), f == Format::Dxt3 ? 9 : 8);
        EXPECT_LE(worst(pixels, back, 0), 20);
        EXPECT_LE(worst(pixels, back, 1), 20);
    }
}

TEST(BlockEncoder, LevelsSmallerThanABlockRepeatTheirEdge) {
    const std::vector<uint8_t> pixels = {10, 20, 30, 255, 200, 100, 50, 255};
    const std::vector<uint8_t> back = roundTrip(Format::Dxt5, pixels, 2, 1);
    EXPECT_LE(worst(pixels, back, 0), 10);
    EXPECT_LE(worst(pixels, back, 2), 10);
}

} // namespace
} // namespace platform
