#include "platform/input/input_devices.h"

#include "platform/os/trace.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace platform {
namespace {

constexpr Uint32 Subsystems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
constexpr std::size_t MaxNameLength = 99;
constexpr Uint32 RumbleMilliseconds = 0xFFFF; // the longest SDL runs one request

constexpr std::pair<SDL_Scancode, int> ScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, KeyEscape},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, Key0},
    {SDL_SCANCODE_MINUS, KeyMinus},
    {SDL_SCANCODE_EQUALS, KeyEquals},
    {SDL_SCANCODE_BACKSPACE, KeyBackspace},
    {SDL_SCANCODE_TAB, KeyTab},
    {SDL_SCANCODE_Q, KeyQ},
    {SDL_SCANCODE_W, KeyW},
    {SDL_SCANCODE_E, KeyE},
    {SDL_SCANCODE_R, KeyR},
    {SDL_SCANCODE_T, KeyT},
    {SDL_SCANCODE_Y, KeyY},
    {SDL_SCANCODE_U, KeyU},
    {SDL_SCANCODE_I, KeyI},
    {SDL_SCANCODE_O, KeyO},
    {SDL_SCANCODE_P, KeyP},
    {SDL_SCANCODE_LEFTBRACKET, KeyLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, KeyRightBracket},
    {SDL_SCANCODE_RETURN, KeyEnter},
    {SDL_SCANCODE_LCTRL, KeyLeftControl},
    {SDL_SCANCODE_A, KeyA},
    {SDL_SCANCODE_S, KeyS},
    {SDL_SCANCODE_D, KeyD},
    {SDL_SCANCODE_F, KeyF},
    {SDL_SCANCODE_G, KeyG},
    {SDL_SCANCODE_H, KeyH},
    {SDL_SCANCODE_J, KeyJ},
    {SDL_SCANCODE_K, KeyK},
    {SDL_SCANCODE_L, KeyL},
    {SDL_SCANCODE_SEMICOLON, KeySemicolon},
    {SDL_SCANCODE_APOSTROPHE, KeyApostrophe},
    {SDL_SCANCODE_GRAVE, KeyGrave},
    {SDL_SCANCODE_LSHIFT, KeyLeftShift},
    {SDL_SCANCODE_BACKSLASH, KeyBackslash},
    {SDL_SCANCODE_NONUSHASH, KeyBackslash},
    {SDL_SCANCODE_Z, KeyZ},
    {SDL_SCANCODE_X, KeyX},
    {SDL_SCANCODE_C, KeyC},
    {SDL_SCANCODE_V, KeyV},
    {SDL_SCANCODE_B, KeyB},
    {SDL_SCANCODE_N, KeyN},
    {SDL_SCANCODE_M, KeyM},
    {SDL_SCANCODE_COMMA, KeyComma},
    {SDL_SCANCODE_PERIOD, KeyPeriod},
    {SDL_SCANCODE_SLASH, KeySlash},
    {SDL_SCANCODE_RSHIFT, KeyRightShift},
    {SDL_SCANCODE_KP_MULTIPLY, KeyNumpadMultiply},
    {SDL_SCANCODE_LALT, KeyLeftAlt},
    {SDL_SCANCODE_SPACE, KeySpace},
    {SDL_SCANCODE_CAPSLOCK, KeyCapsLock},
    {SDL_SCANCODE_F1, KeyF1},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, KeyF10},
    {SDL_SCANCODE_NUMLOCKCLEAR, KeyNumLock},
    {SDL_SCANCODE_SCROLLLOCK, KeyScrollLock},
    {SDL_SCANCODE_KP_7, KeyNumpad7},
    {SDL_SCANCODE_KP_8, KeyNumpad8},
    {SDL_SCANCODE_KP_9, KeyNumpad9},
    {SDL_SCANCODE_KP_MINUS, KeyNumpadMinus},
    {SDL_SCANCODE_KP_4, KeyNumpad4},
    {SDL_SCANCODE_KP_5, KeyNumpad5},
    {SDL_SCANCODE_KP_6, KeyNumpad6},
    {SDL_SCANCODE_KP_PLUS, KeyNumpadPlus},
    {SDL_SCANCODE_KP_1, KeyNumpad1},
    {SDL_SCANCODE_KP_2, KeyNumpad2},
    {SDL_SCANCODE_KP_3, KeyNumpad3},
    {SDL_SCANCODE_KP_0, KeyNumpad0},
    {SDL_SCANCODE_KP_PERIOD, KeyNumpadPeriod},
    {SDL_SCANCODE_NONUSBACKSLASH, KeyOem102},
    {SDL_SCANCODE_F11, KeyF11},
    {SDL_SCANCODE_F12, KeyF12},
    {SDL_SCANCODE_F13, KeyF13},
    {SDL_SCANCODE_F14, KeyF14},
    {SDL_SCANCODE_F15, KeyF15},
    {SDL_SCANCODE_INTERNATIONAL2, KeyKana},
    {SDL_SCANCODE_INTERNATIONAL1, KeyAbntC1},
    {SDL_SCANCODE_INTERNATIONAL4, KeyConvert},
    {SDL_SCANCODE_INTERNATIONAL5, KeyNoConvert},
    {SDL_SCANCODE_INTERNATIONAL3, KeyYen},
    {SDL_SCANCODE_KP_EQUALS, KeyNumpadEquals},
    {SDL_SCANCODE_AUDIOPREV, KeyPreviousTrack},
    {SDL_SCANCODE_AUDIONEXT, KeyNextTrack},
    {SDL_SCANCODE_KP_ENTER, KeyNumpadEnter},
    {SDL_SCANCODE_RCTRL, KeyRightControl},
    {SDL_SCANCODE_AUDIOMUTE, KeyMute},
    {SDL_SCANCODE_MUTE, KeyMute},
    {SDL_SCANCODE_CALCULATOR, KeyCalculator},
    {SDL_SCANCODE_AUDIOPLAY, KeyPlayPause},
    {SDL_SCANCODE_AUDIOSTOP, KeyMediaStop},
    {SDL_SCANCODE_VOLUMEDOWN, KeyVolumeDown},
    {SDL_SCANCODE_VOLUMEUP, KeyVolumeUp},
    {SDL_SCANCODE_AC_HOME, KeyWebHome},
    {SDL_SCANCODE_KP_COMMA, KeyNumpadComma},
    {SDL_SCANCODE_KP_DIVIDE, KeyNumpadDivide},
    {SDL_SCANCODE_PRINTSCREEN, KeySysRq},
    {SDL_SCANCODE_SYSREQ, KeySysRq},
    {SDL_SCANCODE_RALT, KeyRightAlt},
    {SDL_SCANCODE_PAUSE, KeyPause},
    {SDL_SCANCODE_HOME, KeyHome},
    {SDL_SCANCODE_UP, KeyUp},
    {SDL_SCANCODE_PAGEUP, KeyPageUp},
    {SDL_SCANCODE_LEFT, KeyLeft},
    {SDL_SCANCODE_RIGHT, KeyRight},
    {SDL_SCANCODE_END, KeyEnd},
    {SDL_SCANCODE_DOWN, KeyDown},
    {SDL_SCANCODE_PAGEDOWN, KeyPageDown},
    {SDL_SCANCODE_INSERT, KeyInsert},
    {SDL_SCANCODE_DELETE, KeyDelete},
    {SDL_SCANCODE_LGUI, KeyLeftWindows},
    {SDL_SCANCODE_RGUI, KeyRightWindows},
    {SDL_SCANCODE_APPLICATION, KeyApplication},
    {SDL_SCANCODE_POWER, KeyPower},
    {SDL_SCANCODE_SLEEP, KeySleep},
    {SDL_SCANCODE_AC_SEARCH, KeyWebSearch},
    {SDL_SCANCODE_AC_BOOKMARKS, KeyWebFavorites},
    {SDL_SCANCODE_AC_REFRESH, KeyWebRefresh},
    {SDL_SCANCODE_AC_STOP, KeyWebStop},
    {SDL_SCANCODE_AC_FORWARD, KeyWebForward},
    {SDL_SCANCODE_AC_BACK, KeyWebBack},
    {SDL_SCANCODE_COMPUTER, KeyMyComputer},
    {SDL_SCANCODE_MAIL, KeyMail},
};

