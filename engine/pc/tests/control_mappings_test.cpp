#include "engine/pc/tests/controls_fixture.h"

#include "engine/pc/control_settings.h"
#include "engine/pc/control_tables.h"

#include <array>
#include <string>

namespace pc {
namespace {

using namespace pc::testing;
using platform::Binding;
using platform::BindingController;
using platform::BindingKeyboard;
using platform::BindingNone;

constexpr int GasRow = 4;

// A pad SDL has no layout for: read as its own buttons and axes.
VirtualPad::Desc rawPad(const char* name, int axes = 4, int buttons = 12, Uint16 vendor = 0,
                        Uint16 product = 0) {
    VirtualPad::Desc desc;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.vendor = vendor;
    desc.product = product;
    desc.name = name;
    desc.axes = axes;
    desc.buttons = buttons;
    desc.hats = 1;
    return desc;
}

// SDL's own mapping for a USB pad, keyed to another identifier and name.
std::string sdlMappingFor(Uint16 vendor, Uint16 product, const std::string& guid, const char* name) {
    SDL_JoystickGUID usb{};
    usb.data[0] = 0x03; // bus: USB
    usb.data[4] = static_cast<Uint8>(vendor);
    usb.data[5] = static_cast<Uint8>(vendor >> 8);
    usb.data[8] = static_cast<Uint8>(product);
    usb.data[9] = static_cast<Uint8>(product >> 8);
    char* known = SDL_GameControllerMappingForGUID(usb);
    if (!known) return {};
    std::string mapping(known);
    SDL_free(known);
    const std::size_t fields = mapping.find(',', mapping.find(',') + 1);
    return guid + "," + name + mapping.substr(fields);
}

// The raw axis a mapping names for an element ("righty:a3" gives 3).
int mappedAxis(const std::string& mapping, const std::string& element) {
    const std::size_t at = mapping.find("," + element + ":a");
    return at == std::string::npos ? -1 : std::stoi(mapping.substr(at + element.size() + 3));
}

Binding binding(std::int32_t kind, std::int32_t code) {
    return {kind, code};
}

// Controls with one pad plugged in that SDL reads in its common layout, through the mapping
// SDL has for the USB pad of that make.
class MappedPad : public PadControls {
protected:
    void plugIn(const char* name, Uint16 vendor, Uint16 product, int axes, int buttons) {
        pads.clear();
        step();
        stand = &attach(rawPad(name, axes, buttons, vendor, product));
        mapping = sdlMappingFor(vendor, product, stand->guidText(), name);
        ASSERT_FALSE(mapping.empty()) << "SDL has no layout for the pad";
        ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
        step();
        controls->rescanJoysticks(true);
        ASSERT_TRUE(controls->inputManager()->hasStandardLayout(0));
    }
    VirtualPad* stand = nullptr;
    std::string mapping;
};

TEST_F(PadControls, AnEmptyRegistryGivesTheDefaultSets) {
    using namespace platform;
    const int raceKeys[19] = {KeyUp, KeyDown, KeyLeft,      KeyRight, KeySpace,   KeyZ, KeyLeftControl,
                              KeyX,  KeyC,    KeyLeftShift, KeyF,     KeyLeftAlt, KeyV, KeyBackspace,
                              KeyW,  KeyS,    KeyA,         KeyD,     KeyEscape};
    for (int row = 0; row < ControlActionCount; ++row) {
        const ControlAction& action = ControlActionTable[static_cast<std::size_t>(row)];
        SCOPED_TRACE(action.name);
        const Binding race = controls->raceSet().get(action.input, 0);
        EXPECT_EQ(race, row < 19 ? binding(BindingKeyboard, raceKeys[row]) : binding(BindingNone, -1));
        EXPECT_EQ(controls->raceSet().get(action.input, 1), (Binding{BindingNone, -1}));
        EXPECT_EQ(controls->menuSet().get(action.input, 0),
                  binding(bindingKindOf(action.menuKey), bindingCodeOf(action.menuKey)));
        EXPECT_EQ(controls->menuSet().get(action.input, 1), (Binding{BindingNone, -1}));
    }
    EXPECT_EQ(controls->menuSet().get(28, 0), binding(BindingKeyboard, -1)); // reset rider: no menu key
    EXPECT_FALSE(controls->manualPadConfig);
    EXPECT_EQ(controls->inputMode(), 0);
    EXPECT_EQ(controls->padCount, 1); // the keyboard's pad
    EXPECT_TRUE(controls->xboxPad(0)->isBound());
    EXPECT_FALSE(controls->xboxPad(1)->isBound());
    EXPECT_EQ(controls->firstPresentPad, 0);
}

// A pad already plugged in when the game starts is configured as one plugged in while it
// runs: the common layout's row binds its D-pad to the menu's moves and A to accept, in the
// menu set, and its pedals in the race set. A pad the settings configured by hand, and
// still there, keeps the hand-made bindings.
TEST_F(PadControls, APadPluggedInBeforeTheStartGetsItsLayoutsBindings) {
    const auto startWithPad = [&] {
        pads.clear();
        controls.reset();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        attach();
        controls = std::make_unique<XboxControlInterface>(settings.get());
        ASSERT_EQ(controls->init(), 1);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        ASSERT_TRUE(controls->inputManager()->hasStandardLayout(0));
    };
    startWithPad();
    // The menu's rows: up, down, right, left, then accept (the gas row).
    constexpr std::pair<int, int> menuRows[] = {{19, platform::ControllerHatUp},
                                                {20, platform::ControllerHatDown},
                                                {21, platform::ControllerHatRight},
                                                {22, platform::ControllerHatLeft},
                                                {4, platform::ControllerButton1}};
    for (const auto& [row, input] : menuRows)
        EXPECT_EQ(controls->menuSet().get(ControlActionTable[std::size_t(row)].input, 1),
                  binding(BindingController, input))
            << ControlActionTable[std::size_t(row)].name;
    EXPECT_EQ(controls->raceSet().get(ControlActionTable[4].input, 1),
              binding(BindingController, platform::ControllerButton1));
    EXPECT_TRUE(controls->autoConfigApplied);
    // Bound by hand and saved with the pad's identifier, the next start keeps it.
    controls->manualPadConfig = true;
    controls->menuSet().set(ControlActionTable[20].input, 1, BindingController,
                            platform::ControllerButton1 + 3);
    ASSERT_TRUE(controls->saveMappings(*settings));
    startWithPad();
    EXPECT_EQ(controls->menuSet().get(ControlActionTable[20].input, 1),
              binding(BindingController, platform::ControllerButton1 + 3));
    EXPECT_FALSE(controls->autoConfigApplied);
}

TEST_F(PadControls, StoredValuesReplaceTheDefaultsAndOtherTypesCountAsMissing) {
    const std::string player = "Settings\\Controls\\Player1\\";
    ASSERT_TRUE(settings->writeValues({{player + "GAS1", false, 0x1001C, {}},
                                       {player + "BRAKE2", true, 0, "0x1002E"},
                                       {"Settings\\AutoConfigInput", false, 0, {}},
                                       {"Settings\\Controls\\Gamepads\\PadID3", true, 0, "not a guid"}}));
    auto machine = platform::RegistrySettings::atFiles(folder.file("machine.reg"), folder.file("none.reg"));
    ASSERT_TRUE(machine.writeInt(player + "gas3", 0x30016));
    ASSERT_TRUE(load());
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 0),
              binding(BindingKeyboard, platform::KeyEnter));
    EXPECT_EQ(controls->raceSet().get(6, 1), (Binding{BindingNone, -1}));
    EXPECT_EQ(controls->menuSet().get(platform::VirtualButtonA, 1), binding(BindingController, 22));
    EXPECT_TRUE(controls->manualPadConfig);
    EXPECT_EQ(controls->storedPadGuids[2], "not a guid");
    EXPECT_EQ(controls->storedPadGuids[0], "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(controls->inputManager()->expectedGuid(2), "");
}

// An empty pad identifier is written back as all zeros, so it must read as all zeros too;
// one longer than an identifier is none, not its first 36 characters.
TEST_F(PadControls, AnEmptyOrOverlongPadIdentifierReadsAsNoPad) {
    ASSERT_TRUE(settings->writeValues(
        {{"Settings\\Controls\\Gamepads\\PadID2", true, 0, ""},
         {"Settings\\Controls\\Gamepads\\PadID3", true, 0, "0300006D-0400-0018-C200-000000000000-EXTRA"}}));
    const ControlSettings read = readControlSettings(settings.get());
    EXPECT_EQ(read.padGuids[1], "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(read.padGuids[2], "00000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(settings->writeInt("Settings\\AutoConfigInput", 0));
    ASSERT_TRUE(load());
    EXPECT_EQ(controls->inputManager()->expectedGuid(2), "");
    EXPECT_EQ(controls->storedPadGuids[2], "00000000-0000-0000-0000-000000000000");
    auto copy = platform::RegistrySettings::atFiles(folder.file("copy.reg"), folder.file("none.reg"));
    ASSERT_TRUE(writeControlSettings(read, copy));
    EXPECT_EQ(readControlSettings(&copy), read);
}

TEST_F(PadControls, ReservedKeysAreTheFixedActionsDefaults) {
    EXPECT_TRUE(isReservedKey(platform::KeyEscape));
    EXPECT_FALSE(isReservedKey(platform::KeySpace));
    EXPECT_FALSE(isReservedKey(platform::KeyUp));
}

TEST_F(PadControls, MappingsSurviveASaveAndARestart) {
    attach(rawPad("Logitech Dual Action"));
    step();
    controls->rescanJoysticks(true);
    ASSERT_TRUE(controls->autoConfigApplied);
    controls->raceSet().set(platform::VirtualButtonA, 0, BindingKeyboard, platform::KeyEnter);
    controls->menuSet().set(platform::VirtualReset, 1, BindingController, 30);
    controls->manualPadConfig = true;
    ASSERT_TRUE(controls->saveMappings(*settings));
    const platform::BindingSet race = controls->raceSet();
    const platform::BindingSet menu = controls->menuSet();
    const auto guids = controls->storedPadGuids;

    ASSERT_TRUE(load());
    EXPECT_EQ(controls->raceSet(), race);
    EXPECT_EQ(controls->menuSet(), menu);
    EXPECT_TRUE(controls->manualPadConfig);
    EXPECT_EQ(controls->storedPadGuids, guids);
    EXPECT_EQ(controls->inputManager()->expectedGuid(0), guids[0]);
}

TEST_F(MappedPad, PadsSdlKnowsUseTheCommonLayoutAndPlayOnTheirOwnControls) {
    struct Case {
        const char* name;
        Uint16 vendor, product;
        int axes, buttons;
        int ownRow;
    };
    const Case cases[] = {
        {"Logitech RumblePad 2", 0x046d, 0xc218, 4, 12, 0},
        {"Logitech Cordless RumblePad 2", 0x046d, 0xc219, 4, 12, 2},
        {"Logitech Dual Action", 0x046d, 0xc216, 4, 12, 5},
        {"Xbox 360 Controller", 0x045e, 0x028e, 6, 11, 8},
    };
    controls->setInputMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(plugIn(c.name, c.vendor, c.product, c.axes, c.buttons));
        EXPECT_EQ(controls->knownPadRow(0), c.ownRow);

        // The button the pad's own row names for GAS is the one SDL reads as A.
        const int ownGas = KnownPadTable[static_cast<std::size_t>(c.ownRow)].race[GasRow];
        stand->button(ownGas - platform::ControllerButton1, true);
        step();
        EXPECT_EQ(control(0, 0).state, 1);
        EXPECT_EQ(controls->inputManager()->joystickInput(0, platform::ControllerButton1), 1.0f);
        stand->button(ownGas - platform::ControllerButton1, false);

        // The right stick moves the camera, wherever the pad has it.
        const int rightY = mappedAxis(mapping, "righty");
        ASSERT_GE(rightY, 0);
        stand->axis(rightY, -32768);
        step();
        EXPECT_LT(pad(0).axis(5), 0.01f);
        EXPECT_NEAR(pad(0).axis(1), 0.5f, 0.01f);
        stand->axis(rightY, 0);
    }
}

// A known pad read in the common layout keeps its own row: each of its inputs is found
// through SDL's mapping of the pad, so its start button still resets the rider and moves the
// menu's camera right, where the common layout's row has nothing and the back button.
TEST_F(MappedPad, APadSdlKnowsKeepsItsOwnRowReadThroughSdlsMapping) {
    struct Case {
        const char* name;
        Uint16 vendor, product;
        std::int16_t pause; // its own row's code
    };
    const Case cases[] = {
        {"Logitech RumblePad 2", 0x046d, 0xc218, -1},
        {"Logitech Cordless RumblePad 2", 0x046d, 0xc219, 0},
        {"Logitech Dual Action", 0x046d, 0xc216, 0},
    };
    constexpr std::int16_t N = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(plugIn(c.name, c.vendor, c.product, 4, 12));
        controls->applyKnownPadDefaults(0, 0, false);

        // Start is the common pad's button 8 (code 28), back its button 7; the triggers
        // share axis Z, the right stick is on Rx and Ry.
        const std::array<std::int16_t, ControlActionCount> race = {
            4, 3, 2, 1, 21, 22, 23, 24, 25, 26, 27, 5, 6, 28, 10, 9, 8, 7, c.pause, 0, 0, 0, 0};
        const std::array<std::int16_t, ControlActionCount> menu = {N, N, N, N, 21, 22, 23, 24, N,  N,  N, N,
                                                                   N, N, N, N, N,  28, N,  20, 19, 17, 18};
        for (int row = 0; row < ControlActionCount; ++row) {
            const int input = ControlActionTable[static_cast<std::size_t>(row)].input;
            EXPECT_EQ(controls->raceSet().get(input, 1), binding(BindingController, race[row]))
                << "race row " << row;
            EXPECT_EQ(controls->menuSet().get(input, 1), binding(BindingController, menu[row]))
                << "menu row " << row;
        }

        // The pad's own start button, wherever SDL finds it.
        const std::size_t at = mapping.find(",start:b");
        ASSERT_NE(at, std::string::npos);
        const int start = std::stoi(mapping.substr(at + 8));
        controls->setInputMode(1);
        stand->button(start, true);
        step();
        EXPECT_EQ(control(0, XboxJoystickDevice::ResetControl).state, 1);
        controls->setInputMode(0);
        step();
        EXPECT_GT(pad(0).axis(2), 0.99f);
        stand->button(start, false);
        step();
    }
}

