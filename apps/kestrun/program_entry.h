// Program entry: makes the process ready to run the one game object, drives its
// start-up steps in order and runs the message loop; also the game window's message
// handling and the typed-character filters of the on-screen keyboard.
#pragma once

#include "platform/os/messages.h"
#include "platform/os/sync.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class RegistrySettings;
}
namespace pc {
class XboxGame;
}

namespace engine {

// The on-screen keyboard, as the message loop edits it.
class VisualKeyboard {
public:
    virtual ~VisualKeyboard() = default;
    virtual void appendCharacter(std::int32_t character) = 0;
    virtual void deleteLastCharacter() = 0;
};

using CharFilter = bool (*)(std::int32_t character);

bool isDigitChar(std::int32_t character);
bool isNumberChar(std::int32_t character);
bool isNameChar(std::int32_t character);
bool isTextChar(std::int32_t character);
bool isPrintableChar(std::int32_t character);

// The entry's process-wide state, read and written by the user interface on the main
// thread (the keyboard lock aside).
struct EntryState {
    platform::CriticalSection keyboardLock;
    VisualKeyboard* visualKeyboard = nullptr;
    bool keyboardActive = false;
    bool textEntryDone = false;
    CharFilter charFilter = isTextChar;
    bool fullScreen = false;
    std::unique_ptr<platform::RegistrySettings> registrySettings;
    bool loopRunning = false;
    std::uintptr_t applicationActive = 0;
    bool windowClosed = false;
    bool quitting = false;
    bool mouseEnabled = true;
    std::uint32_t mouseDisabledTime = 0; // tick count when a page disabled the mouse
    std::int32_t keyQuietCountdown = 250;
    std::uint32_t lastMessageTime = 0;
    bool hadMessage = false;
    float mouseX = 100.0f, mouseY = 100.0f;
    bool rightClick = false;
    platform::MessageQueue queue;

    // The user interface's mouse input and cursor (not there yet: null).
    void (*handleUIMouse)(const std::uint8_t* click) = nullptr;
    void (*setUICursorState)(int state, bool force) = nullptr;
    // The left button's press, and the wheel by notches (up positive); null for none.
    void (*handleUIButtonDown)() = nullptr;
    void (*handleUIWheel)(float notches) = nullptr;
};

EntryState& entryState();

// Result codes of gameMain.
inline constexpr int ExitNormal = 0;
inline constexpr int ExitStartupFailed = 1;
// The program's result when the run did not do what it was asked (a screenshot not written).
inline constexpr int ExitRunFailed = 1;

// Runs the program: start-up, then the loop until the game ends. A second instance
// ends at once with ExitNormal, showing nothing.
int gameMain(pc::XboxGame& game);

// The message handling of the game window; returns the message's result.
std::intptr_t mainWindowProc(pc::XboxGame& game, const platform::Message& message, std::uint32_t now);
// One turn of the loop: 1 to go on, 0 when the loop ends (exitCode then holds the result).
int runMessageLoopTurn(pc::XboxGame& game, int& exitCode);

} // namespace engine