struct KeyTables {
    std::array<int, SDL_NUM_SCANCODES> codeOfScancode{};
    std::array<const char*, KeyCodeCount> names{};
};

const KeyTables& keyTables() {
    static const KeyTables tables = [] {
        KeyTables t;
        t.names.fill("");
        for (const auto& [scancode, code] : ScancodeKeys) {
            t.codeOfScancode[scancode] = code;
            if (!*t.names[code]) t.names[code] = SDL_GetScancodeName(scancode);
        }
        // Keys SDL leaves unnamed.
        constexpr std::pair<int, const char*> unnamed[] = {
            {KeyOem102, "OEM 102"},       {KeyKana, "Kana"}, {KeyAbntC1, "Ro"}, {KeyConvert, "Convert"},
            {KeyNoConvert, "No Convert"}, {KeyYen, "Yen"}};
        for (const auto& [code, name] : unnamed)
            if (!*t.names[code]) t.names[code] = name;
        return t;
    }();
    return tables;
}

// Mouse buttons in the order the inputs number them: left, right, middle, then the extras.
// The buttons of the common pad, in the order it numbers them (button 1 first).
constexpr SDL_GameControllerButton CommonButtons[] = {SDL_CONTROLLER_BUTTON_A,
                                                      SDL_CONTROLLER_BUTTON_B,
                                                      SDL_CONTROLLER_BUTTON_X,
                                                      SDL_CONTROLLER_BUTTON_Y,
                                                      SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                      SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                      SDL_CONTROLLER_BUTTON_BACK,
                                                      SDL_CONTROLLER_BUTTON_START,
                                                      SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                      SDL_CONTROLLER_BUTTON_RIGHTSTICK,
                                                      SDL_CONTROLLER_BUTTON_GUIDE,
                                                      SDL_CONTROLLER_BUTTON_MISC1,
                                                      SDL_CONTROLLER_BUTTON_PADDLE1,
                                                      SDL_CONTROLLER_BUTTON_PADDLE2,
                                                      SDL_CONTROLLER_BUTTON_PADDLE3,
                                                      SDL_CONTROLLER_BUTTON_PADDLE4,
                                                      SDL_CONTROLLER_BUTTON_TOUCHPAD};

int mouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return sdlButton >= 4 && sdlButton <= 8 ? sdlButton - 1 : -1;
    }
}

float axisValue(Sint16 raw) {
    return raw >= 0 ? raw / 32767.0f : raw / 32768.0f;
}

std::string guidString(SDL_JoystickGUID guid) {
    const Uint8* d = guid.data;
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(d[0] | d[1] << 8 | d[2] << 16 | static_cast<unsigned>(d[3]) << 24),
                  static_cast<unsigned>(d[4] | d[5] << 8), static_cast<unsigned>(d[6] | d[7] << 8), d[8],
                  d[9], d[10], d[11], d[12], d[13], d[14], d[15]);
    return text;
}

} // namespace

int keyCodeFromSdlScancode(int scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return keyTables().codeOfScancode[static_cast<std::size_t>(scancode)];
}

std::unique_ptr<InputDevices> InputDevices::create() {
    if (SDL_InitSubSystem(Subsystems) != 0) {
        trace(TraceLevel::Warning, "Input", "controller support could not be started: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<InputDevices> devices(new InputDevices());
    SDL_AddEventWatch(&InputDevices::onEvent, devices.get());
    devices->rescanControllers();
    devices->takeConnectionChanges(nullptr, nullptr);
    return devices;
}

InputDevices::~InputDevices() {
    SDL_DelEventWatch(&InputDevices::onEvent, this);
    for (int n = 0; n < MaxControllers; ++n)
        closeController(n);
    SDL_QuitSubSystem(Subsystems);
}

int InputDevices::onEvent(void* self, SDL_Event* event) {
    static_cast<InputDevices*>(self)->handleEvent(*event);
    return 0;
}

void InputDevices::handleEvent(const SDL_Event& event) {
    std::lock_guard lock(eventMutex_);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int code = keyCodeFromSdlScancode(event.key.keysym.scancode);
        if (!code) break;
        if (event.type == SDL_KEYUP) {
            keysHeld_.reset(static_cast<std::size_t>(code));
        } else if (!event.key.repeat) {
            keysHeld_.set(static_cast<std::size_t>(code));
            keysPressed_.set(static_cast<std::size_t>(code));
        }
        break;
    }
    case SDL_MOUSEMOTION:
        motionX_ += static_cast<float>(event.motion.xrel);
        motionY_ += static_cast<float>(event.motion.yrel);
        break;
    case SDL_MOUSEWHEEL:
        wheel_ +=
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY : event.wheel.preciseY;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int index = mouseButtonIndex(event.button.button);
        if (index < 0) break;
        const std::uint32_t bit = 1u << index;
        if (event.type == SDL_MOUSEBUTTONUP) {
            buttonsHeld_ &= ~bit;
        } else {
            buttonsHeld_ |= bit;
            buttonsPressed_ |= bit;
        }
        break;
    }
    default:
        break;
    }
}

