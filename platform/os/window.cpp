#include "platform/os/window.h"

#include "platform/os/display_connection.h"
#include "platform/os/driver_leaks.h"
#include "platform/os/trace.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::unique_ptr<Window> moduleWindow;
std::atomic<bool> foreground{false};
std::atomic<bool> displayMissing{false};

// Whether the video drivers to try were named, and "offscreen" among them.
bool offscreenAskedFor() {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!named) return false;
    for (const char* at = named; *at;) {
        const std::size_t length = std::strcspn(at, ",");
        if (length == std::strlen("offscreen") && SDL_strncasecmp(at, "offscreen", length) == 0) return true;
        at += length;
        if (*at == ',') ++at;
    }
    return false;
}

// Video stays up once started: shutting it down unloads the graphics driver, and a
// later window would load it all over again.
bool startVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const DriverAllocations driverSetUp;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    displayMissing = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        trace(TraceLevel::Error, "Window", "no video: %s", SDL_GetError());
        return false;
    }
    // With no display to reach SDL falls back on its offscreen driver, where the game would
    // run unseen: that driver is for those who name it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0 && !offscreenAskedFor()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        displayMissing = true;
        const char* display = std::getenv("DISPLAY");
        trace(TraceLevel::Error, "Window", "no display found (DISPLAY %s%s%s)", display ? "\"" : "not set",
              display ? display : "", display ? "\" names no server" : "");
        return false;
    }
    return true;
}

bool driverReportsFocus() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

} // namespace

std::unique_ptr<Window> Window::create(const WindowDesc& desc) {
    if (!startVideo()) return nullptr;
    // The drawable's format is chosen with the window, before any context exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int x = desc.x, y = desc.y, width = desc.width, height = desc.height;
    if (desc.fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_BORDERLESS;
        x = y = 0;
        // Made as large as the screen from the start: without a window manager nothing
        // else would make it cover the screen, and a mode larger than the screen would
        // leave a window hanging off it. The device fits its picture to the window; the
        // screen takes the picture's mode below when it has one.
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0) {
            x = screen.x;
            y = screen.y;
            width = screen.w;
            height = screen.h;
        }
    } else {
        if (desc.x == -1 || desc.y == -1) x = y = SDL_WINDOWPOS_CENTERED;
    }
    const DriverAllocations driverSetUp;
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), x, y, width, height, flags);
    if (!window) {
        trace(TraceLevel::Error, "Window", "cannot create the window: %s", SDL_GetError());
        return nullptr;
    }
    if (desc.fullScreen) fitScreenMode(window, desc.width, desc.height);
    watchDisplayConnection(window);
    trace(TraceLevel::Info, "Window", "window \"%s\" %dx%d%s", desc.title.c_str(), width, height,
          desc.fullScreen ? " full screen" : "");
    return std::unique_ptr<Window>(new Window(window, desc));
}

Window::~Window() {
    // SDL hides a window before destroying it and waits for the server to say it is hidden,
    // which it never says of a window that is gone: SDL's record of it is left as it is.
    if (windowDestroyedElsewhere()) return;
    SDL_DestroyWindow(window_);
}

void Window::show(bool maximised) {
    SDL_ShowWindow(window_);
    if (maximised && !desc_.fullScreen) SDL_MaximizeWindow(window_);
    SDL_StartTextInput();
    // Drivers without a window system report no focus at all: there the window, once
    // shown, is the focused one, and says so as a window system would.
    if (!focusAnnounced_ && !driverReportsFocus()) {
        focusAnnounced_ = true;
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        event.window.windowID = SDL_GetWindowID(window_);
        event.window.timestamp = SDL_GetTicks();
        SDL_PushEvent(&event);
    }
}

void Window::update() {
    SDL_PumpEvents();
}

void Window::hideCursor() {
    SDL_ShowCursor(SDL_DISABLE);
}

void Window::setTitle(const std::string& text) {
    desc_.title = text;
    SDL_SetWindowTitle(window_, text.c_str());
}

bool Window::isMinimised() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

Rect Window::clientRect() const {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    return {x, y, x + w, y + h};
}

int screenModeFor(const std::vector<ScreenMode>& modes, int width, int height) {
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i].width == width && modes[i].height == height) return static_cast<int>(i);
    return -1;
}

void fitScreenMode(SDL_Window* window, int width, int height) {
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    std::vector<SDL_DisplayMode> sdlModes(
        static_cast<std::size_t>(std::max(0, SDL_GetNumDisplayModes(display))));
    std::vector<ScreenMode> modes;
    for (std::size_t i = 0; i < sdlModes.size(); ++i) {
        if (SDL_GetDisplayMode(display, static_cast<int>(i), &sdlModes[i]) != 0) sdlModes[i] = {};
        modes.push_back({sdlModes[i].w, sdlModes[i].h, sdlModes[i].refresh_rate});
    }
    const int mode = screenModeFor(modes, width, height);
    if (mode >= 0 && SDL_SetWindowDisplayMode(window, &sdlModes[static_cast<std::size_t>(mode)]) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
        trace(TraceLevel::Info, "Window", "the screen takes the mode %dx%d", width, height);
        return;
    }
    // Left as it stands, the screen shows the picture whole between bars.
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

Window* createGameWindow(const WindowDesc& desc) {
    moduleWindow.reset();
    moduleWindow = Window::create(desc);
    return moduleWindow.get();
}

Window* gameWindow() {
    return moduleWindow.get();
}

void destroyGameWindow() {
    moduleWindow.reset();
}

void saveSystemKeys() {}

void suppressStickyKeys() {
    foreground.store(true);
}

void restoreSystemKeys() {
    foreground.store(false);
}

void releaseSystemKeysAndWindow() {
    restoreSystemKeys();
    destroyGameWindow();
}

bool inForeground() {
    return foreground.load();
}

bool hasVirtualMemory() {
    return true;
}

bool noDisplayFound() {
    return displayMissing.load();
}

bool graphicsAvailable() {
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetProcAddress("glGetString") != nullptr;
}

} // namespace platform
