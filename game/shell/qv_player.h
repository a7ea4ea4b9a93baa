// A participant of the race: the player that hands its pad's input to the participant's
// vehicle (a local human), or that only stands for a vehicle its computer driver drives.
#pragma once

#include "engine/race/player.h"

#include <cstdint>

namespace game {

class QvVehicle;

class QvPlayer : public engine::Player {
public:
    // Effective player types.
    static constexpr std::int32_t LocalHuman = 1;
    static constexpr std::int32_t ComputerDriver = 2;
    static constexpr std::int32_t Ghost = 3;
    static constexpr std::int32_t Remote = 4;

    explicit QvPlayer(std::int32_t effectiveType = LocalHuman, bool active = true);
    ~QvPlayer() override;

    // The vehicle's actor becomes a listener and a receiver of this player, the receivers are
    // wired to each other, and the vehicle knows its player.
    void bindVehicle(QvVehicle* vehicle);
    QvVehicle* vehicle() const { return vehicle_; }

    // 1 local human (controls are read only then), 2 computer driver, 3 ghost, 4 remote.
    std::int32_t getEffectivePlayerType() const { return effectiveType_; }
    // Its place among the race's participants (0 to 5).
    std::int32_t slot = 0;

private:
    std::int32_t effectiveType_;
    QvVehicle* vehicle_ = nullptr; // not owned
};

} // namespace game
