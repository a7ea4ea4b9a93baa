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
