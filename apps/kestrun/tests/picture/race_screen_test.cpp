// The real program on an X server (this test runs under xvfb-run), seen as the player sees it:
// the screen, captured with xwd, shows the race with the sky above the ground, and the picture
// changes as the vehicles move off the grid.
#include "platform/gfx/tests/xwd_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::test::Capture;

struct Shade {
    double r = 0, g = 0, b = 0;
};

// The mean colour of the rows from y0 up to y1.
Shade meanOf(const Capture& c, std::uint32_t y0, std::uint32_t y1) {
    Shade s;
    double n = 0;
    for (std::uint32_t y = y0; y < y1; y += 2)
        for (std::uint32_t x = 0; x < c.width; x += 2) {
            const platform::test::Bgra p = c.at(x, y);
            s.r += p.r;
            s.g += p.g;
            s.b += p.b;
            ++n;
        }
    if (n > 0) s = {s.r / n, s.g / n, s.b / n};
    return s;
}

// The share of pixels (every fourth in each direction) that differ between two captures.
double changedShare(const Capture& a, const Capture& b) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    int changed = 0, n = 0;
    for (std::uint32_t y = 0; y < a.height; y += 4)
        for (std::uint32_t x = 0; x < a.width; x += 4) {
            const platform::test::Bgra p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24) ++changed;
            ++n;
        }
    return n ? double(changed) / n : 0.0;
}

bool skyOverGround(const Capture& c) {
    const Shade sky = meanOf(c, 0, c.height / 8), ground = meanOf(c, c.height * 7 / 8, c.height);
    return sky.b > sky.r + 20 && sky.b > 120 && ground.b < ground.r + 10;
}

class RaceOnScreen : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || std::string(KESTRUN_XWD).empty())
            GTEST_SKIP() << "needs an X server and xwd";
        char pattern[] = "/tmp/kestrun-screen-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work = pattern;
        fs::create_directories(work / "runtime");
        fs::create_directories(work / "config" / "Zuv");
        // The picture at the screen's own size: 1024 x 768.
        std::ofstream(work / "config" / "Zuv" / "Kestrun.reg") << "Settings\\Display\\Resolution=dword:2\n";
    }
    void TearDown() override {
        if (game > 0) {
            kill(game, SIGTERM);
            int status = 0;
            waitpid(game, &status, 0);
        }
        std::error_code ec;
        if (!work.empty()) fs::remove_all(work, ec);
    }
    void start() {
        game = fork();
        ASSERT_GE(game, 0);
        if (game == 0) {
            setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (work / "share").c_str(), 1);
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            execl(KESTRUN_PROGRAM, "kestrun", "--seed", "3", "Valley", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    bool running() {
        int status = 0;
        return game > 0 && waitpid(game, &status, WNOHANG) == 0;
    }
    std::optional<Capture> capture() {
        std::string error;
        std::optional<Capture> c = platform::test::captureScreen(KESTRUN_XWD, &error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // Captures the screen every fifth of a second until the condition holds of a capture, for at
    // most a minute; the last capture.
    template <typename F> std::optional<Capture> captureUntil(F&& done) {
        for (int i = 0; i < 300 && running(); ++i) {
            std::optional<Capture> c = capture();
            if (!c) return std::nullopt;
            if (done(*c)) return c;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::nullopt;
    }

    fs::path work;
    pid_t game = -1;
};

TEST_F(RaceOnScreen, TheScreenShowsTheSkyAboveTheGroundAndMovesWithTheRace) {
    start();
    const std::optional<Capture> first = captureUntil(skyOverGround);
    ASSERT_TRUE(first) << "the screen never showed the sky above the ground";
    EXPECT_EQ(first->width, 1024u);
    EXPECT_EQ(first->height, 768u);
    // The countdown ends and the cars drive off, the camera behind the player's.
    const std::optional<Capture> later =
        captureUntil([&](const Capture& c) { return changedShare(*first, c) > 0.1; });
    ASSERT_TRUE(later) << "the picture stood still";
    EXPECT_TRUE(skyOverGround(*later));
    EXPECT_TRUE(running()) << "the game ended during the race";
}

} // namespace
