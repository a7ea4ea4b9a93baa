#include "engine/physics/physics_rigid_body_particle.h"

#include "engine/physics/particle_math.h"

namespace engine {

namespace {

// The torque of a force (body frame) at a lever (body frame), scaled per component.
Vec3 scaledMoment(const Vec3& lever, const Vec3& force, const Vec3& scale) {
    Vec3 moment;
    cross3(moment, lever, force);
    multiplyComponents(moment, moment, scale);
    return moment;
}

} // namespace

Vec3 PhysicsRigidBodyParticle::bodyMomentAtWorldPoint(const Vec3& force, const Vec3& point,
                                                      const Vec3& scale) const {
    Vec3 lever, moment;
    sub3(lever, point, position);
    cross3(moment, lever, force);
    inverseRotateByQuaternion(moment, orientation, moment);
    multiplyComponents(moment, moment, scale);
    return moment;
}

void PhysicsRigidBodyParticle::reset() {
    PhysicsParticle::reset();
    previousOrientation = orientation = initialOrientation;
    angularVelocity = initialAngularVelocity;
    // The initial position is the body origin; the particle sits at the centre of gravity.
    Vec3 offset;
    rotateByQuaternion(offset, orientation, centerOfGravity);
    add3(position, initialPosition, offset);
    previousPosition = position;
    torque = lastTorque = angularAcceleration = peakAngularVelocityChange = angularVelocityChange = ZeroPoint;
}

void PhysicsRigidBodyParticle::endSubstep() {
    PhysicsParticle::endSubstep();
    detail::keepPeak(peakAngularVelocityChange, angularVelocityChange);
    lastTorque = torque;
    torque = ZeroPoint;
    angularVelocityChange = ZeroPoint;
}

void PhysicsRigidBodyParticle::stop() {
    PhysicsParticle::stop();
    angularVelocity = ZeroPoint;
    torque = ZeroPoint;
    angularVelocityChange = ZeroPoint;
}

void PhysicsRigidBodyParticle::integrate(float h) {
    PhysicsParticle::integrate(h);
    previousOrientation = orientation;
    if (inverseInertia.x == 0.0f && inverseInertia.y == 0.0f && inverseInertia.z == 0.0f &&
        inverseInertia.w == 1.0f)
        return;

    Vec3 alpha;
    multiplyComponents(alpha, torque, inverseInertia);
    if (!rotationAxisFree[0]) alpha.x = angularVelocity.x = 0.0f;
    if (!rotationAxisFree[1]) alpha.y = angularVelocity.y = 0.0f;
    if (!rotationAxisFree[2]) alpha.z = angularVelocity.z = 0.0f;
    detail::limitLength(alpha, maxAngularAcceleration);

    Quaternion rate, rateOfRate;
    quaternionRate(rate, orientation, angularVelocity);
    quaternionRateCorrected(rateOfRate, orientation, rate, alpha);
    Quaternion& q = orientation;
    q.x = q.x + h * rate.x + h * (h * (0.5f * rateOfRate.x));
    q.y = q.y + h * rate.y + h * (h * (0.5f * rateOfRate.y));
    q.z = q.z + h * rate.z + h * (h * (0.5f * rateOfRate.z));
    q.w = q.w + h * rate.w + h * (h * (0.5f * rateOfRate.w));
    normalizeVec4(q);

    angularVelocity.x = clampFloat(h * alpha.x + angularVelocity.x * angularRateDamping.x,
                                   -angularRateLimit[0], angularRateLimit[0]);
    angularVelocity.y = clampFloat(h * alpha.y + angularVelocity.y * angularRateDamping.y,
                                   -angularRateLimit[1], angularRateLimit[1]);
    angularVelocity.z = clampFloat(h * alpha.z + angularVelocity.z * angularRateDamping.z,
                                   -angularRateLimit[2], angularRateLimit[2]);
    angularAcceleration = alpha;
}

void PhysicsRigidBodyParticle::setInitialOrientation(const Quaternion& q, const Vec3& w) {
    initialOrientation = q;
    initialAngularVelocity = w;
}

void PhysicsRigidBodyParticle::setCenterOfGravity(const Vec3& c) {
    Vec3 shift, moved;
    sub3(shift, c, centerOfGravity);
    rotateByQuaternion(moved, orientation, shift);
    position += moved;
    previousPosition += moved;
    centerOfGravity = c;
}

void PhysicsRigidBodyParticle::setInertia(const Vec3& I) {
    inertia = Vec3{I.x, I.y, I.z, 1.0f};
    inverseInertia.x = I.x > 0.0f ? 1.0f / I.x : 0.0f;
    inverseInertia.y = I.y > 0.0f ? 1.0f / I.y : 0.0f;
    inverseInertia.z = I.z > 0.0f ? 1.0f / I.z : 0.0f;
}

void PhysicsRigidBodyParticle::setRotationAxesFree(std::int32_t x, std::int32_t y, std::int32_t z) {
    rotationAxisFree[0] = x;
    rotationAxisFree[1] = y;
    rotationAxisFree[2] = z;
}

void PhysicsRigidBodyParticle::setAngularRateLimits(const Vec3& limits) {
    angularRateLimit[0] = limits.x;
    angularRateLimit[1] = limits.y;
    angularRateLimit[2] = limits.z;
}

void PhysicsRigidBodyParticle::addBodyForceAtBodyPoint(const Vec3& force, const Vec3& point,
                                                       const Vec3& scale) {
    addTorque(scaledMoment(point, force, scale));
    addBodyForce(force);
}

void PhysicsRigidBodyParticle::addBodyForce(const Vec3& force) {
    Vec3 world;
    rotateByQuaternion(world, orientation, force);
    addForce(world);
}

void PhysicsRigidBodyParticle::addTorque(const Vec3& bodyTorque) {
    torque += bodyTorque;
    for (ParticleListener* listener : listeners_)
        listener->onTorque(*this, bodyTorque);
}

void PhysicsRigidBodyParticle::addForceAtWorldPoint(const Vec3& force, const Vec3& point, const Vec3& scale) {
    addTorque(bodyMomentAtWorldPoint(force, point, scale));
    addForce(force);
}

void PhysicsRigidBodyParticle::addWorldTorque(const Vec3& worldTorque) {
    Vec3 body;
    inverseRotateByQuaternion(body, orientation, worldTorque);
    addTorque(body);
}

void PhysicsRigidBodyParticle::addAngularVelocity(const Vec3& bodyChange) {
    angularVelocity += bodyChange;
    angularVelocityChange += bodyChange;
    for (ParticleListener* listener : listeners_)
        listener->onAngularVelocityChange(*this, bodyChange);
}

void PhysicsRigidBodyParticle::applyAngularImpulse(const Vec3& bodyImpulse) {
    Vec3 change;
    multiplyComponents(change, inverseInertia, bodyImpulse);
    addAngularVelocity(change);
}

void PhysicsRigidBodyParticle::applyBodyImpulseAtBodyPoint(const Vec3& impulse, const Vec3& point,
                                                           const Vec3& scale) {
    Vec3 world;
    rotateByQuaternion(world, orientation, impulse);
    applyImpulse(world);
    applyAngularImpulse(scaledMoment(point, impulse, scale));
}

void PhysicsRigidBodyParticle::applyImpulseAtWorldPoint(const Vec3& impulse, const Vec3& point,
                                                        const Vec3& scale) {
    const Vec3 moment = bodyMomentAtWorldPoint(impulse, point, scale);
    applyImpulse(impulse);
    applyAngularImpulse(moment);
}

} // namespace engine
