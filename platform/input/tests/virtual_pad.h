// A virtual joystick for tests: attached when made, detached when gone, with its own
// handle to set axes, buttons and hats, and a record of the rumble it was sent.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace platform::testing {

class VirtualPad {
public:
    struct Desc {
        SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        int axes = SDL_CONTROLLER_AXIS_MAX;
        int buttons = SDL_CONTROLLER_BUTTON_MAX;
        int hats = 0;
        const char* name = "Kestrun Test Pad";
        Uint16 vendor = 0, product = 0;
        bool motors = false;
    };

    explicit VirtualPad(const Desc& desc) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = static_cast<Uint16>(desc.type);
        d.naxes = static_cast<Uint16>(desc.axes);
        d.nbuttons = static_cast<Uint16>(desc.buttons);
        d.nhats = static_cast<Uint16>(desc.hats);
        d.vendor_id = desc.vendor;
        d.product_id = desc.product;
        d.name = desc.name;
        d.userdata = this;
        if (desc.motors) d.Rumble = &VirtualPad::onRumble;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return;
        guid_ = SDL_JoystickGetDeviceGUID(index);
        joystick_ = SDL_JoystickOpen(index);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
        id_ = joystick_ ? SDL_JoystickInstanceID(joystick_) : -1;
    }
    ~VirtualPad() { detach(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void detach() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }

    void axis(int a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void hat(int h, Uint8 value) { SDL_JoystickSetVirtualHat(joystick_, h, value); }

    std::string guidText() const {
        char text[33];
        SDL_JoystickGetGUIDString(guid_, text, sizeof text);
        return text;
    }

    int rumbleCalls = 0;
    Uint16 low = 0, high = 0;

private:
    static int onRumble(void* self, Uint16 low, Uint16 high) {
        auto* pad = static_cast<VirtualPad*>(self);
        ++pad->rumbleCalls;
        pad->low = low;
        pad->high = high;
        return 0;
    }

    SDL_JoystickGUID guid_{};
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

// Presses or releases a key as SDL reports it.
inline void pushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

} // namespace platform::testing
