// A gate of a race: a course gate, a trigger, or the start, finish or third gate of a
// track path, with its place on the track path and the next gate of the list it is in.
#pragma once

#include "engine/race/track_position.h"
#include "engine/scene/gate_class.h"

namespace engine {

class TrackGateClass : public GateClass {
public:
    explicit TrackGateClass(bool active = true) : GateClass(active) {}
    ~TrackGateClass() override = default;

    // The next gate of the course or trigger list; null for the gates of a track path.
    TrackGateClass* next = nullptr;
    // Set by the track path for its own gates, by the race for its course gates.
    TrackPosition trackPosition;
};

} // namespace engine
