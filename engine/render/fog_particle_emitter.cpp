#include "engine/render/fog_particle_emitter.h"

#include "engine/core/data/param_file.h"
#include "engine/render/particle_manager.h"
#include "engine/world/velmiran_object.h"

namespace engine {

FogParticleEmitter::FogParticleEmitter(bool active) : ParticleEmitter(active) {}

FogParticleEmitter* FogParticleEmitter::initAt(ParticleManager* manager, const char* paramName,
                                               VelmiranObject* attachTo, const Vec3* offsetIn,
                                               int orientByMatrix, const Matrix4* frame) {
    if (attachTo) {
        if (state & StateOrientByMatrix) {
            attachTo->localPointToWorld(position, offset);
        } else {
            const Matrix4& w = attachTo->worldMatrix();
            position = Vec3{w.m[3][0] + offset.x, w.m[3][1] + offset.y, w.m[3][2] + offset.z, 1.0f};
        }
    } else if (offsetIn) {
        position = *offsetIn;
    }
    previousPosition = position;
    return static_cast<FogParticleEmitter*>(
        init(manager, paramName, attachTo, offsetIn, orientByMatrix, -1, SearchNone, 1, frame, 0));
}

int FogParticleEmitter::tick(float seconds) {
    if (oscillates()) {
        for (Particle* p : volume) {
            // An entry the pool could not fill, or a particle that is no longer this fog's.
            if (!p || p->emitter != this || !(p->flags & ParticlePersistent)) continue;
            float& phase = p->initialSize;
            float& direction = p->growthRate;
            const float period = p->life;
            phase += direction == 1.0f ? seconds : -seconds;
            const float f = phase / period;
            if (phase >= 0.0f && f > 1.0f) {
                direction = 0.0f;
                phase = period - 0.001f * period;
            }
            if (phase < 0.0f && f < -1.0f) {
                direction = 1.0f;
                phase = 0.001f * period - period;
            }
            p->position.x += seconds * f * p->velocity.x;
            p->position.y += seconds * f * p->velocity.y;
            p->position.z += seconds * f * p->velocity.z;
        }
    }
    // For following and the timers: the fog never emits per step.
    baseStep(seconds);
    return GameObject::tick(seconds);
}

void FogParticleEmitter::stop() {
    if (params_ && params_->emitMode == EmitOneShot && (state & StateOn) && modeTimer > 0.0f) return;
    ParticleEmitter::stop();
}

int FogParticleEmitter::readParameters(ParamFile* file) {
    if (!ParticleEmitter::readParameters(file)) return 0;
    file->selectSection("General Info");
    float fadeDistance = 200.0f;
    file->readFloat("DistanceToFade", 200.0f, &fadeDistance);
    fadeDistanceSquared = fadeDistance * fadeDistance;
    fadeDistanceSquaredInverse = 1.0f / fadeDistanceSquared;
    file->readFloat("ParticlesInVolume", 100.0f, &particlesInVolume);
    file->readFloat("MinOscillationSpeed", 10.0f, &minOscillationSpeed);
    file->readFloat("MaxOscillationSpeed", 10.0f, &maxOscillationSpeed);
    file->readFloat("MinOscillationMagnitude", -1.0f, &minOscillationMagnitude);
    file->readFloat("MaxOscillationMagnitude", -1.0f, &maxOscillationMagnitude);
    file->readFloat("InitialSpreadFactor", 0.0f, &initialSpreadFactor);
    params_->flags |= ParticlePersistent;
    params_->flags &= ~(ParticleGrows | ParticleFades | ParticleFadeNonLinear);
    buildVolume();
    return 1;
}

void FogParticleEmitter::buildVolume() {
    ParticleManager* m = manager();
    const ParticleEmitterParams& r = *params_;
    // The particles of an earlier volume age out.
    if (m) {
        for (int i = 0; i < m->liveCount(); ++i) {
            Particle* p = m->liveParticle(i);
            if (p->emitter != this) continue;
            p->flags &= ~ParticlePersistent;
            p->age = p->life;
        }
    }
    particlesInVolume = maxFloat(r.minParticlesPerFrame, particlesInVolume);
    volume.assign(
        static_cast<std::size_t>(particleCount(particlesInVolume, static_cast<int>(MaxFogParticles))),
        nullptr);
    if (!m) return;
    const float life = particleLife(r.minimumLife);
    for (std::size_t made = 0; made < volume.size(); ++made) {
        Particle* p = m->freeParticle();
        if (!p) break;
        stampParticle(*p);
        Vec3 place{r.minimumEmitPointExtent.x + r.extentRange.x * particleRandom(),
                   r.minimumEmitPointExtent.y + r.extentRange.y * particleRandom(),
                   r.minimumEmitPointExtent.z + r.extentRange.z * particleRandom(), 0.0f};
        if ((state & StateOrientByMatrix) && frameMatrix()) transformVector3(place, place, *frameMatrix());
        p->position =
            Vec3{position.x + initialSpreadFactor * place.x, position.y + initialSpreadFactor * place.y,
                 position.z + initialSpreadFactor * place.z, 1.0f};
        p->size = r.minimumInitialSize + r.sizeRange * particleRandom();
        if (oscillates()) {
            const float magnitude = minOscillationMagnitude +
                                    (maxOscillationMagnitude - minOscillationMagnitude) * particleRandom();
            p->velocity =
                Vec3{magnitude * (r.minimumVelocityNoise.x + r.noiseRange.x * particleRandom()),
                     magnitude * (r.minimumVelocityNoise.y + r.noiseRange.y * particleRandom()),
                     magnitude * (r.minimumVelocityNoise.z + r.noiseRange.z * particleRandom()), 0.0f};
            const float period =
                minOscillationSpeed + (maxOscillationSpeed - minOscillationSpeed) * particleRandom();
            p->life = period;
            p->initialSize = particleRandom() * period;
            if (particleRandom() < 0.5f) p->initialSize = -p->initialSize;
            p->growthRate = particleRandom() < 0.5f ? 1.0f : 0.0f;
        } else {
            p->velocity = Vec3{0, 0, 0, 0};
            p->life = life;
            p->initialSize = p->size;
            p->growthRate = 0.0f;
        }
        if ((state & StateOrientByMatrix) && frameMatrix())
            transformVector3(p->velocity, p->velocity, *frameMatrix());
        p->age = r.initialPercentAge * r.minimumLife;
        p->frame = nextFrame;
        p->inverseLife = 1.0f / life;
        const float mirrorX = particleRandom();
        p->flags = mirroredFlags(mirrorX, particleRandom());
        m->addLive();
        volume[made] = p;
        nextFrame = static_cast<std::int16_t>(
            r.firstFrame +
            static_cast<int>(static_cast<float>(r.lastFrame - r.firstFrame + 1) * particleRandom()));
    }
}

void FogParticleEmitter::copyFrom(ParticleEmitter* source, int withPlacement) {
    if (auto* fog = dynamic_cast<FogParticleEmitter*>(source)) {
        fadeDistanceSquared = fog->fadeDistanceSquared;
        fadeDistanceSquaredInverse = fog->fadeDistanceSquaredInverse;
        particlesInVolume = fog->particlesInVolume;
        minOscillationSpeed = fog->minOscillationSpeed;
        maxOscillationSpeed = fog->maxOscillationSpeed;
        minOscillationMagnitude = fog->minOscillationMagnitude;
        maxOscillationMagnitude = fog->maxOscillationMagnitude;
        initialSpreadFactor = fog->initialSpreadFactor;
    }
    ParticleEmitter::copyFrom(source, withPlacement);
}

void FogParticleEmitter::managerGone(ParticleManager* manager) {
    // The pool the volume points into goes with the manager.
    if (this->manager() == manager) volume.clear();
    ParticleEmitter::managerGone(manager);
}

} // namespace engine
