// Holds a particle at a world point: the position is set, velocity is left to the integration.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/physics/particle_constraint.h"

namespace engine {

class PhysicsParticle;

class ParticlePinConstraint : public ParticleConstraint {
public:
    ParticlePinConstraint() : ParticleConstraint(ConstraintPin) {}

    void attach(const Vec3& pinPoint, PhysicsParticle* p) {
        pin = pinPoint;
        particle = p;
    }
    void solve(float h, std::int32_t firstPass) override;

    PhysicsParticle* particle = nullptr;
    Vec3 pin = ZeroPoint;
};

} // namespace engine
