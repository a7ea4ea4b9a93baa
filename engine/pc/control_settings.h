// The control settings as the settings file keeps them: the switch for automatic pad
// configuration, the identifiers of the pads last seen, and per action the bindings of
// race slots 0 and 1 and menu slot 1 (menu slot 0 is fixed).
#pragma once

#include "platform/input/direct_input_manager.h"

#include <array>
#include <string>

namespace platform {
class RegistrySettings;
}

namespace pc {

struct ControlAction;

// Where the settings keep a binding of an action: which 1 and 2 the race slots, 3 the menu's
// second; only player 1's are kept.
std::string actionPath(const ControlAction& action, int which);

struct ControlSettings {
    bool manualPadConfig = false;
    std::array<std::string, platform::MaxControllers> padGuids; // at most 36 characters each
    platform::BindingSet menu;
    platform::BindingSet race;

    bool operator==(const ControlSettings&) const = default;
};

// Missing values, and values of another type, give the defaults; none gives them all.
ControlSettings readControlSettings(const platform::RegistrySettings* settings);
// Empty pad identifiers are written as all zeros. False when the file cannot be written.
bool writeControlSettings(const ControlSettings& controls, platform::RegistrySettings& settings);

} // namespace pc
