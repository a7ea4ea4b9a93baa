#include "engine/audio/sound_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/math/math_random.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::uint32_t SoundEmitter::serialCounter_ = 0;

SoundEmitter::SoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : GameObject(active), id_(id), group_(group), serial_(++serialCounter_),
      random_(serial_ * 2654435761u + 1u) {
    sounds_.reserve(1);
    retired_.reserve(1);
    if (active) {
        enabled_ = 1;
        GameObject::activate();
    } else {
        enabled_ = 0;
        GameObject::deactivate();
    }
}

SoundEmitter::~SoundEmitter() {
    if (AuralScape* s = scape()) s->forgetEmitter(this);
    for (Sound* sound : kept_)
        sound->release();
}

Sound* SoundEmitter::keep(Sound* sound) {
    if (sound && std::find(kept_.begin(), kept_.end(), sound) == kept_.end()) {
        // A sound of no group is the emitter's alone: it takes the one reference there is.
        if (sound->group()) sound->addRef();
        kept_.push_back(sound);
    }
    return sound;
}

void SoundEmitter::keepAll(const std::vector<Sound*>& sounds) {
    for (Sound* s : sounds)
        keep(s);
}

AuralScape* SoundEmitter::scape() {
    return currentAuralScape();
}

int SoundEmitter::configure(const Sound3DParams* params3D, const Vec3* positionSource,
                            const Vec3* velocitySource, std::uint32_t flags, float triggerDistance,
                            float chance, float nearRadius, int marker, bool nonPositional) {
    GameObject::initialize();
    setStateBits(StateNonPositional, nonPositional);
    setStateBits(StateMarker, marker != 0);
    if (params3D) params3D_ = *params3D;
    triggerDistance_ = triggerDistance;
    flags_ = flags;
    chance_ = chance;
    nearRadius_ = nearRadius;
    kind_ = KindPlain;
    if (flags & FlagFollowSources) {
        positionSource_ = positionSource;
        velocitySource_ = velocitySource;
    }
    if (positionSource) previousPosition_ = position_ = *positionSource;
    if (velocitySource) velocity_ = *velocitySource;
    return 1;
}

int SoundEmitter::configureSimple(const Sound3DParams* params3D, const Vec3* positionSource,
                                  const Vec3* velocitySource, std::uint32_t flags, float triggerDistance,
                                  float chance, float nearRadius, int marker, bool nonPositional) {
    const int result = configure(params3D, positionSource, velocitySource, flags, triggerDistance, chance,
                                 nearRadius, marker, nonPositional);
    kind_ = KindSimple;
    return result;
}

int SoundEmitter::clearSounds() {
    stop();
    sounds_.clear();
    return 0;
}

int SoundEmitter::setSound(Sound* sound, bool stopFirst) {
    if (stopFirst) stop();
    for (auto it = sounds_.rbegin(); it != sounds_.rend(); ++it)
        if (*it != sound && std::find(retired_.begin(), retired_.end(), *it) == retired_.end())
            retired_.push_back(*it);
    // A sound that comes back is current again, not retired.
    retired_.erase(std::remove(retired_.begin(), retired_.end(), sound), retired_.end());
    sounds_.clear();
    if (sound) sounds_.push_back(sound);
    return 1;
}

void SoundEmitter::setPositionAndVelocity(const Vec3* position, const Vec3* velocity) {
    if (position) {
        previousPosition_ = position_;
        position_ = *position;
    }
    if (velocity) velocity_ = *velocity;
}

void SoundEmitter::set3DParams(const Sound3DParams& params) {
    previousPosition_ = position_;
    params3D_ = params;
}

void SoundEmitter::enable() {
    enabled_ = 1;
    GameObject::activate();
    if (flags_ & FlagPlayOnce) setStateBits(StatePlayed, false);
}

void SoundEmitter::disable() {
    enabled_ = 0;
    stop();
    GameObject::deactivate();
}

int SoundEmitter::getStatus() {
    if (sounds_.empty()) return SoundStopped;
    if (loopingActive_) return SoundPlaying;
    int status = SoundStopped;
    for (Sound* s : sounds_)
        if (s) status = std::max(status, s->getStatus());
    return status;
}

int SoundEmitter::play() {
    if (sounds_.empty()) return 0;
    if ((flags_ & FlagPlayOnce) && hasState(StatePlayed)) return 0;
    if (flags_ & FlagTriggerDistance) {
        if (hasState(StatePlayed)) return 0;
        if (triggerDistance_ > 0.0f && triggerDistance_ < distance_) return 0;
    }
    if (chance_ < 100.0f) {
        if (hasState(StateChanceRolled)) return 1;
        setStateBits(StateChanceRolled, true);
        if (randomFloat() * 100.0f > chance_) return 1;
    }
    if (flags_ & (FlagTriggerDistance | FlagPlayOnce)) setStateBits(StatePlayed, true);
    if (flags_ & FlagLooping) loopingActive_ = 1;
    int result = 0;
    for (Sound* s : sounds_)
        if (s) result |= s->play(0);
    return result;
}

