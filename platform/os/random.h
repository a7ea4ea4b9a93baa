// The process-wide 15-bit generator the engine assumes of the C library's rand():
// values 0..RandomMax, seedable, the same sequence on every platform.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int RandomMax = 32767;

void seedRandom(std::uint32_t seed);
int random15();

} // namespace platform
