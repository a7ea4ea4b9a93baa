// What the game's camera controller reads of the player's vehicle, offered by the vehicle
// under the interface name "QvCameraVehicleInterface": its follow-camera preset file, its
// wreck and reset state, and the node it sends its race events from.
#pragma once

#include "engine/core/actor.h"
#include "engine/core/virtual_network.h"

#include <cstdint>

namespace engine {

class QvCameraVehicleInterface : public ActorInterface {
public:
    static constexpr const char* Name = "QvCameraVehicleInterface";

    QvCameraVehicleInterface(std::uint32_t* ownerMask, std::uint32_t ownerValue)
        : ActorInterface(Name, ownerMask, ownerValue) {}

    // The vehicle's "FCamFileName": its follow-camera preset file below "Cam\", beginning "FC_".
    virtual const char* cameraPresetName() const = 0;
    // 0 while not wrecked; 13 the cannonball wreck.
    virtual std::int32_t wreckKind() const = 0;
    // When the wrecked rider is to be reset, and how long the wreck has lasted (seconds).
    virtual float resetTime() const = 0;
    virtual float wreckTime() const = 0;
    // Above 0 when the last reset placed the vehicle somewhere new.
    virtual float placementValue() const = 0;
    // The node that sends the vehicle's race events (message kind 8).
    virtual VNObject* messageNode() = 0;
    // The stunt's table number that a stunt-start event (kind 8, type 6) of this vehicle carries.
    virtual std::int32_t stuntTableNumber(const VNMessage& message) const = 0;
};

} // namespace engine
