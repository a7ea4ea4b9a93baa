// The process-wide 15-bit generator the engine assumes of the C library's rand():
// values 0..RandomMax, seedable, the same sequence on every platform.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int RandomMax = 32767;

void seedRandom(std::uint32_t seed);
int random15();

// A generator of its own with the same step as the process's. What runs on wall time (the
// music, the sounds) draws from one, so that the draws of the race's generator follow the race
// alone and the same seed runs the same race however the sound device keeps time.
class RandomStream {
public:
    explicit RandomStream(std::uint32_t seed = 1) : state_(seed) {}
    void seed(std::uint32_t seed) { state_ = seed; }
    // 0..RandomMax.
    int next15() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fffu);
    }
    // [0, 1).
    float nextFloat() { return static_cast<float>(next15()) * (1.0f / 32768.0f); }

private:
    std::uint32_t state_;
};

} // namespace platform
