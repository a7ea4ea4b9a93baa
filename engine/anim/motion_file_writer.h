// Writes motion clip, morph and motion controller files from what their readers give back,
// for the tools that make content and for tests that need fixtures. Rotations are packed
// in the form the motion's flags choose.
#pragma once

#include "engine/anim/motion.h"
#include "engine/anim/motion_controller_file.h"

#include <cstdint>
#include <vector>

namespace engine {

std::vector<std::uint8_t> writeMotionFile(const Motion& motion);
std::vector<std::uint8_t> writeMorphFile(const Morph& morph);
std::vector<std::uint8_t> writeMotionControllerFile(const MotionControllerFile& file);

} // namespace engine
