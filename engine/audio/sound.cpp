#include "engine/audio/sound.h"

#include "engine/audio/sound_group.h"

#include <algorithm>
#include <cmath>

namespace engine {

Sound::Sound(SoundGroup* group) : group_(group) {
    if (group) group->addSound(this);
}

Sound::~Sound() {
    if (SoundGroup* g = group_.load()) g->removeSound(this);
}

int Sound::setVolume(std::int32_t v) {
    volume_ = v;
    return applyVolume(v);
}

int Sound::fadeVolume(std::int32_t target, std::int32_t milliseconds, bool relative) {
    const std::int32_t start = effectiveVolume_;
    const float end = relative ? static_cast<float>(start) * static_cast<float>(target) * 0.01f
                               : static_cast<float>(target);
    if (milliseconds <= 0) {
        // A fade of no length reaches its end at once.
        fadeDuration_ = fadeElapsed_ = 0.0f;
        return applyVolume(static_cast<std::int32_t>(end));
    }
    fadeStart_ = start;
    fadeElapsed_ = 0.0f;
    fadeDuration_ = static_cast<float>(milliseconds) * 0.001f;
    fadeRate_ = (end - static_cast<float>(start)) / fadeDuration_;
    return 1;
}

void Sound::update(float seconds) {
    if (!hasState(StatePaused) && getStatus() == SoundPlaying) setPlayTime(getPlayTime() + seconds);
    if (fadeDuration_ > 0.0f) {
        fadeElapsed_ += seconds;
        applyVolume(static_cast<std::int32_t>(std::trunc(fadeRate_ * std::min(fadeElapsed_, fadeDuration_))) +
                    fadeStart_);
        if (fadeElapsed_ >= fadeDuration_) fadeDuration_ = fadeElapsed_ = 0.0f;
    }
}

} // namespace engine
