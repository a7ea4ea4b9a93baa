#include "engine/core/data/vector_rotations.h"

#include "engine/core/math/trig_tables.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(VectorRotations, QuarterTurns) {
    buildMathTables();
    Vec3 out;
    rotateAboutY(out, Vec3{1, 2, 0, 7}, HalfPi);
    EXPECT_NEAR(out.x, 0, 1e-4);
    EXPECT_NEAR(out.y, 2, 1e-6);
    EXPECT_NEAR(out.z, -1, 1e-4);
    rotateAboutZ(out, Vec3{1, 0, 3, 7}, HalfPi);
    EXPECT_NEAR(out.x, 0, 1e-4);
    EXPECT_NEAR(out.y, 1, 1e-4);
    EXPECT_NEAR(out.z, 3, 1e-6);
    Vec3 v{0, 1, 0, 0};
    rotateAboutZ(v, v, HalfPi); // in place
    EXPECT_NEAR(v.x, -1, 1e-4);
    EXPECT_NEAR(v.y, 0, 1e-4);
}

} // namespace
} // namespace engine
