#include "engine/physics/particle_pin_constraint.h"

#include "engine/physics/physics_particle.h"

namespace engine {

void ParticlePinConstraint::solve(float /*h*/, std::int32_t /*firstPass*/) {
    if (!enabled || !particle || !particle->enabled) return;
    particle->position = pin;
}

} // namespace engine
