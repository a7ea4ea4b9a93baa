#include "platform/os/window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

// Sets an environment variable (or unsets it) for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// SDL, when it reaches no display, carries on with its offscreen driver: the window is
// refused instead, so that the game does not run unseen, unless that driver was named.
TEST(GameWindow, WithNoDisplayTheWindowIsRefusedUnlessOffscreenIsNamed) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "video was started before";
    const ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    WindowDesc desc;
    desc.fullScreen = false;
    desc.width = 64;
    desc.height = 48;
    struct Case {
        const char* name;
        const char* display;
        const char* driver;
        bool made;
    };
    const Case cases[] = {
        {"no DISPLAY", nullptr, nullptr, false},
        {"a DISPLAY with no server", ":9731", nullptr, false},
        {"no DISPLAY, offscreen named", nullptr, "offscreen", true},
        {"no DISPLAY, offscreen among the names", nullptr, "x11,OffScreen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv display("DISPLAY", c.display);
        const ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        std::unique_ptr<Window> window = Window::create(desc);
        EXPECT_EQ(window != nullptr, c.made);
        EXPECT_EQ(noDisplayFound(), !c.made);
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

TEST(GameWindow, AFullScreenPictureTakesTheScreensModeOfItsSizeWhereThereIsOne) {
    const std::vector<ScreenMode> modes = {{1920, 1080, 60}, {1920, 1080, 50}, {1280, 1024, 60},
                                           {1024, 768, 75},  {1024, 768, 60},  {800, 600, 60}};
    struct Case {
        int width, height, mode;
    };
    const Case cases[] = {
        {1024, 768, 3},                                    // the first listed: the best rate
        {800, 600, 5},    {1920, 1080, 0}, {640, 480, -1}, // none: the screen as it stands, with bars
        {1024, 1024, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenModeFor(modes, c.width, c.height), c.mode) << c.width << " x " << c.height;
    EXPECT_EQ(screenModeFor({}, 640, 480), -1);
}

} // namespace
} // namespace platform
