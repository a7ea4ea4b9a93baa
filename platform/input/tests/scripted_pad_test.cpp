// The program tests' pad: the game's input layer finds it as a pad SDL knows, and its lines
// press and let go the buttons, the D-pad among them, and move the sticks; lines it does not
// know change nothing, and a script fed from a pipe arrives line by line.
#include "platform/input/input_devices.h"
#include "platform/input/key_codes.h"
#include "platform/input/scripted_pad.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace platform {
namespace {

class ScriptedPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        devices = InputDevices::create();
        ASSERT_NE(devices, nullptr);
        std::string error;
        pad = ScriptedPad::attach(error);
        ASSERT_NE(pad, nullptr) << error;
        devices->update();
        for (int n = 0; n < MaxControllers; ++n)
            if (devices->isControllerAttached(n) &&
                std::string(devices->controllerName(n)) == ScriptedPad::DefaultName)
                number = n;
        ASSERT_GE(number, 0) << "the input layer finds the pad";
    }
    void TearDown() override {
        pad.reset();
        devices.reset();
    }
    float read(int input) {
        devices->update();
        return devices->controllerInput(number, input);
    }

    std::unique_ptr<InputDevices> devices;
    std::unique_ptr<ScriptedPad> pad;
    int number = -1;
};

TEST_F(ScriptedPadTest, ButtonsDPadAndSticksReachTheInputLayerInTheCommonLayout) {
    EXPECT_TRUE(devices->hasStandardLayout(number));
    struct Case {
        const char* name;
        int input;
    };
    const Case cases[] = {{"dpup", ControllerHatUp},       {"dpdown", ControllerHatDown},
                          {"dpleft", ControllerHatLeft},   {"dpright", ControllerHatRight},
                          {"a", ControllerButton1},        {"b", ControllerButton1 + 1},
                          {"back", ControllerButton1 + 6}, {"start", ControllerButton1 + 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.input), 0.0f);
        EXPECT_TRUE(pad->apply(std::string("press ") + c.name));
        EXPECT_EQ(read(c.input), 1.0f);
        EXPECT_TRUE(pad->apply(std::string("release ") + c.name));
        EXPECT_EQ(read(c.input), 0.0f);
    }
    EXPECT_TRUE(pad->apply("axis leftx -32768"));
    EXPECT_FLOAT_EQ(read(controllerAxisInput(0, false)), 1.0f);
    EXPECT_TRUE(pad->apply("axis leftx 0"));
    EXPECT_FLOAT_EQ(read(controllerAxisInput(0, false)), 0.0f);
}

TEST_F(ScriptedPadTest, UnknownLinesAreRefusedAndChangeNothing) {
    for (const char* line : {"press", "press nosuchbutton", "hold a", "axis leftx", "axis leftx 40000",
                             "axis leftx 12x", "axis nosuchaxis 0", "press a b"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(pad->apply(line));
        EXPECT_EQ(read(ControllerButton1), 0.0f);
        EXPECT_EQ(read(controllerAxisInput(0, true)), 0.0f);
    }
    EXPECT_TRUE(pad->apply(""));
    EXPECT_TRUE(pad->apply("# a comment"));
    EXPECT_EQ(pad->refused(), 8);
}

TEST_F(ScriptedPadTest, APipeFeedsItLineByLine) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pad->feedFrom(fds[0]);
    const std::string script = "press dpdown\npress a\r\n";
    ASSERT_EQ(::write(fds[1], script.data(), script.size()), ssize_t(script.size()));
    bool down = false;
    for (int i = 0; i < 200 && !down; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        down = read(ControllerHatDown) == 1.0f && read(ControllerButton1) == 1.0f;
    }
    EXPECT_TRUE(down);
    // Its end stops the feed; the pad goes without waiting for more.
    ::close(fds[1]);
    pad.reset();
    ::close(fds[0]);
}

} // namespace
} // namespace platform
