#include "platform/input/scripted_pad.h"

#include "platform/os/trace.h"

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr Uint32 Subsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

} // namespace

std::unique_ptr<ScriptedPad> ScriptedPad::attach(std::string& error, const char* name) {
    if (SDL_InitSubSystem(Subsystems) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Every button and axis of the common layout, in SDL's order, which SDL's mapping of a
    // virtual game controller follows.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick) {
        error = SDL_GetError();
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(Subsystems);
        return nullptr;
    }
    std::unique_ptr<ScriptedPad> pad(new ScriptedPad());
    pad->joystick_ = joystick;
    pad->instanceId_ = SDL_JoystickInstanceID(joystick);
    return pad;
}

ScriptedPad::~ScriptedPad() {
    stop_ = true;
    if (feeder_.joinable()) feeder_.join();
    SDL_JoystickClose(joystick_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instanceId_) SDL_JoystickDetachVirtual(i);
    SDL_QuitSubSystem(Subsystems);
}

bool ScriptedPad::apply(std::string_view line) {
    const std::vector<std::string_view> w = words(line);
    if (w.empty() || w[0][0] == '#') return true;
    const std::string verb(w[0]);
    const std::string name = w.size() > 1 ? std::string(w[1]) : std::string();
    bool done = false;
    if ((verb == "press" || verb == "release") && w.size() == 2) {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        done = button != SDL_CONTROLLER_BUTTON_INVALID &&
               SDL_JoystickSetVirtualButton(joystick_, button, verb == "press" ? 1 : 0) == 0;
    } else if (verb == "axis" && w.size() == 3) {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        int value = 0;
        const auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), value);
        done = axis != SDL_CONTROLLER_AXIS_INVALID && ec == std::errc() && end == w[2].data() + w[2].size() &&
               value >= -32768 && value <= 32767 &&
               SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value)) == 0;
    }
    ++(done ? applied_ : refused_);
    return done;
}

void ScriptedPad::feedFrom(int fd) {
    if (feeder_.joinable() || fd < 0) return;
    feeder_ = std::thread([this, fd] { feed(fd); });
}

void ScriptedPad::feed(int fd) {
    std::string pending;
    char buffer[256];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 50);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (!apply(line))
                trace(TraceLevel::Warning, "Input", "scripted pad: no such line \"%s\"", line.c_str());
        }
        // A line that never ends is not kept without bound.
        if (pending.size() > 4096) pending.clear();
    }
}

} // namespace platform
