// Fractal noise over the plane for the generated terrain and textures, made of the engine's
// gradient noise: each octave sums the one-dimensional noise along several directions.
// The same seed and settings always give the same field once prepareNoise() has run, on
// any machine: no C library trigonometry goes into it.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

// Builds the engine's noise tables from a fixed seed. Every content build calls it first,
// so that nothing that ran before changes what the content holds.
void prepareNoise();

// Sine and cosine from basic arithmetic alone, so that every machine gets the same bits
// (the C library's results differ in the last bit between its processor variants).
void exactSinCos(double radians, float& s, float& c);

// A fixed sequence of numbers from a seed (xorshift): the same seed, the same numbers on
// every machine.
class SeededRandom {
public:
    explicit SeededRandom(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
        if (state_ == 0) state_ = 1;
    }
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // In [0, 1).
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    double uniform() { return static_cast<double>(next() >> 8) / 16777216.0; }
    // In [-1, 1).
    double signedUniform() { return uniform() * 2 - 1; }

private:
    std::uint32_t state_;
};

struct NoiseSettings {
    int octaves = 4;
    float persistence = 0.5f; // each octave's amplitude over the one before
    std::uint32_t seed = 1;
};

class NoiseField {
public:
    explicit NoiseField(const NoiseSettings& settings);

    // About [-1, 1] (clamped there), zero on average; features about one unit across at
    // the first octave, each further octave twice as fine.
    float at(float x, float y) const;
    // The same over a square tile of side 1 that repeats without a seam: u and v in
    // [0, 1), with that many first-octave features across the tile along u and along v.
    float tileable(float featuresU, float featuresV, float u, float v) const;

private:
    struct Wave {
        float dx, dy, offset, amplitude;
    };
    std::vector<Wave> waves_;
    float scale_ = 0;
};

} // namespace content