void InputDevices::update() {
    {
        std::lock_guard lock(eventMutex_);
        // A key or button that went down and up again between two updates still reads
        // down for one.
        previousKeys_ = keys_;
        keys_ = keysHeld_ | keysPressed_;
        keysPressed_.reset();
        previousMouse_ = mouse_;
        const float x = std::clamp(motionX_ / MouseFullScale, -1.0f, 1.0f);
        const float y = std::clamp(motionY_ / MouseFullScale, -1.0f, 1.0f);
        mouse_[MouseWheel] = wheel_;
        mouse_[MouseWheelUp] = std::clamp(wheel_, 0.0f, 1.0f);
        mouse_[MouseWheelDown] = std::clamp(-wheel_, 0.0f, 1.0f);
        mouse_[MouseY] = y;
        mouse_[MouseX] = x;
        mouse_[MouseYMinus] = std::max(-y, 0.0f);
        mouse_[MouseYPlus] = std::max(y, 0.0f);
        mouse_[MouseXMinus] = std::max(-x, 0.0f);
        mouse_[MouseXPlus] = std::max(x, 0.0f);
        const std::uint32_t buttons = buttonsHeld_ | buttonsPressed_;
        for (int b = 0; b < 8; ++b)
            mouse_[static_cast<std::size_t>(MouseButton1 + b)] = (buttons >> b) & 1u ? 1.0f : 0.0f;
        motionX_ = motionY_ = wheel_ = 0.0f;
        buttonsPressed_ = 0;
    }

    SDL_JoystickUpdate();
    for (int n = 0; n < MaxControllers; ++n) {
        Controller& c = controllers_[static_cast<std::size_t>(n)];
        if (c.joystick && !SDL_JoystickGetAttached(c.joystick)) {
            closeController(n);
            removedSince_ |= 1u << n;
        }
    }
    const int count = SDL_NumJoysticks();
    bool opened = false;
    for (int device = 0; device < count; ++device) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        const bool known = std::any_of(controllers_.begin(), controllers_.end(),
                                       [&](const Controller& c) { return c.joystick && c.instanceId == id; });
        if (!known) opened = openController(device) || opened;
    }
    // Opening a pad resets its triggers: read them again before they count.
    if (opened) SDL_JoystickUpdate();
    for (int n = 0; n < MaxControllers; ++n)
        readController(n);
}

