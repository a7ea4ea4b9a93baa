// Fireworks: heads shot from the emitter, each trailing a stream of particles that thins
// from the head to the tail and whose tail particles die first.
#pragma once

#include "engine/render/particle_emitter.h"

namespace engine {

class FireworkParticleEmitter : public ParticleEmitter {
public:
    explicit FireworkParticleEmitter(bool active = true);

    int tick(float seconds) override;
    void copyFrom(ParticleEmitter* source, int withPlacement) override;
    // Its own keys first, then the common ones.
    int readParameters(ParamFile* file) override;
    ParticleEmitterKind kind() const override { return ParticleEmitterKind::Firework; }

    float minStreamLength = 3.0f;
    float maxStreamLength = 5.0f;
    float streamRange = 2.0f;
    float particleSeparationFactor = 1.5f;
    float tailLifeModifier = 0.6f;
    float tailThickness = 1.0f;
    float headThickness = 2.0f;
    float thicknessRange = 1.0f;
    std::int32_t superbrightHead = 1;
    std::int32_t movingEmitter = 0;
    float emitAccumulator = 0.0f;

protected:
    void emit(float seconds) override;
};

} // namespace engine
