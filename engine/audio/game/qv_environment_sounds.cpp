#include "engine/audio/game/qv_environment_sounds.h"

#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "engine/scene/basic_scene.h"

#include <cmath>
#include <string>

namespace engine {

QvEnvironmentSounds::QvEnvironmentSounds(bool active, SoundGroup* group, BasicScene* scene)
    : GameObject(active), group_(group), scene_(scene) {}

QvEnvironmentSounds::~QvEnvironmentSounds() {
    for (Sound* s : {cannon_, rumble_}) {
        if (!s) continue;
        // Its group may have let it go already; the reference taken at creation is ours.
        if (SoundGroup* g = s->group()) g->releaseSound(s);
        s->release();
    }
}

Sound* QvEnvironmentSounds::makeSound(ParamFile& file, const char* key) {
    SoundInterface* system = SoundInterface::instance();
    char name[260];
    if (!system || !file.getString(key, name, sizeof name)) return nullptr;
    const std::string k = key;
    std::uint32_t flags = readParamInt(file, k + "Streaming", 0) ? SoundFlagStreaming : SoundFlagStatic;
    if (readParamInt(file, k + "Looping", 0)) flags |= SoundFlagLooping;
    if (readParamInt(file, k + "Stereo", 0)) flags |= SoundFlagStereo;
    Sound* sound = system->createSound(group_, name, flags, SoundControlVolume, nullptr, 0);
    // Ours as well as the group's (ours alone without a group).
    if (sound && sound->group()) sound->addRef();
    return sound;
}

QvEnvironmentSounds* QvEnvironmentSounds::load(ParamFile& file, const Vec3* positionSource,
                                               const std::int32_t* wreckKindSource, std::int32_t enabled) {
    positionSource_ = positionSource;
    wreckKindSource_ = wreckKindSource;
    enabled_ = enabled;
    if (!enabled || !file.selectSection(Section)) return nullptr;
    cannon_ = makeSound(file, "Cannon");
    rumble_ = makeSound(file, "Rumble");
    return this;
}

void QvEnvironmentSounds::rebind(const Vec3* positionSource, const std::int32_t* wreckKindSource,
                                 std::int32_t enabled) {
    positionSource_ = positionSource;
    wreckKindSource_ = wreckKindSource;
    enabled_ = enabled;
}

std::int32_t QvEnvironmentSounds::rumbleVolume(float distance) {
    return 25 + static_cast<std::int32_t>(std::trunc((EdgeMargin - distance) * 0.375f));
}

bool QvEnvironmentSounds::leavesMusic() const {
    return !host_ || host_->noMusic();
}

void QvEnvironmentSounds::pauseMusic(bool paused) {
    QvAudioManager* audio = host_ ? host_->audioManager() : nullptr;
    if (!audio) return;
    if (PCSoundGroup* g = audio->group(QvAudioManager::GroupMusic)) g->setPaused(paused);
    if (PCMusic* music = audio->music()) music->pause(paused);
}

int QvEnvironmentSounds::tick(float seconds) {
    const std::int32_t kind = wreckKindSource_ ? *wreckKindSource_ : 0;
    if (enabled_ && !(host_ && host_->networkGameRunning())) {
        if (kind == CannonballWreck && previousWreckKind_ != CannonballWreck) {
            if (rumble_) rumble_->stop(false);
            if (cannon_) cannon_->play(0);
            if (!leavesMusic()) {
                flags_ |= FlagMusicPaused;
                pauseMusic(true);
            }
        } else if (kind == 0) {
            if (previousWreckKind_ == CannonballWreck && !leavesMusic())
                if (QvAudioManager* audio = host_->audioManager()) audio->setMusicLevel(host_->musicVolume());
            float distance = 0.0f;
            const bool near =
                scene_ && positionSource_ &&
                scene_->checkWorldEdge(positionSource_, EdgeMargin, nullptr, nullptr, &distance);
            if (near) {
                if (rumble_) {
                    if (rumble_->getStatus() == SoundStopped) rumble_->play(0);
                    rumble_->applyVolume(rumbleVolume(distance));
                }
            } else {
                for (Sound* s : {rumble_, cannon_})
                    if (s && s->getStatus() != SoundStopped) s->stop(false);
                if (!leavesMusic() && (flags_ & FlagMusicPaused)) {
                    flags_ &= static_cast<std::uint8_t>(~FlagMusicPaused);
                    pauseMusic(false);
                }
            }
        }
    }
    previousWreckKind_ = kind;
    GameObject::tick(seconds);
    return 1;
}

} // namespace engine
