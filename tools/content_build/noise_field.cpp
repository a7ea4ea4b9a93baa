#include "tools/content_build/noise_field.h"

#include "engine/core/math/gradient_noise.h"
#include "platform/os/random.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr int Directions = 6;
constexpr double Pi = 3.14159265358979323846;
// The standard deviation of the engine's noise at a random point: the fields are scaled to
// a deviation of a third, so that they reach past 1 only rarely.
constexpr float NoiseDeviation = 0.148f;

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// In [0, 1), from the seed and two small numbers.
float hashUnit(std::uint32_t seed, int a, int b) {
    const std::uint32_t h =
        mix(seed * 0x9E3779B9U + static_cast<std::uint32_t>(a) * 0x85EBCA6BU + static_cast<std::uint32_t>(b));
    return static_cast<float>(h >> 8) / 16777216.0f;
}

} // namespace

void prepareNoise() {
    platform::seedRandom(0x4B455354U);
    engine::buildNoiseTables();
}

void exactSinCos(double radians, float& s, float& c) {
    // Into [-pi/4, pi/4] by quarter turns, then the Taylor series to well past float precision.
    const double quarter = std::nearbyint(radians / (Pi / 2));
    const double x = radians - quarter * (Pi / 2), x2 = x * x;
    double sn = x, cs = 1, term = x, cterm = 1;
    for (int k = 1; k <= 10; ++k) {
        term *= -x2 / ((2 * k) * (2 * k + 1));
        cterm *= -x2 / ((2 * k - 1) * (2 * k));
        sn += term;
        cs += cterm;
    }
    const int q = static_cast<int>(static_cast<long long>(quarter) & 3);
    const double rs[4] = {sn, cs, -sn, -cs}, rc[4] = {cs, -sn, -cs, sn};
    s = static_cast<float>(rs[q]);
    c = static_cast<float>(rc[q]);
}

NoiseField::NoiseField(const NoiseSettings& settings) {
    float amplitude = 1.0f, frequency = 1.0f, squares = 0.0f;
    for (int o = 0; o < settings.octaves; ++o) {
        const double turn = hashUnit(settings.seed, o, 99) * Pi;
        for (int k = 0; k < Directions; ++k) {
            float s = 0, c = 1;
            exactSinCos(turn + Pi * k / Directions, s, c);
            // Offsets stay small so the noise keeps its precision across the lattice.
            waves_.push_back(
                {frequency * c, frequency * s, hashUnit(settings.seed, o, k) * 256.0f, amplitude});
        }
        squares += amplitude * amplitude;
        amplitude *= settings.persistence;
        frequency *= 2.0f;
    }
    if (squares > 0)
        scale_ = 1.0f / (3 * NoiseDeviation * std::sqrt(squares * static_cast<float>(Directions)));
}

float NoiseField::at(float x, float y) const {
    float sum = 0.0f;
    for (const Wave& w : waves_)
        sum += w.amplitude * engine::gradientNoise1D(x * w.dx + y * w.dy + w.offset);
    return std::clamp(sum * scale_, -1.0f, 1.0f);
}

float NoiseField::tileable(float featuresU, float featuresV, float u, float v) const {
    // Four copies shifted by a whole tile, weighted towards the nearest; dividing by the
    // weights' length keeps the spread the same across the tile.
    const float x0 = featuresU * u, x1 = featuresU * (u - 1.0f);
    const float y0 = featuresV * v, y1 = featuresV * (v - 1.0f);
    const float f00 = at(x0, y0), f10 = at(x1, y0), f01 = at(x0, y1), f11 = at(x1, y1);
    const float w00 = (1 - u) * (1 - v), w10 = u * (1 - v), w01 = (1 - u) * v, w11 = u * v;
    const float length = std::sqrt(w00 * w00 + w10 * w10 + w01 * w01 + w11 * w11);
    return std::clamp((w00 * f00 + w10 * f10 + w01 * f01 + w11 * f11) / length, -1.0f, 1.0f);
}

} // namespace content
