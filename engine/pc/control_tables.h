// The 23 player actions the control settings name, with their virtual inputs and
// default keys, and the known pads with the inputs their layouts put on each action.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// A binding as the settings store it: (kind << 16) | (code & 0xFFFF); the code reads back
// as a signed 16-bit number, so 0xFFFF is -1.
constexpr std::uint32_t bindingValue(std::int32_t kind, std::int32_t code) {
    return static_cast<std::uint32_t>(kind) << 16 | (static_cast<std::uint32_t>(code) & 0xFFFFu);
}
constexpr std::int32_t bindingKindOf(std::uint32_t value) {
    return static_cast<std::int32_t>(value >> 16);
}
constexpr std::int32_t bindingCodeOf(std::uint32_t value) {
    return static_cast<std::int16_t>(value & 0xFFFFu);
}

inline constexpr std::uint32_t NoBinding = 0x0000FFFFu;

struct ControlAction {
    const char* name; // display name and settings value stem
    std::int32_t input;
    std::int32_t opposite; // the input of the opposite direction, 0 when none
    std::uint32_t menuKey; // fixed slot 0 of the menu set
    std::uint32_t menuSecondDefault;
    bool menuFixed;
    std::uint32_t raceFirstDefault;
    std::uint32_t raceSecondDefault;
    bool raceFixed;
};

inline constexpr int ControlActionCount = 23;

namespace detail {
constexpr ControlAction action(const char* name, std::int32_t input, std::int32_t opposite,
                               std::uint32_t menuKey, std::uint32_t raceKey, bool fixed = false) {
    return {name, input, opposite, menuKey, NoBinding, fixed, raceKey, NoBinding, fixed};
}
} // namespace detail

inline constexpr std::array<ControlAction, ControlActionCount> ControlActionTable = {{
    detail::action("SHIFT WEIGHT FORWARD", 16, 17, 0x10011, 0x100C8),
    detail::action("SHIFT WEIGHT BACK", 17, 16, 0x1001F, 0x100D0),
    detail::action("STEER/LEAN LEFT", 18, 19, 0x1001E, 0x100CB),
    detail::action("STEER/LEAN RIGHT", 19, 18, 0x10020, 0x100CD),
    detail::action("GAS", 4, 0, 0x1001C, 0x10039),
    detail::action("E-BRAKE/STUNT", 5, 0, 0x10001, 0x1002C),
    detail::action("BRAKE", 6, 0, 0x1002E, 0x1001D),
    detail::action("STUNT", 7, 0, 0x1002D, 0x1002D),
    detail::action("CLUTCH", 10, 0, 0x100C9, 0x1002E),
    detail::action("STUNT MODIFIER", 11, 0, 0x100D1, 0x1002A),
    detail::action("CHANGE CAMERA", 13, 0, 0x10021, 0x10021),
    detail::action("LOOK BACK", 9, 0, 0x10038, 0x10038),
    detail::action("THRILL CAM", 8, 0, 0x1002F, 0x1002F),
    detail::action("RESET RIDER", 28, 0, 0x1FFFF, 0x1000E),
    detail::action("MOVE CAMERA UP", 20, 21, 0x10048, 0x10011),
    detail::action("MOVE CAMERA DOWN", 21, 20, 0x10050, 0x1001F),
    detail::action("MOVE CAMERA LEFT", 22, 23, 0x1004B, 0x1001E),
    detail::action("MOVE CAMERA RIGHT", 23, 22, 0x1004D, 0x10020),
    detail::action("PAUSE GAME", 12, 0, 0x10039, 0x10001, true),
    detail::action("NAVIGATE MENU UP", 24, 25, 0x100C8, NoBinding),
    detail::action("NAVIGATE MENU DOWN", 25, 24, 0x100D0, NoBinding),
    detail::action("NAVIGATE MENU RIGHT", 27, 26, 0x100CD, NoBinding),
    detail::action("NAVIGATE MENU LEFT", 26, 27, 0x100CB, NoBinding),
}};

