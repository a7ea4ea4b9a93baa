// The events of the interface and the listener interfaces that receive them: input events
// of a UI user, controller plug and pull events, and the bases every listener derives.
#pragma once

#include <cstdint>

namespace engine {

class UIUser;

class UIEvent {
public:
    virtual ~UIEvent() = default;
};

class UIEventListener {
public:
    virtual ~UIEventListener() = default;
};

// UI input codes are the action codes of the controller mappings; the states of a code.
enum UIInputState : std::uint8_t { UIInputPressed = 1, UIInputRepeated = 3, UIInputReleased = 4 };

// Built for one dispatch: listeners must not keep it.
class UIInputEvent : public UIEvent {
public:
    static constexpr int MaxCodes = 100;

    // Appends a code; false when the event is full.
    bool addCode(std::int32_t code, std::uint8_t state) {
        if (count >= MaxCodes) return false;
        codes[count] = code;
        states[count] = state;
        ++count;
        return true;
    }
    // Whether the event holds code with that state.
    bool hasInput(std::int32_t code, std::uint8_t state) const {
        for (int i = 0; i < count; ++i)
            if (codes[i] == code && states[i] == state) return true;
        return false;
    }

    std::int32_t rawButton = 0;
    std::int32_t deviceKind = 0;
    std::int32_t reserved = 0;
    std::int32_t controller = 0;
    UIUser* user = nullptr;
    std::int32_t count = 0;
    std::int32_t codes[MaxCodes] = {};
    std::uint8_t states[MaxCodes] = {};
};

class UIControllerEvent : public UIEvent {
public:
    UIUser* user = nullptr;
    std::int32_t controller = 0;
};

class UIInputEventListener : public UIEventListener {
public:
    virtual void onInputPressed(UIInputEvent* event) = 0;
    virtual void onInputReleased(UIInputEvent* event) = 0;
};

class UIControllerEventListener : public UIEventListener {
public:
    virtual void onControllerRemoved(UIControllerEvent* event) = 0;
    virtual void onControllerInserted(UIControllerEvent* event) = 0;
};

} // namespace engine
