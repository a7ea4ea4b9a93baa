// Keeps particles above the terrain's height field: a particle below the ground (plus its
// radius) is lifted onto it, its tangential velocity scaled and an approaching normal
// velocity reflected by the restitution.
#pragma once

#include "engine/physics/particle_constraint.h"

namespace engine {

class ParticleSystem;
class PhysicsParticle;
class TerrainSurface;

class ParticleTerrainConstraint : public ParticleConstraint {
public:
    ParticleTerrainConstraint() : ParticleConstraint(ConstraintTerrain) {}

    // With no particle, every enabled particle of the system is kept above the ground.
    void attach(TerrainSurface* t, PhysicsParticle* p, ParticleSystem* s) {
        terrain = t;
        particle = p;
        system = s;
    }
    void solve(float h, std::int32_t firstPass) override;
    virtual void solveParticle(PhysicsParticle& p);

    float restitution = 0.0f;
    // Fraction of the tangential velocity kept by a contact ("Friction" of the files).
    float tangentialFactor = 0.7f;
    TerrainSurface* terrain = nullptr;
    PhysicsParticle* particle = nullptr;
    ParticleSystem* system = nullptr;
};

} // namespace engine
