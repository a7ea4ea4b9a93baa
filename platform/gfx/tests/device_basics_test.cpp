#include "platform/gfx/device.h"

#include "platform/gfx/tests/device_fixture.h"

namespace platform::test {
namespace {

TEST_F(DeviceTest, ClearFillsTheWholeTarget) {
    clear(0xFF336699);
    EXPECT_TRUE(nearRgb(pixel(0, 0), {0x99, 0x66, 0x33, 255}));
    EXPECT_TRUE(nearRgb(pixel(kSize - 1, kSize - 1), {0x99, 0x66, 0x33, 255}));
}

TEST_F(DeviceTest, PreTransformedQuadCoversExactlyItsPixels) {
    clear(0xFF000000);
    plainStates();
    quad(8, 4, 16, 12, 0xFFFF0000);
    EXPECT_TRUE(nearRgb(pixel(8, 4), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(15, 11), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(7, 4), {0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(16, 4), {0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(8, 3), {0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(8, 12), {0, 0, 0, 0}));
}

} // namespace
} // namespace platform::test
