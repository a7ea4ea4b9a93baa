#include "engine/render/firework_particle_emitter.h"

#include "engine/core/data/param_file.h"
#include "engine/render/particle_manager.h"
#include "engine/render/particle_simulation.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int MaxStepParticles = 1 << 24;
// Random values a head reads from the table.
constexpr int HeadRandoms = 14;
// A GPU batch is closed after a step with more records than this pending.
constexpr int BatchThreshold = 20;

} // namespace

FireworkParticleEmitter::FireworkParticleEmitter(bool active) : ParticleEmitter(active) {
    previousPosition = position;
    sinceActive = 0.0f;
}

int FireworkParticleEmitter::tick(float seconds) {
    return burstTick(seconds);
}

void FireworkParticleEmitter::emit(float seconds) {
    ParticleManager* m = manager();
    if (!m) return;
    const ParticleEmitterParams& r = *params_;
    ParticleSimulation* simulation = nullptr;
    if (r.options & OptionGpuParticles) {
        simulation = m->simulation();
        if (!simulation) return;
        simulation->setAlphaRange(r.minAlpha / 128.0f, r.maxAlpha / 128.0f);
        simulation->setColour(r.particleColor.x, r.particleColor.y, r.particleColor.z, 1.0f);
        simulation->setGravity(Vec3{0.0f, r.gravityMultiplier * -GravityFeet, 0.0f, 0.0f});
        if (!simulation->isEnabled()) simulation->enable();
    }

    const float c = seconds * r.minimumEmitRate;
    const float speed = length3(velocity);
    const float multiplier = movingEmitter && speed < 20.0f ? speed / 20.0f : 1.0f;
    refreshFrame();
    const float d = c + emitAccumulator;
    int n = 0;
    if (d > 1.0f) {
        n = particleCount(d, MaxStepParticles);
        emitAccumulator = d - static_cast<float>(n);
    } else {
        emitAccumulator = d;
    }
    n = particleCount(maxFloat(static_cast<float>(n), r.minParticlesPerFrame), MaxStepParticles);
    if (r.emitMode == EmitOneShot && n >= 1) state |= StateOneShotDone;
    // Every head that leaves anything takes a record: no more heads than there is room for.
    const int room = simulation ? simulation->capacity() - simulation->recordsInUse() : m->freeCount();
    if (n > 0 && room <= 0) {
        sinceActive = 0.0f;
        return;
    }
    n = std::min(n, room);
    const bool byFrame = (state & StateOrientByMatrix) && frameMatrix();
    const bool animated = (r.flags & ParticleAnimated) != 0;

    // Writes one particle of a stream; false when nothing more fits.
    auto put = [&](const Particle& t) {
        if (simulation) {
            if (simulation->recordsInUse() >= simulation->capacity()) return false;
            ParticleSimulationRecord* record = simulation->addRecords(1);
            if (!record) return false;
            record->start[0] = t.position.x;
            record->start[1] = t.position.y;
            record->start[2] = t.position.z;
            record->velocity[0] = t.velocity.x;
            record->velocity[1] = t.velocity.y;
            record->velocity[2] = t.velocity.z;
            record->initialAge = t.age;
            record->life = t.life;
            record->size = t.size;
            record->growthRate = t.growthRate;
            record->mirror =
                ((t.flags & ParticleMirrorX) ? 1u : 0u) | ((t.flags & ParticleMirrorY) ? 2u : 0u);
            record->frame = t.frame;
            record->animationRate = animated ? static_cast<float>(r.framesPerSet) / (t.life * 0.001f) : 0.0f;
            return true;
        }
        Particle* p = m->freeParticle();
        if (!p) return false;
        *p = t;
        m->addLive();
        return true;
    };

    const float* table = particleRandomTable();
    bool full = false;
    for (int head = 0; head < n && !full; ++head) {
        const int first =
            static_cast<int>(particleRandom() * static_cast<float>(ParticleRandomTableSize - 1));
        float rv[HeadRandoms];
        for (int i = 0; i < HeadRandoms; ++i)
            rv[i] = table[(first + i) % ParticleRandomTableSize];

        Vec3 offsetHere{r.minimumEmitPointExtent.x + r.extentRange.x * rv[0],
                        r.minimumEmitPointExtent.y + r.extentRange.y * rv[1],
                        r.minimumEmitPointExtent.z + r.extentRange.z * rv[2], 0.0f};
        Vec3 noise{r.minimumVelocityNoise.x + r.noiseRange.x * rv[3],
                   r.minimumVelocityNoise.y + r.noiseRange.y * rv[4],
                   r.minimumVelocityNoise.z + r.noiseRange.z * rv[5], 0.0f};
        Vec3 base = velocity;
        if (byFrame) {
            transformVector3(base, base, *frameMatrix());
            transformVector3(noise, noise, *frameMatrix());
            transformVector3(offsetHere, offsetHere, *frameMatrix());
        }
        Particle t;
        stampParticle(t);
        t.velocity = Vec3{base.x + noise.x, base.y + noise.y, base.z + noise.z, 0.0f};
        t.position = Vec3{position.x + offsetHere.x - t.velocity.x * seconds,
                          position.y + offsetHere.y - t.velocity.y * seconds,
                          position.z + offsetHere.z - t.velocity.z * seconds, position.w};
        t.frame = birthFrame(rv[6]);
        t.growthRate = r.minimumGrowthRate + r.growthRange * rv[7];
        t.size = t.initialSize = r.minimumInitialSize + r.sizeRange * rv[8];
        const float headLife = particleLife(r.minimumLife + r.lifeRange * rv[9]);
        t.age = r.initialPercentAge * headLife;
        t.flags = mirroredFlags(rv[10], rv[11]);
        if (t.growthRate == 0.0f) t.flags &= ~ParticleGrows;
        const float lengthValue = movingEmitter
                                      ? multiplier * (streamRange * rv[12] + minStreamLength - 1.0f) + 1.0f
                                      : streamRange * rv[12] + minStreamLength;
        const int segments = particleCount(lengthValue, MaxStepParticles);
        // The thickest segment is at one end of the stream: a stream too thin to leave a
        // particle anywhere is not walked.
        const int thickest =
            segments > 0 ? std::max(particleCount(tailThickness, MaxStepParticles),
                                    particleCount(static_cast<float>(segments - 1) /
                                                          static_cast<float>(segments) * thicknessRange +
                                                      tailThickness,
                                                  MaxStepParticles) +
                                        (superbrightHead ? 1 : 0))
                         : 0;

        const float spacing = t.size * particleSeparationFactor;
        for (int j = 0; j < segments && thickest > 0; ++j) {
            const float along = static_cast<float>(j) / static_cast<float>(segments);
            int k = particleCount(along * thicknessRange + tailThickness, MaxStepParticles);
            if (j == segments - 1 && superbrightHead) ++k;
            // The tail dies first.
            t.life = particleLife(headLife -
                                  headLife * tailLifeModifier *
                                      (1.0f - static_cast<float>(j + 1) / static_cast<float>(segments)));
            t.inverseLife = 1.0f / t.life;
            for (int i = 0; i < k && !full; ++i)
                full = !put(t);
            if (full) break;
            if (r.flags & ParticleGravity) t.velocity.y -= spacing * r.gravityMultiplier * GravityFeet;
            t.position.x += t.velocity.x * spacing;
            t.position.y += t.velocity.y * spacing;
            t.position.z += t.velocity.z * spacing;
        }
        if (!animated && !full) advanceNextFrame(rv[13]);
    }
    if (full) sinceActive = 0.0f;
    if (simulation && simulation->pendingRecords() > BatchThreshold)
        simulation->closeBatch(simulation->pendingRecords());
}

