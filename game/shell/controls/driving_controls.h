// The controls of a race: the keyboard's driving keys, which the race set takes where the
// settings keep no key of their own (arrows or W, A, S, D to steer, accelerate and brake, Space
// the hand brake, Q and E to lean, Z and X the triggers (the aircraft's rudder and pedals), P to
// pause, C to change the camera, B to look back, V for the thrill camera, the keypad to move the
// camera), and the pad
// buttons of a controller preset, which bind the 80 game actions to the pad's buttons.
#pragma once

#include <cstdint>

namespace platform {
class BindingSet;
class RegistrySettings;
} // namespace platform
namespace pc {
class ControlInterface;
}

namespace game {

// A key of the driving set: the virtual input of the pad it moves and its two keys (scan codes;
// 0 for none).
struct DrivingKey {
    int input;
    std::uint16_t first;
    std::uint16_t second;
};

inline constexpr DrivingKey DrivingKeys[] = {
    {4, 0xC8, 0x11},  // gas: Up, W
    {6, 0xD0, 0x1F},  // brake: Down, S
    {18, 0xCB, 0x1E}, // steer left: Left, A
    {19, 0xCD, 0x20}, // steer right: Right, D
    {5, 0x39, 0},     // hand brake: Space
    {16, 0x10, 0},    // lean forward: Q
    {17, 0x12, 0},    // lean back: E
    {10, 0x2C, 0},    // the aircraft's left trigger (biplane rudder left, helicopter pedal), the clutch: Z
    {11, 0x2D, 0},    // the aircraft's right trigger (the other rudder or pedal): X
    {12, 0x01, 0x19}, // pause: Esc (which ends the game first), P
    {13, 0x2E, 0x21}, // change camera: C, F
    {9, 0x30, 0},     // look back: B
    {8, 0x2F, 0},     // thrill camera: V
    {20, 0x48, 0},    // camera up: keypad 8
    {21, 0x50, 0},    // camera down: keypad 2
    {22, 0x4B, 0},    // camera left: keypad 4
    {23, 0x4D, 0},    // camera right: keypad 6
};

// The driving keys into the race set, for each action whose slots the settings do not keep.
// An input that another driving key takes is first let go of the keys it had by default.
void applyDrivingKeys(platform::BindingSet& race, const platform::RegistrySettings* settings);

// The buttons of controller preset 0 to 5 (a preset above 5 only the shared ones) for the
// player of pad, and the bindings every player shares.
void applyControllerPreset(pc::ControlInterface& controls, int pad, int preset);

} // namespace game