TEST_F(PadControls, OtherPadsUseTheRowTheirNameMatches) {
    struct Case {
        const char* name;
        int row;
    };
    const Case cases[] = {
        {"Logitech RumblePad 2 USB", 0},
        {"Logitech WingMan Gamepad Extreme", 1},
        {"Logitech Cordless RumblePad 2", 2},
        {"WingMan Precision USB", 3},
        {"Microsoft SideWinder Game Pad USB version 1.0", 4},
        {"Logitech Dual Action USB", 5},
        {"Logitech WingMan Cordless Gamepad", 6},
        {"Logitech WingMan RumblePad", 7},
        {"Controller (XBOX 360 For Windows)", 8},
        {"Generic USB Joystick", UnknownPad},
    };
    for (const Case& c : cases) {
        pads.clear();
        step();
        attach(rawPad(c.name));
        step();
        EXPECT_EQ(controls->knownPadRow(0), c.row) << c.name;
    }
    EXPECT_EQ(controls->knownPadRow(3), UnknownPad);

    // Its button 2 is GAS in both sets.
    pads.clear();
    step();
    VirtualPad& dual = attach(rawPad("Logitech Dual Action USB"));
    step();
    controls->applyKnownPadDefaults(0, 0, false);
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 1), binding(BindingController, 22));
    EXPECT_EQ(controls->menuSet().get(platform::VirtualButtonA, 1), binding(BindingController, 22));
    EXPECT_EQ(controls->raceSet().get(platform::VirtualPadUp, 1), binding(BindingController, 0));
    EXPECT_EQ(controls->raceSet().get(12, 1), binding(BindingController, 0)); // pause: the empty input
    EXPECT_EQ(controls->raceSet().get(28, 1), binding(BindingController, 30));
    for (int mode : {0, 1}) {
        controls->setInputMode(mode);
        dual.button(1, true);
        step();
        EXPECT_EQ(control(0, 0).state, 1) << "mode " << mode;
        dual.button(1, false);
        step();
        EXPECT_EQ(control(0, 0).state, 0);
    }

    // Keeping the race set leaves its bindings of that kind alone.
    controls->raceSet().set(platform::VirtualButtonA, 2, BindingController, 27);
    controls->applyKnownPadDefaults(0, 0, true);
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 2), binding(BindingController, 27));
    controls->applyKnownPadDefaults(0, 0, false);
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 2), (Binding{BindingNone, -1}));
}

