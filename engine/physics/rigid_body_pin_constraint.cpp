#include "engine/physics/rigid_body_pin_constraint.h"

#include "engine/physics/particle_math.h"
#include "engine/physics/physics_rigid_body_particle.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float jointDamping(float inertia, float spring, float ratio) {
    return 2.0f * std::sqrt(std::max(0.0f, inertia * spring)) * ratio;
}

// The relative rotation q qRef* expressed in the reference frame, r = qRef* q, taken the
// short way round.
void relativeRotation(Quaternion& r, const Quaternion& q, const Quaternion& qRef) {
    conjugateMultiply(r, qRef, q);
    if (r.w < 0.0f) negateVec4(r);
}

// The rotation left over once the relative rotation is brought to the clamped r: the world
// relative rotation q qRef* against the clamped one in world axes, qRef r qRef*, which is
// e = q r* qRef*.
void excessRotation(Quaternion& e, Quaternion& r, const Quaternion& q, const Quaternion& qRef) {
    r.w = safeSqrt(1.0f - r.x * r.x - r.y * r.y - r.z * r.z);
    Quaternion t;
    multiplyByConjugate(t, q, r);
    multiplyByConjugate(e, t, qRef);
}

// J = -err / k along err's direction, or zero when there is no error or no effective mass.
Vec3 pinImpulse(const Vec3& err, const LeverFrame& a, const LeverFrame* b) {
    Vec3 n = ZeroPoint;
    normalize3(n, err);
    float k = a.inverseMassAlong(n);
    if (b) k += b->inverseMassAlong(n);
    if (!(std::fabs(k) > MinEffectiveInverseMass)) return ZeroPoint;
    Vec3 J;
    scale3(J, err, -1.0f / k);
    return J;
}

// World velocity of the body's point at the frame's lever.
Vec3 pointVelocity(const PhysicsRigidBodyParticle& body, const LeverFrame& f) {
    Vec3 spin, v;
    cross3(spin, body.angularVelocity, f.l);
    add3(v, body.velocity, f.toWorld(spin));
    return v;
}

Vec3 pointPosition(const PhysicsRigidBodyParticle& body, const LeverFrame& f) {
    Vec3 p;
    add3(p, body.position, f.toWorld(f.l));
    return p;
}

} // namespace

void RigidBodyPinConstraint::attachBodies(PhysicsRigidBodyParticle* a, const Vec3& pinOnA,
                                          PhysicsRigidBodyParticle* b, const Vec3& pinOnB) {
    pinA = pinOnA;
    pinB = pinOnB;
    bodyA = a;
    bodyB = b;
    if (a) {
        inverseMassA = a->inverseMass;
        inverseInertiaA = a->inverseInertia;
    }
}

void RigidBodyPinConstraint::attachToWorldPoint(PhysicsRigidBodyParticle* a, const Vec3& pinOnA,
                                                const Vec3& worldPoint) {
    attachBodies(a, pinOnA, nullptr, worldPoint);
}

void RigidBodyPinConstraint::attachToMovingPoint(PhysicsRigidBodyParticle* a, const Vec3& pinOnA,
                                                 const Vec3* positionSource, const Vec3* velocitySource) {
    attachBodies(a, pinOnA, nullptr, pinB);
    targetPositionSource = positionSource;
    targetVelocitySource = velocitySource;
}

int RigidBodyPinConstraint::setAngleLimits(const Vec3& minimum, const Vec3& maximum, std::int32_t useX,
                                           std::int32_t useY, std::int32_t useZ) {
    // A rejected set changes nothing; the limits a pin is made with leave every axis free.
    if (minimum.x > maximum.x || minimum.y > maximum.y || minimum.z > maximum.z) {
        return 0;
    }
    constrainAngles = 1;
    const auto limit = [](std::int32_t use, float angle, float unlimited) {
        return use ? fastSin(0.5f * angle) : unlimited;
    };
    minLimit = Vec3{limit(useX, minimum.x, -FltMax), limit(useY, minimum.y, -FltMax),
                    limit(useZ, minimum.z, -FltMax), 1.0f};
    maxLimit = Vec3{limit(useX, maximum.x, FltMax), limit(useY, maximum.y, FltMax),
                    limit(useZ, maximum.z, FltMax), 1.0f};
    return 1;
}

