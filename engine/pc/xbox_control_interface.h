// The PC control interface: loads the player's key and controller bindings from the
// settings into the input layer's menu and race sets, creates the four pad devices and
// binds them to joysticks, follows joysticks coming and going, and configures a newly
// seen controller from the known-pad table.
#pragma once

#include "engine/pc/control_interface.h"
#include "platform/input/direct_input_manager.h"

#include <array>
#include <memory>
#include <string>

namespace platform {
class RegistrySettings;
}

namespace pc {

class XboxJoystickDevice;

class XboxControlInterface : public ControlInterface {
public:
    // settings: where the bindings are read; none gives the defaults.
    explicit XboxControlInterface(const platform::RegistrySettings* settings);
    ~XboxControlInterface() override;

    int init() override { return loadMappings(); }
    // 0 when the input devices cannot be started.
    int loadMappings();
    // Writes what the controls page writes: the automatic-configuration switch, the pad
    // identifiers and every action's race slots 0 and 1 and menu slot 1.
    bool saveMappings(platform::RegistrySettings& settings) const;

    void autoConfigure();
    // The known-pad row of the joystick goes to slot 1 of the menu set (and of the race
    // set, which otherwise loses every binding of the joystick's kind first). A pad SDL
    // reads in the common layout has its own row's inputs found there.
    void applyKnownPadDefaults(int joystick, int kindBase, bool keepRaceSet);
    // The row of the known-pad table for a joystick: the first row whose name is part of
    // the product name; else the common layout's row for a controller SDL knows.
    int knownPadRow(int joystick) const;
    void resetPlayerDefaults(int player);
    void rescanJoysticks(bool rescan);
    // Once a step, before update: reads the devices and rebinds pads whose joysticks came
    // or went.
    void pollConnections();
    // The pad takes the joystick; the pad that had it takes the pad's old one.
    void assignJoystick(int pad, int joystick);
    // 0: the menu set drives the pads, 1: the race set.
    void setInputMode(int mode);
    int inputMode() const { return inputMode_; }

    platform::DirectInputManager* inputManager() const { return input_.get(); }
    XboxJoystickDevice* xboxPad(int slot) const;
    const platform::BindingSet& menuSet() const { return menuSet_; }
    const platform::BindingSet& raceSet() const { return raceSet_; }
    platform::BindingSet& menuSet() { return menuSet_; }
    platform::BindingSet& raceSet() { return raceSet_; }

    std::int32_t firstPresentPad = 0;
    std::array<std::int32_t, PadSlots> padPresent{};
    bool manualPadConfig = false;
    bool autoConfigApplied = false;
    std::array<std::string, platform::MaxControllers> storedPadGuids;

private:
    // A code of a known-pad row as the joystick is read.
    std::int16_t padCode(int joystick, int row, std::uint16_t code) const;
    const platform::RegistrySettings* settings_;
    // Declared before the layer, which reads them until it goes.
    platform::BindingSet menuSet_;
    platform::BindingSet raceSet_;
    std::unique_ptr<platform::DirectInputManager> input_;
    int inputMode_ = 0;
};

} // namespace pc
