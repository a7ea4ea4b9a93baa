// What the graphics and sound drivers, SDL and its D-Bus link still hold when a program
// ends with video up: the leak check of sanitizer builds would report it as ours. Include
// this in exactly one source of each program that opens a window or the sound device.
#pragma once

#include "platform/os/driver_leaks.h"

#ifdef KESTRUN_LEAK_CHECKS
#include <cstdlib>

namespace platform::detail {
// The driver's shader disk cache writes from a thread of its own that may still run when
// the leak check stops the process.
inline const bool shaderCacheOff = setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) == 0;
} // namespace platform::detail

// The leak check's walk of dynamic thread-local storage trips over the entries the drivers'
// libraries leave behind and stops the program; it does not walk them.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libEGL_mesa\nleak:libGLX_mesa\n"
           "leak:swrast_dri\nleak:libgallium\nleak:libopenal\n";
}
#endif