void RigidBodyPinConstraint::setJointTorque(const Vec3& spring, const Vec3& dampingRatio, float maxAngle) {
    jointTorqueSpring = spring;
    jointTorqueDampingRatio = dampingRatio;
    maxJointTorqueAngle = maxAngle;
    const PhysicsRigidBodyParticle* body = bodyB ? bodyB : bodyA;
    const Vec3 I = body ? body->inertia : ZeroPoint;
    jointTorqueDamping =
        Vec3{jointDamping(I.x, spring.x, dampingRatio.x), jointDamping(I.y, spring.y, dampingRatio.y),
             jointDamping(I.z, spring.z, dampingRatio.z), 1.0f};
}

bool RigidBodyPinConstraint::clampToLimits(Quaternion& r) {
    bool clamped = false;
    float* component[3] = {&r.x, &r.y, &r.z};
    const float lo[3] = {minLimit.x, minLimit.y, minLimit.z};
    const float hi[3] = {maxLimit.x, maxLimit.y, maxLimit.z};
    float* hit[3] = {&limitHit.x, &limitHit.y, &limitHit.z};
    float* lastHit[3] = {&lastLimitHit.x, &lastLimitHit.y, &lastLimitHit.z};
    for (int i = 0; i < 3; ++i) {
        float side = 0.0f;
        if (*component[i] > hi[i]) {
            *component[i] = hi[i];
            side = 1.0f;
        } else if (*component[i] < lo[i]) {
            *component[i] = lo[i];
            side = -1.0f;
        }
        if (side != 0.0f) {
            *hit[i] = *lastHit[i] = side;
            clamped = true;
        }
    }
    return clamped;
}

void RigidBodyPinConstraint::solve(float /*h*/, std::int32_t /*firstPass*/) {
    if (!enabled || !bodyA) return;
    if (bodyB && bodyA->enabled && bodyB->enabled) {
        limitHit = ZeroPoint;
        if (constrainAngles) limitAnglesBodyToBody();
        solveBodyToBody();
        return;
    }
    if (!bodyA->enabled) return;
    limitHit = ZeroPoint;
    if (constrainAngles) limitAnglesToInitialOrientation();
    if (targetPositionSource) {
        targetPosition = *targetPositionSource;
        if (targetVelocitySource) targetVelocity = *targetVelocitySource;
    } else {
        targetPosition = pinB;
    }
    solveToWorldPoint();
}

void RigidBodyPinConstraint::limitAnglesBodyToBody() {
    PhysicsRigidBodyParticle& A = *bodyA;
    PhysicsRigidBodyParticle& B = *bodyB;
    Quaternion r;
    relativeRotation(r, B.orientation, A.orientation);
    if (!clampToLimits(r)) return;
    Quaternion e;
    excessRotation(e, r, B.orientation, A.orientation);

    // The excess is shared out by the bodies' rotational freedom; two bodies that cannot
    // turn share nothing.
    const float sizeA = length3(A.inverseInertia);
    const float sizeB = length3(B.inverseInertia);
    const float sum = sizeA + sizeB;
    if (!(sum > 0.0f)) return;
    const float a = sizeA / sum;
    const float b = sizeB / sum;

    if (std::fabs(e.w) < 1.0f) {
        const float alpha = acosClamped(e.w);
        const float sinAlpha = std::sin(alpha);
        if (sinAlpha != 0.0f) {
            const float s = 1.0f / sinAlpha;
            float sa, ca, sb, cb;
            fastSinCos(a * alpha, sa, ca);
            fastSinCos(b * alpha, sb, cb);
            const Quaternion eA{sa * s * e.x, sa * s * e.y, sa * s * e.z, ca};
            const Quaternion eB{sb * s * e.x, sb * s * e.y, sb * s * e.z, cb};
            multiplyQuaternion(A.orientation, eA, A.orientation);
            conjugateMultiply(B.orientation, eB, B.orientation);
        }
    }

    // A's angular velocity in B's frame; the relative part that drives further past a limit
    // (or any part on a locked axis) is taken out.
    // The turn from A's frame to B's: qB* qA.
    Quaternion aToB;
    conjugateMultiply(aToB, B.orientation, A.orientation);
    Vec3 wA, rel;
    rotateByQuaternion(wA, aToB, A.angularVelocity);
    sub3(rel, B.angularVelocity, wA);
    const auto keep = [](float hit, float v, float lo, float hi) {
        return (hit > 0.0f && v > 0.0f) || (hit < 0.0f && v < 0.0f) || std::fabs(lo - hi) < 0.001f;
    };
    if (!keep(limitHit.x, rel.x, minLimit.x, maxLimit.x)) rel.x = 0.0f;
    if (!keep(limitHit.y, rel.y, minLimit.y, maxLimit.y)) rel.y = 0.0f;
    if (!keep(limitHit.z, rel.z, minLimit.z, maxLimit.z)) rel.z = 0.0f;

    Vec3 change;
    scale3(change, rel, b);
    B.angularVelocity -= change;
    inverseRotateByQuaternion(change, aToB, rel);
    change *= a;
    A.angularVelocity += change;
}

