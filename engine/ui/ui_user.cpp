#include "engine/ui/ui_user.h"

#include "engine/pc/control_interface.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

int ControlInterfaceInputSource::buttonForAction(int action, int slot) const {
    return controls_.getBinding(pc::InputBinding{action, InputKindController, 0, slot});
}

const pc::JoystickDevice* ControlInterfaceInputSource::device(int slot) const {
    return slot >= 0 ? controls_.pad(slot) : nullptr;
}

bool ControlInterfaceInputSource::hasDevice(int slot) const {
    return controls_.pad(slot) != nullptr;
}

bool ControlInterfaceInputSource::isConnected(int slot) const {
    const pc::JoystickDevice* pad = controls_.pad(slot);
    return pad && pad->isBound();
}

bool ControlInterfaceInputSource::isButtonHeld(int button, int slot) const {
    const pc::JoystickDevice* pad = controls_.pad(slot);
    return pad && button >= 0 && pad->isControlDown(button, INT_MIN);
}

namespace {

template <class T> void addOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T> bool removeSwapping(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    *it = list.back();
    list.pop_back();
    return true;
}

bool isButtonKind(std::int32_t kind) {
    return kind == InputKindMouse || kind == InputKindController || kind == InputKindKeyboard;
}

} // namespace

UIUser::UIUser(const UIInputSource* input) : input_(input) {}
UIUser::~UIUser() = default;

void UIUser::init() {
    inputListeners_.reserve(8);
    keyboardListeners_.reserve(8);
    controllerListeners_.reserve(8);
    repeatDelay = 0.5f;
    repeatInterval = 0.1f;
    for (auto& table : bindings_) {
        table.fill(Binding{});
        for (int i = 0; i < DefaultBindings; ++i) {
            // 52-60, then 62-77: 61 is not bound.
            table[std::size_t(i)].code = i < 9 ? 52 + i : 62 + (i - 9);
            table[std::size_t(i)].repeats = i < 4 ? 1 : 0;
        }
    }
    bindingCount = DefaultBindings;
}

int UIUser::mappedButton(const Binding& b, int slot) const {
    if (!input_ || b.code < 0) return -1;
    return input_->buttonForAction(b.code, slot);
}

void UIUser::onButtonDown(const InputEvent& record, const ControlState*) {
    if (!active || !isButtonKind(record.kind)) return;
    UIInputEvent event;
    event.rawButton = record.code;
    event.deviceKind = record.kind;
    event.controller = record.pad;
    event.user = this;
    const int slot = record.pad;
    if (rawCapture) {
        if (!inputListeners_.empty() && slotInMask(slot))
            for (std::size_t i = 0; i < inputListeners_.size(); ++i)
                inputListeners_[i]->onInputPressed(&event);
        return;
    }
    if (slot < 0 || slot >= Tables) return;
    for (Binding& b : bindings_[std::size_t(slot)]) {
        if (!b.enabled || b.code < 0 || mappedButton(b, slot) != record.code) continue;
        b.down = 1;
        b.holdTime = 0.0f;
        b.repeatCount = 0;
        event.addCode(b.code, UIInputPressed);
    }
    if (event.count > 0 && slotInMask(slot))
        for (std::size_t i = 0; i < inputListeners_.size(); ++i)
            inputListeners_[i]->onInputPressed(&event);
}

void UIUser::onButtonUp(const InputEvent& record, const ControlState*) {
    if (!active || record.kind != InputKindController) return;
    const int slot = record.pad;
    if (slot < 0 || slot >= Tables) return;
    UIInputEvent event;
    event.deviceKind = record.kind;
    event.reserved = -1;
    event.controller = slot;
    event.user = this;
    for (Binding& b : bindings_[std::size_t(slot)]) {
        if (!b.enabled || !b.down || mappedButton(b, slot) != record.code) continue;
        b.down = 0;
        b.holdTime = 0.0f;
        b.repeatCount = 0;
        event.addCode(b.code, UIInputReleased);
    }
    if (event.count > 0 && slotInMask(slot))
        for (std::size_t i = 0; i < inputListeners_.size(); ++i)
            inputListeners_[i]->onInputReleased(&event);
}

