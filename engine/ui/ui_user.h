// A UI user: one person in front of the menus. It maps the engine's control actions to UI
// input codes, turns the key records the object tree passes down into input events for its
// listeners, repeats held directions and reports controllers plugged in or pulled out.
#pragma once

#include "engine/core/input_event.h"
#include "engine/ui/ui_event.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pc {
class ControlInterface;
class JoystickDevice;
} // namespace pc

namespace engine {

// What a user asks of the controls: the device button bound to an action on a controller
// slot (-1 when none), whether the slot's controller is there and whether a button is held.
class UIInputSource {
public:
    virtual ~UIInputSource() = default;
    virtual int buttonForAction(int action, int slot) const = 0;
    virtual bool hasDevice(int slot) const = 0;
    virtual bool isConnected(int slot) const = 0;
    virtual bool isButtonHeld(int button, int slot) const = 0;
    // The controller device of the slot; null when there is none.
    virtual const pc::JoystickDevice* device(int) const { return nullptr; }
};

// The controls of the engine's input hub.
class ControlInterfaceInputSource : public UIInputSource {
public:
    explicit ControlInterfaceInputSource(pc::ControlInterface& controls) : controls_(controls) {}
    int buttonForAction(int action, int slot) const override;
    bool hasDevice(int slot) const override;
    bool isConnected(int slot) const override;
    bool isButtonHeld(int button, int slot) const override;
    const pc::JoystickDevice* device(int slot) const override;

private:
    pc::ControlInterface& controls_;
};

// The UI input codes bound by default, in binding order.
enum UIInputCode : std::int32_t {
    UICodeLeft = 52,
    UICodeRight = 53,
    UICodeUp = 54,
    UICodeDown = 55,
    UICodeAccept = 56,
    UICodeSecond = 57,
    UICodeBack = 58,
    UICodeStart = 59,
    UICodeThird = 60,
};

class UIUser {
public:
    static constexpr int Tables = 9;
    static constexpr int MaxBindings = 100;
    static constexpr int DefaultBindings = 25;
    static constexpr int ControllerSlots = 4;

    struct Binding {
        std::int32_t code = -1;
        std::int32_t enabled = 1;
        std::uint8_t down = 0;
        float holdTime = 0.0f;
        std::int32_t repeatCount = 0;
        std::int32_t repeats = 0;
    };

    explicit UIUser(const UIInputSource* input = nullptr);
    virtual ~UIUser();
    UIUser(const UIUser&) = delete;
    UIUser& operator=(const UIUser&) = delete;

    // The virtual operations, in their order.
    virtual void init();
    virtual void update(float dt);
    virtual void onButtonDown(const InputEvent& record, const ControlState* extra);
    virtual void onButtonUp(const InputEvent& record, const ControlState* extra);
    virtual void addKeyboardListener(UIEventListener* listener);
    virtual bool removeKeyboardListener(UIEventListener* listener);
    virtual void addInputListener(UIInputEventListener* listener);
    virtual bool removeInputListener(UIInputEventListener* listener);
    virtual void addControllerListener(UIControllerEventListener* listener);
    virtual bool removeControllerListener(UIControllerEventListener* listener);

    void addControllerMask(std::uint32_t bits);
    void removeControllerMask(std::uint32_t bits);
    int getControllerSlot(int n) const;
    // The controller device of the user's n-th slot; null without that slot or device.
    const pc::JoystickDevice* getInputDevice(int n) const;
    bool isAnyControllerConnected() const;
    void setRepeat(std::int32_t code, int on);
    void clearBindingStates();
    void setInputSource(const UIInputSource* input) { input_ = input; }

    const Binding& binding(int table, int index) const {
        return bindings_[std::size_t(table)][std::size_t(index)];
    }
    Binding& binding(int table, int index) { return bindings_[std::size_t(table)][std::size_t(index)]; }
    std::uint32_t controllerMask() const { return controllerMask_; }
    int inputListenerCount() const { return int(inputListeners_.size()); }

    // Set by the game layer's control-mapping page while it waits for a key to bind: presses
    // then reach the listeners without codes.
    static inline bool rawCapture = false;

    std::int32_t active = 0;
    std::int32_t bindingCount = 0;
    float repeatDelay = 0.5f;
    float repeatInterval = 0.1f;

private:
    int mappedButton(const Binding& b, int slot) const;
    bool slotInMask(int slot) const { return slot >= 0 && slot < 32 && (controllerMask_ >> slot & 1u) != 0; }

    const UIInputSource* input_;
    std::uint32_t controllerMask_ = 0;
    std::array<std::int32_t, Tables> connected_{};
    std::vector<UIInputEventListener*> inputListeners_;
    std::vector<UIEventListener*> keyboardListeners_;
    std::vector<UIControllerEventListener*> controllerListeners_;
    std::array<std::array<Binding, MaxBindings>, Tables> bindings_{};
};

} // namespace engine
