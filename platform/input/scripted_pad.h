// A game controller for the program's tests: a virtual pad in this process (SDL's virtual
// joysticks are seen only by the process that attaches them, so a test cannot plug one into
// the game from outside), which the game finds like any pad SDL knows, its buttons and sticks
// set by lines of text:
//   press NAME | release NAME      a button by SDL's name ("a", "b", "start", "dpup", ...)
//   axis NAME VALUE                a stick or trigger ("leftx", "righttrigger") to -32768..32767
// The program attaches one only when its test hook asks (apps/kestrun/main.cpp).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

struct _SDL_Joystick;

namespace platform {

class ScriptedPad {
public:
    static constexpr const char* DefaultName = "Kestrun Scripted Pad";

    // Null, with SDL's reason in error, when no virtual pad can be attached.
    static std::unique_ptr<ScriptedPad> attach(std::string& error, const char* name = DefaultName);
    ~ScriptedPad();
    ScriptedPad(const ScriptedPad&) = delete;
    ScriptedPad& operator=(const ScriptedPad&) = delete;

    // One line of the script; false (and nothing changed) for a line it does not know.
    // Blank lines and lines starting with '#' are taken and do nothing.
    bool apply(std::string_view line);
    // Reads lines from the descriptor on a thread of its own until its end or until the pad
    // goes; lines it does not know are reported on the trace.
    void feedFrom(int fd);
    // Lines taken and refused so far.
    int applied() const { return applied_; }
    int refused() const { return refused_; }

private:
    ScriptedPad() = default;
    void feed(int fd);

    _SDL_Joystick* joystick_ = nullptr;
    int instanceId_ = -1;
    std::atomic<int> applied_{0}, refused_{0};
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

} // namespace platform
