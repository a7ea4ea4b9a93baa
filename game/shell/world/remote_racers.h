// The racers other machines drive: each follows the states its machine sends about ten times
// a race second. A racer is shown a little behind the race's own time, between the two states
// around that moment, so that a state late or lost between them does not make it jump; past
// its newest state it goes on along that state's velocity for a while, and then waits there.
#pragma once

#include "game/vehicles/qv_vehicle.h"

#include <array>
#include <cstddef>
#include <deque>

namespace game {

class RemoteRacers {
public:
    static constexpr int Slots = 6;
    // Two send intervals: a state may be lost and the racer still has one ahead of it.
    static constexpr float Delay = 0.2f;
    // Race seconds a racer is carried on past its newest state.
    static constexpr float LongestExtrapolation = 1.0f;
    // States kept of a racer: a second and a half of them at ten a second.
    static constexpr std::size_t Kept = 16;

    // A state of the racer of the slot at a race time; false (and nothing kept) for a slot out
    // of range, a value not finite, or a time not after the newest kept.
    bool add(int slot, float raceTime, const VehicleNetworkState& state);
    // Where the racer of the slot stands at the race time; false before its first state.
    bool stateAt(int slot, float raceTime, VehicleNetworkState& out) const;
    // The state of the slot shown at the race's own time (Delay behind it).
    bool shownAt(int slot, float raceTime, VehicleNetworkState& out) const {
        return stateAt(slot, raceTime - Delay, out);
    }
    // A new race: nothing heard yet.
    void clear();
    std::size_t heard(int slot) const;

private:
    struct Sample {
        float time;
        VehicleNetworkState state;
    };
    std::array<std::deque<Sample>, Slots> samples_{};
};

} // namespace game
