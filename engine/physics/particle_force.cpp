#include "engine/physics/particle_force.h"

#include "engine/physics/particle_system.h"
#include "engine/physics/physics_particle.h"

namespace engine {

void ParticleCallbackForce::apply(float h) {
    if (listener) listener->applyForces(h);
}

void ParticleConstantForce::apply(float /*h*/) {
    if (!enabled || !particle || !particle->enabled) return;
    particle->addForce(vectorSource ? *vectorSource : vector);
}

} // namespace engine
