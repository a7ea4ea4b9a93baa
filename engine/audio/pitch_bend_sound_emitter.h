// An emitter whose sounds' frequency follows a value: the minimum of the input gives the
// base frequency less the span, the middle of its range the base, the top the base plus
// the span.
#pragma once

#include "engine/audio/sound_emitter.h"

namespace engine {

class PitchBendSoundEmitter : public SoundEmitter {
public:
    PitchBendSoundEmitter(SoundGroup* group, std::int16_t id, bool active);

    using SoundEmitter::configure;
    int configure(float minimum, float range, const float* input, std::int32_t spanHz,
                  const Sound3DParams* params3D, const Vec3* positionSource, const Vec3* velocitySource,
                  std::uint32_t flags, float triggerDistance, float chance, float nearRadius, int marker,
                  bool nonPositional);

    int tick(float seconds) override;

    // The frequency for an input value.
    std::uint32_t bentFrequency(std::uint32_t baseFrequency, float value) const;

private:
    float minimum_ = 0.0f;
    float range_ = 1.0f;
    const float* input_ = nullptr;
    std::int32_t span_ = 0;
};

} // namespace engine
