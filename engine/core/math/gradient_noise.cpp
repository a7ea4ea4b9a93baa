#include "engine/core/math/gradient_noise.h"

#include "platform/os/random.h"

#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr int NoiseSize = 256;
int permutation[NoiseSize * 2 + 2];
float gradient[NoiseSize * 2 + 2];
bool tablesBuilt = false;

} // namespace

void buildNoiseTables() {
    for (int i = 0; i < NoiseSize; ++i) {
        permutation[i] = i;
        gradient[i] = static_cast<float>(platform::random15() % 512 - 256) / 256.0f;
    }
    for (int i = NoiseSize - 1; i > 0; --i)
        std::swap(permutation[i], permutation[platform::random15() % NoiseSize]);
    for (int i = 0; i < NoiseSize + 2; ++i) {
        permutation[NoiseSize + i] = permutation[i];
        gradient[NoiseSize + i] = gradient[i];
    }
    tablesBuilt = true;
}

float gradientNoise1D(float x) {
    if (!tablesBuilt) buildNoiseTables();
    const float u = x + 4096.0f;
    // Out of the integer range the lattice cannot be formed; such inputs come only from bad data.
    if (!(std::fabs(u) < 2.0e9f)) return 0.0f;
    // The floor, not the truncation: below x = -4096 truncation would step the lattice the
    // wrong way and break the noise at every cell.
    const int i = static_cast<int>(std::floor(u));
    const float f = u - static_cast<float>(i);
    const float a = f * gradient[permutation[i & 255]];
    const float b = (f - 1.0f) * gradient[permutation[(i + 1) & 255]];
    return a + (b - a) * f * f * (3.0f - 2.0f * f);
}

} // namespace engine
