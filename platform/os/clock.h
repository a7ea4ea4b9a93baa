// Time sources: a millisecond tick count, a high-resolution counter and sleeping.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start; wraps after about 49 days.
std::uint32_t tickCount();
// The high-resolution counter and its ticks per second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();
void sleepMilliseconds(std::uint32_t milliseconds);

} // namespace platform
