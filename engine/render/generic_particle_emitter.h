// The emitter of dust, smoke, sparks and most effects: particles born at points of an
// ellipsoid around the emitter, strung along its path when it moves, as many a step as its
// rates, its speed or the distance it went ask for.
#pragma once

#include "engine/render/particle_emitter.h"

namespace engine {

class GenericParticleEmitter : public ParticleEmitter {
public:
    explicit GenericParticleEmitter(bool active = true);

    int tick(float seconds) override;
    void copyFrom(ParticleEmitter* source, int withPlacement) override;
    int readParameters(ParamFile* file) override;

    // The particles of a step: the rates (or the speed and distance ratios when the emitter
    // moves fast), scaled by the cull fade, with the fraction carried to the next step.
    int emitCount(float seconds, bool fast, float distance, float speed, float r0);
    // The birth size and life for a random value.
    void sizeAndLife(bool fast, float speed, float r, float& size, float& life) const;

    float emitAccumulator = 0.0f;
    float initialSizeToSpeedRatio = 0.01f;
    float lifeToSpeedRatio = 5.0f;
    float particlesToDistanceRatio = 0.01f;
    float particlesToSpeedRatio = 0.0f;
    float minimumEmissionSpeed = 25.0f;
    float minimumMovementSpeed = 15.0f;

protected:
    void emit(float seconds) override;
};

// The cursor of the generic kind over the shared random table: it walks by a step of 1 to
// 3 entries either way and turns back at the ends with a margin that keeps every read of a
// particle inside the table.
struct ParticleRandomWalk {
    // From the step's random value: the walk's step and margin.
    explicit ParticleRandomWalk(float r);
    // Before each particle: turns at the ends.
    void reflect();
    // Moves the cursor by n steps and reads there.
    float advance(int n = 1);
    float peek(int n) const;

    int step = 1;
    int margin = 13;
    int cursor = 0;
};

} // namespace engine
