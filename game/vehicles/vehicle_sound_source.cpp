#include "game/vehicles/vehicle_sound_source.h"

#include "engine/physics/physics_rigid_body_particle.h"
#include "game/vehicles/qv_vehicle.h"

namespace game {

const engine::Vec3* VehicleSoundSource::soundPosition() const {
    return &vehicle_.worldPosition;
}

const engine::Vec3* VehicleSoundSource::soundVelocity() const {
    engine::PhysicsRigidBodyParticle* b = vehicle_.body();
    return b ? &b->velocity : &vehicle_.groundVelocity;
}

const std::int32_t* VehicleSoundSource::soundWreckState() const {
    return &vehicle_.crashState;
}

const engine::Vec3* VehicleSoundSource::soundBodyJolt() const {
    engine::PhysicsRigidBodyParticle* b = vehicle_.body();
    return b ? &b->peakVelocityChange : nullptr;
}

bool VehicleSoundSource::jolted() const {
    const engine::PhysicsRigidBodyParticle* b = vehicle_.body();
    return b && engine::lengthSquared3(b->peakVelocityChange) > 0.0f;
}

} // namespace game
