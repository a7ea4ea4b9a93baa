#include "platform/input/direct_input_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {
namespace {

bool inRange(int value, int count) {
    return value >= 0 && value < count;
}

// The stick value of a pair of opposite virtual inputs: the larger one wins.
std::int16_t stickValue(float positive, float negative) {
    const float value = positive >= negative ? positive : -negative;
    return static_cast<std::int16_t>(value * 32767.0f);
}

bool isGuidText(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

} // namespace

void BindingSet::clear() {
    for (auto& input : inputs_)
        input.fill(Binding{});
}

bool BindingSet::set(int input, int slot, std::int32_t kind, std::int32_t code) {
    if (!inRange(input, VirtualInputCount) || !inRange(slot, BindingSlotCount)) return false;
    inputs_[static_cast<std::size_t>(input)][static_cast<std::size_t>(slot)] = {kind, code};
    return true;
}

Binding BindingSet::get(int input, int slot) const {
    if (!inRange(input, VirtualInputCount) || !inRange(slot, BindingSlotCount)) return {};
    return inputs_[static_cast<std::size_t>(input)][static_cast<std::size_t>(slot)];
}

void BindingSet::removeKind(std::int32_t kind) {
    for (auto& input : inputs_)
        for (Binding& binding : input)
            if (binding.kind == kind) binding = Binding{};
}

std::unique_ptr<DirectInputManager> DirectInputManager::create() {
    std::unique_ptr<InputDevices> devices = InputDevices::create();
    if (!devices) return nullptr;
    return std::unique_ptr<DirectInputManager>(new DirectInputManager(std::move(devices)));
}

void DirectInputManager::createDevices(bool rescan) {
    if (rescan) devices_->rescanControllers(&expected_);
}

void DirectInputManager::setInputMode(int mode, const BindingSet* set) {
    mode_ = mode;
    set_ = set;
}

void DirectInputManager::setExpectedGuid(int joystick, std::string_view text) {
    if (!inRange(joystick, MaxControllers)) return;
    std::string& expected = expected_[static_cast<std::size_t>(joystick)];
    expected.clear();
    // All zeros is what a missing controller reports: it expects none.
    if (!isGuidText(text) || text == "00000000-0000-0000-0000-000000000000") return;
    for (char c : text)
        expected += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

const std::string& DirectInputManager::expectedGuid(int joystick) const {
    static const std::string none;
    return inRange(joystick, MaxControllers) ? expected_[static_cast<std::size_t>(joystick)] : none;
}

void DirectInputManager::update() {
    devices_->update();
}

int DirectInputManager::joystickCount() const {
    return devices_->controllerCount() + (devices_->isControllerAttached(0) ? 0 : 1);
}

int DirectInputManager::joystickHandle(int joystick) const {
    return joystick == 0 || devices_->isControllerAttached(joystick) ? joystick + 1 : 0;
}

std::uint32_t DirectInputManager::attachedMask() const {
    return devices_->attachedMask() | 1u;
}

void DirectInputManager::takeConnectionChanges(std::uint32_t* attached, std::uint32_t* removed) {
    std::uint32_t in = 0, out = 0;
    devices_->takeConnectionChanges(&in, &out);
    if (attached) *attached = in & ~1u;
    if (removed) *removed = out & ~1u;
}

bool DirectInputManager::hasController(int joystick) const {
    return devices_->isControllerAttached(joystick);
}

const char* DirectInputManager::joystickName(int joystick) const {
    return devices_->controllerName(joystick);
}

std::string DirectInputManager::joystickGuidString(int joystick) const {
    return devices_->controllerGuidString(joystick);
}

bool DirectInputManager::hasStandardLayout(int joystick) const {
    return devices_->hasStandardLayout(joystick);
}

bool DirectInputManager::canRumble(int joystick) const {
    return devices_->hasRumble(joystick);
}

float DirectInputManager::bindingValue(int joystick, const Binding& binding) const {
    switch (binding.kind) {
    case BindingKeyboard:
        return joystick == 0 && devices_->isKeyDown(binding.code) ? 1.0f : 0.0f;
    case BindingMouse:
        return joystick == 0 ? devices_->mouseInput(binding.code) : 0.0f;
    default:
        if (binding.kind - BindingController != joystick) return 0.0f;
        return devices_->controllerInput(joystick, binding.code);
    }
}

float DirectInputManager::virtualInput(int joystick, int input) const {
    if (!set_ || !inRange(input, VirtualInputCount) || !joystickHandle(joystick)) return 0.0f;
    float best = 0.0f;
    for (int slot = 0; slot < BindingSlotCount; ++slot) {
        const float value = bindingValue(joystick, set_->get(input, slot));
        if (std::fabs(value) > std::fabs(best)) best = value;
    }
    return std::clamp(best, 0.0f, 1.0f);
}

bool DirectInputManager::readVirtualGamepad(int joystick, VirtualGamepad* out) const {
    if (!joystickHandle(joystick)) return false;
    VirtualGamepad pad;
    auto input = [&](int v) { return virtualInput(joystick, v); };
    for (int d = 0; d < 4; ++d)
        if (input(VirtualPadUp + d) > DirectionThreshold)
            pad.digitalButtons |= static_cast<std::uint16_t>(1u << d);
    for (int b = 0; b < 4; ++b)
        if (input(VirtualStart + b) != 0.0f) pad.digitalButtons |= static_cast<std::uint16_t>(0x10u << b);
    for (int a = 0; a < 8; ++a)
        pad.analogButtons[static_cast<std::size_t>(a)] =
            static_cast<std::uint8_t>(input(VirtualButtonA + a) * 255.0f);
    pad.sticks[0] = stickValue(input(VirtualLeftRight), input(VirtualLeftLeft));
    pad.sticks[1] = stickValue(input(VirtualLeftUp), input(VirtualLeftDown));
    pad.sticks[2] = stickValue(input(VirtualRightRight), input(VirtualRightLeft));
    pad.sticks[3] = stickValue(input(VirtualRightUp), input(VirtualRightDown));
    if (out) *out = pad;
    return true;
}

bool DirectInputManager::rumble(int joystick, std::uint16_t left, std::uint16_t right) {
    return devices_->rumble(joystick, left, right);
}

bool DirectInputManager::setKeyName(int code, std::string_view name) {
    if (code <= 0 || code >= KeyCodeCount) return false;
    keyNames_[static_cast<std::size_t>(code)] = name;
    return true;
}

bool DirectInputManager::setMouseName(int index, std::string_view name) {
    if (index < 0 || index >= MouseNameCount) return false;
    mouseNames_[static_cast<std::size_t>(index)] = name;
    return true;
}

bool DirectInputManager::setPadName(int index, std::string_view name) {
    if (index < 0 || index >= PadNameCount) return false;
    padNames_[static_cast<std::size_t>(index)] = name;
    return true;
}

const char* DirectInputManager::keyDisplayName(int code) const {
    if (code <= 0 || code >= KeyCodeCount) return "";
    const std::string& own = keyNames_[static_cast<std::size_t>(code)];
    return own.empty() ? InputDevices::keyName(code) : own.c_str();
}

const char* DirectInputManager::mouseName(int index) const {
    return index >= 0 && index < MouseNameCount ? mouseNames_[static_cast<std::size_t>(index)].c_str() : "";
}

const char* DirectInputManager::padName(int index) const {
    return index >= 0 && index < PadNameCount ? padNames_[static_cast<std::size_t>(index)].c_str() : "";
}

} // namespace platform
