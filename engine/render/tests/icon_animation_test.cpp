#include "engine/render/icon_animation.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::IconAnimation;

TEST(IconAnimation, MoveTimeGivesPerTickSteps) {
    const struct {
        float seconds, stepX, stepY;
    } cases[] = {{1.0f, 1.7f, -0.85f}, {2.0f, 0.85f, -0.425f}, {0.5f, 3.4f, -1.7f}};
    for (const auto& c : cases) {
        IconAnimation icon;
        icon.moveToX = 100.0f;
        icon.moveToY = -50.0f;
        icon.flags = 0xFFFF;
        icon.setMoveTime(c.seconds);
        EXPECT_NEAR(icon.moveStepX, c.stepX, 1e-5f) << c.seconds;
        EXPECT_NEAR(icon.moveStepY, c.stepY, 1e-5f) << c.seconds;
        EXPECT_EQ(icon.flags, 0xFFFF & ~0x06) << "only the movement bits clear";
    }
}

TEST(IconAnimation, NonPositiveTimeStopsOnlyItsTrack) {
    for (const float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        IconAnimation icon;
        icon.moveToX = 10.0f;
        icon.sizeToX = 8.0f;
        icon.sizeToY = 4.0f;
        icon.setMoveTime(1.0f);
        icon.sizeStepX = 5.0f;
        icon.setSizeTime(seconds);
        EXPECT_EQ(icon.flags, IconAnimation::SizeXDone | IconAnimation::SizeYDone);
        EXPECT_EQ(icon.sizeStepX, 0.0f);
        EXPECT_EQ(icon.sizeStepY, 0.0f);
        EXPECT_NEAR(icon.moveStepX, 10.0f / 58.82353f, 1e-6f) << "the movement track is untouched";

        icon.setSizeTime(0.5f);
        EXPECT_EQ(icon.flags, 0);
        EXPECT_NEAR(icon.sizeStepX, 8.0f / (0.5f * 58.82353f), 1e-6f);
        EXPECT_NEAR(icon.sizeStepY, 4.0f / (0.5f * 58.82353f), 1e-6f);
    }
}

} // namespace
