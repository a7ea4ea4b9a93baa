// Rings: particles born on a circle around the emitter whose radius grows to its maximum
// and, when asked, shrinks back again.
#pragma once

#include "engine/render/particle_emitter.h"

namespace engine {

class RingParticleEmitter : public ParticleEmitter {
public:
    explicit RingParticleEmitter(bool active = true);

    int tick(float seconds) override;
    // Also starts the ring again from the centre.
    void resetTimers() override;
    void copyFrom(ParticleEmitter* source, int withPlacement) override;
    // Its own keys first, then the common ones.
    int readParameters(ParamFile* file) override;
    ParticleEmitterKind kind() const override { return ParticleEmitterKind::Ring; }

    float maxRadius = 10.0f;
    float radius = 0.0f;
    float expansionVelocity = 1.0f;
    std::int32_t expandAndContract = 0;
    std::int32_t applySpreadToVelocity = 0;
    std::int32_t contracting = 0;

protected:
    void emit(float seconds) override;
};

} // namespace engine
