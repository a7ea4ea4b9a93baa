// The engine's one input hub: the pad devices of the four player pad slots, the action
// map that binds game actions to their controls, and the queue of input events handed
// to the game object once per step.
#pragma once

#include "engine/core/input_event.h"
#include "engine/pc/action_map.h"
#include "engine/pc/joystick_device.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform {
class DirectInputManager;
}

namespace pc {

// Kind-mask bits of the queries.
enum InputKindMask : std::uint32_t {
    KindMaskMouse = 0x01,
    KindMaskController = 0x0E,
    KindMaskKeyboard = 0xF0,
    // The devices this platform has.
    KindMaskEnabled = 0x13,
};

// The argument of the binding lookups.
struct InputBinding {
    std::int32_t action = 0; // or an input code
    std::int32_t kind = 0;
    std::int32_t subKind = 0; // AxisSubKind for an axis
    std::int32_t pad = 0;
};

class ControlInterface {
public:
    static constexpr int PadSlots = ActionMap::PadSlots;
    static constexpr int MaxEvents = 96;

    // Set by the controls page while it waits for an input to bind.
    static inline bool bindingCapture = false;

    ControlInterface();
    virtual ~ControlInterface();
    ControlInterface(const ControlInterface&) = delete;
    ControlInterface& operator=(const ControlInterface&) = delete;

    // Creates and clears the action map; 1.
    virtual int init();
    // Once a step: queues the step's input events and, with dispatch, hands them to the
    // game object in order. 1.
    virtual int update(float dt, int dispatch);
    virtual void onDevicesReset() {}

    // 0 when the mask shares no bit with KindMaskEnabled or the device is missing.
    virtual int isActionDown(std::int32_t action, std::uint32_t kindMask, std::int32_t subKind,
                             std::int32_t value, std::int32_t pad) const;
    virtual int isControlDown(std::int32_t code, std::uint32_t kindMask, std::int32_t subKind,
                              std::int32_t value, std::int32_t pad) const;
    virtual int isPadActionDown(std::int32_t action, std::int32_t pad) const;
    virtual int isPadControlDown(std::int32_t code, std::int32_t pad) const;
    virtual int isAxisPadActionDown(std::int32_t action, std::int32_t pad) const;
    virtual int isAxisPadControlDown(std::int32_t code, std::int32_t pad) const;

    // -1 without an action map or for an unknown kind.
    std::int32_t getBinding(const InputBinding& binding) const;
    // 1 when input's code is bound to the action for input's kind (and pad slot).
    int isInputBoundToAction(std::int32_t action, std::uint32_t kindMask, const InputBinding& input,
                             std::int32_t value) const;

    // Resets every pad device; with waitForRelease also waits (at most 50 polls) until
    // each reports its controls released.
    void resetDevices(bool waitForRelease);
    void stopRumble();
    // Events beyond MaxEvents in one step are dropped and counted.
    void queueEvent(std::int32_t code, std::int32_t kind, std::int32_t subKind, std::int32_t state,
                    std::int32_t pad);

    // Forgets the events queued and not yet handed on (what was pressed while a load ran).
    void dropPendingInput() { eventCount_ = 0; }
    int eventCount() const { return eventCount_; }
    const engine::InputEvent& event(int index) const { return events_[static_cast<std::size_t>(index)]; }
    std::uint64_t droppedEvents() const { return droppedEvents_; }

    ActionMap* actionMap() { return actionMap_.get(); }
    const ActionMap* actionMap() const { return actionMap_.get(); }
    // Null for a slot outside 0-3 or without a device.
    JoystickDevice* pad(int slot) const;
    JoystickDevice* axisPad(int slot) const;

    std::int32_t padCount = 0;     // connected pads
    std::int32_t strictValues = 0; // see JoystickDevice::isControlDown
    std::array<std::int32_t, PadSlots> padJoystick{0, 1, 2, 3};
    std::array<std::int32_t, PadSlots> joystickPad{0, 1, 2, 3};

protected:
    // The input layer that binding capture reads; none leaves capture idle.
    void setInputManager(platform::DirectInputManager* input) { input_ = input; }

    std::array<std::unique_ptr<JoystickDevice>, PadSlots> pads_;
    // Devices of the axis sub-kind; this platform has none.
    std::array<std::unique_ptr<JoystickDevice>, PadSlots> axisPads_;

private:
    void queueCapturedInputs();
    JoystickDevice* padFor(std::int32_t subKind, std::int32_t pad) const;
    void dispatch();

    std::unique_ptr<ActionMap> actionMap_;
    std::array<engine::InputEvent, MaxEvents> events_{};
    int eventCount_ = 0;
    std::uint64_t droppedEvents_ = 0;
    platform::DirectInputManager* input_ = nullptr;
};

} // namespace pc