// A known pad: matched as a part of the lower-cased product name; per action row the
// controller input of slot 1 of the race and the menu set (65535: nothing bound, 0: the
// empty input).
struct KnownPad {
    const char* name;
    std::array<std::uint16_t, ControlActionCount> race;
    std::array<std::uint16_t, ControlActionCount> menu;
};

inline constexpr int KnownPadCount = 10;
// The row of the pad whose numbering the common layout SDL gives every pad it knows copies:
// a pad SDL knows that matches no other row takes it.
inline constexpr int StandardLayoutPad = 8;
// A row's code that binds nothing.
inline constexpr std::uint16_t NoPadInput = 65535;
// The row used when no name matches.
inline constexpr int UnknownPad = 9;

namespace detail {
inline constexpr std::uint16_t N = 65535;
constexpr std::array<std::uint16_t, ControlActionCount>
with(std::array<std::uint16_t, ControlActionCount> codes, int row, std::uint16_t code) {
    codes[static_cast<std::size_t>(row)] = code;
    return codes;
}
inline constexpr std::array<std::uint16_t, ControlActionCount> RumblepadRace = {
    4, 3, 2, 1, 22, 23, 21, 24, 25, 26, 29, 27, 28, 30, 12, 11, 6, 5, N, 0, 0, 0, 0};
inline constexpr std::array<std::uint16_t, ControlActionCount> RumblepadMenu = {
    N, N, N, N, 22, 23, 21, 24, N, N, N, N, N, N, N, N, N, 30, N, 20, 19, 17, 18};
inline constexpr std::array<std::uint16_t, ControlActionCount> NoneBound = {
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N};
} // namespace detail

inline constexpr std::array<KnownPad, KnownPadCount> KnownPadTable = {{
    {"logitech rumblepad 2", detail::RumblepadRace, detail::RumblepadMenu},
    {"logitech wingman gamepad extreme",
     {4,         3,         2,         1,         21,        22,        24,        25,
      27,        28,        30,        26,        23,        detail::N, detail::N, detail::N,
      detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N},
     {detail::N, detail::N, detail::N, detail::N, 21,        22,        24,        25,
      detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, 30,        detail::N, 4,         3,         2,         1}},
    {"logitech cordless rumblepad 2", detail::with(detail::RumblepadRace, 18, 0), detail::RumblepadMenu},
    {"wingman precision",
     {4,         3,         2,         1,         21,        22,        23,        24,
      25,        26,        detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, detail::N, detail::N, detail::N, 0,         0,         0},
     {detail::N, detail::N, detail::N, detail::N, 21,        22,        23,        24,
      detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, detail::N, detail::N, 4,         3,         2,         1}},
    {"sidewinder game pad",
     {4,  3,         2,         1,         21,        22,        24,        25,        27, 28, 29, 26,
      23, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, 0,  0,  0},
     {detail::N, detail::N, detail::N, detail::N, 21,        22,        24,        25,
      detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, 29,        detail::N, 4,         3,         2,         1}},
    {"logitech dual action", detail::with(detail::RumblepadRace, 18, 0), detail::RumblepadMenu},
    {"logitech wingman cordless gamepad",
     {detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, detail::N, detail::N, 0,         0,         0,         0},
     {detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, detail::N, detail::N, 0,         0,         0,         0}},
    {"wingman rumblepad",
     {4, 3, 2, 1, 21, 22, 24, 25, 27, 28, 29, 23, 26, detail::N, 14, 13, 12, 11, detail::N, 0, 0, 0, 0},
     {detail::N, detail::N, detail::N, detail::N, 21,        22,        24,        25,
      detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, detail::N, detail::N, 20,        19,        18,        17}},
    {"xbox 360",
     {4, 3, 2, 1, 21, 22, 23, 24, 25, 26, 27, 5, 6, detail::N, 10, 9, 8, 7, 0, 0, 0, 0, 0},
     {detail::N, detail::N, detail::N, detail::N, 21,        22,        23,        24,
      detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N, detail::N,
      detail::N, 27,        detail::N, 20,        19,        17,        18}},
    {"", detail::NoneBound, detail::NoneBound},
}};

// True when a fixed race action has the key (scan code) as its default: the controls
// page binds no other action to it.
bool isReservedKey(std::int32_t code);

} // namespace pc
