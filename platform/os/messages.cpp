#include "platform/os/messages.h"

#include "platform/os/display_connection.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>

namespace platform {
namespace {

std::atomic<int> closeSignal{0}; // the signal number, 0 for none
std::atomic<bool> closeSignalsEnd{false};

// Ends the process as the signal's default action would.
void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onCloseSignal(int signal) {
    if (closeSignalsEnd.load()) {
        endBySignal(signal);
        return;
    }
    closeSignal.store(signal);
}

void appendKeyDown(const SDL_KeyboardEvent& key, std::vector<Message>& out) {
    const std::int32_t vk = virtualKeyFromSdl(key.keysym.sym);
    if (vk == 0) return;
    // Repeat count 1, the scan code in bits 16-23, bit 30 for auto-repeat.
    const std::intptr_t lParam = 1 | (static_cast<std::intptr_t>(key.keysym.scancode & 0xFF) << 16) |
                                 (key.repeat ? (std::intptr_t{1} << 30) : 0);
    out.push_back({WM_KEYDOWN, static_cast<std::uintptr_t>(vk), lParam});
    // These keys type a control character of their own; text input never reports them.
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        out.push_back({WM_CHAR, static_cast<std::uintptr_t>(vk), lParam});
}

// One WM_CHAR per code point of the UTF-8 text.
void appendText(const char* text, std::vector<Message>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::uint32_t code = *p;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (extra) code &= 0x3Fu >> extra;
        ++p;
        while (extra-- > 0 && (*p & 0xC0) == 0x80)
            code = (code << 6) | (*p++ & 0x3F);
        out.push_back({WM_CHAR, code, 1});
    }
}

void appendWindowEvent(const SDL_WindowEvent& window, std::vector<Message>& out) {
    switch (window.event) {
    case SDL_WINDOWEVENT_MOVED:
        out.push_back({WM_MOVE, 0, makeLParam(window.data1, window.data2)});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back({WM_SIZE, SIZE_RESTORED, makeLParam(window.data1, window.data2)});
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.push_back({WM_SIZE, SIZE_MAXIMIZED, 0});
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back({WM_SIZE, SIZE_RESTORED, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({WM_ACTIVATEAPP, 1, 0});
        out.push_back({WM_SETFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back({WM_KILLFOCUS, 0, 0});
        out.push_back({WM_ACTIVATEAPP, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back({WM_CLOSE, 0, 0});
        break;
    default:
        break;
    }
}

} // namespace

std::int32_t virtualKeyFromSdl(std::int32_t key) {
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if (key >= '0' && key <= '9') return key;
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

void translateEvent(const SDL_Event& event, std::vector<Message>& out) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        appendWindowEvent(event.window, out);
        break;
    case SDL_KEYDOWN:
        appendKeyDown(event.key, out);
        break;
    case SDL_KEYUP:
        if (const std::int32_t vk = virtualKeyFromSdl(event.key.keysym.sym))
            out.push_back({WM_KEYUP, static_cast<std::uintptr_t>(vk),
                           static_cast<std::intptr_t>(1 | (std::int64_t{3} << 30))});
        break;
    case SDL_TEXTINPUT:
        appendText(event.text.text, out);
        break;
    case SDL_MOUSEMOTION:
        out.push_back({WM_MOUSEMOVE, 0, makeLParam(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        std::uint32_t message = 0;
        if (event.button.button == SDL_BUTTON_LEFT) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (event.button.button == SDL_BUTTON_RIGHT) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (message) out.push_back({message, 0, makeLParam(event.button.x, event.button.y)});
        break;
    }
    case SDL_MOUSEWHEEL:
        if (event.wheel.y != 0) {
            const auto delta = static_cast<std::int16_t>(std::clamp(event.wheel.y, -273, 273) * 120);
            out.push_back(
                {WM_MOUSEWHEEL, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16, 0});
        }
        break;
    default:
        break;
    }
}

bool MessageQueue::next(Message& message) {
    if (messages_.empty()) return false;
    message = messages_.front();
    messages_.pop_front();
    return true;
}

void MessageQueue::pump() {
    std::vector<Message> translated;
    if (takeCloseSignal()) translated.push_back({WM_CLOSE, 0, 0});
    if (takeWindowGone()) translated.push_back({WM_CLOSE, 0, 0});
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            translateEvent(event, translated);
    }
    for (const Message& message : translated)
        post(message);
}

void installCloseSignals() {
    // SDL would otherwise turn them into SDL_QUIT on its own terms.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool takeCloseSignal() {
    return closeSignal.exchange(0) != 0;
}

CloseSignalsEndProcess::CloseSignalsEndProcess() {
    closeSignalsEnd.store(true);
    if (const int pending = closeSignal.exchange(0)) endBySignal(pending);
}

CloseSignalsEndProcess::~CloseSignalsEndProcess() {
    closeSignalsEnd.store(false);
}

} // namespace platform
