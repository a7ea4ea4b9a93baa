#include "engine/core/math/gradient_noise.h"

#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(GradientNoise, ZeroAtIntegersAndContinuousBetween) {
    platform::seedRandom(1234);
    buildNoiseTables();
    for (int n = -300; n <= 300; n += 7)
        EXPECT_EQ(gradientNoise1D(static_cast<float>(n)), 0.0f) << n;
    float previous = gradientNoise1D(-2.0f);
    bool varies = false;
    for (float x = -2.0f; x <= 2.0f; x += 0.001f) {
        const float v = gradientNoise1D(x);
        EXPECT_LE(std::fabs(v), 1.0f);
        EXPECT_LT(std::fabs(v - previous), 0.01f) << x;
        varies = varies || std::fabs(v) > 0.01f;
        previous = v;
    }
    EXPECT_TRUE(varies);
    EXPECT_EQ(gradientNoise1D(NAN), 0.0f);
    EXPECT_EQ(gradientNoise1D(1e30f), 0.0f);
}

// Below x = -4096 the lattice cell is the floor of x + 4096, as above it: the noise keeps
// its zeros at integers, its range and its continuity across the whole line.
TEST(GradientNoise, FarNegativeCoordinatesKeepTheLattice) {
    platform::seedRandom(4321);
    buildNoiseTables();
    for (float start : {-4100.0f, -5000.0f, -100000.0f}) {
        float previous = gradientNoise1D(start);
        for (float x = start; x <= start + 8.0f; x += 1.0f / 128.0f) {
            const float v = gradientNoise1D(x);
            EXPECT_LE(std::fabs(v), 1.0f) << x;
            EXPECT_LT(std::fabs(v - previous), 0.05f) << x;
            if (x == std::floor(x)) {
                EXPECT_EQ(v, 0.0f) << x;
            }
            previous = v;
        }
    }
}

TEST(GradientNoise, TablesFollowTheGenerator) {
    platform::seedRandom(99);
    buildNoiseTables();
    const float a = gradientNoise1D(0.37f);
    platform::seedRandom(99);
    buildNoiseTables();
    EXPECT_EQ(gradientNoise1D(0.37f), a);
}

} // namespace
} // namespace engine
