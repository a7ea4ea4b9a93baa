// The game window's messages: the numbers and virtual-key codes the game's code is
// written against, filled from SDL events. SIGINT and SIGTERM arrive as WM_CLOSE.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

union SDL_Event;

namespace platform {

inline constexpr std::uint32_t WM_MOVE = 0x0003;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_SETFOCUS = 0x0007;
inline constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
// The wheel's notches (120 each, up positive) in the high word of wParam.
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_APP = 0x8000;

// WM_SIZE kinds.
inline constexpr std::uintptr_t SIZE_RESTORED = 0;
inline constexpr std::uintptr_t SIZE_MINIMIZED = 1;
inline constexpr std::uintptr_t SIZE_MAXIMIZED = 2;

// Virtual-key codes (letters and digits are their upper-case ASCII codes).
inline constexpr std::int32_t VK_BACK = 0x08;
inline constexpr std::int32_t VK_TAB = 0x09;
inline constexpr std::int32_t VK_RETURN = 0x0D;
inline constexpr std::int32_t VK_SHIFT = 0x10;
inline constexpr std::int32_t VK_CONTROL = 0x11;
inline constexpr std::int32_t VK_MENU = 0x12;
inline constexpr std::int32_t VK_PAUSE = 0x13;
inline constexpr std::int32_t VK_CAPITAL = 0x14;
inline constexpr std::int32_t VK_ESCAPE = 0x1B;
inline constexpr std::int32_t VK_SPACE = 0x20;
inline constexpr std::int32_t VK_PRIOR = 0x21;
inline constexpr std::int32_t VK_NEXT = 0x22;
inline constexpr std::int32_t VK_END = 0x23;
inline constexpr std::int32_t VK_HOME = 0x24;
inline constexpr std::int32_t VK_LEFT = 0x25;
inline constexpr std::int32_t VK_UP = 0x26;
inline constexpr std::int32_t VK_RIGHT = 0x27;
inline constexpr std::int32_t VK_DOWN = 0x28;
inline constexpr std::int32_t VK_SNAPSHOT = 0x2C;
inline constexpr std::int32_t VK_INSERT = 0x2D;
inline constexpr std::int32_t VK_DELETE = 0x2E;
inline constexpr std::int32_t VK_NUMPAD0 = 0x60;
inline constexpr std::int32_t VK_MULTIPLY = 0x6A;
inline constexpr std::int32_t VK_ADD = 0x6B;
inline constexpr std::int32_t VK_SUBTRACT = 0x6D;
inline constexpr std::int32_t VK_DECIMAL = 0x6E;
inline constexpr std::int32_t VK_DIVIDE = 0x6F;
inline constexpr std::int32_t VK_F1 = 0x70;
inline constexpr std::int32_t VK_NUMLOCK = 0x90;
inline constexpr std::int32_t VK_SCROLL = 0x91;
inline constexpr std::int32_t VK_OEM_1 = 0xBA;      // ;
inline constexpr std::int32_t VK_OEM_PLUS = 0xBB;   // =
inline constexpr std::int32_t VK_OEM_COMMA = 0xBC;  // ,
inline constexpr std::int32_t VK_OEM_MINUS = 0xBD;  // -
inline constexpr std::int32_t VK_OEM_PERIOD = 0xBE; // .
inline constexpr std::int32_t VK_OEM_2 = 0xBF;      // /
inline constexpr std::int32_t VK_OEM_3 = 0xC0;      // `
inline constexpr std::int32_t VK_OEM_4 = 0xDB;      // [
inline constexpr std::int32_t VK_OEM_5 = 0xDC;      // backslash
inline constexpr std::int32_t VK_OEM_6 = 0xDD;      // ]
inline constexpr std::int32_t VK_OEM_7 = 0xDE;      // '

struct Message {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// Packs two signed 16-bit values the way mouse, move and size messages carry them.
inline std::intptr_t makeLParam(int low, int high) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(low & 0xFFFF));
}
inline int lParamLow(std::intptr_t lParam) {
    return static_cast<std::int16_t>(lParam & 0xFFFF);
}
inline int lParamHigh(std::intptr_t lParam) {
    return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
}

// The virtual key of an SDL key code, or 0 when it has none.
std::int32_t virtualKeyFromSdl(std::int32_t sdlKey);
// Appends the messages one SDL event stands for (none for events the game ignores).
void translateEvent(const SDL_Event& event, std::vector<Message>& out);

// The game window's queue: posted messages first in, first out.
class MessageQueue {
public:
    void post(const Message& message) { messages_.push_back(message); }
    void postQuit(int exitCode) { post({WM_QUIT, static_cast<std::uintptr_t>(exitCode), 0}); }
    // Takes the next message; false when none is waiting.
    bool next(Message& message);
    bool empty() const { return messages_.empty(); }
    // Moves every pending SDL event, and a close signal, into the queue.
    void pump();

private:
    std::deque<Message> messages_;
};

// From now on SIGINT and SIGTERM post WM_CLOSE at the next pump instead of ending the process.
void installCloseSignals();
// True once when a close signal arrived since the last call.
bool takeCloseSignal();

// While a modal box waits for its user no loop takes the close signals: for as long as one
// of these lives they end the process at once, as they would any program, and one that
// arrived just before ends it on construction.
class CloseSignalsEndProcess {
public:
    CloseSignalsEndProcess();
    ~CloseSignalsEndProcess();
    CloseSignalsEndProcess(const CloseSignalsEndProcess&) = delete;
    CloseSignalsEndProcess& operator=(const CloseSignalsEndProcess&) = delete;
};

} // namespace platform
