// What the effects that a vehicle raises (dust, spray) read of it: per wheel the values of its
// tire where it meets the ground, the vehicle's model, and a few values of the vehicle; the
// vehicle types bind them (bindParticleInputs) and answer node lookups by name.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {
class VelmiranObject;
}

namespace game {

class VehicleParticlesInterface {
public:
    static constexpr int MaxWheels = 4;

    // The values of one wheel's tire; not owned, null until bound.
    struct Wheel {
        const std::int32_t* inContact = nullptr;
        const engine::Vec3* contactPoint = nullptr;
        const engine::Vec3* contactNormal = nullptr;
        const float* compression = nullptr;
        const std::uint8_t* surface = nullptr;
        const float* slipRatio = nullptr;
        const float* slipAngle = nullptr;
        const float* spin = nullptr;
        const engine::Vec3* contactVelocity = nullptr;
    };

    VehicleParticlesInterface() = default;
    VehicleParticlesInterface(const VehicleParticlesInterface&) = delete;
    VehicleParticlesInterface& operator=(const VehicleParticlesInterface&) = delete;
    virtual ~VehicleParticlesInterface() = default;

    // A node of the vehicle's model by name, or null.
    virtual engine::VelmiranObject* findModelNode(const char* /*name*/) { return nullptr; }

    Wheel wheels[MaxWheels];
    int wheelCount = 0;
    engine::VelmiranObject* model = nullptr;
    const std::int32_t* collisionFlag = nullptr;
    const float* throttle = nullptr;
    const float* speed = nullptr;
    const std::int32_t* wreckState = nullptr;
};

} // namespace game
