#include "engine/audio/pitch_bend_sound_emitter.h"

#include "engine/audio/sound.h"

#include <cmath>

namespace engine {

PitchBendSoundEmitter::PitchBendSoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : SoundEmitter(group, id, active) {}

int PitchBendSoundEmitter::configure(float minimum, float range, const float* input, std::int32_t spanHz,
                                     const Sound3DParams* params3D, const Vec3* positionSource,
                                     const Vec3* velocitySource, std::uint32_t flags, float triggerDistance,
                                     float chance, float nearRadius, int marker, bool nonPositional) {
    minimum_ = minimum;
    range_ = range;
    input_ = input;
    span_ = spanHz;
    return SoundEmitter::configure(params3D, positionSource, velocitySource, flags, triggerDistance, chance,
                                   nearRadius, marker, nonPositional);
}

std::uint32_t PitchBendSoundEmitter::bentFrequency(std::uint32_t baseFrequency, float value) const {
    // No range bends nothing.
    const float share = range_ != 0.0f ? (value - minimum_) / range_ * 2.0f : 1.0f;
    const double hz =
        static_cast<double>(baseFrequency) + std::trunc(static_cast<double>(span_) * share) - span_;
    return hz > 0.0 ? static_cast<std::uint32_t>(hz) : 0u;
}

int PitchBendSoundEmitter::tick(float seconds) {
    if (inRange() && input_)
        for (Sound* s : sounds_)
            if (s) s->setFrequency(bentFrequency(s->getBaseFrequency(), *input_));
    return SoundEmitter::tick(seconds);
}

} // namespace engine
