// Feeds arbitrary text to the bird path key-frame reader.
#include "fuzz/fuzz_quiet.h"

#include "engine/scene/bird_path.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    std::vector<engine::BirdKeyFrame> frames;
    engine::readBirdPath(std::string_view(reinterpret_cast<const char*>(data), size), frames);
    return 0;
}
