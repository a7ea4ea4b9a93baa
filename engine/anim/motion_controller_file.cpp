#include "engine/anim/motion_controller_file.h"

#include "engine/anim/anim_file_reading.h"
#include "engine/anim/motion.h"

#include <utility>

namespace engine {

namespace {

bool readNames(AnimFileReader& in, std::vector<std::string>& names) {
    std::uint16_t count = 0;
    if (!in.bytes.readU16(count)) return in.fail("no name count");
    if (!in.bytes.canRead(count, 2)) return in.fail("name count past the end");
    names.resize(count);
    for (std::string& name : names)
        if (!in.name(name, MaxMotionFileName)) return false;
    return true;
}

} // namespace

bool readMotionControllerFile(std::span<const std::uint8_t> bytes, MotionControllerFile& out,
                              std::string* error) {
    AnimFileReader in(bytes, error);
    MotionControllerFile file;
    if (!in.header(MotionControllerFileMagic) || !in.name(file.model, MaxMotionFileName) ||
        !readNames(in, file.motions) || !readNames(in, file.morphs) || !in.atEnd())
        return false;
    out = std::move(file);
    return true;
}

} // namespace engine