void InputDevices::rescanControllers(const std::array<std::string, MaxControllers>* expectedGuids) {
    for (int n = 0; n < MaxControllers; ++n) {
        if (!controllers_[static_cast<std::size_t>(n)].joystick) continue;
        closeController(n);
        removedSince_ |= 1u << n;
    }
    SDL_JoystickUpdate();
    const std::uint32_t attachedBefore = attachedSince_;
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device)
        openController(device);
    if (expectedGuids) {
        placeExpected(*expectedGuids);
        attachedSince_ = attachedBefore;
        for (int n = 0; n < MaxControllers; ++n)
            if (controllers_[static_cast<std::size_t>(n)].joystick) attachedSince_ |= 1u << n;
    }
    SDL_JoystickUpdate();
    for (int n = 0; n < MaxControllers; ++n)
        readController(n);
}

void InputDevices::placeExpected(const std::array<std::string, MaxControllers>& expectedGuids) {
    std::array<Controller, MaxControllers> placed;
    std::array<bool, MaxControllers> moved{};
    for (std::size_t n = 0; n < MaxControllers; ++n) {
        if (expectedGuids[n].empty()) continue;
        for (std::size_t m = 0; m < MaxControllers; ++m) {
            Controller& c = controllers_[m];
            if (moved[m] || !c.joystick || c.guid != expectedGuids[n]) continue;
            placed[n] = std::move(c);
            moved[m] = true;
            break;
        }
    }
    auto free = placed.begin();
    for (std::size_t m = 0; m < MaxControllers; ++m) {
        if (moved[m] || !controllers_[m].joystick) continue;
        free = std::find_if(free, placed.end(), [](const Controller& c) { return !c.joystick; });
        *free = std::move(controllers_[m]);
    }
    controllers_ = std::move(placed);
}

bool InputDevices::openController(int deviceIndex) {
    const auto free = std::find_if(controllers_.begin(), controllers_.end(),
                                   [](const Controller& c) { return !c.joystick; });
    if (free == controllers_.end()) return false;
    Controller& c = *free;
    if (SDL_IsGameController(deviceIndex)) {
        c.gamepad = SDL_GameControllerOpen(deviceIndex);
        c.joystick = c.gamepad ? SDL_GameControllerGetJoystick(c.gamepad) : nullptr;
    }
    if (!c.joystick) c.joystick = SDL_JoystickOpen(deviceIndex);
    if (!c.joystick) {
        trace(TraceLevel::Warning, "Input", "game controller %d could not be opened: %s", deviceIndex,
              SDL_GetError());
        if (c.gamepad) SDL_GameControllerClose(c.gamepad);
        c.gamepad = nullptr;
        return false;
    }
    c.instanceId = SDL_JoystickInstanceID(c.joystick);
    const char* name = c.gamepad ? SDL_GameControllerName(c.gamepad) : SDL_JoystickName(c.joystick);
    c.name = name ? std::string(name).substr(0, MaxNameLength) : std::string();
    // Identical models share SDL's identifier: the later ones get a last byte of their own.
    const SDL_JoystickGUID guid = SDL_JoystickGetGUID(c.joystick);
    for (Uint8 twin = 0;; ++twin) {
        SDL_JoystickGUID candidate = guid;
        candidate.data[15] = static_cast<Uint8>(candidate.data[15] ^ twin);
        c.guid = guidString(candidate);
        const bool taken =
            std::any_of(controllers_.begin(), controllers_.end(), [&](const Controller& other) {
                return &other != &c && other.joystick && other.guid == c.guid;
            });
        if (!taken) break;
    }
    c.now.fill(0.0f);
    c.previous.fill(0.0f);
    attachedSince_ |= 1u << (free - controllers_.begin());
    return true;
}

void InputDevices::closeController(int number) {
    Controller& c = controllers_[static_cast<std::size_t>(number)];
    if (c.gamepad)
        SDL_GameControllerClose(c.gamepad);
    else if (c.joystick)
        SDL_JoystickClose(c.joystick);
    c = Controller{};
}

