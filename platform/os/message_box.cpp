#include "platform/os/message_box.h"

#include "platform/os/messages.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// A box needs a real display: the offscreen and dummy drivers have none, and
// nobody would ever dismiss one there.
bool canShowBox() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

void showMessageBox(Window* owner, const char* text, const char* caption, MessageBoxIcon icon) {
    if (canShowBox()) {
        const Uint32 flags = icon == MessageBoxIcon::Error         ? SDL_MESSAGEBOX_ERROR
                             : icon == MessageBoxIcon::Exclamation ? SDL_MESSAGEBOX_WARNING
                                                                   : SDL_MESSAGEBOX_INFORMATION;
        const CloseSignalsEndProcess closeEnds;
        trace(TraceLevel::Info, "MessageBox", "%s: %s", caption, text);
        if (SDL_ShowSimpleMessageBox(flags, caption, text, owner ? owner->sdlWindow() : nullptr) == 0) return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

} // namespace platform
