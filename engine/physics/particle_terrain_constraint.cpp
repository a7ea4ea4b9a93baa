#include "engine/physics/particle_terrain_constraint.h"

#include "engine/physics/particle_system.h"
#include "engine/world/terrain_surface.h"

namespace engine {

void ParticleTerrainConstraint::solve(float /*h*/, std::int32_t /*firstPass*/) {
    if (!enabled) return;
    if (particle && particle->enabled) {
        solveParticle(*particle);
    } else if (system) {
        for (int i = 0; i < system->particleCount(); ++i) {
            PhysicsParticle* p = system->particle(i);
            if (p->enabled) solveParticle(*p);
        }
    }
}

void ParticleTerrainConstraint::solveParticle(PhysicsParticle& p) {
    if (!terrain) return;
    Vec3 ground = p.position;
    Vec3 n = UnitY;
    terrain->getHeight(ground, &n, 0, nullptr);
    if (ground.y + p.radius <= p.position.y) return;

    Vec3 vn, vt;
    const float approach = dot3(p.velocity, n);
    scale3(vn, n, approach);
    sub3(vt, p.velocity, vn);
    // Only a velocity into the ground is reflected; a particle already leaving keeps its
    // normal velocity instead of being turned back into the ground or stopped.
    const float normalFactor = approach < 0.0f ? -restitution : 1.0f;
    p.velocity.x = tangentialFactor * vt.x + normalFactor * vn.x;
    p.velocity.y = tangentialFactor * vt.y + normalFactor * vn.y;
    p.velocity.z = tangentialFactor * vt.z + normalFactor * vn.z;
    p.position.y = ground.y + p.radius;
}

} // namespace engine
