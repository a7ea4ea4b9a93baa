// Keeps a particle inside a box that moves with a frame; the velocity relative to the
// reference velocity loses its component along each axis where the box clamped.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/physics/particle_constraint.h"

namespace engine {

class PhysicsParticle;

class ParticleBoxConstraint : public ParticleConstraint {
public:
    ParticleBoxConstraint() : ParticleConstraint(ConstraintBox) {}

    // The caller owns the pointed-to values and keeps them up to date.
    void attach(const Matrix4* frameMatrix, const Vec3* centre, const Vec3* extents, const Vec3* reference,
                PhysicsParticle* p);
    // Rewrites the position and velocity on every solve, also inside the box.
    void solve(float h, std::int32_t firstPass) override;

    const Matrix4* frame = nullptr;
    const Vec3* boxCenter = nullptr; // frame coordinates
    const Vec3* halfExtents = nullptr;
    const Vec3* referenceVelocity = nullptr; // world
    PhysicsParticle* particle = nullptr;
};

} // namespace engine
