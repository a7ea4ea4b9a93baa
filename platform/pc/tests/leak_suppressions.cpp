// Video stays up until the process ends, so the leak check at exit still finds what the
// software renderer's compiler, SDL and its D-Bus link hold. Nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}