int InputDevices::commonInput(int number, int rawInput) const {
    if (!hasStandardLayout(number) || rawInput < 1 || rawInput >= ControllerInputCount) return 0;
    SDL_GameController* gamepad = controllers_[static_cast<std::size_t>(number)].gamepad;
    // What the raw input is: a button, a half of an axis or a direction of the first hat.
    const bool isButton = rawInput >= ControllerButton1;
    const bool isHat = !isButton && rawInput >= ControllerHatRight;
    const int axis = (rawInput - 1) / 2;
    const bool positive = (rawInput - 1) % 2 == 0;
    constexpr std::array<Uint8, 4> hatMasks = {SDL_HAT_RIGHT, SDL_HAT_LEFT, SDL_HAT_DOWN, SDL_HAT_UP};
    auto reads = [&](const SDL_GameControllerButtonBind& bind) {
        switch (bind.bindType) {
        case SDL_CONTROLLER_BINDTYPE_BUTTON:
            return isButton && bind.value.button == rawInput - ControllerButton1;
        case SDL_CONTROLLER_BINDTYPE_HAT:
            return isHat && bind.value.hat.hat == 0 &&
                   bind.value.hat.hat_mask ==
                       hatMasks[static_cast<std::size_t>(rawInput - ControllerHatRight)];
        default:
            return false;
        }
    };
    for (std::size_t b = 0; b < std::size(CommonButtons); ++b)
        if (reads(SDL_GameControllerGetBindForButton(gamepad, CommonButtons[b])))
            return ControllerButton1 + static_cast<int>(b);
    constexpr SDL_GameControllerButton pad[] = {
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_UP};
    for (std::size_t d = 0; d < std::size(pad); ++d)
        if (reads(SDL_GameControllerGetBindForButton(gamepad, pad[d])))
            return ControllerHatRight + static_cast<int>(d);
    // The common pad's axes as readController numbers them; the triggers share axis 2.
    constexpr SDL_GameControllerAxis sticks[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                 SDL_CONTROLLER_AXIS_INVALID, SDL_CONTROLLER_AXIS_RIGHTX,
                                                 SDL_CONTROLLER_AXIS_RIGHTY};
    for (int a = 0; a < static_cast<int>(std::size(sticks)); ++a) {
        if (sticks[a] == SDL_CONTROLLER_AXIS_INVALID) continue;
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(gamepad, sticks[a]);
        if (!isButton && !isHat && bind.bindType == SDL_CONTROLLER_BINDTYPE_AXIS && bind.value.axis == axis)
            return controllerAxisInput(a, positive);
    }
    // A trigger goes down whether SDL reads it from a button or from an axis moving up.
    constexpr std::pair<SDL_GameControllerAxis, bool> triggers[] = {
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, true}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false}};
    for (const auto& [trigger, half] : triggers) {
        const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(gamepad, trigger);
        const bool axisReads = !isButton && !isHat && positive &&
                               bind.bindType == SDL_CONTROLLER_BINDTYPE_AXIS && bind.value.axis == axis;
        if (axisReads || reads(bind)) return controllerAxisInput(2, half);
    }
    return 0;
}

