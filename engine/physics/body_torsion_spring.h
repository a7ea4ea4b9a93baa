// A damped angular spring that pulls a rigid body back to its initial (rest) orientation.
#pragma once

#include "engine/physics/particle_force.h"

namespace engine {

class PhysicsRigidBodyParticle;

class BodyTorsionSpring : public ParticleForce {
public:
    // Reads "Spring" and "Damping" as vectors (default zero) from the selected section.
    void readParameters(ParamFile* file) override;
    // From the angular stiffness per unit inertia and the damping ratio (1 = critical):
    // spring_i = I_i stiffness_i, damping_i = 2 sqrt(I_i spring_i) ratio_i. The body must be set.
    void setParameters(const Vec3& springPerInertia, const Vec3& dampingRatio);
    void apply(float h) override;

    Vec3 spring = ZeroPoint;
    Vec3 damping = ZeroPoint;
    PhysicsRigidBodyParticle* body = nullptr;
};

} // namespace engine
