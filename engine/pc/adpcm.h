// The 4-bit IMA ADPCM of the sound files, without block headers: each nibble moves the
// predictor by a step from the step table and moves the step index by the index table.
// Streams carry the predictor and step index from one block to the next; static sounds
// decode from a fresh state (both 0).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr std::int32_t AdpcmMaxStepIndex = 88;

inline constexpr std::array<std::int16_t, 89> AdpcmStepTable = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

inline constexpr std::array<std::int8_t, 16> AdpcmIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                                -1, -1, -1, -1, 2, 4, 6, 8};

// One channel's decoder state.
struct AdpcmChannel {
    std::int32_t predictor = 0;
    std::int32_t stepIndex = 0;
};

// Decodes one nibble (the low four bits) and returns the new sample. The encoder runs the
// same step, so that its state stays the decoder's.
inline std::int16_t decodeAdpcmNibble(unsigned nibble, AdpcmChannel& channel) {
    const std::int32_t step = AdpcmStepTable[static_cast<std::size_t>(channel.stepIndex)];
    std::int32_t difference = step >> 3;
    if (nibble & 4) difference += step;
    if (nibble & 2) difference += step >> 1;
    if (nibble & 1) difference += step >> 2;
    std::int32_t predictor = channel.predictor + ((nibble & 8) ? -difference : difference);
    predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
    channel.predictor = predictor;
    std::int32_t index = channel.stepIndex + AdpcmIndexTable[nibble & 15];
    channel.stepIndex = index < 0 ? 0 : (index > AdpcmMaxStepIndex ? AdpcmMaxStepIndex : index);
    return static_cast<std::int16_t>(predictor);
}

// Mono: two samples a byte, low nibble first; an odd count takes only the last byte's low
// nibble. The state carries on in predictor and stepIndex.
void decodeAdpcmMono(std::int16_t* output, const std::uint8_t* input, std::size_t sampleCount,
                     std::int32_t* predictor, std::int32_t* stepIndex);
// Stereo: one frame a byte, low nibble left, high nibble right; two states.
void decodeAdpcmStereo(std::int16_t* output, const std::uint8_t* input, std::size_t byteCount,
                       std::int32_t predictors[2], std::int32_t stepIndices[2]);
// The same from a fresh state.
void decodeAdpcmMonoFresh(std::int16_t* output, const std::uint8_t* input, std::size_t sampleCount);
void decodeAdpcmStereoFresh(std::int16_t* output, const std::uint8_t* input, std::size_t byteCount);

} // namespace pc