void RigidBodyPinConstraint::limitAnglesToInitialOrientation() {
    PhysicsRigidBodyParticle& A = *bodyA;
    const Quaternion& q0 = A.initialOrientation;
    Quaternion r;
    relativeRotation(r, A.orientation, q0);
    if (!clampToLimits(r)) return;
    Quaternion e;
    excessRotation(e, r, A.orientation, q0);
    if (std::fabs(e.w) < 1.0f) {
        conjugateMultiply(A.orientation, e, A.orientation);
        normalizeVec4(A.orientation);
    }
    const auto stopPastLimit = [](float& w, float hit) {
        if (hit * w > 0.0f) w = 0.0f;
    };
    stopPastLimit(A.angularVelocity.x, limitHit.x);
    stopPastLimit(A.angularVelocity.y, limitHit.y);
    stopPastLimit(A.angularVelocity.z, limitHit.z);
}

void RigidBodyPinConstraint::solveToWorldPoint() {
    PhysicsRigidBodyParticle& P = *bodyA;
    const LeverFrame a(P.inverseMass, P.inverseInertia, P.orientation, pinA);

    Vec3 err, vErr;
    sub3(err, pointPosition(P, a), targetPosition);
    err *= correctionScale;
    sub3(vErr, pointVelocity(P, a), targetVelocity);
    vErr *= correctionScale;

    const Vec3 J = pinImpulse(err, a, nullptr);
    Vec3 move;
    scale3(move, J, a.m);
    P.position += move;
    const Vec3 rho = a.toWorld(a.angularChange(J));

    const Vec3 Jv = pinImpulse(vErr, a, nullptr);
    scale3(move, Jv, a.m);
    P.velocity += move;
    P.angularVelocity += a.angularChange(Jv);

    rotateByRotationVector(P.orientation, rho);
}

void RigidBodyPinConstraint::solveBodyToBody() {
    PhysicsRigidBodyParticle& A = *bodyA;
    PhysicsRigidBodyParticle& B = *bodyB;
    const LeverFrame a(inverseMassA, inverseInertiaA, A.orientation, pinA);
    const LeverFrame b(B.inverseMass, B.inverseInertia, B.orientation, pinB);

    Vec3 err, vErr;
    sub3(err, pointPosition(A, a), pointPosition(B, b));
    err *= correctionScale;
    sub3(vErr, pointVelocity(A, a), pointVelocity(B, b));
    vErr *= correctionScale;

    const Vec3 J = pinImpulse(err, a, &b);
    Vec3 move;
    scale3(move, J, a.m);
    A.position += move;
    const Vec3 rhoA = a.toWorld(a.angularChange(J));
    scale3(move, J, b.m);
    B.position -= move;
    Vec3 rhoB = b.toWorld(b.angularChange(J));

    const Vec3 Jv = pinImpulse(vErr, a, &b);
    scale3(move, Jv, a.m);
    A.velocity += move;
    A.angularVelocity += a.angularChange(Jv);
    scale3(move, Jv, b.m);
    B.velocity -= move;
    B.angularVelocity -= b.angularChange(Jv);

    rotateByRotationVector(A.orientation, rhoA);
    negate3(rhoB, rhoB);
    rotateByRotationVector(B.orientation, rhoB);
}

} // namespace engine