void InputDevices::readController(int number) {
    Controller& c = controllers_[static_cast<std::size_t>(number)];
    c.previous = c.now;
    c.now.fill(0.0f);
    if (!c.joystick) return;
    std::array<float, ControllerAxisCount> axes{};
    std::array<bool, ControllerButtonCount> buttons{};
    int hatX = 0, hatY = 0; // right and down positive
    if (c.gamepad) {
        // A layout SDL knows is read as the common pad shows itself to the game: left stick
        // on X and Y, the triggers sharing Z, the right stick on the X and Y rotations.
        auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c.gamepad, a); };
        axes[0] = axisValue(axis(SDL_CONTROLLER_AXIS_LEFTX));
        axes[1] = axisValue(axis(SDL_CONTROLLER_AXIS_LEFTY));
        axes[2] = std::clamp(
            (axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) - axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) / 32767.0f,
            -1.0f, 1.0f);
        axes[3] = axisValue(axis(SDL_CONTROLLER_AXIS_RIGHTX));
        axes[4] = axisValue(axis(SDL_CONTROLLER_AXIS_RIGHTY));
        for (std::size_t b = 0; b < std::size(CommonButtons); ++b)
            buttons[b] = SDL_GameControllerGetButton(c.gamepad, CommonButtons[b]);
        auto pressed = [&](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(c.gamepad, b) ? 1 : 0;
        };
        hatX = pressed(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - pressed(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        hatY = pressed(SDL_CONTROLLER_BUTTON_DPAD_DOWN) - pressed(SDL_CONTROLLER_BUTTON_DPAD_UP);
    } else {
        const int axisCount = std::min(SDL_JoystickNumAxes(c.joystick), ControllerAxisCount);
        for (int a = 0; a < axisCount; ++a)
            axes[static_cast<std::size_t>(a)] = axisValue(SDL_JoystickGetAxis(c.joystick, a));
        const int buttonCount = std::min(SDL_JoystickNumButtons(c.joystick), ControllerButtonCount);
        for (int b = 0; b < buttonCount; ++b)
            buttons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(c.joystick, b);
        if (SDL_JoystickNumHats(c.joystick) > 0) {
            const Uint8 hat = SDL_JoystickGetHat(c.joystick, 0);
            hatX = ((hat & SDL_HAT_RIGHT) ? 1 : 0) - ((hat & SDL_HAT_LEFT) ? 1 : 0);
            hatY = ((hat & SDL_HAT_DOWN) ? 1 : 0) - ((hat & SDL_HAT_UP) ? 1 : 0);
        }
    }
    for (int a = 0; a < ControllerAxisCount; ++a) {
        const float v = axes[static_cast<std::size_t>(a)];
        c.now[static_cast<std::size_t>(controllerAxisInput(a, true))] = std::max(v, 0.0f);
        c.now[static_cast<std::size_t>(controllerAxisInput(a, false))] = std::max(-v, 0.0f);
    }
    c.now[ControllerHatRight] = hatX > 0 ? 1.0f : 0.0f;
    c.now[ControllerHatLeft] = hatX < 0 ? 1.0f : 0.0f;
    c.now[ControllerHatDown] = hatY > 0 ? 1.0f : 0.0f;
    c.now[ControllerHatUp] = hatY < 0 ? 1.0f : 0.0f;
    for (int b = 0; b < ControllerButtonCount; ++b)
        c.now[static_cast<std::size_t>(ControllerButton1 + b)] =
            buttons[static_cast<std::size_t>(b)] ? 1.0f : 0.0f;
}

bool InputDevices::isKeyDown(int code) const {
    return code > 0 && code < KeyCodeCount && keys_.test(static_cast<std::size_t>(code));
}

bool InputDevices::wasKeyDown(int code) const {
    return code > 0 && code < KeyCodeCount && previousKeys_.test(static_cast<std::size_t>(code));
}

const char* InputDevices::keyName(int code) {
    if (code <= 0 || code >= KeyCodeCount) return "";
    return keyTables().names[static_cast<std::size_t>(code)];
}

float InputDevices::mouseInput(int input) const {
    return input >= 0 && input < MouseInputCount ? mouse_[static_cast<std::size_t>(input)] : 0.0f;
}

float InputDevices::previousMouseInput(int input) const {
    return input >= 0 && input < MouseInputCount ? previousMouse_[static_cast<std::size_t>(input)] : 0.0f;
}

const char* InputDevices::mouseInputName(int input) {
    static constexpr const char* names[MouseInputCount] = {
        "Wheel",    "Wheel Up", "Wheel Down", "Y Axis",   "X Axis",   "Y Axis -",
        "Y Axis +", "X Axis -", "X Axis +",   "Button 1", "Button 2", "Button 3",
        "Button 4", "Button 5", "Button 6",   "Button 7", "Button 8"};
    return input >= 0 && input < MouseInputCount ? names[input] : "";
}

