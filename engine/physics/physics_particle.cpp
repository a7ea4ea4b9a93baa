#include "engine/physics/physics_particle.h"

#include <algorithm>
#include <cmath>

namespace engine {

int PhysicsParticle::setMass(float m) {
    if (!(m > 0.0f) || !std::isfinite(m)) return 0;
    mass = m;
    inverseMass = 1.0f / m;
    return 1;
}

void PhysicsParticle::setRadius(float r) {
    radius = std::fabs(r);
}

void PhysicsParticle::setAxesFree(std::int32_t x, std::int32_t y, std::int32_t z) {
    axisFree[0] = x;
    axisFree[1] = y;
    axisFree[2] = z;
}

int PhysicsParticle::addListener(ParticleListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return 0;
    listeners_.push_back(listener);
    return 1;
}

int PhysicsParticle::removeListener(ParticleListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return 0;
    *it = listeners_.back();
    listeners_.pop_back();
    return 1;
}

void PhysicsParticle::reset() {
    previousPosition = position = initialPosition;
    velocity = initialVelocity;
    force = lastForce = acceleration = peakVelocityChange = velocityChange = ZeroPoint;
}

void PhysicsParticle::endSubstep() {
    detail::keepPeak(peakVelocityChange, velocityChange);
    lastForce = force;
    force = ZeroPoint;
    velocityChange = ZeroPoint;
}

void PhysicsParticle::stop() {
    velocity = ZeroPoint;
    force = ZeroPoint;
}

void PhysicsParticle::addForce(const Vec3& f) {
    force += f;
    for (ParticleListener* listener : listeners_)
        listener->onForce(*this, f);
}

void PhysicsParticle::addVelocity(const Vec3& dv) {
    velocity += dv;
    velocityChange += dv;
    for (ParticleListener* listener : listeners_)
        listener->onVelocityChange(*this, dv);
}

void PhysicsParticle::applyImpulse(const Vec3& impulse) {
    Vec3 dv;
    scale3(dv, impulse, inverseMass);
    addVelocity(dv);
}

void PhysicsParticle::integrate(float h) {
    previousPosition = position;
    if (inverseMass == 0.0f) return;

    Vec3 a;
    scale3(a, force, inverseMass);
    if (!axisFree[0]) a.x = velocity.x = 0.0f;
    if (!axisFree[1]) a.y = velocity.y = 0.0f;
    if (!axisFree[2]) a.z = velocity.z = 0.0f;
    detail::limitLength(a, maxAcceleration);

    // Constant acceleration over the sub-step, from the velocity it started with.
    position.x = 0.5f * a.x * h * h + (h * velocity.x + position.x);
    position.y = 0.5f * a.y * h * h + (h * velocity.y + position.y);
    position.z = 0.5f * a.z * h * h + (h * velocity.z + position.z);

    velocity.x = h * a.x + velocity.x * velocityDamping.x;
    velocity.y = h * a.y + velocity.y * velocityDamping.y;
    velocity.z = h * a.z + velocity.z * velocityDamping.z;
    detail::limitLength(velocity, maxSpeed);

    acceleration = a;
}

} // namespace engine