TEST_F(PadControls, ManualConfigurationHoldsUntilTheJoysticksChange) {
    attach(rawPad("Logitech Dual Action"));
    step();
    controls->rescanJoysticks(true);
    controls->raceSet().set(platform::VirtualButtonA, 1, BindingController, 30);
    controls->manualPadConfig = true;
    ASSERT_TRUE(controls->saveMappings(*settings));

    ASSERT_TRUE(load());
    attach(rawPad("Logitech Dual Action"));
    step();
    controls->rescanJoysticks(true);
    EXPECT_FALSE(controls->autoConfigApplied);
    EXPECT_TRUE(controls->manualPadConfig);
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 1), binding(BindingController, 30));

    attach(rawPad("Another Pad"));
    step();
    controls->rescanJoysticks(true);
    EXPECT_TRUE(controls->autoConfigApplied);
    EXPECT_FALSE(controls->manualPadConfig);
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 1), binding(BindingController, 22));
    EXPECT_EQ(controls->storedPadGuids[1], controls->inputManager()->joystickGuidString(1));
}

TEST_F(PadControls, ResetPlayerDefaultsRestoresTheKeysAndConfiguresTheFirstPad) {
    attach(rawPad("Logitech Dual Action"));
    step();
    controls->raceSet().set(platform::VirtualButtonA, 0, BindingKeyboard, platform::KeyEnter);
    controls->resetPlayerDefaults(0);
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 0),
              binding(BindingKeyboard, platform::KeySpace));
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 1), binding(BindingController, 22));
    EXPECT_TRUE(controls->autoConfigApplied);
}

