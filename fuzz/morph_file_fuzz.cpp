// Feeds arbitrary bytes to the morph reader, then samples the weights of what it read.
#include "fuzz/fuzz_quiet.h"

#include "engine/anim/motion.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::Morph morph;
    if (!engine::readMorphFile(std::span(data, size), morph)) return 0;
    std::vector<float> weights;
    for (float t : {-1.0f, 0.0f, morph.duration * 0.5f, morph.duration, morph.duration + 1.0f})
        morph.weightsAt(t, weights);
    return 0;
}
