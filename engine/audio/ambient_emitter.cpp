#include "engine/audio/ambient_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/math/math_random.h"

namespace engine {

AmbientEmitter::AmbientEmitter(SoundGroup* group, std::int16_t id, bool active)
    : SoundEmitter(group, id, active) {}

int AmbientEmitter::configureList(const std::vector<std::string>& fileNames, const Sound3DParams* params3D,
                                  const Vec3* positionSource, const Vec3* velocitySource, std::uint32_t flags,
                                  bool stereo, float triggerDistance, float chance, int marker,
                                  bool nonPositional) {
    if (!configure(params3D, positionSource, velocitySource, flags, triggerDistance, chance, 0.0f, marker,
                   nonPositional))
        return 0;
    setKind(KindSoundList);
    SoundInterface* system = SoundInterface::instance();
    int result = 1;
    candidates_.reserve(fileNames.size());
    for (const std::string& name : fileNames) {
        Sound* sound = system && !name.empty()
                           ? system->createSound(group_, name.c_str(), soundFlags(false, stereo),
                                                 SoundControlVolume | SoundControlPan, &params3D_, 0)
                           : nullptr;
        candidates_.push_back(keep(sound));
        if (!sound) {
            result = 0;
            break;
        }
        sound->setDistances(params3D_.minDistance, params3D_.maxDistance);
        sound->setPosition(position_);
        sound->setVelocity(velocity_);
    }
    if (!candidates_.empty() && candidates_.front()) setSound(candidates_.front(), false);
    return result;
}

int AmbientEmitter::tick(float seconds) {
    if (enabled_ && (!loopingActive_ || !(flags_ & FlagLooping))) {
        timer_ += seconds;
        if (timer_ >= interval_ && getStatus() == SoundStopped) {
            const bool lucky = chance_ >= 100.0f || !(randomFloat() * 100.0f > chance_);
            if (lucky && !candidates_.empty()) {
                timer_ = 0.0f;
                int pick = static_cast<int>(randomFloat() * static_cast<float>(candidates_.size()));
                if (pick >= static_cast<int>(candidates_.size()))
                    pick = static_cast<int>(candidates_.size()) - 1;
                if (Sound* sound = candidates_[static_cast<std::size_t>(pick)]) {
                    setSound(sound, false);
                    if (!sound->group() || !sound->group()->isPaused()) play();
                }
            }
        }
    }
    // The scape leaves these emitters to themselves: a positional one is placed here, or
    // its sounds would be heard as if the listener stood at the world's origin.
    if (!hasState(StateNonPositional))
        if (AuralScape* s = scape(); s && s->zonesReady()) s->updateListener(*this);
    return SoundEmitter::tick(seconds);
}

int AmbientEmitter::play() {
    Sound* sound = getLastSound();
    if (!sound) return 0;
    if (flags_ & FlagLooping) loopingActive_ = 1;
    sound->play(0);
    if (sound->getVolume() == 0) {
        for (Sound* s : sounds_)
            if (s) s->setVolume(100);
        // Full volume is its own from now on; what is heard rises to it from silence.
        sound->applyVolume(0);
        sound->fadeVolume(100, fadeInMs_, false);
    }
    return 1;
}

int AmbientEmitter::fadeOut(std::int32_t milliseconds) {
    for (Sound* s : candidates_)
        if (s) s->setVolume(0);
    fadeInMs_ = milliseconds;
    GameObject::deactivate();
    enabled_ = 0;
    loopingActive_ = 0;
    Sound* sound = getLastSound();
    return sound ? sound->fadeVolume(0, milliseconds, false) : 0;
}

} // namespace engine
