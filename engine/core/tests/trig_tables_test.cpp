#include "engine/core/math/trig_tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(TrigWrap, WrapsIntoMinusPiToPi) {
    struct Case {
        float in, expected;
    };
    const Case cases[] = {
        {7.0f, 7.0f - 6.2831855f},         {-4.0f, -4.0f + 6.2831855f}, {Pi, Pi}, {-Pi, -Pi}, {0.5f, 0.5f},
        {-20.0f, -20.0f + 3 * 6.2831855f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(wrapAngle(c.in), c.expected) << c.in;
    EXPECT_FLOAT_EQ(wrapAngle(7.0f), 0.7168145f);
    EXPECT_FLOAT_EQ(wrapAngle(-4.0f), 2.2831855f);
}

TEST(TrigTables, EntriesHoldCosineAndSineOfTheirAngles) {
    const int indices[] = {0, 1, 2999, 3000, 4500, 5998, 5999};
    for (int i : indices) {
        const double a = i * static_cast<double>(SinCosStep) - static_cast<double>(Pi);
        EXPECT_NEAR(detail::sinCosTable[i].c, std::cos(a), 1e-7) << i;
        EXPECT_NEAR(detail::sinCosTable[i].s, std::sin(a), 1e-7) << i;
    }
    EXPECT_EQ(detail::sinCosTable[6000].c, detail::sinCosTable[5999].c);
    EXPECT_EQ(detail::sinCosTable[6000].s, detail::sinCosTable[5999].s);
    EXPECT_EQ(detail::acosTable[30000], detail::acosTable[29999]);
    EXPECT_NEAR(detail::acosTable[0], Pi, 1e-6);
}

TEST(TrigTables, CorrectedSineAndCosineStayWithinFirstOrderError) {
    for (float a = -10.0f; a <= 10.0f; a += 0.0137f) {
        float s, c;
        fastSinCos(a, s, c);
        EXPECT_NEAR(s, std::sin(a), 2e-6) << a;
        EXPECT_NEAR(c, std::cos(a), 2e-6) << a;
        EXPECT_EQ(fastSin(a), s);
        EXPECT_EQ(fastCos(a), c);
        EXPECT_NEAR(coarseSin(a), std::sin(a), 1.1e-3) << a;
        EXPECT_NEAR(tableTanInterpolated(a), std::tan(a), 2e-5 * (1 + std::tan(a) * std::tan(a))) << a;
    }
}

TEST(TrigTables, DocumentedLookups) {
    float s, c;
    EXPECT_EQ(fastSinCos(Pi, s, c), 5998); // just under the top entry
    EXPECT_NEAR(s, 0.0f, 2e-6);
    EXPECT_NEAR(c, -1.0f, 2e-6);
    // The entry at or below 0 is 2999, whose angle is about -0.00052.
    EXPECT_EQ(coarseSin(0.0f), detail::sinCosTable[2999].s);
    EXPECT_NEAR(coarseSin(0.0f), -0.00052, 1e-5);
    EXPECT_EQ(coarseCos(0.0f), detail::sinCosTable[2999].c);
    EXPECT_FLOAT_EQ(tableTan(0.0f), detail::sinCosTable[2999].s / detail::sinCosTable[2999].c);
}

TEST(TrigTables, HugeAndNanAnglesStayInsideTheTable) {
    const float inputs[] = {1e30f, -1e30f, 3e9f, NAN, INFINITY};
    for (float x : inputs) {
        float s, c;
        const int i = fastSinCos(x, s, c);
        EXPECT_GE(i, 0);
        EXPECT_LE(i, 5999);
    }
}

TEST(TrigAcos, PlainTableEndsAndClamps) {
    struct Case {
        float in, expected;
    };
    const Case cases[] = {{1.0f, 0.0f}, {2.0f, 0.0f}, {-1.0f, Pi}, {-3.0f, Pi}, {0.0f, HalfPi}};
    for (const Case& c : cases)
        EXPECT_NEAR(fastAcos(c.in), c.expected, 1e-6) << c.in;
    for (float x = -0.99f; x <= 0.99f; x += 0.0173f)
        EXPECT_NEAR(fastAcos(x), std::acos(x), 2e-5) << x;
    EXPECT_NEAR(fastAsin(0.5f), std::asin(0.5f), 2e-5);
    EXPECT_NEAR(fastAsin(5.0f), HalfPi, 1e-6);
}

TEST(TrigAcos, SegmentedTableKeepsItsResolutionNearOne) {
    EXPECT_EQ(tableAcos(1.0f), 0.0f);
    EXPECT_EQ(tableAcos(1.5f), 0.0f);
    EXPECT_EQ(tableAcos(-1.5f), Pi);
    EXPECT_NEAR(tableAcos(0.0f), HalfPi, 1e-6);
    EXPECT_NEAR(tableAcos(-1.0f), Pi, 1e-6);
    const float inputs[] = {0.9999999f, 0.999999f, 0.99999f, 0.9999f, 0.999f,    0.9f,       0.5f,
                            0.1f,       -0.3f,     -0.7f,    -0.999f, -0.99999f, -0.9999999f};
    for (float x : inputs) {
        const double exact = std::acos(static_cast<double>(x));
        EXPECT_NEAR(tableAcos(x), exact, 1e-4 * exact + 1e-6) << x;
    }
    // The plain table is far coarser at the same point.
    EXPECT_GT(std::fabs(fastAcos(0.99999f) - std::acos(0.99999f)), 1e-4f);
    EXPECT_EQ(tableAcos(NAN), HalfPi);
}

TEST(TrigAtan2, OnlyTheSignOfYSplitsTheHalfPlanes) {
    EXPECT_NEAR(fastAtan2(0.0f, 0.0f), HalfPi, 1e-6);
    EXPECT_NEAR(fastAtan2(1.0f, 1.0f), Pi / 4, 2e-5);
    EXPECT_NEAR(fastAtan2(-1.0f, -1.0f), -3 * Pi / 4, 2e-5);
    EXPECT_NEAR(fastAtan2(-0.0f, -1.0f), Pi, 1e-6);
}

TEST(TrigTables, RebuildGivesTheSameTables) {
    const SinCosEntry before = detail::sinCosTable[1234];
    EXPECT_EQ(buildMathTables(), 1);
    EXPECT_EQ(detail::sinCosTable[1234].s, before.s);
    freeMathTables();
    EXPECT_NEAR(fastSin(1.0f), std::sin(1.0f), 2e-6); // still readable
}

} // namespace
} // namespace engine
