#include "engine/pc/display_mode.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

class DisplayModes : public testing::Test {
protected:
    void SetUp() override { displayState() = DisplayState{}; }
};

TEST_F(DisplayModes, DefaultRecordForIndexTwoIs1024By768Unscaled) {
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(resolutionForIndex(2, &width, &height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    DisplayModeRecord record;
    record.setDefaults();
    EXPECT_EQ(record.videoMode, 9);
    EXPECT_EQ(record.filterLevel, INT32_MAX);
    applyDisplayMode(record);
    const DisplayState& s = displayState();
    EXPECT_EQ(s.displayWidth, 1024);
    EXPECT_EQ(s.backBufferHeight, 768);
    EXPECT_EQ(s.activeWidth, 1024);
    EXPECT_EQ(s.activeOffsetX, 0);
    EXPECT_EQ(s.activeOffsetY, 0);
    EXPECT_FLOAT_EQ(s.verticalFraction(), 1.0f);
    EXPECT_FLOAT_EQ(s.standardAspect(), 1.3333334f);
    EXPECT_FLOAT_EQ(s.widescreenAspect(), 1.7777778f);
    EXPECT_FLOAT_EQ(s.aspects[s.aspectKind], 1.3333334f);
    EXPECT_FLOAT_EQ(s.displayFactor, 1.0f);
}

TEST_F(DisplayModes, RecordFieldsOverrideTheMode) {
    const struct {
        const char* name;
        DisplayModeRecord record;
        std::int32_t offsetX, viewportX, viewportWidth, backBufferWidth, aspectKind;
    } cases[] = {
        {"narrowActive", {.videoMode = 7, .activeWidth = 600}, 20, 20, 600, 640, 1},
        {"oddMargin", {.videoMode = 7, .backBufferWidth = 641, .activeWidth = 640}, 0, 0, 640, 641, 1},
        {"widescreenMode", {.videoMode = 3}, 0, 0, 1280, 1280, 2},
        {"aspectOverride", {.videoMode = 8, .aspectKind = 2}, 0, 0, 800, 800, 2},
    };
    for (const auto& c : cases) {
        applyDisplayMode(c.record);
        const DisplayState& s = displayState();
        EXPECT_EQ(s.activeOffsetX, c.offsetX) << c.name;
        EXPECT_EQ(s.screenViewport.x, c.viewportX) << c.name;
        EXPECT_EQ(s.screenViewport.width, c.viewportWidth) << c.name;
        EXPECT_EQ(s.backBufferWidth, c.backBufferWidth) << c.name;
        EXPECT_EQ(s.aspectKind, c.aspectKind) << c.name;
    }
}

TEST_F(DisplayModes, ModeAboveTheTableKeepsTheBackBufferAndAspect) {
    applyDisplayMode({.videoMode = 3});
    applyDisplayMode({.videoMode = 13});
    const DisplayState& s = displayState();
    EXPECT_EQ(s.videoMode, 13);
    EXPECT_EQ(s.backBufferWidth, 1280);
    EXPECT_EQ(s.backBufferHeight, 720);
    EXPECT_EQ(s.aspectKind, 2);

    // A letterboxed height narrows the vertical fraction.
    applyDisplayMode({.videoMode = 7, .activeHeight = 360});
    EXPECT_EQ(displayState().activeOffsetY, 60);
    EXPECT_FLOAT_EQ(displayState().verticalFraction(), 0.75f);
}

TEST_F(DisplayModes, ResolutionIndexOutsideTheTableChangesNothing) {
    std::int32_t width = 7, height = 9;
    EXPECT_FALSE(resolutionForIndex(6, &width, &height));
    EXPECT_FALSE(resolutionForIndex(-1, &width, &height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(displayState().currentVideoMode, 7);
    ASSERT_TRUE(resolutionForIndex(5, &width, &height));
    EXPECT_EQ(width, 1600);
    EXPECT_EQ(displayState().currentVideoMode, 12);
}

} // namespace
} // namespace pc
