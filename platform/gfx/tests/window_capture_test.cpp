// What the player sees: the window as the X server shows it, captured with xwd, against
// the device's read-back of the presented picture, orientation included. Only on an X
// display (the test program runs again under xvfb-run); elsewhere the tests are skipped.
#include "platform/gfx/device.h"

#include "platform/gfx/tests/device_fixture.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace platform::test {
namespace {

// An xwd capture of the screen: 24 or 32 bits a pixel through its colour masks.
struct Capture {
    std::uint32_t width = 0, height = 0, bytesPerLine = 0, bytesPerPixel = 4;
    bool msbFirst = false;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    std::vector<std::uint8_t> pixels;

    Bgra at(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p =
            pixels.data() + std::size_t{y} * bytesPerLine + std::size_t{x} * bytesPerPixel;
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < bytesPerPixel; ++i)
            v |= std::uint32_t(p[msbFirst ? i : bytesPerPixel - 1 - i]) << (8 * (bytesPerPixel - 1 - i));
        auto channel = [v](std::uint32_t mask) {
            if (!mask) return 0;
            return int((v & mask) >> __builtin_ctz(mask));
        };
        return {channel(blueMask), channel(greenMask), channel(redMask), 255};
    }
};

std::uint32_t bigEndian(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The root window through xwd, whose header is written most significant byte first.
std::optional<Capture> captureScreen(std::string* error) {
    const std::string command = std::string(KESTRUN_XWD) + " -root -silent";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *error = "cannot run " + command;
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    std::array<std::uint8_t, 65536> chunk;
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    if (pclose(pipe) != 0 || data.size() < 100) {
        *error = command + " failed";
        return std::nullopt;
    }
    auto field = [&](int index) { return bigEndian(data.data() + 4 * index); };
    const std::uint32_t headerSize = field(0), version = field(1), format = field(2),
                        bitsPerPixel = field(11), colours = field(19);
    Capture c;
    c.width = field(4);
    c.height = field(5);
    c.msbFirst = field(7) != 0;
    c.bytesPerLine = field(12);
    c.bytesPerPixel = bitsPerPixel / 8;
    c.redMask = field(14);
    c.greenMask = field(15);
    c.blueMask = field(16);
    const std::size_t start = std::size_t{headerSize} + std::size_t{colours} * 12;
    if (version != 7 || format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        c.bytesPerLine < c.width * c.bytesPerPixel ||
        data.size() < start + std::size_t{c.bytesPerLine} * c.height) {
        *error = "not a 24- or 32-bit ZPixmap capture";
        return std::nullopt;
    }
    c.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(start), data.end());
    return c;
}

class WindowCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(startVideo()) << SDL_GetError();
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0) GTEST_SKIP() << "not on an X display";
        ASSERT_STRNE(KESTRUN_XWD, "") << "xwd (x11-apps) is needed to see the window";
    }
    void TearDown() override {
        device_.reset();
        if (window_) SDL_DestroyWindow(window_);
    }

    // A shown window at the screen's top left, without a frame, and a device on it.
    void open(int windowWidth, int windowHeight, std::uint32_t pictureWidth, std::uint32_t pictureHeight) {
        {
            const DriverAllocations driverSetUp;
            window_ = SDL_CreateWindow("window capture", 0, 0, windowWidth, windowHeight,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
        }
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        device_ = deviceOn(window_, pictureWidth, pictureHeight);
        ASSERT_NE(device_, nullptr);
        int x = -1, y = -1;
        SDL_GetWindowPosition(window_, &x, &y);
        ASSERT_EQ(x, 0);
        ASSERT_EQ(y, 0);
    }

    // Four quadrants of their own colours, presented.
    void presentQuadrants(std::uint32_t width, std::uint32_t height) {
        plainStates(*device_);
        const float w = float(width), h = float(height);
        screenQuad(*device_, 0, 0, w / 2, h / 2, 0xFFFF0000);
        screenQuad(*device_, w / 2, 0, w, h / 2, 0xFF00FF00);
        screenQuad(*device_, 0, h / 2, w / 2, h, 0xFF0000FF);
        screenQuad(*device_, w / 2, h / 2, w, h, 0xFFFFFFFF);
        ASSERT_EQ(device_->present(), Result::Ok);
        device_->finish();
    }

    // The screen once `shows` holds for it, or the last capture after two seconds: the
    // server shows a swapped picture in its own time.
    template <class Shows> std::optional<Capture> screenWhen(Shows shows) {
        std::optional<Capture> last;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        do {
            std::string error;
            last = captureScreen(&error);
            if (!last) {
                ADD_FAILURE() << error;
                return last;
            }
            if (shows(*last)) return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < until);
        return last;
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Device> device_;
};

TEST_F(WindowCapture, TheWindowShowsThePresentedPictureTheRightWayUp) {
    constexpr std::uint32_t W = 64, H = 48;
    open(W, H, W, H);
    presentQuadrants(W, H);
    std::vector<std::uint8_t> presented;
    ASSERT_TRUE(device_->readPresented(presented));
    auto readBack = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = presented.data() + (std::size_t{y} * W + x) * 4;
        return Bgra{p[0], p[1], p[2], 255};
    };
    // The read-back's own top left is the red quadrant, its bottom right the white one.
    ASSERT_TRUE(nearRgb(readBack(W / 4, H / 4), {0, 0, 255, 255}));
    ASSERT_TRUE(nearRgb(readBack(3 * W / 4, 3 * H / 4), {255, 255, 255, 255}));

    const std::optional<Capture> screen = screenWhen(
        [&](const Capture& c) { return nearRgb(c.at(3 * W / 4, H / 4), readBack(3 * W / 4, H / 4)); });
    ASSERT_TRUE(screen);
    ASSERT_GE(screen->width, W);
    ASSERT_GE(screen->height, H);
    int differing = 0;
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x)
            if (!nearRgb(screen->at(x, y), readBack(x, y))) ++differing;
    EXPECT_EQ(differing, 0) << "pixels of the window unlike the read-back";
    EXPECT_TRUE(nearRgb(screen->at(W / 4, H / 4), {0, 0, 255, 255}));
    EXPECT_TRUE(nearRgb(screen->at(W / 4, 3 * H / 4), {255, 0, 0, 255}));
}

// A square picture on a window twice as wide as high: the picture fills the height and
// keeps its shape, with black bars left and right.
TEST_F(WindowCapture, APictureOfAnotherShapeKeepsItsProportionsBetweenBars) {
    constexpr std::uint32_t W = 96, H = 48, Side = 32;
    open(W, H, Side, Side);
    presentQuadrants(Side, Side);
    const std::optional<Capture> screen = screenWhen([&](const Capture& c) {
        return !nearRgb(c.at(W / 2, H / 4), {0, 0, 0, 255});
    });
    ASSERT_TRUE(screen);
    const Bgra black{0, 0, 0, 255}, red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255},
        white{255, 255, 255, 255};
    struct Expect {
        std::uint32_t x, y;
        Bgra colour;
    };
    // The picture is 48 x 48 at x 24; each quadrant 24 x 24.
    const Expect points[] = {
        {2, 10, black}, {20, 40, black}, {75, 10, black}, {93, 40, black}, {26, 2, red},    {45, 21, red},
        {50, 2, green}, {69, 21, green}, {26, 26, blue},  {45, 45, blue},  {50, 26, white}, {69, 45, white},
    };
    for (const Expect& e : points)
        EXPECT_TRUE(nearRgb(screen->at(e.x, e.y), e.colour)) << "at " << e.x << "," << e.y;
}

} // namespace
} // namespace platform::test
