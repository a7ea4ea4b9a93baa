#include "engine/pc/control_interface.h"

#include "engine/core/game.h"
#include "platform/input/direct_input_manager.h"
#include "platform/os/trace.h"

#include <cmath>

namespace pc {
namespace {

constexpr int ReleaseWaitPolls = 50;
constexpr int FirstCapturedMouseInput = 9;
constexpr int LastAxisOrHatInput = 20;
constexpr float AxisCaptureChange = 0.15f;
constexpr float ButtonCaptureChange = 0.5f;

// A missing device answers every query with 0.
int actionDown(const JoystickDevice* device, std::int32_t action, std::int32_t value) {
    return device ? device->isActionDown(action, value) : 0;
}

int controlDown(const JoystickDevice* device, std::int32_t code, std::int32_t value) {
    return device ? device->isControlDown(code, value) : 0;
}

} // namespace

ControlInterface::ControlInterface() = default;
ControlInterface::~ControlInterface() = default;

int ControlInterface::init() {
    actionMap_ = std::make_unique<ActionMap>();
    return 1;
}

JoystickDevice* ControlInterface::pad(int slot) const {
    return slot >= 0 && slot < PadSlots ? pads_[static_cast<std::size_t>(slot)].get() : nullptr;
}

JoystickDevice* ControlInterface::axisPad(int slot) const {
    return slot >= 0 && slot < PadSlots ? axisPads_[static_cast<std::size_t>(slot)].get() : nullptr;
}

JoystickDevice* ControlInterface::padFor(std::int32_t subKind, std::int32_t slot) const {
    return subKind == AxisSubKind ? axisPad(slot) : pad(slot);
}

int ControlInterface::isActionDown(std::int32_t action, std::uint32_t kindMask, std::int32_t subKind,
                                   std::int32_t value, std::int32_t slot) const {
    // Keyboard and mouse reach the game through the pads here: they have no devices.
    if (!(kindMask & KindMaskEnabled) || !(kindMask & KindMaskController)) return 0;
    return actionDown(padFor(subKind, slot), action, value);
}

int ControlInterface::isControlDown(std::int32_t code, std::uint32_t kindMask, std::int32_t subKind,
                                    std::int32_t value, std::int32_t slot) const {
    if (!(kindMask & KindMaskEnabled) || !(kindMask & KindMaskController)) return 0;
    return controlDown(padFor(subKind, slot), code, value);
}

int ControlInterface::isPadActionDown(std::int32_t action, std::int32_t slot) const {
    return actionDown(pad(slot), action, 255);
}

int ControlInterface::isPadControlDown(std::int32_t code, std::int32_t slot) const {
    return controlDown(pad(slot), code, 255);
}

int ControlInterface::isAxisPadActionDown(std::int32_t action, std::int32_t slot) const {
    return actionDown(axisPad(slot), action, 255);
}

int ControlInterface::isAxisPadControlDown(std::int32_t code, std::int32_t slot) const {
    return controlDown(axisPad(slot), code, 255);
}

std::int32_t ControlInterface::getBinding(const InputBinding& binding) const {
    if (!actionMap_) return -1;
    switch (binding.kind) {
    case engine::InputKindMouse:
        return actionMap_->getMouseBinding(binding.action);
    case engine::InputKindController:
        return binding.subKind == AxisSubKind ? actionMap_->getAxisBinding(binding.action, binding.pad)
                                              : actionMap_->getButtonBinding(binding.action, binding.pad);
    case engine::InputKindKeyboard:
        return actionMap_->getKeyBinding(binding.action);
    default:
        return -1;
    }
}

int ControlInterface::isInputBoundToAction(std::int32_t action, std::uint32_t kindMask,
                                           const InputBinding& input, std::int32_t) const {
    // The required value matters only to a keyboard device, which this platform lacks.
    if (!actionMap_ || !(kindMask & KindMaskEnabled)) return 0;
    auto matches = [&](std::int32_t bound) { return bound != -1 && bound == input.action; };
    switch (input.kind) {
    case engine::InputKindController:
        if (!(kindMask & KindMaskController)) return 0;
        return matches(actionMap_->getButtonBinding(action, input.pad)) ||
                       matches(actionMap_->getAxisBinding(action, input.pad))
                   ? 1
                   : 0;
    case engine::InputKindKeyboard:
        return kindMask & KindMaskKeyboard && matches(actionMap_->getKeyBinding(action)) ? 1 : 0;
    case engine::InputKindMouse:
        return kindMask & KindMaskMouse && matches(actionMap_->getMouseBinding(action)) ? 1 : 0;
    default:
        return 0;
    }
}

void ControlInterface::resetDevices(bool waitForRelease) {
    for (auto* devices : {&pads_, &axisPads_}) {
        for (auto& device : *devices) {
            if (!device) continue;
            device->resetState();
            for (int poll = 0; waitForRelease && poll < ReleaseWaitPolls && !device->allReleased(); ++poll)
                device->advanceRelease();
        }
    }
    onDevicesReset();
}

void ControlInterface::stopRumble() {
    for (auto* devices : {&pads_, &axisPads_})
        for (auto& device : *devices)
            if (device) device->stopRumble();
}

void ControlInterface::queueEvent(std::int32_t code, std::int32_t kind, std::int32_t subKind,
                                  std::int32_t state, std::int32_t slot) {
    if (eventCount_ >= MaxEvents) {
        if (droppedEvents_++ == 0)
            platform::trace(platform::TraceLevel::Warning, "Input",
                            "more than %d input events in a step: the rest are dropped", MaxEvents);
        return;
    }
    events_[static_cast<std::size_t>(eventCount_++)] = {code, kind, subKind, slot, state, 255};
}

void ControlInterface::queueCapturedInputs() {
    if (!input_) return;
    // The devices were read once this step, before the pads poll them.
    for (int code = 0; code < platform::KeyCodeCount; ++code)
        if (input_->isKeyDown(code) && !input_->wasKeyDown(code))
            queueEvent(code, engine::InputKindKeyboard, -1, 1, 0);
    for (int input = FirstCapturedMouseInput; input < platform::MouseInputCount; ++input)
        if (input_->mouseInput(input) != 0.0f) queueEvent(input, engine::InputKindMouse, -1, 1, 0);
    if (!input_->hasController(0)) return;
    for (int input = 1; input < platform::ControllerInputCount; ++input) {
        const float now = input_->joystickInput(0, input);
        const float change = std::fabs(now - input_->previousJoystickInput(0, input));
        const float threshold = input <= LastAxisOrHatInput ? AxisCaptureChange : ButtonCaptureChange;
        if (now != 0.0f && change > threshold) queueEvent(input, engine::InputKindController, -1, 1, 0);
    }
}

int ControlInterface::update(float dt, int dispatchEvents) {
    eventCount_ = 0;
    if (bindingCapture) queueCapturedInputs();
    bool changed = false;
    for (auto* devices : {&pads_, &axisPads_})
        for (auto& device : *devices)
            if (device && device->isActive() && device->poll(dt)) changed = true;
    if (changed) {
        for (auto* devices : {&pads_, &axisPads_})
            for (auto& device : *devices)
                if (device) device->resetState();
        onDevicesReset();
    }
    if (dispatchEvents) dispatch();
    return 1;
}

void ControlInterface::dispatch() {
    engine::Game* game = engine::Game::instance();
    // A handler may queue further events; they are handed on in the same step.
    for (int i = 0; i < eventCount_; ++i) {
        engine::InputEvent& event = events_[static_cast<std::size_t>(i)];
        event.extra = 0; // no keyboard device to give its state word
        const JoystickDevice* device =
            event.kind == engine::InputKindController ? padFor(event.subKind, event.pad) : nullptr;
        const engine::ControlState* control = device ? device->control(event.code) : nullptr;
        if (!game) continue;
        const engine::InputEvent copy = event;
        if (copy.state == 0) {
            game->keyUp(copy, control);
        } else if (copy.state == 1) {
            game->keyDown(copy, control);
        }
    }
}

} // namespace pc
