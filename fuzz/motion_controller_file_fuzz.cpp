// Feeds arbitrary bytes to the motion controller file reader.
#include "fuzz/fuzz_quiet.h"

#include "engine/anim/motion_controller_file.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::MotionControllerFile file;
    engine::readMotionControllerFile(std::span(data, size), file);
    return 0;
}
