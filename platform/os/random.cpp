#include "platform/os/random.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<std::uint32_t> state{1};
}

void seedRandom(std::uint32_t seed) {
    state.store(seed, std::memory_order_relaxed);
}

int random15() {
    // The classic linear congruential step; one atomic update keeps threads from sharing a draw.
    std::uint32_t old = state.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = old * 214013u + 2531011u;
    } while (!state.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7fffu);
}

} // namespace platform
