// The key-frame file of a bird path: text lines, "FRAME" starting each key frame and
// "transform" giving its matrix, whose third row is the frame's axis and fourth row its
// position, with the file's third axis up.
#pragma once

#include "engine/core/math/vec3.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct BirdKeyFrame {
    Vec3 position{0, 0, 0, 1};
    Vec3 axis{0, 0, 0, 1};
};

inline constexpr std::size_t MaxBirdPathLine = 1023;
inline constexpr std::size_t MaxBirdPathWord = 63;

// Fills frames only from a sound text; false, with the reason and line in error, for a
// damaged one (a line too long, a transform line whose words are too long or whose twelve
// numbers are missing or not finite).
bool readBirdPath(std::string_view text, std::vector<BirdKeyFrame>& frames, std::string* error = nullptr);
// One "FRAME" and one "transform" line per frame.
std::string writeBirdPath(const std::vector<BirdKeyFrame>& frames);

} // namespace engine
