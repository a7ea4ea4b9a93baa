#include "engine/world/orientation.h"

#include "engine/core/math/trig_tables.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class Orientation : public ::testing::Test {
protected:
    void SetUp() override { buildMathTables(); }
};

TEST_F(Orientation, AnglesTurnLookAndUp) {
    struct Case {
        float yaw, pitch, roll;
        Vec3 look, up;
    };
    const float quarter = 90 * 0.01745329f;
    const Case cases[] = {
        {0, 0, 0, {0, 0, 1, 0}, {0, 1, 0, 0}},
        {quarter, 0, 0, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {0, quarter, 0, {0, 1, 0, 0}, {0, 0, -1, 0}},
        {0, 0, quarter, {0, 0, 1, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 look, up;
        ASSERT_EQ(orientationFromAngles(&look, &up, c.yaw, c.pitch, c.roll), 1);
        EXPECT_NEAR(look.x, c.look.x, 1e-4f);
        EXPECT_NEAR(look.y, c.look.y, 1e-4f);
        EXPECT_NEAR(look.z, c.look.z, 1e-4f);
        EXPECT_NEAR(up.x, c.up.x, 1e-4f);
        EXPECT_NEAR(up.y, c.up.y, 1e-4f);
        EXPECT_NEAR(up.z, c.up.z, 1e-4f);
    }
    Vec3 look{7, 7, 7, 7};
    EXPECT_EQ(orientationFromAngles(&look, nullptr, 1, 1, 1), 0);
    EXPECT_EQ(look.x, 7.0f);
}

TEST_F(Orientation, HomogeneousTransformKeepsW) {
    Matrix4 m = IdentityMatrix4;
    m.m[2][3] = 1; // a projection's w = z
    m.m[3][3] = 0;
    m.m[3][0] = 5;
    Vec3 out;
    transformPointHomogeneous(out, Vec3{1, 2, 3, 1}, m);
    EXPECT_FLOAT_EQ(out.x, 6.0f);
    EXPECT_FLOAT_EQ(out.w, 3.0f);
}

} // namespace
} // namespace engine
