#include "engine/pc/display_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

// The window's pixel under the pointer to the interface's, for the 640 x 480 and the
// 1024 x 768 back buffers shown in windows of the same shape, wider (pillarboxed) and
// taller (letterboxed): the interface's corners and middle land where they are drawn.
TEST_F(DisplayModes, WindowPointsReachTheInterfaceWhereItIsDrawn) {
    struct Display {
        int width, height;
    };
    struct Window {
        int width, height;
        // Where the interface's (0, 0) and (640, 480) show in the window.
        float left, top, right, bottom;
    };
    for (const Display d : {Display{640, 480}, Display{1024, 768}}) {
        DisplayState display;
        display.backBufferWidth = d.width;
        display.backBufferHeight = d.height;
        display.uiScaleX = float(d.width) / 640;
        display.uiScaleY = float(d.height) / 480;
        for (const Window w : {Window{1024, 768, 0, 0, 1024, 768}, Window{1280, 720, 160, 0, 1120, 720},
                               Window{800, 800, 0, 100, 800, 700}, Window{640, 480, 0, 0, 640, 480}}) {
            const auto at = [&](float x, float y, float ux, float uy) {
                float uiX = -1, uiY = -1;
                windowToInterface(display, x, y, w.width, w.height, uiX, uiY);
                EXPECT_NEAR(uiX, ux, 0.01f) << d.width << " in " << w.width << "x" << w.height << " at " << x;
                EXPECT_NEAR(uiY, uy, 0.01f) << d.width << " in " << w.width << "x" << w.height << " at " << y;
            };
            at(w.left, w.top, 0, 0);
            at(w.right, w.bottom, 640, 480);
            at((w.left + w.right) / 2, (w.top + w.bottom) / 2, 320, 240);
            // The menu's vehicle row, 210 of the interface down, where the window shows it.
            at(w.left + (w.right - w.left) * 210 / 640, w.top + (w.bottom - w.top) * 210 / 480, 210, 210);
        }
    }
    // An offset interface inside its back buffer, a window of no size, a point that is no number.
    DisplayState display;
    display.activeOffsetX = 20;
    display.activeOffsetY = 10;
    float uiX = 0, uiY = 0;
    windowToInterface(display, 20, 10, 0, 0, uiX, uiY);
    EXPECT_FLOAT_EQ(uiX, 0);
    EXPECT_FLOAT_EQ(uiY, 0);
    windowToInterface(display, std::numeric_limits<float>::quiet_NaN(), 10, 640, 480, uiX, uiY);
    EXPECT_TRUE(std::isfinite(uiX));
}

} // namespace
} // namespace pc
