#include "engine/physics/particle_box_constraint.h"

#include "engine/physics/physics_particle.h"

namespace engine {

void ParticleBoxConstraint::attach(const Matrix4* frameMatrix, const Vec3* centre, const Vec3* extents,
                                   const Vec3* reference, PhysicsParticle* p) {
    frame = frameMatrix;
    boxCenter = centre;
    halfExtents = extents;
    referenceVelocity = reference;
    particle = p;
}

void ParticleBoxConstraint::solve(float /*h*/, std::int32_t /*firstPass*/) {
    if (!enabled || !particle || !particle->enabled) return;
    if (!frame || !boxCenter || !halfExtents || !referenceVelocity) return;
    const Matrix4& M = *frame;
    const Vec3& c = *boxCenter;
    const Vec3& e = *halfExtents;
    const Vec3& r = *referenceVelocity;

    Vec3 v, l, lv;
    sub3(v, particle->velocity, r);
    inverseTransformPoint(l, particle->position, M);
    sub3(l, l, c);
    inverseTransformVector3(lv, v, M);

    float* local[3] = {&l.x, &l.y, &l.z};
    float* localVelocity[3] = {&lv.x, &lv.y, &lv.z};
    const float extent[3] = {e.x, e.y, e.z};
    for (int i = 0; i < 3; ++i) {
        if (*local[i] > extent[i]) {
            *local[i] = extent[i];
            *localVelocity[i] = 0.0f;
        } else if (*local[i] < -extent[i]) {
            *local[i] = -extent[i];
            *localVelocity[i] = 0.0f;
        }
    }

    add3(l, l, c);
    transformPoint(particle->position, l, M);
    transformVector3(v, lv, M);
    add3(particle->velocity, v, r);
}

} // namespace engine
