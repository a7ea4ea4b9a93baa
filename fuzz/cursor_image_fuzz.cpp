// Feeds arbitrary bytes to the cursor's PNG reader.
#include "engine/pc/ui_cursor.h"
#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    if (pc::decodePng(data, size, w, h, pixels, &error) && pixels.size() != std::size_t(w) * h * 4)
        __builtin_trap();
    return 0;
}
