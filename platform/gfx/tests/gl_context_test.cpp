#include "platform/gfx/gl_context.h"

#include "platform/os/messages.h"
#include "platform/os/window.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

class GlContextTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0); // no cache writer thread at exit
        WindowDesc desc;
        desc.title = "Kestrun gl test";
        desc.width = 64;
        desc.height = 48;
        desc.fullScreen = false;
        window_ = Window::create(desc);
        ASSERT_TRUE(window_) << "no window: is SDL_VIDEODRIVER=offscreen available?";
        gl_ = GlContext::create(window_->sdlWindow(), 32, 16);
        ASSERT_TRUE(gl_);
    }
    void TearDown() override {
        gl_.reset();
        window_.reset();
    }
    // The pixel at x, y of a top-first RGBA picture.
    static const std::uint8_t* at(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
        return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlContext> gl_;
};

TEST_F(GlContextTest, ClearFillsTheBackBuffer) {
    EXPECT_TRUE(gl_->usable());
    EXPECT_FALSE(gl_->renderer().empty());
    gl_->clear(GlContext::ClearColor | GlContext::ClearDepth, 0xFF40C020, 1.0f, 0);
    std::vector<std::uint8_t> picture;
    ASSERT_TRUE(gl_->readBackBuffer(picture));
    ASSERT_EQ(picture.size(), 32u * 16u * 4u);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 15}, std::pair{16, 8}}) {
        const std::uint8_t* p = at(picture, 32, x, y);
        EXPECT_NEAR(p[0], 0x40, 1);
        EXPECT_NEAR(p[1], 0xC0, 1);
        EXPECT_NEAR(p[2], 0x20, 1);
    }
}

TEST_F(GlContextTest, PresentedPictureGoesThroughTheGammaRamp) {
    gl_->clear(GlContext::ClearColor, 0xFFC88040, 1.0f, 0);
    ASSERT_TRUE(gl_->present());
    const struct { float level; } levels[] = {{1.0f}, {0.5f}, {0.0f}};
    for (const auto& l : levels) {
        gl_->setGammaRamp(GammaRamp::scaled(l.level));
        std::vector<std::uint8_t> shown;
        ASSERT_TRUE(gl_->readPresented(shown));
        const std::uint8_t* p = at(shown, 32, 5, 5);
        EXPECT_NEAR(p[0], 0xC8 * l.level, 2) << l.level;
        EXPECT_NEAR(p[1], 0x80 * l.level, 2) << l.level;
        EXPECT_NEAR(p[2], 0x40 * l.level, 2) << l.level;
    }
    // A ramp that swaps dark and light shows the inverse.
    GammaRamp inverse;
    for (int i = 0; i < 256; ++i)
        inverse.red[i] = inverse.green[i] = inverse.blue[i] = (255 - i) * 257;
    gl_->setGammaRamp(inverse);
    std::vector<std::uint8_t> shown;
    ASSERT_TRUE(gl_->readPresented(shown));
    EXPECT_NEAR(at(shown, 32, 0, 0)[0], 255 - 0xC8, 2);
    EXPECT_TRUE(gl_->presentAgain());
}

TEST_F(GlContextTest, PresentSwapsBackAndFrontAndResetResizes) {
    gl_->clear(GlContext::ClearColor, 0xFFFF0000, 1.0f, 0);
    ASSERT_TRUE(gl_->present());
    gl_->clear(GlContext::ClearColor, 0xFF0000FF, 1.0f, 0);
    std::vector<std::uint8_t> back, front;
    ASSERT_TRUE(gl_->readBackBuffer(back));
    ASSERT_TRUE(gl_->readPresented(front));
    EXPECT_NEAR(back[2], 255, 1);  // blue being drawn
    EXPECT_NEAR(front[0], 255, 1); // red still shown

    ASSERT_TRUE(gl_->reset(20, 10));
    EXPECT_EQ(gl_->width(), 20);
    EXPECT_EQ(gl_->height(), 10);
    ASSERT_TRUE(gl_->readBackBuffer(back));
    EXPECT_EQ(back.size(), 20u * 10u * 4u);
    EXPECT_FALSE(gl_->reset(0, 10));
    gl_->setSwapInterval(0);
}

// Without a window system (the offscreen driver of the tests) no focus is ever reported: a
// shown window must count as focused, or the game never runs as the program in front.
TEST_F(GlContextTest, ShownWindowGainsTheFocus) {
    window_->show(false);
    MessageQueue queue;
    int activations = 0;
    for (int turn = 0; turn < 20; ++turn) {
        queue.pump();
        Message message;
        while (queue.next(message))
            activations += message.message == WM_ACTIVATEAPP && message.wParam == 1;
        SDL_Delay(5);
    }
    EXPECT_EQ(activations, 1);
    window_->show(false); // shown again on activation: no second gain
    queue.pump();
    Message message;
    while (queue.next(message))
        activations += message.message == WM_ACTIVATEAPP && message.wParam == 1;
    EXPECT_EQ(activations, 1);
}

} // namespace
} // namespace platform