TEST_F(PadControls, TwoPadsKeepTheirNumbersAndMappingsWhenUnpluggedAndBack) {
    VirtualPad::Desc first, second;
    first.name = "First Pad";
    second.name = "Second Pad";
    VirtualPad* a = &attach(first);
    VirtualPad* b = &attach(second);
    step();
    EXPECT_EQ(controls->padCount, 2);
    // The first joystick has its pad defaults; the second's GAS is bound by hand.
    controls->applyKnownPadDefaults(0, 0, false);
    controls->raceSet().set(platform::VirtualButtonA, 2, BindingController + 1, platform::ControllerButton1);
    controls->setInputMode(1);
    const platform::BindingSet bindings = controls->raceSet();

    auto pressA = [&](VirtualPad* pad) {
        pad->button(SDL_CONTROLLER_BUTTON_A, true);
        step();
        std::array<int, 2> down = {control(0, 0).state, control(1, 0).state};
        pad->button(SDL_CONTROLLER_BUTTON_A, false);
        step();
        return down;
    };
    EXPECT_EQ(pressA(b), (std::array<int, 2>{0, 1}));

    a->detach();
    step();
    EXPECT_FALSE(controls->inputManager()->hasController(0));
    EXPECT_TRUE(pad(0).isBound()); // the keyboard's pad stays
    EXPECT_EQ(pressA(b), (std::array<int, 2>{0, 1}));
    EXPECT_EQ(controls->padCount, 2);

    a = &attach(first);
    step();
    EXPECT_STREQ(controls->inputManager()->joystickName(0), "First Pad");
    EXPECT_EQ(pressA(a), (std::array<int, 2>{1, 0}));

    b->detach();
    step();
    EXPECT_FALSE(pad(1).isBound());
    EXPECT_EQ(controls->padCount, 1);
    b = &attach(second);
    step();
    EXPECT_TRUE(pad(1).isBound());
    EXPECT_EQ(controls->padCount, 2);
    EXPECT_EQ(pressA(b), (std::array<int, 2>{0, 1}));
    EXPECT_EQ(controls->raceSet(), bindings);
}

