#include "engine/pc/adpcm.h"

namespace pc {
namespace {

// A stored state from outside is brought into the decoder's range first.
AdpcmChannel channelOf(std::int32_t predictor, std::int32_t stepIndex) {
    AdpcmChannel c;
    c.predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
    c.stepIndex = stepIndex < 0 ? 0 : (stepIndex > AdpcmMaxStepIndex ? AdpcmMaxStepIndex : stepIndex);
    return c;
}

// decodeAdpcmNibble worked out for every step index and nibble: the signed difference and
// the next step index. The bulk decoders take one look-up a nibble instead of the bit tests,
// which keeps the streams' refills short.
struct StepTables {
    std::int32_t difference[AdpcmMaxStepIndex + 1][16];
    std::uint8_t nextIndex[AdpcmMaxStepIndex + 1][16];
};

constexpr StepTables makeStepTables() {
    StepTables t{};
    for (std::int32_t index = 0; index <= AdpcmMaxStepIndex; ++index) {
        for (unsigned nibble = 0; nibble < 16; ++nibble) {
            const std::int32_t step = AdpcmStepTable[static_cast<std::size_t>(index)];
            std::int32_t difference = step >> 3;
            if (nibble & 4) difference += step;
            if (nibble & 2) difference += step >> 1;
            if (nibble & 1) difference += step >> 2;
            t.difference[index][nibble] = (nibble & 8) ? -difference : difference;
            const std::int32_t next = index + AdpcmIndexTable[nibble];
            t.nextIndex[index][nibble] = static_cast<std::uint8_t>(
                next < 0 ? 0 : (next > AdpcmMaxStepIndex ? AdpcmMaxStepIndex : next));
        }
    }
    return t;
}

constexpr StepTables Steps = makeStepTables();

// The same step as decodeAdpcmNibble on a state held in locals.
inline std::int16_t step(unsigned nibble, std::int32_t& predictor, std::int32_t& index) {
    std::int32_t value = predictor + Steps.difference[index][nibble];
    value = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
    predictor = value;
    index = Steps.nextIndex[index][nibble];
    return static_cast<std::int16_t>(value);
}

void mono(std::int16_t* output, const std::uint8_t* input, std::size_t sampleCount, AdpcmChannel& c) {
    std::int32_t predictor = c.predictor, index = c.stepIndex;
    const std::size_t pairs = sampleCount / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        const unsigned byte = input[i];
        output[2 * i] = step(byte & 15u, predictor, index);
        output[2 * i + 1] = step(byte >> 4, predictor, index);
    }
    if (sampleCount & 1) output[sampleCount - 1] = step(input[pairs] & 15u, predictor, index);
    c = {predictor, index};
}

void stereo(std::int16_t* output, const std::uint8_t* input, std::size_t byteCount, AdpcmChannel& left,
            AdpcmChannel& right) {
    std::int32_t leftPredictor = left.predictor, leftIndex = left.stepIndex;
    std::int32_t rightPredictor = right.predictor, rightIndex = right.stepIndex;
    for (std::size_t i = 0; i < byteCount; ++i) {
        const unsigned byte = input[i];
        output[2 * i] = step(byte & 15u, leftPredictor, leftIndex);
        output[2 * i + 1] = step(byte >> 4, rightPredictor, rightIndex);
    }
    left = {leftPredictor, leftIndex};
    right = {rightPredictor, rightIndex};
}

} // namespace

void decodeAdpcmMono(std::int16_t* output, const std::uint8_t* input, std::size_t sampleCount,
                     std::int32_t* predictor, std::int32_t* stepIndex) {
    AdpcmChannel c = channelOf(*predictor, *stepIndex);
    mono(output, input, sampleCount, c);
    *predictor = c.predictor;
    *stepIndex = c.stepIndex;
}

void decodeAdpcmStereo(std::int16_t* output, const std::uint8_t* input, std::size_t byteCount,
                       std::int32_t predictors[2], std::int32_t stepIndices[2]) {
    AdpcmChannel left = channelOf(predictors[0], stepIndices[0]);
    AdpcmChannel right = channelOf(predictors[1], stepIndices[1]);
    stereo(output, input, byteCount, left, right);
    predictors[0] = left.predictor;
    predictors[1] = right.predictor;
    stepIndices[0] = left.stepIndex;
    stepIndices[1] = right.stepIndex;
}

void decodeAdpcmMonoFresh(std::int16_t* output, const std::uint8_t* input, std::size_t sampleCount) {
    AdpcmChannel c;
    mono(output, input, sampleCount, c);
}

void decodeAdpcmStereoFresh(std::int16_t* output, const std::uint8_t* input, std::size_t byteCount) {
    AdpcmChannel left, right;
    stereo(output, input, byteCount, left, right);
}

} // namespace pc
