#include "engine/core/math/scalar_filter.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ScalarFilter, FollowsItsTargetWithTheTimeConstant) {
    ScalarFilter f(0.0f, 0.5f, FltMax);
    EXPECT_NEAR(f.update(1.0f, 1.0f / 30), 0.0666667f, 1e-6);
    EXPECT_NEAR(f.blendFactor(), 0.0666667f, 1e-6);
    EXPECT_NEAR(f.update(1.0f, 1.0f / 30), 0.1288889f, 1e-6);
}

TEST(ScalarFilter, StepClampsAtTheTarget) {
    struct Case {
        float dt, expected, blend;
    };
    const Case cases[] = {{0.5f, 4.0f, 1.0f}, {10.0f, 4.0f, 1.0f}, {0.0f, 2.0f, 0.0f}, {0.25f, 3.0f, 0.5f}};
    for (const Case& c : cases) {
        ScalarFilter f(2.0f, 0.5f, 1.0f);
        EXPECT_FLOAT_EQ(f.update(4.0f, c.dt), c.expected) << c.dt;
        EXPECT_FLOAT_EQ(f.blendFactor(), c.blend) << c.dt;
    }
}

TEST(ScalarFilter, FltMaxLeavesFieldsAndTuningResetsTheBlend) {
    ScalarFilter f(1.0f, 0.5f, 3.0f);
    f.update(2.0f, 0.1f);
    f.set(FltMax, 2.0f, FltMax);
    EXPECT_FLOAT_EQ(f.value(), 1.2f);
    EXPECT_EQ(f.timeConstant(), 2.0f);
    EXPECT_EQ(f.blendFactor(), 1.0f);
    EXPECT_EQ(f.limit(), 3.0f);
    EXPECT_EQ(f.negativeLimit(), -3.0f);
    f.set(7.0f, FltMax, 5.0f);
    EXPECT_EQ(f.value(), 7.0f);
    EXPECT_EQ(f.timeConstant(), 2.0f);
    EXPECT_EQ(f.negativeLimit(), -5.0f);
}

TEST(ScalarFilter, NonPositiveTimeConstantsAreRefused) {
    const float bad[] = {0.0f, -1.0f, NAN};
    for (float tc : bad) {
        ScalarFilter kept(0.0f, 0.5f, FltMax);
        kept.set(FltMax, tc, FltMax);
        EXPECT_EQ(kept.timeConstant(), 0.5f);
        EXPECT_NEAR(kept.update(1.0f, 1.0f / 30), 0.0666667f, 1e-6);
        // Never configured: follows the target at once instead of dividing by it.
        ScalarFilter fresh(0.0f, tc, FltMax);
        EXPECT_EQ(fresh.update(3.0f, 0.01f), 3.0f);
    }
}

TEST(VectorFilter, FiltersEachAxisAndReturnsWOne) {
    VectorFilter f(Vec3{0, 10, -10, 5}, 0.5f, FltMax);
    Vec3 out{9, 9, 9, 9};
    Vec3& ref = f.update(out, Vec3{1, 10, 0, 0}, 0.25f);
    EXPECT_EQ(&ref, &out);
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    EXPECT_FLOAT_EQ(out.y, 10.0f);
    EXPECT_FLOAT_EQ(out.z, -5.0f);
    EXPECT_EQ(out.w, 1.0f);
    f.set(Vec3{FltMax, 0, FltMax, 0}, FltMax, 2.0f);
    EXPECT_FLOAT_EQ(f.x().value(), 0.5f);
    EXPECT_EQ(f.y().value(), 0.0f);
    EXPECT_EQ(f.z().negativeLimit(), -2.0f);
}

} // namespace
} // namespace engine