TEST_F(PadControls, AssigningAJoystickSwapsItWithThePadThatHadIt) {
    VirtualPad::Desc desc;
    desc.name = "Swapped Pad";
    VirtualPad& first = attach();
    VirtualPad& second = attach(desc);
    step();
    controls->applyKnownPadDefaults(0, 0, false);
    controls->raceSet().set(platform::VirtualButtonA, 2, BindingController + 1, platform::ControllerButton1);
    controls->setInputMode(1);
    controls->assignJoystick(0, 1);
    EXPECT_EQ(controls->padJoystick[0], 1);
    EXPECT_EQ(controls->padJoystick[1], 0);
    EXPECT_EQ(controls->joystickPad[1], 0);
    EXPECT_EQ(controls->joystickPad[0], 1);
    EXPECT_EQ(controls->padCount, 2);
    second.button(SDL_CONTROLLER_BUTTON_A, true);
    step();
    EXPECT_EQ(control(0, 0).state, 1);
    EXPECT_EQ(control(1, 0).state, 0);
    second.button(SDL_CONTROLLER_BUTTON_A, false);
    first.button(SDL_CONTROLLER_BUTTON_A, true);
    step();
    EXPECT_EQ(control(0, 0).state, 0);
    EXPECT_EQ(control(1, 0).state, 1);
    controls->assignJoystick(4, 0); // no such pad: nothing
    EXPECT_EQ(controls->padJoystick[0], 1);
}

