// A rigid body on top of the point mass: the particle's position is the centre of gravity;
// the body adds an orientation (body to world), a diagonal inertia, body-frame torques and
// angular velocity, integrated with a second-order quaternion step.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/physics/physics_particle.h"

namespace engine {

inline constexpr Quaternion IdentityQuaternion{0.0f, 0.0f, 0.0f, 1.0f};

class PhysicsRigidBodyParticle : public PhysicsParticle {
public:
    PhysicsRigidBodyParticle() { rigid = 1; }

    void reset() override;
    void endSubstep() override;
    void stop() override;
    void integrate(float h) override;

    void setInitialOrientation(const Quaternion& q, const Vec3& angularVelocity);
    // Moves the centre of gravity within the body; the body origin stays where it was.
    void setCenterOfGravity(const Vec3& c);
    // A component that is not positive gives inverse inertia 0: no rotation about that axis.
    void setInertia(const Vec3& I);
    void setRotationAxesFree(std::int32_t x, std::int32_t y, std::int32_t z);
    void setAngularRateDamping(const Vec3& d) { angularRateDamping = d; }
    void setAngularRateLimits(const Vec3& limits);
    void setMaxAngularAcceleration(float a) { maxAngularAcceleration = a; }

    // Forces and torques. "Body" vectors are in body coordinates; scale multiplies the
    // torque that a force off the centre of gravity makes, per component.
    void addBodyForceAtBodyPoint(const Vec3& force, const Vec3& point, const Vec3& scale);
    void addBodyForce(const Vec3& force);
    void addTorque(const Vec3& bodyTorque);
    void addForceAtWorldPoint(const Vec3& force, const Vec3& point, const Vec3& scale);
    void addWorldForce(const Vec3& force) { addForce(force); }
    void addWorldTorque(const Vec3& torque);
    void addAngularVelocity(const Vec3& bodyChange);
    void applyAngularImpulse(const Vec3& bodyImpulse);
    void applyBodyImpulseAtBodyPoint(const Vec3& impulse, const Vec3& point, const Vec3& scale);
    void applyImpulseAtWorldPoint(const Vec3& impulse, const Vec3& point, const Vec3& scale);

    // (point - position) x force in body coordinates, scaled per component.
    Vec3 bodyMomentAtWorldPoint(const Vec3& force, const Vec3& point, const Vec3& scale) const;

    std::int32_t rotationAxisFree[3] = {1, 1, 1};
    Vec3 inertia = OneVector;
    Vec3 inverseInertia = OneVector;
    Vec3 angularRateDamping = OneVector;
    Vec3 initialAngularVelocity = ZeroPoint;
    Quaternion previousOrientation = IdentityQuaternion;
    Quaternion initialOrientation = IdentityQuaternion;
    Quaternion orientation = IdentityQuaternion;
    // Body coordinates, relative to the body origin.
    Vec3 centerOfGravity = ZeroPoint;
    Vec3 torque = ZeroPoint;
    Vec3 lastTorque = ZeroPoint;
    // Body frame, radians per second.
    Vec3 angularVelocity = ZeroPoint;
    Vec3 angularAcceleration = ZeroPoint;
    Vec3 peakAngularVelocityChange = ZeroPoint;
    Vec3 angularVelocityChange = ZeroPoint;
    float angularRateLimit[3] = {FltMax, FltMax, FltMax};
    float maxAngularAcceleration = FltMax;
};

} // namespace engine
