#include "engine/render/ring_particle_emitter.h"

#include "engine/core/data/param_file.h"
#include "engine/render/particle_manager.h"

#include <cmath>

namespace engine {

RingParticleEmitter::RingParticleEmitter(bool active) : ParticleEmitter(active) {}

int RingParticleEmitter::tick(float seconds) {
    return burstTick(seconds);
}

void RingParticleEmitter::emit(float seconds) {
    ParticleManager* m = manager();
    if (!m) return;
    const ParticleEmitterParams& r = *params_;
    const float count = maxFloat(seconds * r.minimumEmitRate, r.minParticlesPerFrame);
    if (r.emitMode == EmitOneShot && count >= 1.0f) state |= StateOneShotDone;
    if (radius < maxRadius && !contracting)
        radius = minFloat(maxRadius, radius + seconds * expansionVelocity);
    if (!contracting && radius >= maxRadius && expandAndContract) contracting = 1;
    if (contracting) radius = maxFloat(1.0f, radius - seconds * expansionVelocity);
    refreshFrame();

    const Vec3& extentMax = r.maximumEmitPointExtent;
    const bool spread =
        !(extentMax.x == 0.0f && extentMax.y == 0.0f && extentMax.z == 0.0f && extentMax.w == 1.0f);
    const bool byFrame = (state & StateOrientByMatrix) && frameMatrix();
    for (int i = 0; static_cast<float>(i) < count; ++i) {
        Particle* p = m->freeParticle();
        if (!p) break;
        const float r1 = particleRandom(), r2 = particleRandom(), r3 = particleRandom(),
                    r4 = particleRandom();
        const float angle = r4 * HalfPi;
        Vec3 at{position.x + (r1 > 0.5f ? 1.0f : -1.0f) * std::cos(angle) * radius, position.y,
                position.z + (r3 > 0.5f ? 1.0f : -1.0f) * std::sin(angle) * radius, 1.0f};
        Vec3 v{velocity.x, velocity.y, velocity.z, 0.0f};
        if (spread) {
            Vec3 e{r.minimumEmitPointExtent.x + r.extentRange.x * r1,
                   r.minimumEmitPointExtent.y + r.extentRange.y * r2,
                   r.minimumEmitPointExtent.z + r.extentRange.z * r3, 0.0f};
            if (byFrame) transformVector3(e, e, *frameMatrix());
            const float sign = r4 >= 0.5f ? 1.0f : -1.0f;
            at.x += sign * e.x;
            at.y += sign * e.y;
            at.z += sign * e.z;
            if (applySpreadToVelocity) v.y += sign * e.y;
        }
        stampParticle(*p);
        p->position = at;
        p->velocity = v;
        p->age = 0.0f;
        // A random share of MinimumLife: floored, as a life of 0 has no inverse.
        p->life = particleLife(particleRandom() * r.minimumLife);
        p->inverseLife = 1.0f / p->life;
        p->size = p->initialSize = r.minimumInitialSize;
        p->growthRate = r.minimumGrowthRate;
        p->frame = nextFrame;
        p->flags = mirroredFlags(r1, r2);
        if (p->growthRate == 0.0f) p->flags &= ~ParticleGrows;
        m->addLive();
        nextFrame = static_cast<std::int16_t>(nextFrame + 1 > r.lastFrame ? r.firstFrame : nextFrame + 1);
    }
}

void RingParticleEmitter::resetTimers() {
    ParticleEmitter::resetTimers();
    radius = 0.0f;
    contracting = 0;
}

int RingParticleEmitter::readParameters(ParamFile* file) {
    if (!file) return 0;
    file->selectSection("General Info");
    file->readFloat("MaxRadius", 10.0f, &maxRadius);
    file->readFloat("ExpansionVelocity", 1.0f, &expansionVelocity);
    file->readBool("ExpandAndContract", 0, &expandAndContract);
    file->readBool("ApplySpreadToVelocity", 0, &applySpreadToVelocity);
    return ParticleEmitter::readParameters(file);
}

void RingParticleEmitter::copyFrom(ParticleEmitter* source, int withPlacement) {
    if (auto* ring = dynamic_cast<RingParticleEmitter*>(source)) {
        maxRadius = ring->maxRadius;
        expansionVelocity = ring->expansionVelocity;
        expandAndContract = ring->expandAndContract;
        applySpreadToVelocity = ring->applySpreadToVelocity;
    }
    ParticleEmitter::copyFrom(source, withPlacement);
}

} // namespace engine
