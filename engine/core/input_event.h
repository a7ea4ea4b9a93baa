// What the key passes of the object tree carry: one queued input and the state of the
// control it came from.
#pragma once

#include <cstdint>

namespace engine {

// Input kinds of an event and of the binding queries.
enum InputKind : std::int32_t {
    InputKindMouse = 1,
    InputKindController = 2,
    InputKindKeyboard = 16,
};

struct InputEvent {
    std::int32_t code = 0;
    std::int32_t kind = 0;
    std::int32_t subKind = -1; // -1 when none
    std::int32_t pad = 0;
    std::int32_t state = 0; // 1 pressed, 0 released
    std::int32_t extra = 255;
};

// One control of a pad: down or up, how far, and how long it has been so.
struct ControlState {
    std::int32_t state = 0; // 1 down
    float value = 0;        // 0..1
    std::int32_t releasedMs = 0;
    std::int32_t heldMs = 0;
    std::int32_t previousReleasedMs = 0;
    std::int32_t previousHeldMs = 0;
};

} // namespace engine
