#include "platform/os/messages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

SDL_Event keyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_SCANCODE_A;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

std::vector<Message> translate(const SDL_Event& event) {
    std::vector<Message> out;
    translateEvent(event, out);
    return out;
}

TEST(Messages, KeysBecomeVirtualKeyCodes) {
    const struct {
        SDL_Keycode key;
        std::int32_t vk;
    } cases[] = {
        {SDLK_a, 'A'},     {SDLK_z, 'Z'},     {SDLK_0, '0'},          {SDLK_9, '9'},
        {SDLK_F1, VK_F1},  {SDLK_F12, 0x7B},  {SDLK_ESCAPE, 0x1B},    {SDLK_SPACE, 0x20},
        {SDLK_LEFT, 0x25}, {SDLK_DOWN, 0x28}, {SDLK_LSHIFT, 0x10},    {SDLK_RCTRL, 0x11},
        {SDLK_KP_0, 0x60}, {SDLK_KP_9, 0x69}, {SDLK_BACKSLASH, 0xDC}, {SDLK_PAGEDOWN, 0x22},
        {SDLK_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyFromSdl(c.key), c.vk) << SDL_GetKeyName(c.key);

    const auto plain = translate(keyDown(SDLK_q));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].message, WM_KEYDOWN);
    EXPECT_EQ(plain[0].wParam, static_cast<std::uintptr_t>('Q'));
    EXPECT_EQ(plain[0].lParam & (1 << 30), 0);
    EXPECT_NE(translate(keyDown(SDLK_q, true))[0].lParam & (1 << 30), 0);
}

TEST(Messages, TheWheelGivesItsNotchesUpPositiveAndAStillWheelNothing) {
    const struct {
        std::int32_t y;
        std::int16_t delta;
    } cases[] = {{1, 120}, {-1, -120}, {3, 360}, {-2, -240}, {100000, 273 * 120}, {-100000, -273 * 120}};
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = c.y;
        const auto out = translate(event);
        ASSERT_EQ(out.size(), 1u) << c.y;
        EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
        EXPECT_EQ(static_cast<std::int16_t>(out[0].wParam >> 16), c.delta) << c.y;
    }
    SDL_Event sideways{};
    sideways.type = SDL_MOUSEWHEEL;
    sideways.wheel.x = 2;
    EXPECT_TRUE(translate(sideways).empty());
}

TEST(Messages, BackspaceAndReturnAlsoTypeTheirCharacters) {
    const auto back = translate(keyDown(SDLK_BACKSPACE));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].message, WM_CHAR);
    EXPECT_EQ(back[1].wParam, 8u);
    const auto enter = translate(keyDown(SDLK_RETURN));
    ASSERT_EQ(enter.size(), 2u);
    EXPECT_EQ(enter[1].wParam, 13u);
}

TEST(Messages, TextInputGivesOneCharacterPerCodePoint) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, "a!\xC3\xA9");
    const auto chars = translate(event);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].message, WM_CHAR);
    EXPECT_EQ(chars[0].wParam, static_cast<std::uintptr_t>('a'));
    EXPECT_EQ(chars[1].wParam, static_cast<std::uintptr_t>('!'));
    EXPECT_EQ(chars[2].wParam, 0xE9u);
}

TEST(Messages, MouseAndWindowEvents) {
    SDL_Event move = {};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 320;
    move.motion.y = -4;
    const auto moved = translate(move);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(lParamLow(moved[0].lParam), 320);
    EXPECT_EQ(lParamHigh(moved[0].lParam), -4);

    const struct {
        Uint32 type;
        Uint8 button;
        std::uint32_t message;
    } buttons[] = {{SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WM_LBUTTONUP},
                   {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WM_LBUTTONDOWN},
                   {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WM_RBUTTONUP}};
    for (const auto& b : buttons) {
        SDL_Event click = {};
        click.type = b.type;
        click.button.button = b.button;
        click.button.x = 10;
        click.button.y = 20;
        const auto out = translate(click);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, b.message);
        EXPECT_EQ(lParamHigh(out[0].lParam), 20);
    }

    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(translate(close).size(), 1u);
    EXPECT_EQ(translate(close)[0].message, WM_CLOSE);

    SDL_Event minimised = close;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    EXPECT_EQ(translate(minimised)[0].message, WM_SIZE);
    EXPECT_EQ(translate(minimised)[0].wParam, SIZE_MINIMIZED);

    SDL_Event focus = close;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    const auto lost = translate(focus);
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(lost[1].wParam, 0u);
}

TEST(Messages, CloseSignalArrivesAsCloseMessage) {
    installCloseSignals();
    MessageQueue queue;
    std::raise(SIGTERM);
    queue.pump();
    Message message;
    ASSERT_TRUE(queue.next(message));
    EXPECT_EQ(message.message, WM_CLOSE);
    queue.postQuit(3);
    ASSERT_TRUE(queue.next(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(queue.next(message));
}

// A modal box has no loop to take the signals: while it is up they end the process, and
// one that came just before the box ends it as the box would open.
TEST(MessagesDeathTest, CloseSignalEndsTheProcessWhileAModalBoxWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            installCloseSignals();
            const CloseSignalsEndProcess modal;
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            installCloseSignals();
            std::raise(SIGINT);
            const CloseSignalsEndProcess modal;
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
    // Once the box is gone the signals are the loop's again.
    EXPECT_EXIT(
        {
            installCloseSignals();
            { const CloseSignalsEndProcess modal; }
            std::raise(SIGTERM);
            std::_Exit(takeCloseSignal() ? 7 : 0);
        },
        testing::ExitedWithCode(7), "");
}

} // namespace
} // namespace platform
