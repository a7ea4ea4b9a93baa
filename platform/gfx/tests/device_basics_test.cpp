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

// A frame's figures: what was drawn and cleared, and what went with the draws from memory.
TEST_F(DeviceTest, CountsTellWhatAFrameSent) {
    const DeviceCounts before = device_->counts();
    clear(0xFF000000);
    plainStates();
    quad(8, 4, 16, 12, 0xFFFF0000);
    quad(0, 0, 4, 4, 0xFF00FF00);
    const DeviceCounts sent = device_->counts() - before;
    EXPECT_EQ(sent.clears, 1u);
    EXPECT_EQ(sent.clearedPixels, uint64_t(kSize) * kSize);
    EXPECT_EQ(sent.draws, 2u);
    EXPECT_EQ(sent.primitives, 4u);
    EXPECT_EQ(sent.bufferUploads, 2u);
    EXPECT_GT(sent.bufferUploadBytes, 0u);
    EXPECT_EQ(sent.textureUploads, 0u);
}

// A viewport set again before each draw, as the presets do, binds the target once; a changed
// one is applied before the next draw, and draws where it says.
TEST_F(DeviceTest, TheSameViewportAgainIsNotAppliedAgain) {
    clear(0xFF000000);
    plainStates();
    const Viewport whole{0, 0, kSize, kSize, 0.0f, 1.0f};
    ASSERT_EQ(device_->setViewport(whole), Result::Ok);
    quad(0, 0, 4, 4, 0xFF00FF00);
    const DeviceCounts before = device_->counts();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(device_->setViewport(whole), Result::Ok);
        quad(8, 4, 16, 12, 0xFFFF0000);
    }
    EXPECT_EQ((device_->counts() - before).targetChanges, 0u);
    const Viewport corner{0, 0, kSize / 2, kSize / 2, 0.0f, 1.0f};
    ASSERT_EQ(device_->setViewport(corner), Result::Ok);
    ASSERT_EQ(device_->setViewport(corner), Result::Ok);
    clear(0xFF000000);
    EXPECT_EQ((device_->counts() - before).targetChanges, 1u);
    EXPECT_EQ(device_->getViewport().width, uint32_t(kSize / 2));
}

} // namespace
} // namespace platform::test
