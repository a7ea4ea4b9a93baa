#include "platform/os/display_connection.h"

#include "platform/os/trace.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstring>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace platform {
namespace {

std::atomic<bool> windowGone{false};
std::atomic<bool> windowGoneTaken{false};

#if defined(SDL_VIDEO_DRIVER_X11)
XErrorHandler previousErrorHandler = nullptr;
// The first error number of the GLX extension on the window's display (-1 without it), and
// GLX's own errors of a drawable that is gone: bad drawable, bad current window, bad window.
std::atomic<int> glxFirstError{-1};
constexpr int GlxGoneErrors[] = {2, 5, 12};

bool isGoneError(int code) {
    if (code == BadWindow || code == BadDrawable) return true;
    const int glx = glxFirstError.load();
    if (glx < 0) return false;
    for (const int e : GlxGoneErrors)
        if (code == glx + e) return true;
    return false;
}

// Xlib calls it inside whatever call met the dead connection, and ends the process if it
// returns: nothing here may talk to the server or run exit handlers that would.
[[noreturn]] int onConnectionLost(Display*) {
    static const char message[] = "[Window] error: the display's connection was lost: the game ends\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(ExitDisplayLost);
}

int onXError(Display* display, XErrorEvent* error) {
    // The game has one window: a window or drawable the server no longer knows is it, gone
    // under the game. What follows from drawing to it until it closes is expected.
    if (isGoneError(error->error_code) || windowGone.load()) {
        if (!windowGone.exchange(true))
            trace(TraceLevel::Warning, "Window",
                  "the window was destroyed by another client: the game closes");
        return 0;
    }
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}
#endif

} // namespace

void watchDisplayConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    windowGone = false;
    windowGoneTaken = false;
    Display* display = info.info.x11.display;
    int opcode = 0, event = 0, error = 0;
    glxFirstError = XQueryExtension(display, "GLX", &opcode, &event, &error) ? error : -1;
    // SDL's own handler (which puts the screen's mode back, then calls Xlib's) stays behind
    // ours for every other error.
    const XErrorHandler previous = XSetErrorHandler(onXError);
    if (previous != onXError) previousErrorHandler = previous;
    XSetIOErrorHandler(onConnectionLost);
#else
    (void)window;
#endif
}

bool windowDestroyedElsewhere() {
    return windowGone.load();
}

void setWindowDestroyedElsewhere(bool gone) {
    windowGone = gone;
    windowGoneTaken = false;
}

bool takeWindowGone() {
    return windowGone.load() && !windowGoneTaken.exchange(true);
}

} // namespace platform
