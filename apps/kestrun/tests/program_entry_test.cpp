#include "apps/kestrun/program_entry.h"

#include "engine/pc/xbox_game.h"
#include "platform/os/window.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(CharFilters, AcceptTheirCharacterSets) {
    const struct {
        int c;
        bool digit, number, name, text, printable;
    } cases[] = {
        {'0', true, true, true, true, true},      {'9', true, true, true, true, true},
        {'.', false, true, false, true, true},    {'a', false, false, true, true, true},
        {'Z', false, false, true, true, true},    {' ', false, false, true, true, true},
        {'!', false, false, false, false, true},  {'\\', false, false, false, false, true},
        {'~', false, false, false, true, true},   {31, false, false, false, false, false},
        {127, false, false, false, false, false}, {0x100 + '5', true, true, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDigitChar(c.c), c.digit) << c.c;
        EXPECT_EQ(isNumberChar(c.c), c.number) << c.c;
        EXPECT_EQ(isNameChar(c.c), c.name) << c.c;
        EXPECT_EQ(isTextChar(c.c), c.text) << c.c;
        EXPECT_EQ(isPrintableChar(c.c), c.printable) << c.c;
    }
}

class Keyboard : public VisualKeyboard {
public:
    void appendCharacter(std::int32_t c) override { text += static_cast<char>(c); }
    void deleteLastCharacter() override {
        if (!text.empty()) text.pop_back();
    }
    std::string text;
};

class ShellGame : public pc::XboxGame {
public:
    int rawKeys = 0;
    int chars = 0;
    int activations = 0;
    int deactivations = 0;
    int shutdowns = 0;
    int framesLeft = 1000;
    int rawKeyDown(std::int32_t) override { return ++rawKeys; }
    int charInput(std::int32_t) override { return ++chars; }
    int runFrame() override { return --framesLeft > 0; }
    int onAppActivate() override { return ++activations; }
    int onAppDeactivate() override { return ++deactivations; }
    int shutdown() override {
        ++shutdowns;
        return XboxGame::shutdown();
    }
};

int mouseCalls = 0;
std::uint8_t lastClick = 0xFF;
void countMouse(const std::uint8_t* click) {
    ++mouseCalls;
    lastClick = *click;
}

class WindowProc : public testing::Test {
protected:
    void SetUp() override {
        EntryState& s = entryState();
        s.visualKeyboard = nullptr;
        s.keyboardActive = false;
        s.textEntryDone = false;
        s.charFilter = isTextChar;
        s.mouseEnabled = true;
        s.keyQuietCountdown = 250;
        s.hadMessage = false;
        s.windowClosed = false;
        s.handleUIMouse = countMouse;
        mouseCalls = 0;
        platform::Message m;
        while (s.queue.next(m)) {
        }
    }
    void TearDown() override {
        entryState().handleUIMouse = nullptr;
        platform::restoreSystemKeys();
    }
    void send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, std::uint32_t now) {
        mainWindowProc(game_, {message, wParam, lParam}, now);
    }
    // Typed characters go through the loop, which feeds the keyboard first.
    void type(const char* text) {
        for (const char* p = text; *p; ++p)
            entryState().queue.post({platform::WM_CHAR, static_cast<unsigned char>(*p), 1});
        int exitCode = 0;
        runMessageLoopTurn(game_, exitCode);
    }
    ShellGame game_;
};

TEST_F(WindowProc, TypedCharactersReachOnlyAnActiveKeyboardThroughTheFilter) {
    Keyboard keyboard;
    type("ab");
    EXPECT_EQ(game_.chars, 2); // the game hears them regardless
    entryState().visualKeyboard = &keyboard;
    type("ab");
    EXPECT_EQ(keyboard.text, "");
    entryState().keyboardActive = true;
    type("a!b\\c");
    EXPECT_EQ(keyboard.text, "abc");
    type("\b\b\b\b");
    EXPECT_EQ(keyboard.text, ""); // backspace on an empty text leaves it empty
    EXPECT_FALSE(entryState().textEntryDone);
    type("x\r");
    EXPECT_EQ(keyboard.text, "x");
    EXPECT_TRUE(entryState().textEntryDone);
    entryState().charFilter = isDigitChar;
    type("y7");
    EXPECT_EQ(keyboard.text, "x7");
}