int FireworkParticleEmitter::readParameters(ParamFile* file) {
    if (!file) return 0;
    file->selectSection("General Info");
    file->readFloat("MinStreamLength", 3.0f, &minStreamLength);
    file->readFloat("MaxStreamLength", 5.0f, &maxStreamLength);
    streamRange = maxStreamLength - minStreamLength;
    file->readFloat("TailThickness", 1.0f, &tailThickness);
    file->readFloat("HeadThickness", 2.0f, &headThickness);
    thicknessRange = headThickness - tailThickness;
    file->readFloat("ParticleSeparationFactor", 1.5f, &particleSeparationFactor);
    file->readFloat("TailLifeModifier", 0.6f, &tailLifeModifier);
    file->readBool("SuperbrightHead", 1, &superbrightHead);
    file->readBool("MovingEmitter", 0, &movingEmitter);
    return ParticleEmitter::readParameters(file);
}

void FireworkParticleEmitter::copyFrom(ParticleEmitter* source, int withPlacement) {
    if (auto* firework = dynamic_cast<FireworkParticleEmitter*>(source)) {
        minStreamLength = firework->minStreamLength;
        maxStreamLength = firework->maxStreamLength;
        streamRange = firework->streamRange;
        particleSeparationFactor = firework->particleSeparationFactor;
        tailLifeModifier = firework->tailLifeModifier;
        tailThickness = firework->tailThickness;
        headThickness = firework->headThickness;
        thicknessRange = firework->thicknessRange;
        superbrightHead = firework->superbrightHead;
        movingEmitter = firework->movingEmitter;
    }
    ParticleEmitter::copyFrom(source, withPlacement);
}

} // namespace engine
