// The game window's X display: Xlib's answers to a lost connection and to a window that
// another client destroyed, which would otherwise end the process by Xlib's own handlers
// (exit in the middle of an Xlib call, whose exit handlers then wait on the dead connection).
#pragma once

struct SDL_Window;

namespace platform {

// The process's result when the display's connection is lost under the game.
inline constexpr int ExitDisplayLost = 2;

// Takes over Xlib's error handlers for the window's display when it is shown through X11
// (nothing otherwise). A lost connection ends the process at once with ExitDisplayLost,
// skipping exit handlers that would talk to the server; an error on a window or drawable that
// is gone marks the window closed (takeWindowGone) and is not fatal, nor are errors after it.
void watchDisplayConnection(SDL_Window* window);

// True once after the window was found destroyed by another client: the game closes as if
// its window had been closed.
bool takeWindowGone();
// Whether the window was destroyed by another client (until the next window is watched).
bool windowDestroyedElsewhere();
// Marks the watched window destroyed elsewhere (or not), as an error on it would: for a loss
// learned by other means, and for tests.
void setWindowDestroyedElsewhere(bool gone);

} // namespace platform
