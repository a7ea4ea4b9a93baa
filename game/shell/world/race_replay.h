// The race again after its finish: while it runs, a packet a step holds every vehicle's place
// and motion and goes into a packet recorder; played back, each packet puts the vehicles
// where they were, while their own driving is overruled, until the next race gives them
// back their own state.
#pragma once

#include "engine/core/game_object.h"
#include "engine/race/network_module_packet_recorder.h"
#include "game/vehicles/qv_vehicle.h"

#include <cstdint>
#include <vector>

namespace game {

class RaceReplay : public engine::GameObject, public engine::PacketRecorderSession {
public:
    // The recording of a step holds this many vehicles at most.
    static constexpr std::size_t MaxVehicles = 16;
    // About four minutes of a full grid before the oldest steps are merged away.
    static constexpr std::uint32_t RecordBytes = 8u << 20;

    RaceReplay();
    ~RaceReplay() override;

    // The vehicles recorded, in the order of their packets; false when the recorder cannot
    // be made.
    bool init(const std::vector<QvVehicle*>& vehicles);
    engine::NetworkModulePacketRecorder* recorder() const { return recorder_; }

    // While recording, the vehicles' states as they stand go in; then the recorder steps
    // (and while playing back puts them where they were).
    int tick(float dt) override;
    // A packet is checked as one from the network would be: a replay may come from a save.
    void parsePacket(const std::uint8_t* data, std::int32_t length, std::int32_t connection) override;

    // The vehicles keep their state and are driven by the replay; and get it back.
    void begin();
    void end();
    bool replaying() const { return replaying_; }

    // A vehicle's state: its body's, or for one without a body its pose and speed.
    static VehicleNetworkState stateOf(QvVehicle& vehicle);
    // The vehicle put in that state.
    static void apply(QvVehicle& vehicle, const VehicleNetworkState& state);

    std::int32_t packetsRefused = 0;

private:
    struct Saved {
        VehicleNetworkState state;
        std::int32_t playerType = 0;
    };
    std::vector<QvVehicle*> vehicles_;
    std::vector<Saved> saved_;
    // The states last played: a step without a packet holds them.
    std::vector<VehicleNetworkState> played_;
    std::vector<std::uint8_t> packet_;
    engine::NetworkModulePacketRecorder* recorder_ = nullptr; // a child
    bool replaying_ = false;
};

} // namespace game
