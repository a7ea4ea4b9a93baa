// The input layer: the keyboard (by scan code), the mouse and up to 10 game controllers,
// each read as it stands now and as it stood at the previous update. Keyboard and mouse
// follow the SDL events of the OS layer's message pump (seen as they are queued, so the
// pump needs no hook); controllers are read from SDL on the main thread at update.
#pragma once

#include "platform/input/key_codes.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

union SDL_Event;
struct _SDL_Joystick;
struct _SDL_GameController;

namespace platform {

class InputDevices {
public:
    // Null when SDL's controller support cannot be started.
    static std::unique_ptr<InputDevices> create();
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Reads every device: what was read last becomes the previous state. Controllers
    // attached since are given the lowest free numbers; removed ones free theirs.
    void update();
    // Closes every controller and numbers the attached ones again from 0, in SDL's order;
    // a controller whose identifier is expected at a number gets that number first.
    void rescanControllers(const std::array<std::string, MaxControllers>* expectedGuids = nullptr);

    bool isKeyDown(int code) const;
    bool wasKeyDown(int code) const;
    // The key's name, "" for codes without a key.
    static const char* keyName(int code);

    // Buttons 0 or 1; wheel in notches (up positive); axes in counts over the update
    // scaled by MouseFullScale and limited to -1..1, their halves 0..1.
    float mouseInput(int input) const;
    float previousMouseInput(int input) const;
    static const char* mouseInputName(int input);
    static constexpr float MouseFullScale = 32.0f;

    // Controllers attached now (numbers need not be contiguous after a removal).
    int controllerCount() const;
    bool isControllerAttached(int number) const;
    // At most 99 characters; "" for no controller.
    const char* controllerName(int number) const;
    // 36 characters in the form 8-4-4-4-12 hex digits, the same for the same controller
    // model on every run (two alike at once differ); all zeros for no controller.
    std::string controllerGuidString(int number) const;
    // True when SDL knows the controller's layout: its inputs are then numbered as the
    // common pad shows itself (buttons A, B, X, Y, shoulders, back, start, sticks; the
    // triggers sharing Z; the right stick on the X and Y rotations) whatever its make.
    bool hasStandardLayout(int number) const;
    // For a controller read in the common layout: the input that now reads what would be
    // its raw input `rawInput` (its own buttons, axes and first hat, numbered as without the
    // layout) through SDL's mapping; 0 when the layout reads nothing of it, or for another
    // controller.
    int commonInput(int number, int rawInput) const;
    bool hasRumble(int number) const;
    // Bit n for each attached controller n below 4.
    std::uint32_t attachedMask() const;
    // Controllers attached and removed since the previous call, as bit masks.
    void takeConnectionChanges(std::uint32_t* attached, std::uint32_t* removed);
    // Inputs 1..49 (key_codes.h) as 0..1; 0 for other inputs or no controller.
    float controllerInput(int number, int input) const;
    float previousControllerInput(int number, int input) const;
    static const char* controllerInputName(int input);
    // Motor speeds 0..65535 (left: low frequency, right: high), running until changed;
    // false when the controller has no motors.
    bool rumble(int number, std::uint16_t left, std::uint16_t right);

private:
    InputDevices() = default;
    static int onEvent(void* self, SDL_Event* event);
    void handleEvent(const SDL_Event& event);
    bool openController(int deviceIndex);
    void closeController(int number);
    void readController(int number);
    void placeExpected(const std::array<std::string, MaxControllers>& expectedGuids);

    struct Controller {
        _SDL_Joystick* joystick = nullptr;
        _SDL_GameController* gamepad = nullptr; // set when SDL knows the layout
        std::int32_t instanceId = -1;
        std::string name;
        std::string guid;
        std::array<float, ControllerInputCount> now{};
        std::array<float, ControllerInputCount> previous{};
    };

    // Written by the event watch, read at update.
    mutable std::mutex eventMutex_;
    std::bitset<KeyCodeCount> keysHeld_;
    std::bitset<KeyCodeCount> keysPressed_; // went down since the last update
    std::uint32_t buttonsHeld_ = 0;
    std::uint32_t buttonsPressed_ = 0;
    float motionX_ = 0.0f, motionY_ = 0.0f, wheel_ = 0.0f;

    std::bitset<KeyCodeCount> keys_;
    std::bitset<KeyCodeCount> previousKeys_;
    std::array<float, MouseInputCount> mouse_{};
    std::array<float, MouseInputCount> previousMouse_{};
    std::array<Controller, MaxControllers> controllers_;
    std::uint32_t attachedSince_ = 0;
    std::uint32_t removedSince_ = 0;
};

// The scan code of an SDL scancode, 0 when the key has none.
int keyCodeFromSdlScancode(int scancode);

} // namespace platform