int SoundEmitter::stop() {
    setStateBits(StateChanceRolled, false);
    if (sounds_.empty()) return 0;
    loopingActive_ = 0;
    int all = 1;
    for (Sound* s : sounds_)
        if (s && !s->stop(false)) all = 0;
    return all;
}

std::uint32_t SoundEmitter::soundFlags(bool loop, bool stereo) const {
    std::uint32_t flags = hasState(StateNonPositional) ? 0u : SoundFlag3D;
    if (loop || (flags_ & FlagLooping)) flags |= SoundFlagLooping;
    flags |= (flags_ & FlagStreamed) ? SoundFlagStreaming : SoundFlagStatic;
    if (stereo) flags |= SoundFlagStereo;
    if (flags_ & FlagDirectional) flags |= SoundFlagDirectional;
    return flags;
}

int SoundEmitter::addSound(const char* fileName, bool loop, bool stereo) {
    lastFileName_ = fileName ? std::string(fileName).substr(0, FileNameCapacity - 1) : std::string();
    SoundInterface* system = SoundInterface::instance();
    if (!system || !fileName) return 0;
    // Frequency control too, for the emitters that bend their sounds' pitch.
    Sound* sound =
        system->createSound(group_, fileName, soundFlags(loop, stereo),
                            SoundControlVolume | SoundControlPan | SoundControlFrequency, &params3D_, 0);
    if (!sound) return 0;
    sounds_.push_back(keep(sound));
    if (flags_ & FlagDirectional)
        set3DParams(params3D_);
    else
        sound->setDistances(params3D_.minDistance, params3D_.maxDistance);
    sound->setPosition(position_);
    sound->setVelocity(velocity_);
    return 1;
}

int SoundEmitter::addSoundUnique(Sound* sound) {
    if (!sound || std::find(sounds_.begin(), sounds_.end(), sound) != sounds_.end()) return 0;
    sounds_.push_back(sound);
    return 1;
}

int SoundEmitter::removeSound(Sound* sound) {
    const auto it = std::find(sounds_.begin(), sounds_.end(), sound);
    if (!sound || it == sounds_.end()) return 0;
    sounds_.erase(it);
    sound->stop(true);
    return 1;
}

void SoundEmitter::setSources(const Vec3* positionSource, const Vec3* velocitySource) {
    positionSource_ = positionSource;
    velocitySource_ = velocitySource;
    copyFromSources();
}

void SoundEmitter::copyFromSources() {
    if (positionSource_) setPositionAndVelocity(positionSource_, nullptr);
    if (velocitySource_) velocity_ = *velocitySource_;
}

void SoundEmitter::rearmOneShot() {
    if (flags_ & (FlagTriggerDistance | FlagPlayOnce)) setStateBits(StatePlayed, false);
}

int SoundEmitter::addAndPlaySound(Sound* sound, bool positional, std::int32_t hint) {
    if (!sound) return 0;
    int result = 0;
    if (positional) {
        AuralScape* s = scape();
        if (s && s->positionSound(sound, position_, velocity_, params3D_.minDistance, params3D_.maxDistance))
            result = sound->play(4);
    } else if (inRange()) {
        result = sound->play(hint);
    }
    sounds_.push_back(sound);
    return result;
}

int SoundEmitter::playOneShot(Sound* sound) {
    Sound* last = getLastSound();
    if (!sound || !inRange() || (last && last->getStatus() != SoundStopped)) return 0;
    if (AuralScape* s = scape())
        s->positionSound(sound, position_, velocity_, params3D_.minDistance, params3D_.maxDistance);
    sound->play(0);
    flags_ |= FlagTriggerDistance;
    setStateBits(StatePlayed, true);
    setSound(sound, false);
    return 1;
}

int SoundEmitter::setVolumeAll(std::int32_t volume) {
    if (sounds_.empty()) return 0;
    for (Sound* s : sounds_)
        if (s) s->setVolume(volume);
    return 1;
}

int SoundEmitter::randomIndexNoRepeat(int count, int& last, platform::RandomStream& random) {
    if (count < 2) return 0;
    int i = static_cast<int>(random.nextFloat() * static_cast<float>(count));
    if (i >= count) i = count - 1;
    if (i == last) i = (i + 1) % count;
    last = i;
    return i;
}

void SoundEmitter::dropStoppedRetired() {
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                  [](Sound* s) { return !s || s->getStatus() == SoundStopped; }),
                   retired_.end());
}

int SoundEmitter::tick(float seconds) {
    if (flags_ & FlagPlayOnce) {
        bool sounding = false;
        for (Sound* s : sounds_)
            if (s && s->getStatus() != SoundStopped) sounding = true;
        if (!sounding) disable();
    }
    if (flags_ & FlagFollowSources) copyFromSources();
    return GameObject::tick(seconds);
}

std::int32_t underAttenuationCurve(std::int32_t volume) {
    return static_cast<std::int32_t>(std::trunc((std::pow(10.0, (100.0 - volume) * 0.01) - 1.0) * 11.111111));
}

} // namespace engine