int InputDevices::controllerCount() const {
    return static_cast<int>(std::count_if(controllers_.begin(), controllers_.end(),
                                          [](const Controller& c) { return c.joystick; }));
}

bool InputDevices::isControllerAttached(int number) const {
    return number >= 0 && number < MaxControllers && controllers_[static_cast<std::size_t>(number)].joystick;
}

const char* InputDevices::controllerName(int number) const {
    return isControllerAttached(number) ? controllers_[static_cast<std::size_t>(number)].name.c_str() : "";
}

std::string InputDevices::controllerGuidString(int number) const {
    return isControllerAttached(number) ? controllers_[static_cast<std::size_t>(number)].guid
                                        : "00000000-0000-0000-0000-000000000000";
}

bool InputDevices::hasStandardLayout(int number) const {
    return isControllerAttached(number) && controllers_[static_cast<std::size_t>(number)].gamepad;
}

bool InputDevices::hasRumble(int number) const {
    return isControllerAttached(number) &&
           SDL_JoystickHasRumble(controllers_[static_cast<std::size_t>(number)].joystick) == SDL_TRUE;
}

std::uint32_t InputDevices::attachedMask() const {
    std::uint32_t mask = 0;
    for (int n = 0; n < 4; ++n)
        if (isControllerAttached(n)) mask |= 1u << n;
    return mask;
}

void InputDevices::takeConnectionChanges(std::uint32_t* attached, std::uint32_t* removed) {
    if (attached) *attached = attachedSince_;
    if (removed) *removed = removedSince_;
    attachedSince_ = removedSince_ = 0;
}

float InputDevices::controllerInput(int number, int input) const {
    if (!isControllerAttached(number) || input <= 0 || input >= ControllerInputCount) return 0.0f;
    return controllers_[static_cast<std::size_t>(number)].now[static_cast<std::size_t>(input)];
}

float InputDevices::previousControllerInput(int number, int input) const {
    if (!isControllerAttached(number) || input <= 0 || input >= ControllerInputCount) return 0.0f;
    return controllers_[static_cast<std::size_t>(number)].previous[static_cast<std::size_t>(input)];
}

const char* InputDevices::controllerInputName(int input) {
    static const std::array<std::string, ControllerInputCount> names = [] {
        std::array<std::string, ControllerInputCount> n;
        const char* axes[ControllerAxisCount] = {"X Axis",     "Y Axis",     "Z Axis",   "X Rotation",
                                                 "Y Rotation", "Z Rotation", "Slider 1", "Slider 2"};
        for (int a = 0; a < ControllerAxisCount; ++a) {
            n[static_cast<std::size_t>(controllerAxisInput(a, true))] = std::string(axes[a]) + " +";
            n[static_cast<std::size_t>(controllerAxisInput(a, false))] = std::string(axes[a]) + " -";
        }
        n[ControllerHatRight] = "POV Right";
        n[ControllerHatLeft] = "POV Left";
        n[ControllerHatDown] = "POV Down";
        n[ControllerHatUp] = "POV Up";
        for (int b = 0; b < ControllerButtonCount; ++b)
            n[static_cast<std::size_t>(ControllerButton1 + b)] = "Button " + std::to_string(b + 1);
        return n;
    }();
    return input > 0 && input < ControllerInputCount ? names[static_cast<std::size_t>(input)].c_str() : "";
}

bool InputDevices::rumble(int number, std::uint16_t left, std::uint16_t right) {
    if (!isControllerAttached(number)) return false;
    const Uint32 duration = (left || right) ? RumbleMilliseconds : 0;
    return SDL_JoystickRumble(controllers_[static_cast<std::size_t>(number)].joystick, left, right,
                              duration) == 0;
}

} // namespace platform
