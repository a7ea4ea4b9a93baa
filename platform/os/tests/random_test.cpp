#include "platform/os/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, SameSeedGivesSameSequenceWithinRange) {
    platform::seedRandom(1);
    // First values of the classic generator from seed 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(platform::random15(), value);

    platform::seedRandom(12345);
    int first[64];
    for (int& v : first)
        v = platform::random15();
    platform::seedRandom(12345);
    for (int v : first) {
        int again = platform::random15();
        EXPECT_EQ(again, v);
        EXPECT_GE(again, 0);
        EXPECT_LE(again, platform::RandomMax);
    }
}

} // namespace
