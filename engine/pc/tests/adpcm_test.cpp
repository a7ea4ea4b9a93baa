// The IMA ADPCM decoders against steps worked by hand from the step and index tables:
// nibble order, carried state, clamping of samples and step index.
#include "engine/pc/adpcm.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

TEST(Adpcm, NibblesStepThePredictorByTheTables) {
    // From 0 at step index 0 (step 7): nibble 7 adds 0 + 7 + 3 + 1 = 11 and moves the index by 8;
    // then step 16: nibble 7 adds 2 + 16 + 8 + 4 = 30; nibble 0xF takes off the same at step 34
    // (4 + 34 + 17 + 8 = 63); nibble 0 adds the eighth of step 73 and moves the index down by 1.
    AdpcmChannel c;
    EXPECT_EQ(decodeAdpcmNibble(7, c), 11);
    EXPECT_EQ(c.stepIndex, 8);
    EXPECT_EQ(decodeAdpcmNibble(7, c), 41);
    EXPECT_EQ(c.stepIndex, 16);
    EXPECT_EQ(decodeAdpcmNibble(0xF, c), 41 - 63);
    EXPECT_EQ(c.stepIndex, 24);
    EXPECT_EQ(decodeAdpcmNibble(0, c), 41 - 63 + 73 / 8);
    EXPECT_EQ(c.stepIndex, 23);
}

TEST(Adpcm, SamplesAndStepIndexStayInRange) {
    AdpcmChannel up, down, quiet;
    std::int16_t last = 0;
    for (int i = 0; i < 200; ++i)
        last = decodeAdpcmNibble(7, up);
    EXPECT_EQ(last, 32767);
    EXPECT_EQ(up.stepIndex, AdpcmMaxStepIndex);
    for (int i = 0; i < 200; ++i)
        last = decodeAdpcmNibble(0xF, down);
    EXPECT_EQ(last, -32768);
    for (int i = 0; i < 5; ++i)
        decodeAdpcmNibble(0, quiet);
    EXPECT_EQ(quiet.stepIndex, 0);
    EXPECT_EQ(quiet.predictor, 0);
}

TEST(Adpcm, MonoTakesTheLowNibbleFirstAndStereoPutsItLeft) {
    const std::uint8_t bytes[] = {0x07, 0x70};
    std::int16_t mono[4] = {};
    decodeAdpcmMonoFresh(mono, bytes, 4);
    // 7, then 0 at step 16 (+2), then 0 at step 14 (+1) and 7 at step 13 (1 + 13 + 6 + 3).
    EXPECT_EQ(mono[0], 11);
    EXPECT_EQ(mono[1], 13);
    EXPECT_EQ(mono[2], 14);
    EXPECT_EQ(mono[3], 14 + 23);

    std::int16_t stereo[4] = {};
    decodeAdpcmStereoFresh(stereo, bytes, 2);
    EXPECT_EQ(stereo[0], 11); // left: 7
    EXPECT_EQ(stereo[1], 0);  // right: 0 at step 7 adds 0
    EXPECT_EQ(stereo[2], 13); // left: 0 at step 16 adds 2
    EXPECT_EQ(stereo[3], 11); // right: 7 at step 7
}

TEST(Adpcm, OddMonoCountDecodesOnlyTheLastLowNibble) {
    const std::uint8_t bytes[] = {0x77, 0x77};
    std::int16_t out[4] = {-1, -1, -1, -1};
    decodeAdpcmMonoFresh(out, bytes, 3);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[1], 41);
    EXPECT_EQ(out[2], 41 + 63);
    EXPECT_EQ(out[3], -1) << "nothing is written past the count";
}

TEST(Adpcm, CarriedStateContinuesWhereTheLastBlockEnded) {
    std::vector<std::uint8_t> bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);

    std::vector<std::int16_t> whole(128), parts(128);
    decodeAdpcmMonoFresh(whole.data(), bytes.data(), 128);
    std::int32_t predictor = 0, index = 0;
    decodeAdpcmMono(parts.data(), bytes.data(), 50, &predictor, &index);
    decodeAdpcmMono(parts.data() + 50, bytes.data() + 25, 78, &predictor, &index);
    EXPECT_EQ(parts, whole);

    std::vector<std::int16_t> wholeStereo(128), partsStereo(128);
    decodeAdpcmStereoFresh(wholeStereo.data(), bytes.data(), 64);
    std::int32_t predictors[2] = {0, 0}, indices[2] = {0, 0};
    decodeAdpcmStereo(partsStereo.data(), bytes.data(), 21, predictors, indices);
    decodeAdpcmStereo(partsStereo.data() + 42, bytes.data() + 21, 43, predictors, indices);
    EXPECT_EQ(partsStereo, wholeStereo);
}

// The bulk decoders step by tables of their own: from every step index, with every nibble
// and predictors at and near both clamps, and over a long run of both channels, they match
// the step nibble by nibble.
TEST(Adpcm, BulkDecodersMatchTheNibbleStep) {
    for (std::int32_t index = 0; index <= AdpcmMaxStepIndex; ++index) {
        for (const std::int32_t start : {-32768, -32000, -1000, 0, 1000, 32000, 32767}) {
            for (unsigned nibble = 0; nibble < 16; ++nibble) {
                AdpcmChannel reference{start, index};
                const std::int16_t expected = decodeAdpcmNibble(nibble, reference);
                const auto byte = static_cast<std::uint8_t>(nibble);
                std::int16_t sample = 0;
                std::int32_t predictor = start, stepIndex = index;
                decodeAdpcmMono(&sample, &byte, 1, &predictor, &stepIndex);
                ASSERT_EQ(sample, expected) << "index " << index << " from " << start << " nibble " << nibble;
                ASSERT_EQ(predictor, reference.predictor);
                ASSERT_EQ(stepIndex, reference.stepIndex);
            }
        }
    }
    std::vector<std::uint8_t> bytes(5000);
    std::uint32_t seed = 12345;
    for (auto& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    std::vector<std::int16_t> expected(2 * bytes.size()), decoded(2 * bytes.size());
    AdpcmChannel left, right;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        expected[2 * i] = decodeAdpcmNibble(bytes[i] & 15u, left);
        expected[2 * i + 1] = decodeAdpcmNibble(bytes[i] >> 4, right);
    }
    decodeAdpcmStereoFresh(decoded.data(), bytes.data(), bytes.size());
    EXPECT_EQ(decoded, expected);
}

TEST(Adpcm, StoredStateOutOfRangeIsClampedBeforeUse) {
    const std::uint8_t byte = 0x00;
    std::int16_t out[2];
    std::int32_t predictor = 99999, index = 500;
    decodeAdpcmMono(out, &byte, 2, &predictor, &index);
    // Step 32767 at index 88: nibble 0 adds 4095, already at the top.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(index, 86);
}

} // namespace
} // namespace pc
