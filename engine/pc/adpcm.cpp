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

void mono(std::int16_t* output, const std::uint8_t* input, std::size_t sampleCount, AdpcmChannel& c) {
    const std::size_t pairs = sampleCount / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        const unsigned byte = input[i];
        output[2 * i] = decodeAdpcmNibble(byte & 15u, c);
        output[2 * i + 1] = decodeAdpcmNibble(byte >> 4, c);
    }
    if (sampleCount & 1) output[sampleCount - 1] = decodeAdpcmNibble(input[pairs] & 15u, c);
}

void stereo(std::int16_t* output, const std::uint8_t* input, std::size_t byteCount, AdpcmChannel& left,
            AdpcmChannel& right) {
    for (std::size_t i = 0; i < byteCount; ++i) {
        const unsigned byte = input[i];
        output[2 * i] = decodeAdpcmNibble(byte & 15u, left);
        output[2 * i + 1] = decodeAdpcmNibble(byte >> 4, right);
    }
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
