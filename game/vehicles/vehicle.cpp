#include "game/vehicles/vehicle.h"

#include "engine/core/math/math_random.h"
#include "engine/physics/physics_rigid_body_particle.h"

namespace game {

Vehicle::Vehicle(bool active) : engine::PhysicsObject(active) {
    // A vehicle never goes to rest: its driver may move it at any time.
    flags &= static_cast<std::uint8_t>(~(FlagRegisterRestListener | FlagRestListener));
}

Vehicle::~Vehicle() = default;

void Vehicle::preProcess(float dt) {
    engine::PhysicsObject::preProcess(dt);
}

void Vehicle::applyForces(float h) {
    engine::PhysicsObject::applyForces(h);
}

void Vehicle::postProcess(float dt) {
    lastStep = dt;
    engine::PhysicsObject::postProcess(dt);
}

int Vehicle::impactAbove(float limit) const {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !(lastStep > 0.0f)) return 0;
    // Impulses show in the velocity change, spring contacts in the acceleration.
    const float impact =
        engine::maxFloat(engine::length3(b->peakVelocityChange) / lastStep, engine::length3(b->acceleration));
    return impact > limit ? 1 : 0;
}

int Vehicle::checkLaunch() {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!launchArmed || !b || !impactAbove(LaunchImpact)) return 0;
    b->addVelocity(engine::Vec3{0, launchSpeed, 0, 0});
    const auto spin = [this] { return (engine::randomFloat() * 2.0f - 1.0f) * launchSpin; };
    b->angularVelocity = engine::Vec3{spin(), spin(), spin(), 0};
    launchArmed = 0;
    return 1;
}

} // namespace game
