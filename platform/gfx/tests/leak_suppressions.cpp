// The tests keep video and the GL driver up until the process ends (see startVideo), so
// the leak check at exit finds what SDL and its D-Bus link still hold. Nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\n";
}
