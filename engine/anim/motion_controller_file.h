// The motion controller file (".mcf") of an animated model: which geometry file is the
// model, and which motion and morph files its character plays.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

inline constexpr char MotionControllerFileMagic[] = "KMCF";

struct MotionControllerFile {
    std::string model;
    std::vector<std::string> motions;
    std::vector<std::string> morphs;
};

// Fills out only from a whole, sound file; otherwise false with the reason in error.
bool readMotionControllerFile(std::span<const std::uint8_t> bytes, MotionControllerFile& out,
                              std::string* error = nullptr);

} // namespace engine
