#include "engine/render/generic_particle_emitter.h"

#include "engine/core/data/param_file.h"
#include "engine/render/particle_manager.h"
#include "engine/render/particle_simulation.h"

#include <cmath>

namespace engine {

namespace {

// Far above any pool; keeps the float to integer conversions exact.
constexpr int MaxStepParticles = 1 << 24;
constexpr float RotateDegreesToRadians = 0.0174533f;

// The random picks of one particle, in the order the walk reads them.
struct Birth {
    Vec3 offset{0, 0, 0, 1};
    Vec3 noise{0, 0, 0, 0};
    std::int16_t frame = 0;
    float size = 0.0f;
    float life = 0.0f;
    float growthRandom = 0.0f;
    float mirrorX = 0.0f;
    float mirrorY = 0.0f;
    float nextFrameRandom = 0.0f;
};

// A point of the ball of radius 0.5: a direction of the three values scaled by the largest.
Vec3 ballPoint(float a, float b, float c) {
    Vec3 v{a - 0.5f, b - 0.5f, c - 0.5f, 0.0f};
    const float m = maxFloat(std::fabs(v.x), maxFloat(std::fabs(v.y), std::fabs(v.z)));
    normalize3(v, v);
    scale3(v, v, m);
    return v;
}

Vec3 spread(const Vec3& minimum, const Vec3& maximum, const Vec3& range, const Vec3& v) {
    return Vec3{(minimum.x + maximum.x) * 0.5f + range.x * v.x,
                (minimum.y + maximum.y) * 0.5f + range.y * v.y,
                (minimum.z + maximum.z) * 0.5f + range.z * v.z, 0.0f};
}

} // namespace

ParticleRandomWalk::ParticleRandomWalk(float r) {
    if (r <= 0.15f) {
        step = 1, margin = 13;
    } else if (r <= 0.3f) {
        step = 2, margin = 26;
    } else if (r <= 0.45f) {
        step = 3, margin = 39;
    } else if (r <= 0.7f) {
        step = -1, margin = 26;
    } else if (r <= 0.85f) {
        step = -2, margin = 26;
    } else {
        step = -3, margin = 39;
    }
}

void ParticleRandomWalk::reflect() {
    // A particle reads at most 10 steps on; the margin stays at least 13 steps.
    if ((step > 0 && cursor + margin >= ParticleRandomTableSize) || (step < 0 && cursor < margin)) {
        step = -step;
        if (step > 1) {
            step -= 1;
            margin -= 13;
        } else if (step < -1) {
            step += 1;
            margin += 13;
        }
    }
}

float ParticleRandomWalk::advance(int n) {
    cursor += n * step;
    return particleRandomTable()[cursor];
}

float ParticleRandomWalk::peek(int n) const {
    return particleRandomTable()[cursor + n * step];
}

GenericParticleEmitter::GenericParticleEmitter(bool active) : ParticleEmitter(active) {}

int GenericParticleEmitter::tick(float seconds) {
    if (baseStep(seconds)) emit(seconds);
    return GameObject::tick(seconds);
}

int GenericParticleEmitter::emitCount(float seconds, bool fast, float distance, float speed, float r0) {
    const ParticleEmitterParams& r = *params_;
    const float lo = seconds * r.minimumEmitRate;
    const float hi = seconds * r.maximumEmitRate;
    float n;
    if (fast && (particlesToDistanceRatio > 0.0f || particlesToSpeedRatio > 0.0f)) {
        n = speed * particlesToSpeedRatio + distance * particlesToDistanceRatio;
        if (n < lo)
            n = lo;
        else if (n > hi)
            n = hi;
    } else {
        n = lo + (hi - lo) * r0;
    }
    n = n * cullFade + emitAccumulator;
    int k = 0;
    if (n > 1.0f) {
        k = particleCount(n, MaxStepParticles);
        emitAccumulator = n - static_cast<float>(k);
    } else {
        emitAccumulator = n;
    }
    return particleCount(maxFloat(static_cast<float>(k), r.minParticlesPerFrame), MaxStepParticles);
}

void GenericParticleEmitter::sizeAndLife(bool fast, float speed, float random, float& size,
                                         float& life) const {
    const ParticleEmitterParams& r = *params_;
    if (fast && initialSizeToSpeedRatio > 0.0f)
        size = clampFloat(speed * initialSizeToSpeedRatio, r.minimumInitialSize, r.maximumInitialSize);
    else
        size = r.minimumInitialSize + r.sizeRange * random;
    if (fast && lifeToSpeedRatio > 0.0f)
        life = clampFloat(size * lifeToSpeedRatio, r.minimumLife, r.maximumLife);
    else
        life = r.minimumLife + r.lifeRange * random;
}

void GenericParticleEmitter::emit(float seconds) {
    ParticleManager* m = manager();
    if (!m || !(seconds > 0.0f)) return;
    const ParticleEmitterParams& r = *params_;
    ParticleSimulation* simulation = nullptr;
    if (r.options & OptionGpuParticles) {
        simulation = m->simulation();
        if (!simulation) return;
    }
    if (!attachedNodeDrawn()) return;

    Vec3 movement;
    sub3(movement, position, previousPosition);
    const float distance = length3(movement);
    const float speed = distance / seconds;
    Vec3 emitterVelocity{0, 0, 0, 0};
    if (r.options & OptionEmitterVelocity) scale3(emitterVelocity, movement, 1.0f / seconds);
    const bool fast = speed > minimumMovementSpeed;
    if (speed < minimumEmissionSpeed) return;
    const float r0 = particleRandom();
    const int count = emitCount(seconds, fast, distance, speed, r0);
    ParticleRandomWalk walk(particleRandom());
    refreshFrame();
    if (count <= 0) return;
    if (r.emitMode == EmitOneShot) state |= StateOneShotDone;
    addBaseVelocity(emitterVelocity);
    if (r.options & OptionWind) emitterVelocity += m->wind;

    Vec3 at = position;
    Vec3 stepBack;
    scale3(stepBack, movement, 1.0f / static_cast<float>(count));
    walk.cursor = static_cast<int>(static_cast<float>(ParticleRandomTableSize - 1 - walk.margin) * r0);

    // One particle's picks: at most 10 steps of the walk.
    const bool animated = (r.flags & ParticleAnimated) != 0;
    auto pick = [&]() {
        Birth b;
        walk.reflect();
        const Vec3 v = ballPoint(walk.peek(1), walk.peek(2), walk.peek(3));
        walk.cursor += 3 * walk.step;
        b.offset = spread(r.minimumEmitPointExtent, r.maximumEmitPointExtent, r.extentRange, v);
        b.noise = spread(r.minimumVelocityNoise, r.maximumVelocityNoise, r.noiseRange, v);
        orient(b.offset);
        orient(b.noise);
        b.frame = birthFrame(walk.advance(1));
        sizeAndLife(fast, speed, walk.advance(2), b.size, b.life);
        b.life = particleLife(b.life);
        b.growthRandom = walk.advance(1);
        b.mirrorX = walk.advance(1);
        b.mirrorY = walk.advance(1);
        if (!animated) b.nextFrameRandom = walk.advance(1);
        return b;
    };

    if (simulation) {
        simulation->setAlphaRange(r.minAlpha / 128.0f, r.maxAlpha / 128.0f);
        Vec3 light;
        if (r.flags & ParticleUnlit)
            simulation->setColour(r.particleColor.x, r.particleColor.y, r.particleColor.z, 1.0f);
        else if (sceneLight(0.8f, light))
            simulation->setColour(minFloat(1.0f, light.x), minFloat(1.0f, light.y), minFloat(1.0f, light.z),
                                  1.0f);
        const float gravity = (r.flags & ParticleGravity) ? r.gravityMultiplier * -GravityFeet : 0.0f;
        simulation->setGravity(Vec3{0.0f, gravity, 0.0f, 0.0f});
        if (!simulation->isEnabled()) simulation->enable();
        for (int i = 0; i < count && simulation->recordsInUse() < simulation->capacity(); ++i) {
            const Birth b = pick();
            ParticleSimulationRecord* record = simulation->addRecords(1);
            if (!record) break;
            record->start[0] = at.x + b.offset.x;
            record->start[1] = at.y + b.offset.y;
            record->start[2] = at.z + b.offset.z;
            record->velocity[0] = emitterVelocity.x + b.noise.x;
            record->velocity[1] = emitterVelocity.y + b.noise.y;
            record->velocity[2] = emitterVelocity.z + b.noise.z;
            record->initialAge = r.initialPercentAge * b.life;
            record->life = b.life;
            record->size = b.size;
            record->growthRate = r.minimumGrowthRate + r.growthRange * b.growthRandom;
            record->mirror = (b.mirrorX > 0.5f ? 1u : 0u) | (b.mirrorY > 0.5f ? 2u : 0u);
            record->frame = b.frame;
            record->animationRate = animated ? static_cast<float>(r.framesPerSet) / (b.life * 0.001f) : 0.0f;
            at -= stepBack;
            if (!animated) advanceNextFrame(b.nextFrameRandom);
        }
        simulation->closeBatch(count);
        return;
    }

    if (r.collisionMode > CollisionNone) gatherCollision();
    for (int i = 0; i < count; ++i) {
        Particle* p = m->freeParticle();
        if (!p) break;
        const Birth b = pick();
        stampParticle(*p);
        p->velocity = Vec3{emitterVelocity.x + b.noise.x, emitterVelocity.y + b.noise.y,
                           emitterVelocity.z + b.noise.z, 0.0f};
        p->life = b.life;
        p->age = r.initialPercentAge * b.life;
        p->inverseLife = 1.0f / b.life;
        p->position = Vec3{at.x + b.offset.x, at.y + b.offset.y, at.z + b.offset.z, 1.0f};
        p->size = p->initialSize = b.size;
        p->frame = b.frame;
        p->flags = mirroredFlags(b.mirrorX, b.mirrorY);
        p->growthRate = r.minimumGrowthRate + r.growthRange * b.growthRandom;
        if (p->growthRate == 0.0f) p->flags &= ~ParticleGrows;
        if (r.options & OptionMatchTerrain) p->position.y = terrainHeight(p->position) + b.offset.y;
        if (p->flags & ParticleRotates) {
            p->rotation = r.rotateStart;
            p->rotationSpeed = r.rotateSpeed * b.growthRandom * RotateDegreesToRadians;
        }
        if (collisionState == CollisionSimple) predictContact(*p);
        at -= stepBack;
        m->addLive();
        if (!animated) advanceNextFrame(b.nextFrameRandom);
    }
}

int GenericParticleEmitter::readParameters(ParamFile* file) {
    if (!ParticleEmitter::readParameters(file)) return 0;
    file->selectSection("General Info");
    file->readFloat("InitialSizeToSpeedRatio", 0.01f, &initialSizeToSpeedRatio);
    file->readFloat("LifeToSpeedRatio", 5.0f, &lifeToSpeedRatio);
    file->readFloat("ParticlesToDistanceRatio", 0.01f, &particlesToDistanceRatio);
    file->readFloat("ParticlesToSpeedRatio", 0.0f, &particlesToSpeedRatio);
    file->readFloat("MinimumEmissionSpeed", 0.0f, &minimumEmissionSpeed);
    file->readFloat("MinimumMovementSpeed", 0.0f, &minimumMovementSpeed);
    return 1;
}

void GenericParticleEmitter::copyFrom(ParticleEmitter* source, int withPlacement) {
    if (auto* generic = dynamic_cast<GenericParticleEmitter*>(source)) {
        emitAccumulator = generic->emitAccumulator;
        initialSizeToSpeedRatio = generic->initialSizeToSpeedRatio;
        lifeToSpeedRatio = generic->lifeToSpeedRatio;
        particlesToDistanceRatio = generic->particlesToDistanceRatio;
        particlesToSpeedRatio = generic->particlesToSpeedRatio;
        minimumEmissionSpeed = generic->minimumEmissionSpeed;
        minimumMovementSpeed = generic->minimumMovementSpeed;
    }
    ParticleEmitter::copyFrom(source, withPlacement);
}

} // namespace engine
