// The racers a LAN game's machines tell each other: each machine sends the state of the racer
// it owns ten times a second as a replicated object of the session, and takes the others'
// states only from the machine that owns their slot.
#pragma once

#include "net/session/network_object.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace net {

class NetworkSession;

inline constexpr int RacerSlots = 6;
// slot (1), lap (1), race time (4), position (3 x 4), speed (4), orientation (4 x 4),
// velocity (3 x 4).
inline constexpr std::size_t RacerStateSize = 50;
// Farther than any track reaches: a position beyond it is damage, not a racer.
inline constexpr float RacerReach = 1.0e6f;

struct RacerState {
    std::uint8_t slot = 0;
    std::uint8_t lap = 0;
    float raceTime = 0.0f;
    float position[3] = {};
    float speed = 0.0f;
    // A unit quaternion (x, y, z, w) of the body's frame.
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float velocity[3] = {};
};

// False when the state cannot be sent as it stands (a slot out of range, a value not finite
// or out of reach, an orientation far from unit length).
bool writeRacerState(const RacerState& state, std::uint8_t (&out)[RacerStateSize]);
// Exactly RacerStateSize bytes of a slot in range with finite values in reach and an
// orientation near unit length (made unit), else false.
bool readRacerState(const std::uint8_t* data, std::size_t length, RacerState& state);

class RacerReplication : public NetworkObject {
public:
    static constexpr float SendInterval = 0.1f;
    static constexpr std::int32_t StateKey = 0x100;

    // Registers with the session, which gives it its message type.
    explicit RacerReplication(NetworkSession& session);
    ~RacerReplication() override;
    RacerReplication(const RacerReplication&) = delete;
    RacerReplication& operator=(const RacerReplication&) = delete;
    bool registered() const { return registered_; }

    // The state of the racer this machine owns, as it stands; false: nothing to tell yet.
    std::function<bool(RacerState&)> localRacer;
    // The slot the machine of a connection owns (-1: none): a state is taken only of it.
    std::function<int(int connection)> slotOf;
    // Each state taken, with the connection it came from.
    std::function<void(const RacerState&, int connection)> heard;

    void send(std::int32_t value) override;
    int receive(NetworkSession* session, const std::uint8_t* payload, std::size_t length,
                bool highBit) override;

    std::array<RacerState, RacerSlots> last{};
    std::array<std::uint32_t, RacerSlots> heardCount{};
    std::uint64_t sent = 0, refused = 0;

private:
    NetworkSession& session_;
    bool registered_ = false;
};

} // namespace net
