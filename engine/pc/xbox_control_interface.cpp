#include "engine/pc/xbox_control_interface.h"

#include "engine/core/data/host_path.h"
#include "engine/pc/control_settings.h"
#include "engine/pc/control_tables.h"
#include "engine/pc/xbox_joystick_device.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <array>

namespace pc {

bool isReservedKey(std::int32_t code) {
    for (const ControlAction& action : ControlActionTable)
        if (action.raceFixed && action.raceFirstDefault == bindingValue(platform::BindingKeyboard, code))
            return true;
    return false;
}

XboxControlInterface::XboxControlInterface(const platform::RegistrySettings* settings)
    : settings_(settings) {}

XboxControlInterface::~XboxControlInterface() {
    // The pads read the layer: they go first.
    for (auto& device : pads_)
        device.reset();
}

XboxJoystickDevice* XboxControlInterface::xboxPad(int slot) const {
    return static_cast<XboxJoystickDevice*>(pad(slot));
}

int XboxControlInterface::loadMappings() {
    padCount = 0;
    if (!input_) input_ = platform::DirectInputManager::create();
    if (!input_) {
        platform::trace(platform::TraceLevel::Error, "Input", "the input devices could not be started");
        return 0;
    }
    setInputManager(input_.get());

    const ControlSettings stored = readControlSettings(settings_);
    manualPadConfig = stored.manualPadConfig;
    for (int n = 0; n < platform::MaxControllers; ++n) {
        const std::string& guid = stored.padGuids[static_cast<std::size_t>(n)];
        if (manualPadConfig) storedPadGuids[static_cast<std::size_t>(n)] = guid;
        input_->setExpectedGuid(n, guid);
    }
    menuSet_ = stored.menu;
    raceSet_ = stored.race;
    // A pad there from the start is configured as one plugged in later would be (with none,
    // the stored pads are kept for when they come).
    if (input_->hasController(0)) autoConfigure();
    setInputMode(0);

    padCount = std::min(input_->joystickCount(), static_cast<int>(PadSlots));
    const std::uint32_t attached = input_->attachedMask();
    firstPresentPad = -1;
    for (int slot = 0; slot < PadSlots; ++slot) {
        padPresent[static_cast<std::size_t>(slot)] = (attached >> slot) & 1u;
        if (firstPresentPad < 0 && padPresent[static_cast<std::size_t>(slot)]) firstPresentPad = slot;
        auto device = std::make_unique<XboxJoystickDevice>(*this, *input_, slot);
        device->bind(padJoystick[static_cast<std::size_t>(slot)]);
        pads_[static_cast<std::size_t>(slot)] = std::move(device);
    }
    return ControlInterface::init();
}

bool XboxControlInterface::saveMappings(platform::RegistrySettings& settings) const {
    ControlSettings controls;
    controls.manualPadConfig = manualPadConfig;
    controls.padGuids = storedPadGuids;
    controls.menu = menuSet_;
    controls.race = raceSet_;
    return writeControlSettings(controls, settings);
}

void XboxControlInterface::setInputMode(int mode) {
    inputMode_ = mode;
    if (input_) input_->setInputMode(mode, mode ? &raceSet_ : &menuSet_);
}

int XboxControlInterface::knownPadRow(int joystick) const {
    if (!input_ || !input_->hasController(joystick)) return UnknownPad;
    const std::string name = engine::lowerAscii(input_->joystickName(joystick));
    for (int row = 0; row < UnknownPad; ++row)
        if (name.find(KnownPadTable[static_cast<std::size_t>(row)].name) != std::string::npos) return row;
    // SDL gives every pad it knows the common layout, whose row is that of the pad it copies.
    return input_->hasStandardLayout(joystick) ? StandardLayoutPad : UnknownPad;
}

namespace {

// The rows number a pad's axes as their pads showed them, by kind (X, Y, Z, Rx, Ry, Rz and
// two sliders); a pad read raw numbers the axes it has in that order without gaps. So an
// axis's raw number is its rank among the axes the pad's row names, X and Y always there.
int rawInputOf(const KnownPad& pad, int code) {
    constexpr int LastAxisCode = 2 * platform::ControllerAxisCount;
    if (code < 1 || code > LastAxisCode) return code;
    std::array<bool, platform::ControllerAxisCount> named{true, true};
    for (const auto* codes : {&pad.race, &pad.menu})
        for (const std::uint16_t c : *codes)
            if (c >= 1 && c <= LastAxisCode) named[static_cast<std::size_t>((c - 1) / 2)] = true;
    const int axis = (code - 1) / 2;
    const int rank = static_cast<int>(std::count(named.begin(), named.begin() + axis, true));
    return platform::controllerAxisInput(rank, (code - 1) % 2 == 0);
}

} // namespace

std::int16_t XboxControlInterface::padCode(int joystick, int row, std::uint16_t code) const {
    // A pad SDL knows is read in the common layout: its own row's inputs are found there
    // through SDL's mapping of that pad. The common layout's own row is written for it.
    if (code == 0 || code == NoPadInput || row == StandardLayoutPad || row == UnknownPad ||
        !input_->hasStandardLayout(joystick))
        return static_cast<std::int16_t>(code);
    const int common =
        input_->commonInput(joystick, rawInputOf(KnownPadTable[static_cast<std::size_t>(row)], code));
    return common ? static_cast<std::int16_t>(common) : static_cast<std::int16_t>(NoPadInput);
}

void XboxControlInterface::applyKnownPadDefaults(int joystick, int kindBase, bool keepRaceSet) {
    const int row = knownPadRow(joystick);
    const KnownPad& pad = KnownPadTable[static_cast<std::size_t>(row)];
    const std::int32_t kind = kindBase + platform::BindingController;
    if (!keepRaceSet) {
        menuSet_.removeKind(kind);
        raceSet_.removeKind(kind);
    }
    for (int action = 0; action < ControlActionCount; ++action) {
        const ControlAction& entry = ControlActionTable[static_cast<std::size_t>(action)];
        menuSet_.set(entry.input, 1, kind,
                     padCode(joystick, row, pad.menu[static_cast<std::size_t>(action)]));
        if (!keepRaceSet)
            raceSet_.set(entry.input, 1, kind,
                         padCode(joystick, row, pad.race[static_cast<std::size_t>(action)]));
    }
}

void XboxControlInterface::autoConfigure() {
    if (!input_) return;
    bool changed = false;
    for (int n = 0; n < platform::MaxControllers; ++n)
        if (storedPadGuids[static_cast<std::size_t>(n)] != input_->joystickGuidString(n)) changed = true;
    autoConfigApplied = false;
    if (!manualPadConfig || changed) {
        manualPadConfig = false;
        autoConfigApplied = true;
        // Only the first joystick is configured.
        if (changed && input_->hasController(0)) applyKnownPadDefaults(0, 0, false);
    }
    for (int n = 0; n < platform::MaxControllers; ++n)
        storedPadGuids[static_cast<std::size_t>(n)] = input_->joystickGuidString(n);
}

void XboxControlInterface::resetPlayerDefaults(int player) {
    if (player != 0 || !input_) return;
    const ControlSettings defaults = readControlSettings(nullptr);
    for (const ControlAction& action : ControlActionTable) {
        for (int slot = 0; slot < 2; ++slot) {
            const platform::Binding menu = defaults.menu.get(action.input, slot);
            const platform::Binding race = defaults.race.get(action.input, slot);
            menuSet_.set(action.input, slot, menu.kind, menu.code);
            raceSet_.set(action.input, slot, race.kind, race.code);
        }
    }
    const std::string first = input_->joystickGuidString(0);
    for (std::string& guid : storedPadGuids)
        if (guid != first) guid.clear();
    rescanJoysticks(true);
}

void XboxControlInterface::rescanJoysticks(bool rescan) {
    if (!rescan || !input_) return;
    input_->createDevices(true);
    autoConfigure();
}

void XboxControlInterface::pollConnections() {
    if (!input_) return;
    // The devices are read once a step, here: the pads and binding capture read them after.
    input_->update();
    std::uint32_t attached = 0, removed = 0;
    input_->takeConnectionChanges(&attached, &removed);
    for (int slot = 0; slot < PadSlots; ++slot) {
        XboxJoystickDevice* device = xboxPad(slot);
        const std::uint32_t bit = 1u << padJoystick[static_cast<std::size_t>(slot)];
        if (!device) continue;
        if ((removed & bit) && device->unbind()) --padCount;
        if ((attached & bit) && !device->isBound() &&
            device->bind(padJoystick[static_cast<std::size_t>(slot)]))
            ++padCount;
    }
}

void XboxControlInterface::assignJoystick(int slot, int joystick) {
    if (slot < 0 || slot >= PadSlots || joystick < 0 || joystick >= platform::MaxControllers) return;
    const std::int32_t old = padJoystick[static_cast<std::size_t>(slot)];
    int other = -1;
    for (int s = 0; s < PadSlots; ++s)
        if (s != slot && padJoystick[static_cast<std::size_t>(s)] == joystick) other = s;
    padJoystick[static_cast<std::size_t>(slot)] = joystick;
    if (joystick < PadSlots) joystickPad[static_cast<std::size_t>(joystick)] = slot;
    if (other >= 0) {
        padJoystick[static_cast<std::size_t>(other)] = old;
        if (old < PadSlots) joystickPad[static_cast<std::size_t>(old)] = other;
    }
    for (int s : {slot, other}) {
        XboxJoystickDevice* device = s >= 0 ? xboxPad(s) : nullptr;
        if (device && device->unbind()) --padCount;
    }
    for (int s : {slot, other}) {
        XboxJoystickDevice* device = s >= 0 ? xboxPad(s) : nullptr;
        if (device && device->bind(padJoystick[static_cast<std::size_t>(s)])) ++padCount;
    }
}

} // namespace pc
