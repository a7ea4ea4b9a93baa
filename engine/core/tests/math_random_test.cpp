#include "engine/core/math/math_random.h"

#include "platform/os/random.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MathRandom, IntegersCoverTheClosedRangeOnly) {
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(randomInt(3, 3), 3);
    int counts[2] = {0, 0};
    for (int i = 0; i < 4000; ++i) {
        const int v = randomInt(0, 1);
        ASSERT_TRUE(v == 0 || v == 1);
        ++counts[v];
    }
    EXPECT_GT(counts[0], 1700);
    EXPECT_GT(counts[1], 1700);
    for (int i = 0; i < 1000; ++i) {
        const int v = randomInt(-5, 5);
        ASSERT_GE(v, -5);
        ASSERT_LE(v, 5);
    }
}

TEST(MathRandom, FloatsComeFromTheSharedGeneratorAndNeverReachOne) {
    randomInt(0, 1); // the one-time seeding is done before the sequence is pinned below
    platform::seedRandom(77);
    const int raw = platform::random15();
    platform::seedRandom(77);
    EXPECT_EQ(randomFloat(), raw / 32768.0f);
    for (int i = 0; i < 2000; ++i) {
        const float f = randomFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

} // namespace
} // namespace engine
