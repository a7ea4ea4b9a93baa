// The device's one 3D listener: where the sounds are heard from, how distance and
// motion change them. Settings may be deferred until the device commits them.
#pragma once

#include "platform/sound/sound_types.h"

#include <cstdint>
#include <memory>

namespace platform {

class SoundMixer;

class SoundListener {
public:
    explicit SoundListener(std::shared_ptr<SoundMixer> mixer);

    std::int32_t setPosition(const SoundVector& position, SoundApply apply);
    std::int32_t setVelocity(const SoundVector& velocity, SoundApply apply);
    // `front` and `top` need not be unit length but must not be parallel.
    std::int32_t setOrientation(const SoundVector& front, const SoundVector& top, SoundApply apply);
    std::int32_t setDistanceFactor(float metresPerUnit, SoundApply apply);
    std::int32_t setRolloffFactor(float factor, SoundApply apply);
    std::int32_t setDopplerFactor(float factor, SoundApply apply);
    std::int32_t setAllParameters(const SoundListenerParams& params, SoundApply apply);
    // The latest values set, deferred or not.
    std::int32_t getAllParameters(SoundListenerParams* params) const;
    std::int32_t commitDeferredSettings();

private:
    template <typename Change> std::int32_t change(SoundApply apply, Change&& change);

    std::shared_ptr<SoundMixer> mixer_;
};

} // namespace platform
