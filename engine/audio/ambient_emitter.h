// An emitter that plays one sound at random from its candidates at intervals: the level's
// ambient sounds. It starts itself (the scape does not), fades in from silence and can be
// faded out by the level's triggers.
#pragma once

#include "engine/audio/sound_emitter.h"

#include <string>
#include <vector>

namespace engine {

class AmbientEmitter : public SoundEmitter {
public:
    AmbientEmitter(SoundGroup* group, std::int16_t id, bool active);

    // The base configuration, then every candidate made as addSound would make it; a
    // candidate that cannot be made leaves a null entry and fails the configuration. The
    // first candidate becomes the current sound.
    int configureList(const std::vector<std::string>& fileNames, const Sound3DParams* params3D,
                      const Vec3* positionSource, const Vec3* velocitySource, std::uint32_t flags,
                      bool stereo, float triggerDistance, float chance, int marker, bool nonPositional);
    void setInterval(float seconds) { interval_ = seconds; }

    int tick(float seconds) override;
    // The current sound alone, faded in from silence when its volume is 0.
    int play() override;
    // Every sound to silence (the next play fades in over the time), the emitter off, and
    // the current sound faded out over the time.
    int fadeOut(std::int32_t milliseconds);

    const std::vector<Sound*>& candidates() const { return candidates_; }
    float interval() const { return interval_; }
    float timer() const { return timer_; }
    std::int32_t fadeInTime() const { return fadeInMs_; }

private:
    std::vector<Sound*> candidates_;
    float interval_ = 0.0f;
    float timer_ = 0.0f;
    std::int32_t fadeInMs_ = 0;
};

} // namespace engine
