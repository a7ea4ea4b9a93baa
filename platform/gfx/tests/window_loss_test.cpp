// A window destroyed by another client: from then on the device neither draws on it nor shows
// frames in it, from any thread, and goes on drawing into its own surfaces.
#include "platform/gfx/device.h"

#include "platform/gfx/tests/device_fixture.h"
#include "platform/os/display_connection.h"

#include <thread>

namespace platform::test {
namespace {

class WindowLoss : public DeviceTest {
protected:
    void TearDown() override {
        setWindowDestroyedElsewhere(false);
        DeviceTest::TearDown();
    }
    // The colour of the presented picture's first pixel, as blue, green, red.
    Bgra presentedPixel() {
        std::vector<uint8_t> bgra;
        EXPECT_TRUE(device_->readPresented(bgra));
        if (bgra.size() < 4) return {};
        return {bgra[0], bgra[1], bgra[2], bgra[3]};
    }
};

TEST_F(WindowLoss, NothingIsShownInAWindowThatIsGone) {
    clear(0xFF0000FF);
    ASSERT_EQ(device_->present(), Result::Ok);
    EXPECT_EQ(device_->counts().swaps, 1u);

    setWindowDestroyedElsewhere(true);
    const DeviceCounts before = device_->counts();
    // This thread, then another one taking the context as the loading icon's does, then back.
    clear(0xFF00FF00);
    EXPECT_EQ(device_->present(), Result::Ok);
    EXPECT_TRUE(nearRgb(presentedPixel(), {0, 255, 0, 255}));
    device_->releaseContext();
    std::thread guest([&] {
        for (int i = 0; i < 3; ++i) {
            clear(0xFFFF0000);
            EXPECT_EQ(device_->present(), Result::Ok);
        }
    });
    guest.join();
    EXPECT_TRUE(nearRgb(presentedPixel(), {0, 0, 255, 255}));
    EXPECT_EQ(device_->presentAgain(), Result::Ok);
    const DeviceCounts sent = device_->counts() - before;
    EXPECT_EQ(sent.swaps, 0u);
    EXPECT_EQ(sent.blits, 4u) << "the frames still reach the front surface";
}

} // namespace
} // namespace platform::test
