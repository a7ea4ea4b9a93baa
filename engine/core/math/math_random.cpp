#include "engine/core/math/math_random.h"

#include "platform/os/random.h"

#include <cstdint>
#include <ctime>

namespace engine {
namespace {

std::uint32_t secondsIntoMonth() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return static_cast<std::uint32_t>(((utc.tm_mday * 1440 + utc.tm_hour * 60 + utc.tm_min) * 60) +
                                      utc.tm_sec);
}

} // namespace

float randomFloat() {
    return static_cast<float>(platform::random15()) * (1.0f / 32768.0f);
}

int randomInt(int a, int b) {
    static const std::uint32_t seed = [] {
        const std::uint32_t s = secondsIntoMonth();
        platform::seedRandom(s);
        return s;
    }();
    (void)seed;
    const double r = platform::random15() * (1.0 / 32768.0);
    return a + static_cast<int>(r * (static_cast<double>(b) - a + 1.0));
}

} // namespace engine