void UIUser::update(float dt) {
    if (!input_) return;
    for (int slot = 0; slot < ControllerSlots; ++slot) {
        if (!slotInMask(slot) || !input_->hasDevice(slot)) continue;
        const bool now = input_->isConnected(slot);
        auto& was = connected_[std::size_t(slot)];
        if (was && !now) {
            UIControllerEvent event;
            event.user = this;
            event.controller = slot;
            for (std::size_t i = 0; i < controllerListeners_.size(); ++i)
                controllerListeners_[i]->onControllerRemoved(&event);
            clearBindingStates();
            was = 0;
        } else if (!was && now) {
            UIControllerEvent event;
            event.user = this;
            event.controller = slot;
            for (std::size_t i = 0; i < controllerListeners_.size(); ++i)
                controllerListeners_[i]->onControllerInserted(&event);
            was = 1;
        }
        if (!active) continue;
        UIInputEvent event;
        event.deviceKind = InputKindController;
        event.controller = slot;
        event.user = this;
        auto& table = bindings_[std::size_t(slot)];
        const int count = std::clamp(bindingCount, 0, MaxBindings);
        for (int i = 0; i < count; ++i) {
            Binding& b = table[std::size_t(i)];
            if (!b.down || !b.repeats) continue;
            const int button = mappedButton(b, slot);
            if (button < 0 || !input_->isButtonHeld(button, slot)) continue;
            // A non-finite step would stall or run away the repeat count: it counts as none.
            if (std::isfinite(dt) && dt > 0.0f) b.holdTime += dt;
            if (b.holdTime >= repeatDelay + float(b.repeatCount) * repeatInterval) {
                // One repeat however long the frame; the count catches up with the time held.
                while (b.holdTime >= repeatDelay + float(b.repeatCount) * repeatInterval &&
                       b.repeatCount < INT_MAX)
                    ++b.repeatCount;
                event.addCode(b.code, UIInputRepeated);
            }
        }
        if (event.count > 0)
            for (std::size_t i = 0; i < inputListeners_.size(); ++i)
                inputListeners_[i]->onInputPressed(&event);
    }
}

void UIUser::addKeyboardListener(UIEventListener* listener) {
    addOnce(keyboardListeners_, listener);
}
bool UIUser::removeKeyboardListener(UIEventListener* listener) {
    return removeSwapping(keyboardListeners_, listener);
}
void UIUser::addInputListener(UIInputEventListener* listener) {
    if (active) addOnce(inputListeners_, listener);
}
bool UIUser::removeInputListener(UIInputEventListener* listener) {
    return removeSwapping(inputListeners_, listener);
}
void UIUser::addControllerListener(UIControllerEventListener* listener) {
    addOnce(controllerListeners_, listener);
}
bool UIUser::removeControllerListener(UIControllerEventListener* listener) {
    return removeSwapping(controllerListeners_, listener);
}

void UIUser::addControllerMask(std::uint32_t bits) {
    controllerMask_ |= bits;
    for (int i = 0; i < Tables; ++i)
        if (controllerMask_ >> i & 1u) connected_[std::size_t(i)] = 0;
}

void UIUser::removeControllerMask(std::uint32_t bits) {
    controllerMask_ &= ~bits;
    for (int i = 0; i < Tables; ++i)
        if (!(controllerMask_ >> i & 1u)) connected_[std::size_t(i)] = 0;
}

int UIUser::getControllerSlot(int n) const {
    int seen = 0;
    for (int slot = 0; slot < ControllerSlots; ++slot)
        if (controllerMask_ >> slot & 1u) {
            if (seen == n) return slot;
            ++seen;
        }
    return -1;
}

const pc::JoystickDevice* UIUser::getInputDevice(int n) const {
    const int slot = getControllerSlot(n);
    return slot >= 0 && input_ ? input_->device(slot) : nullptr;
}

bool UIUser::isAnyControllerConnected() const {
    if (!input_) return false;
    for (int slot = 0; slot < ControllerSlots; ++slot)
        if ((controllerMask_ >> slot & 1u) && input_->isConnected(slot)) return true;
    return false;
}

void UIUser::setRepeat(std::int32_t code, int on) {
    int index = -1;
    for (int i = 0; i < MaxBindings; ++i)
        if (bindings_[0][std::size_t(i)].code == code) {
            index = i;
            break;
        }
    if (index < 0) return;
    for (auto& table : bindings_)
        if (!table[std::size_t(index)].down) table[std::size_t(index)].repeats = on;
}

void UIUser::clearBindingStates() {
    for (auto& table : bindings_)
        for (Binding& b : table) {
            b.down = 0;
            b.holdTime = 0.0f;
            b.repeatCount = 0;
        }
}

} // namespace engine
