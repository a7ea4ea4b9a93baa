// Video stays up until the process ends, so the leak check at exit still finds what the
// software renderer's compiler, SDL and its D-Bus link hold. Nothing of ours.
#include <cstdlib>

// The driver's shader disk cache writes from a thread of its own that may still run when
// the leak check stops the process.
static const bool shaderCacheOff = setenv("MESA_SHADER_CACHE_DISABLE", "true", 0) == 0;

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}
