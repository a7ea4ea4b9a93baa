#include "engine/audio/key_framed_anim_sound_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

// More sounds than a configuration can sensibly hold are a damaged count.
constexpr int MaxConfigSounds = 256;

} // namespace

KeyFramedAnimSoundEmitter::KeyFramedAnimSoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : VelmiranSoundEmitter(group, id, active) {}

int KeyFramedAnimSoundEmitter::configure(const char* configFile, KeyFrameAnimationState* animation,
                                         const char* nodeName, VelmiranObject* rootObject,
                                         const Sound3DParams* params3D, const Vec3* positionSource,
                                         const Vec3* velocitySource, std::uint32_t flags,
                                         float triggerDistance, float chance, int marker,
                                         bool nonPositional) {
    if (!VelmiranSoundEmitter::configure(nodeName, rootObject, params3D, positionSource, velocitySource,
                                         flags, triggerDistance, chance, 0.0f, marker, nonPositional))
        return 0;
    animation_ = animation;
    setKind(KindKeyFramed);
    return loadConfig(configFile);
}

int KeyFramedAnimSoundEmitter::loadConfig(const char* fileName) {
    configName_ = fileName ? fileName : "";
    SoundInterface* system = SoundInterface::instance();
    if (!system || configName_.empty()) return 0;
    ParamFile file;
    if (!file.load(system->audioFolder() + configName_)) return 0;
    file.selectSection(ConfigSection);
    int soundCount = readParamInt(file, "NumberOfSounds", 0);
    int pointCount = readParamInt(file, "NumberOfStartPoints", 0);
    if (soundCount > MaxConfigSounds) {
        platform::trace(platform::TraceLevel::Warning, "Sound", "%s: NumberOfSounds %d is more than %d",
                        configName_.c_str(), soundCount, MaxConfigSounds);
        soundCount = MaxConfigSounds;
    }
    if (pointCount > MaxStartPoints) {
        platform::trace(platform::TraceLevel::Warning, "Sound",
                        "%s: NumberOfStartPoints %d is more than %d; the rest are left out",
                        configName_.c_str(), pointCount, MaxStartPoints);
        pointCount = MaxStartPoints;
    }
    entries_.clear();
    for (int n = 1; n <= soundCount; ++n) {
        Entry entry;
        char section[32];
        std::snprintf(section, sizeof section, "Sound%d", n);
        if (file.selectSection(section)) {
            const std::string name = readParamText(file, "File", "", FileNameCapacity - 1);
            entry.looping = readParamInt(file, "Looping", 0) != 0;
            entry.primary = readParamInt(file, "Primary", 0) != 0;
            std::uint32_t creation =
                hasState(StateNonPositional) ? SoundFlagStatic : SoundFlagStatic | SoundFlag3D;
            if (entry.looping) creation |= SoundFlagLooping;
            if (!name.empty())
                entry.sound = keep(
                    system->createSound(group_, name.c_str(), creation, SoundControlVolume, &params3D_, 0));
        }
        // Numbers stay as the file gives them, whether the sound could be made or not.
        entries_.push_back(entry);
    }
    startPoints_.clear();
    for (int n = 1; n <= pointCount; ++n) {
        StartPoint point;
        char section[32];
        std::snprintf(section, sizeof section, "StartPoint%d", n);
        if (file.selectSection(section)) {
            point.soundNumber = readParamInt(file, "SoundId", -1);
            point.startTime = readParamFloat(file, "StartPoint", 0.0f);
        }
        startPoints_.push_back(point);
    }
    return 1;
}

void KeyFramedAnimSoundEmitter::enable() {
    if (animation_ && animation_->isAnimationActive()) SoundEmitter::enable();
}

void KeyFramedAnimSoundEmitter::fire(StartPoint& point) {
    point.fired = true;
    if (point.soundNumber < 1 || point.soundNumber > static_cast<int>(entries_.size())) return;
    const Entry& entry = entries_[static_cast<std::size_t>(point.soundNumber - 1)];
    if (!entry.sound) return;
    if (entry.primary) {
        if (getStatus() != SoundStopped) stop();
        setSound(entry.sound, false);
        return;
    }
    Sound* first = sounds_.empty() ? nullptr : sounds_.front();
    if (!first || first->getStatus() == SoundStopped) return;
    AuralScape* s = scape();
    if (s &&
        s->positionSound(entry.sound, position_, velocity_, params3D_.minDistance, params3D_.maxDistance))
        entry.sound->play(4);
}

int KeyFramedAnimSoundEmitter::tick(float seconds) {
    followNode(seconds, false);
    AuralScape* s = scape();
    if (startPointsOn_ && s && s->updatesEnabled()) {
        if (animation_ && animation_->isAnimationActive() && !animation_->isAnimationFinished()) {
            const float t = animation_->animationTime();
            if (t < lastTime_)
                for (StartPoint& p : startPoints_)
                    p.fired = false;
            for (StartPoint& p : startPoints_)
                if (!p.fired && p.startTime < t) fire(p);
            lastTime_ = t;
        } else if (getStatus() != SoundStopped) {
            stop();
        }
    }
    if (s)
        for (const Entry& e : entries_)
            if (e.sound && !e.looping && e.sound->getStatus() != SoundStopped)
                s->positionSound(e.sound, position_, velocity_, params3D_.minDistance, params3D_.maxDistance);
    return GameObject::tick(seconds);
}

} // namespace engine
