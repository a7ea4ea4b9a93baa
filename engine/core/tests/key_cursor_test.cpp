#include "engine/core/math/integrator.h"
#include "engine/core/math/key_cursor.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Integrator, EqualRatesGiveTheEulerStepAndTheHistoryIsReplaced) {
    float state[2] = {1.0f, -2.0f};
    float rates[4] = {3.0f, 4.0f, 3.0f, 4.0f};
    integrateAdamsBashforth2(0.5f, 2, state, rates);
    EXPECT_FLOAT_EQ(state[0], 2.5f);
    EXPECT_FLOAT_EQ(state[1], 0.0f);
    rates[0] = 5.0f; // previous rate is now 3
    integrateAdamsBashforth2(0.5f, 2, state, rates);
    EXPECT_FLOAT_EQ(state[0], 2.5f + 0.5f * (15.0f - 3.0f) * 0.5f);
    EXPECT_EQ(rates[2], 5.0f);
    EXPECT_EQ(rates[3], 4.0f);
}

const float times[] = {0.0f, 1.0f, 3.0f};
const float values[] = {10.0f, 20.0f, 40.0f};

TEST(KeyCursor, SeeksBothWaysAndInterpolates) {
    struct Case {
        float t;
        int cursor;
        float value;
    };
    // Applied in order on one cursor, so the walk goes forward and back.
    const Case cases[] = {{0.5f, 1, 15.0f}, {2.0f, 2, 30.0f},  {3.0f, 2, 40.0f}, {9.0f, 2, 40.0f},
                          {1.0f, 2, 20.0f}, {0.25f, 1, 12.5f}, {-1.0f, 0, 10.0f}};
    KeyCursor k;
    ASSERT_EQ(k.init(3, times), 1);
    for (const Case& c : cases) {
        k.seek(c.t);
        EXPECT_EQ(k.cursor, c.cursor) << c.t;
        EXPECT_FLOAT_EQ(k.interpolate(values), c.value) << c.t;
    }
}

TEST(KeyCursor, EmptyTableIsRefused) {
    KeyCursor k;
    EXPECT_EQ(k.init(0, times), 0);
    EXPECT_EQ(k.init(2, nullptr), 0);
    k.seek(5.0f);
    EXPECT_EQ(k.cursor, 0);
    EXPECT_EQ(k.interpolate(values), 0.0f);
    KeyCursor single;
    ASSERT_EQ(single.init(1, times), 1);
    single.seek(4.0f);
    EXPECT_EQ(single.cursor, 0);
    EXPECT_EQ(single.interpolate(values), 10.0f);
}

} // namespace
} // namespace engine
