// A key pressed or let go, handed to the input layer as the window hands SDL's events over.
#pragma once

#include <SDL.h>

namespace game::test {

inline void pushKey(SDL_Scancode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&event);
}

} // namespace game::test
