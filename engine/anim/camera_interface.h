// The record a vehicle or a rider keeps up to date for the cameras that follow it, exposed
// under the interface name "CameraInterface". The owner writes it every step while an actor
// is subscribed; cameras only read it.
#pragma once

#include "engine/core/actor.h"
#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class CameraInterface : public ActorInterface {
public:
    // Kinds of owner.
    static constexpr std::int32_t KindVehicle = 0;
    static constexpr std::int32_t KindRider = 1;
    // Every capability bit: what vehicles give. Riders give 1.
    static constexpr std::uint32_t AllCapabilities = 0xFFFFFFFFu;

    CameraInterface(std::uint32_t* ownerMask, std::uint32_t ownerValue, std::uint32_t capabilityMask,
                    std::int32_t ownerKind)
        : ActorInterface("CameraInterface", ownerMask, ownerValue), capabilities(capabilityMask),
          kind(ownerKind) {}

    Vec3 position{0, 0, 0, 1};
    Vec3 cameraOffset{0, 3.0f, -3.0f, 0}; // vehicles: (0, 3, -3)
    Vec3 forward{0, 0, 1, 0};
    Vec3 up{0, 1, 0, 0};
    Vec3 velocity;
    Vec3 localVelocity;
    Vec3 angularVelocity;
    // Recorded at the first step in the air.
    Vec3 takeoffPosition;
    Vec3 takeoffVelocity;
    std::int32_t airborne = 0;
    float speed = 0.0f; // feet per second, never negative
    float referenceSpeed = 1.0f;
    // Vehicles: how far the body reaches from position (0: not known).
    float reach = 0.0f;
    std::uint32_t capabilities;
    std::int32_t kind;
};

} // namespace engine
