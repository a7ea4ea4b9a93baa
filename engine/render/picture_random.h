// The generators of what is drawn: the particles, the tire tracks and the sky each draw from
// one of their own, seeded from the race's seed, never from the race's generator. Whether a
// window draws them, and what the camera sees of them, then never moves the race.
#pragma once

#include "platform/os/random.h"

#include <cstdint>

namespace engine {

enum class PictureRandom { Particles, TireTracks, Sky };

platform::RandomStream& pictureRandom(PictureRandom which);
// Seeds each generator from the seed, each to a sequence of its own.
void seedPictureRandom(std::uint32_t seed);

} // namespace engine