TEST_F(PadControls, TheMenuAndTheRaceSetsGiveKeysTheirOwnMeanings) {
    struct Case {
        int mode;
        SDL_Scancode key;
        int control; // -1: none of the buttons
        int axis;    // the stick axis pushed to 0, -1: none
    };
    const Case cases[] = {
        {0, SDL_SCANCODE_W, -1, 1},      // shift weight forward: left stick up
        {1, SDL_SCANCODE_W, -1, 5},      // move camera up: right stick up
        {0, SDL_SCANCODE_SPACE, 12, -1}, // pause: start
        {1, SDL_SCANCODE_SPACE, 0, -1},  // gas: A
        {0, SDL_SCANCODE_RETURN, 0, -1}, // gas: A
        {1, SDL_SCANCODE_RETURN, -1, -1}, {1, SDL_SCANCODE_BACKSPACE, XboxJoystickDevice::ResetControl, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " key " << SDL_GetScancodeName(c.key));
        controls->setInputMode(c.mode);
        pushKey(c.key, true);
        step();
        for (int index = 0; index < XboxJoystickDevice::ControlCount; ++index)
            EXPECT_EQ(control(0, index).state, index == c.control ? 1 : 0) << index;
        for (int axis : {1, 5})
            EXPECT_NEAR(pad(0).axis(axis), axis == c.axis ? 0.0f : 0.5f, 0.001f) << axis;
        pushKey(c.key, false);
        step();
    }
}

TEST_F(PadControls, BindingCaptureQueuesEachNewInputOnce) {
    VirtualPad& stand = attach();
    step();
    ControlInterface::bindingCapture = true;
    auto captured = [&](std::int32_t kind, std::int32_t code) {
        int n = 0;
        for (int i = 0; i < controls->eventCount(); ++i)
            if (controls->event(i).kind == kind && controls->event(i).code == code &&
                controls->event(i).subKind == -1 && controls->event(i).pad == 0)
                ++n;
        return n;
    };
    pushKey(SDL_SCANCODE_X, true);
    stand.button(SDL_CONTROLLER_BUTTON_B, true);
    step();
    EXPECT_EQ(captured(engine::InputKindKeyboard, platform::KeyX), 1);
    EXPECT_EQ(captured(engine::InputKindController, platform::ControllerButton1 + 1), 1);
    step();
    EXPECT_EQ(captured(engine::InputKindKeyboard, platform::KeyX), 0); // held: not again
    EXPECT_EQ(captured(engine::InputKindController, platform::ControllerButton1 + 1), 0);

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    step();
    EXPECT_EQ(captured(engine::InputKindMouse, platform::MouseButton1), 1);
    step();
    EXPECT_EQ(captured(engine::InputKindMouse, platform::MouseButton1), 1); // a held button, each step

    ControlInterface::bindingCapture = false;
    click.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&click);
    pushKey(SDL_SCANCODE_Z, true);
    step();
    EXPECT_EQ(captured(engine::InputKindKeyboard, platform::KeyZ), 0);
}

} // namespace
} // namespace pc
