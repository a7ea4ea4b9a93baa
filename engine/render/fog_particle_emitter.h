// Banks of fog: the emitter fills a volume once, as its parameters are read, with persistent
// particles that the manager never ages, and then only lets them swing to and fro in place.
#pragma once

#include "engine/render/particle_emitter.h"

#include <vector>

namespace engine {

class FogParticleEmitter : public ParticleEmitter {
public:
    explicit FogParticleEmitter(bool active = true);

    // Places the emitter before its parameters are read, since the volume is built around
    // that place while they are: at the node (with the offset, turned by it when orienting
    // by the matrix) or at offset.
    FogParticleEmitter* initAt(ParticleManager* manager, const char* paramName, VelmiranObject* attachTo,
                               const Vec3* offset, int orientByMatrix, const Matrix4* frame);

    int tick(float seconds) override;
    // Ignored while a one-shot emitter is on with time left.
    void stop() override;
    void copyFrom(ParticleEmitter* source, int withPlacement) override;
    // The common keys, its own, the forced flags, then the volume.
    int readParameters(ParamFile* file) override;
    ParticleEmitterKind kind() const override { return ParticleEmitterKind::Fog; }
    void managerGone(ParticleManager* manager) override;

    // The particles it made; empty entries where the pool ran out.
    std::vector<Particle*> volume;
    float fadeDistanceSquared = 0.0f;
    float fadeDistanceSquaredInverse = 0.0f;
    float particlesInVolume = 0.0f;
    float minOscillationSpeed = 0.0f;
    float maxOscillationSpeed = 0.0f;
    float minOscillationMagnitude = 0.0f;
    float maxOscillationMagnitude = 0.0f;
    float initialSpreadFactor = 0.0f;

private:
    void buildVolume();
    bool oscillates() const { return minOscillationSpeed > 0.0f && maxOscillationSpeed > 0.0f; }
};

} // namespace engine
