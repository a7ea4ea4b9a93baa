// The point mass of the particle system: accumulates forces and velocity changes during a
// sub-step, integrates with a constant acceleration, and can be locked per axis and limited
// in speed and acceleration. Units are feet, seconds and slugs.
#pragma once

#include "engine/core/math/vec3.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

class PhysicsParticle;

// Told of every force, torque and velocity change added to a particle; the default does nothing.
class ParticleListener {
public:
    virtual ~ParticleListener() = default;
    virtual void onForce(PhysicsParticle& /*particle*/, const Vec3& /*force*/) {}
    virtual void onTorque(PhysicsParticle& /*particle*/, const Vec3& /*torque*/) {}
    virtual void onVelocityChange(PhysicsParticle& /*particle*/, const Vec3& /*change*/) {}
    virtual void onAngularVelocityChange(PhysicsParticle& /*particle*/, const Vec3& /*change*/) {}
};

class PhysicsParticle {
public:
    PhysicsParticle() = default;
    virtual ~PhysicsParticle() = default;
    PhysicsParticle(const PhysicsParticle&) = delete;
    PhysicsParticle& operator=(const PhysicsParticle&) = delete;

    virtual void setEnabled(std::int32_t e) { enabled = e; }
    virtual void setInitialPosition(const Vec3& p) { initialPosition = p; }
    virtual void setInitialVelocity(const Vec3& v) { initialVelocity = v; }
    // A mass that is not positive (or not finite) would give an infinite or negative inverse
    // mass: it is refused and 0 returned.
    virtual int setMass(float m);
    virtual void setRadius(float r);
    virtual void setVelocityDamping(const Vec3& d) { velocityDamping = d; }
    virtual void setAxesFree(std::int32_t x, std::int32_t y, std::int32_t z);
    // FltMax means no limit.
    virtual void setMaxSpeed(float s) { maxSpeed = s; }
    virtual void setMaxAcceleration(float a) { maxAcceleration = a; }
    // Listeners are not owned. addListener returns 0 when the listener is already there.
    virtual int addListener(ParticleListener* listener);
    virtual int removeListener(ParticleListener* listener);

    // Back to the initial position and velocity with every accumulator cleared.
    virtual void reset();
    // Records the velocity-change peak, keeps the force as lastForce and clears the accumulators.
    virtual void endSubstep();
    virtual void stop();

    virtual void addForce(const Vec3& f);
    virtual void addVelocity(const Vec3& dv);
    virtual void applyImpulse(const Vec3& impulse);
    virtual void integrate(float h);

    std::int32_t enabled = 1;
    std::int32_t axisFree[3] = {1, 1, 1};
    std::int32_t rigid = 0;
    // Slot in the owning system's particle array, -1 outside a system.
    std::int32_t index = -1;
    float mass = 1.0f;
    // Exactly 0: the particle never moves.
    float inverseMass = 1.0f;
    float radius = 0.0f;
    Vec3 velocityDamping = OneVector;
    Vec3 initialPosition = ZeroPoint;
    Vec3 initialVelocity = ZeroPoint;
    Vec3 previousPosition = ZeroPoint;
    Vec3 position = ZeroPoint;
    Vec3 velocity = ZeroPoint;
    Vec3 lastForce = ZeroPoint;
    Vec3 force = ZeroPoint;
    Vec3 acceleration = ZeroPoint;
    // Per axis the signed sub-step velocity-change total of largest magnitude since the reset.
    Vec3 peakVelocityChange = ZeroPoint;
    Vec3 velocityChange = ZeroPoint;
    float maxSpeed = FltMax;
    float maxAcceleration = FltMax;

protected:
    std::vector<ParticleListener*> listeners_;
};

namespace detail {
// Per axis, a change of larger magnitude replaces the signed peak.
inline void keepPeak(Vec3& peak, const Vec3& change) {
    if (std::fabs(change.x) > std::fabs(peak.x)) peak.x = change.x;
    if (std::fabs(change.y) > std::fabs(peak.y)) peak.y = change.y;
    if (std::fabs(change.z) > std::fabs(peak.z)) peak.z = change.z;
}
// Scales v down to the limit when it is longer; FltMax skips the test.
inline void limitLength(Vec3& v, float limit) {
    if (limit == FltMax) return;
    if (length3(v) > limit) {
        normalize3(v, v);
        v *= limit;
    }
}
} // namespace detail

} // namespace engine
