#include "engine/core/data/gr_bit_string.h"

#include <gtest/gtest.h>
#include <vector>

namespace engine {
namespace {

// Packs codes of the given widths most significant bit first.
std::vector<std::uint8_t> packCodes(const std::vector<std::pair<std::uint32_t, int>>& codes) {
    std::vector<std::uint8_t> out;
    std::uint32_t bit = 0;
    for (auto [code, width] : codes) {
        for (int k = width - 1; k >= 0; --k, ++bit) {
            if (bit / 8 >= out.size()) out.push_back(0);
            if (code >> k & 1) out[bit / 8] |= std::uint8_t(0x80 >> (bit % 8));
        }
    }
    return out;
}

TEST(GR_BitString, ReadsBitsMostSignificantFirstAcrossWords) {
    std::uint8_t buf[8] = {0xA5, 0x0F, 0xFF, 0x01, 0x80, 0, 0, 0};
    GR_BitString s(buf, 64, false);
    EXPECT_EQ(s.readBits(4), 0xAu);
    EXPECT_EQ(s.readBits(8), 0x50u);
    EXPECT_EQ(s.readBits(20), 0xFFF01u);
    EXPECT_EQ(s.readBits(1), 1u);
    EXPECT_EQ(s.readBits(32), 0u);
    EXPECT_EQ(s.readBits(32), 0u); // past the end
}

TEST(GR_BitString, ShiftInvertAndReverse) {
    std::uint8_t buf[4] = {0x80, 0, 0, 0x01};
    GR_BitString s(buf, 32, false);
    s.shift(1);
    EXPECT_EQ(buf[0], 0x40);
    EXPECT_EQ(buf[3], 0x00);
    s.shift(-2);
    EXPECT_EQ(buf[0], 0x00);
    EXPECT_EQ(buf[3], 0x00);
    std::uint8_t ones[4] = {0, 0, 0, 0};
    GR_BitString filled(ones, 32, true);
    filled.shift(-4);
    EXPECT_EQ(ones[3], 0x0F);
    filled.invert();
    EXPECT_EQ(ones[3], 0xF0);
    EXPECT_EQ(ones[0], 0xFF);

    std::uint8_t r[4] = {0xC0, 0, 0, 0}; // bits 0 and 1 set of a 20-bit string
    GR_BitString rev(r, 20, false);
    rev.reverse();
    EXPECT_TRUE(rev.bit(19));
    EXPECT_TRUE(rev.bit(18));
    EXPECT_FALSE(rev.bit(0));
    EXPECT_FALSE(rev.bit(17));
}

TEST(LzwDecode, DocumentedSequence) {
    const auto in = packCodes({{65, 9}, {66, 9}, {259, 9}, {256, 9}});
    std::uint8_t out[16];
    ASSERT_EQ(lzwDecode(out, sizeof out, in.data(), std::uint32_t(in.size())), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "ABAB");
}

TEST(LzwDecode, UnknownCodeClearAndWiderCodes) {
    // 65, then 259 before it exists (A + A), clear, literal B, wider, 66 at 10 bits, end.
    const auto in = packCodes({{65, 9}, {259, 9}, {258, 9}, {66, 9}, {257, 9}, {66, 10}, {256, 10}});
    std::uint8_t out[16];
    const auto n = lzwDecode(out, sizeof out, in.data(), std::uint32_t(in.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "AAABB");
}

TEST(LzwDecode, OutputAndBadCodesAreBounded) {
    const auto in = packCodes({{65, 9}, {66, 9}, {259, 9}, {260, 9}, {261, 9}, {256, 9}});
    std::uint8_t out[3];
    EXPECT_EQ(lzwDecode(out, sizeof out, in.data(), std::uint32_t(in.size())), 3u);
    const auto bad = packCodes({{65, 9}, {400, 9}, {66, 9}});
    std::uint8_t big[16];
    EXPECT_EQ(lzwDecode(big, sizeof big, bad.data(), std::uint32_t(bad.size())), 1u);
    EXPECT_EQ(lzwDecode(big, sizeof big, bad.data(), 0), 0u);
}

} // namespace
} // namespace engine
