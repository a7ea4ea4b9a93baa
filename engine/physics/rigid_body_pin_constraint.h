// The joint of ragdolls and collections: pins a point of one rigid body to a point of a
// second (a ball joint) or to a world point, optionally limits the relative rotation per
// axis, and carries the joint-torque spring data that the rider applies. Solved by position
// projection: the pin error and the pin's relative velocity are removed in full, split by
// the bodies' effective masses at the pin.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/physics/particle_constraint.h"

namespace engine {

class PhysicsRigidBodyParticle;

class RigidBodyPinConstraint : public ParticleConstraint {
public:
    RigidBodyPinConstraint() : ParticleConstraint(ConstraintRigidBodyPin) {}

    void solve(float h, std::int32_t firstPass) override;
    // The positional solves: body A to the target point, and body A to body B.
    virtual void solveToWorldPoint();
    virtual void solveBodyToBody();

    // Pins are in each body's frame relative to its centre of gravity. Body A's inverse mass
    // and inertia are copied now; the two-body solve uses the copies.
    void attachBodies(PhysicsRigidBodyParticle* a, const Vec3& pinOnA, PhysicsRigidBodyParticle* b,
                      const Vec3& pinOnB);
    void attachToWorldPoint(PhysicsRigidBodyParticle* a, const Vec3& pinOnA, const Vec3& worldPoint);
    // The sources are read at every solve; either may be null.
    void attachToMovingPoint(PhysicsRigidBodyParticle* a, const Vec3& pinOnA, const Vec3* positionSource,
                             const Vec3* velocitySource);
    // Radians. A minimum above the maximum on any axis is refused: 0 is returned and nothing
    // changes (a pin starts unlimited, so a rejected first set never clamps). An unused axis
    // is unlimited.
    int setAngleLimits(const Vec3& minimum, const Vec3& maximum, std::int32_t useX, std::int32_t useY,
                       std::int32_t useZ);
    // damping_i = 2 sqrt(max(0, I_i spring_i)) ratio_i with I body B's inertia (A's without B).
    void setJointTorque(const Vec3& spring, const Vec3& dampingRatio, float maxAngle);

    float inverseMassA = 0.0f;
    Vec3 inverseInertiaA = ZeroPoint;
    Vec3 pinA = ZeroPoint;
    // On body B, or the world target point when there is no body B.
    Vec3 pinB = ZeroPoint;
    Vec3 targetPosition = ZeroPoint;
    Vec3 targetVelocity = ZeroPoint;
    const Vec3* targetPositionSource = nullptr;
    const Vec3* targetVelocitySource = nullptr;
    PhysicsRigidBodyParticle* bodyA = nullptr;
    PhysicsRigidBodyParticle* bodyB = nullptr;
    std::int32_t constrainAngles = 0;
    // Per axis the sine of half the limit angle, bounding the vector part of the relative
    // rotation. Unlimited until limits are accepted.
    Vec3 minLimit{-FltMax, -FltMax, -FltMax, 1.0f};
    Vec3 maxLimit{FltMax, FltMax, FltMax, 1.0f};
    // Per axis -1, 0 or +1: the limit the last solve clamped to; lastLimitHit keeps the last
    // nonzero value.
    Vec3 limitHit = ZeroPoint;
    Vec3 lastLimitHit = ZeroPoint;
    float correctionScale = 1.0f;
    float maxJointTorqueAngle = 0.0f;
    Vec3 jointTorqueSpring = ZeroPoint;
    Vec3 jointTorqueDampingRatio = ZeroPoint;
    Vec3 jointTorqueDamping = ZeroPoint;

private:
    // Clamps the relative rotation r (vector part in the reference frame) to the limits,
    // recording the hits; returns whether any axis was clamped.
    bool clampToLimits(Quaternion& r);
    void limitAnglesBodyToBody();
    void limitAnglesToInitialOrientation();
};

} // namespace engine
