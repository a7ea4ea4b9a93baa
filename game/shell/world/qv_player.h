// A participant of the race: the player that hands its pad's input to the participant's
// vehicle (a local human), or that only stands for a vehicle its computer driver drives.
#pragma once

#include "engine/race/player.h"

#include <cstdint>

namespace game {

class QvActivity;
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

    // 1 local human (controls are read only then), 2 computer driver, 3 ghost, 4 remote; the
    // override when one is set.
    std::int32_t getEffectivePlayerType() const { return typeOverridden ? typeOverride : effectiveType_; }
    // The player type it was made with.
    std::int32_t basePlayerType() const { return effectiveType_; }
    // Its place among the race's participants (0 to 5).
    std::int32_t slot = 0;
    std::int32_t typeOverridden = 0;
    std::int32_t typeOverride = ComputerDriver;

    // The vehicle forgets its player and the player its vehicle; 1, also without one.
    std::int32_t leaveVehicle();
    // Joins the activity as its participant (once: the current one changes nothing); 0 when
    // the activity refuses it.
    std::int32_t enterActivity(QvActivity* activity);
    // Leaves it (null: nothing); 1.
    std::int32_t leaveActivity(QvActivity* activity);
    QvActivity* activity() const { return activity_; }

    // Per player slot, whether that player is in a stunt activity (types 5 and 6): the
    // vehicles read it.
    static constexpr int MaxSlots = 16;
    static bool inStuntActivity(std::int32_t slot);

private:
    std::int32_t effectiveType_;
    QvVehicle* vehicle_ = nullptr;   // not owned
    QvActivity* activity_ = nullptr; // the activity manager's
};

} // namespace game
