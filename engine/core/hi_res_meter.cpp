#include "engine/core/hi_res_meter.h"

#include "platform/os/clock.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace engine {

std::uint64_t HiResMeter::cycles() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

HiResMeter::HiResMeter() : GameObject(true) {
    const std::int64_t frequency = platform::performanceFrequency();
    if (frequency <= 0) return;
    // A short busy wait is enough against a nanosecond counter; nobody waits a second
    // at every start.
    const std::int64_t span = frequency / 50;
    const std::int64_t start = platform::performanceCounter();
    const std::uint64_t startCycles = cycles();
    std::int64_t now = start;
    while (now - start < span)
        now = platform::performanceCounter();
    const std::uint64_t counted = cycles() - startCycles;
    if (counted == 0) return;
    const double milliseconds = static_cast<double>(now - start) * 1000.0 / static_cast<double>(frequency);
    millisecondsPerCycle_ = static_cast<float>(milliseconds / static_cast<double>(counted));
    available_ = true;
}

} // namespace engine