TEST_F(WindowProc, MouseMovesWaitForTheKeysToGoQuiet) {
    send(platform::WM_KEYDOWN, 'A', 0, 1000);
    EXPECT_EQ(game_.rawKeys, 1);
    send(platform::WM_MOUSEMOVE, 0, platform::makeLParam(30, 40), 1100);
    EXPECT_EQ(mouseCalls, 0);
    EXPECT_FLOAT_EQ(entryState().mouseX, 30.0f);
    EXPECT_FLOAT_EQ(entryState().mouseY, 40.0f);
    // Clicks are not held back by the keys.
    send(platform::WM_LBUTTONUP, 0, platform::makeLParam(5, 6), 1150);
    EXPECT_EQ(mouseCalls, 1);
    EXPECT_EQ(lastClick, 1);
    send(platform::WM_MOUSEMOVE, 0, platform::makeLParam(31, 40), 1260);
    EXPECT_EQ(mouseCalls, 2);
    EXPECT_EQ(lastClick, 0);
}

int pressCalls = 0;
float wheelNotches = 0;
void countPress() {
    ++pressCalls;
}
void takeWheel(float notches) {
    wheelNotches += notches;
}

// The press and the wheel reach the interface at once, the press where it was made; none
// while the mouse is off.
TEST_F(WindowProc, ThePressAndTheWheelReachTheInterfaceWhileTheMouseIsOn) {
    EntryState& s = entryState();
    s.handleUIButtonDown = countPress;
    s.handleUIWheel = takeWheel;
    pressCalls = 0;
    wheelNotches = 0;
    send(platform::WM_LBUTTONDOWN, 0, platform::makeLParam(70, 80), 1000);
    EXPECT_EQ(pressCalls, 1);
    EXPECT_FLOAT_EQ(s.mouseX, 70.0f);
    EXPECT_FLOAT_EQ(s.mouseY, 80.0f);
    const auto wheel = [](std::int16_t delta) {
        return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16;
    };
    send(platform::WM_MOUSEWHEEL, wheel(-240), 0, 1010);
    EXPECT_FLOAT_EQ(wheelNotches, -2.0f);
    send(platform::WM_MOUSEWHEEL, wheel(120), 0, 1020);
    EXPECT_FLOAT_EQ(wheelNotches, -1.0f);
    s.mouseEnabled = false;
    s.mouseDisabledTime = 1020;
    send(platform::WM_LBUTTONDOWN, 0, 0, 1030);
    send(platform::WM_MOUSEWHEEL, wheel(120), 0, 1040);
    EXPECT_EQ(pressCalls, 1);
    EXPECT_FLOAT_EQ(wheelNotches, -1.0f);
    s.handleUIButtonDown = nullptr;
    s.handleUIWheel = nullptr;
}

TEST_F(WindowProc, DisabledMouseReturnsAfterTwoSeconds) {
    entryState().mouseEnabled = false;
    entryState().mouseDisabledTime = 5000;
    send(platform::WM_LBUTTONUP, 0, 0, 6000);
    send(platform::WM_RBUTTONUP, 0, 0, 7000);
    EXPECT_EQ(mouseCalls, 0);
    send(platform::WM_LBUTTONUP, 0, 0, 7001);
    EXPECT_EQ(mouseCalls, 1);
}

TEST_F(WindowProc, CloseShutsDownOnceAndQuitsWithZero) {
    send(platform::WM_CLOSE, 0, 0, 10);
    EXPECT_TRUE(entryState().windowClosed);
    EXPECT_TRUE(entryState().quitting);
    send(platform::WM_CLOSE, 0, 0, 20); // a second close does nothing more
    platform::Message m;
    ASSERT_TRUE(entryState().queue.next(m));
    EXPECT_EQ(m.message, platform::WM_QUIT);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_FALSE(entryState().queue.next(m));

    entryState().queue.postQuit(0);
    int exitCode = -1;
    EXPECT_EQ(runMessageLoopTurn(game_, exitCode), 0);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(WindowProc, ActivationComesBackThroughThePrivateMessage) {
    send(platform::WM_ACTIVATEAPP, 1, 0, 10);
    EXPECT_EQ(game_.activations, 0);
    int exitCode = 0;
    runMessageLoopTurn(game_, exitCode);
    EXPECT_EQ(game_.activations, 1);
    EXPECT_TRUE(platform::inForeground());
    EXPECT_EQ(entryState().applicationActive, 1u);
    send(platform::WM_ACTIVATEAPP, 0, 0, 20);
    EXPECT_EQ(game_.deactivations, 1);
    EXPECT_FALSE(platform::inForeground());
}

TEST_F(WindowProc, GameOverShutsDownOnceAndEndsWithZero) {
    game_.framesLeft = 2;
    int exitCode = -1;
    EXPECT_EQ(runMessageLoopTurn(game_, exitCode), 1); // a frame
    EXPECT_EQ(game_.shutdowns, 0);
    EXPECT_EQ(runMessageLoopTurn(game_, exitCode), 1); // the game says it is over
    EXPECT_EQ(game_.shutdowns, 1);
    EXPECT_EQ(runMessageLoopTurn(game_, exitCode), 0); // the quit message ends the loop
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(game_.shutdowns, 1);
}

} // namespace
} // namespace engine
