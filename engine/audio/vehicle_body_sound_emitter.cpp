#include "engine/audio/vehicle_body_sound_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

VehicleBodySoundEmitter::VehicleBodySoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : SoundEmitter(group, id, active) {}

int VehicleBodySoundEmitter::load(ParamFile* paramFile, const char* prefix, const Vec3* position,
                                  const Vec3* velocity, const std::int32_t* wreckStateSource,
                                  const std::int32_t* contactSource) {
    const std::string section = std::string(prefix ? prefix : "") + "Wreck";
    if (!paramFile || !paramFile->selectSection(section)) return 0;
    ParamFile& file = *paramFile;
    Sound3DParams params;
    params.minDistance = readParamFloat(file, "MinDistance", 0.0f);
    params.maxDistance = readParamFloat(file, "MaxDistance", 1.0f);
    minImpulse_ = readParamFloat(file, "MinImpulse", 0.0f);
    maxImpulse_ = readParamFloat(file, "MaxImpulse", 1.0f);
    configure(&params, position, velocity, FlagFollowSources, 20.0f, 100.0f, 0.0f, 0, false);
    if (SoundInterface* system = SoundInterface::instance())
        system->loadSoundList(wreckSounds_, group_, file, section.c_str(), SoundFlag3D, &params3D_);
    keepAll(wreckSounds_);
    if (!wreckSounds_.empty()) setSound(wreckSounds_.front(), false);
    wreckStateSource_ = wreckStateSource;
    contactSource_ = contactSource;
    // Never started by range: it plays when the body is jolted in a wreck.
    flags_ |= FlagTriggerDistance;
    setStateBits(StatePlayed, true);
    return 1;
}

void VehicleBodySoundEmitter::bind(const Vec3* position, const Vec3* velocity,
                                   const std::int32_t* wreckStateSource, const std::int32_t* contactSource) {
    setSources(position, velocity);
    wreckStateSource_ = wreckStateSource;
    contactSource_ = contactSource;
}

std::int32_t VehicleBodySoundEmitter::volumeOf(float jolt) const {
    // A maximum of no size counts every jolt as the hardest.
    if (!(maxImpulse_ > 0.0f)) return 100;
    const float percent = jolt / maxImpulse_ * 100.0f;
    return percent >= 100.0f ? 100 : percent > 0.0f ? static_cast<std::int32_t>(percent) : 0;
}

void VehicleBodySoundEmitter::trigger() {
    const float jolt = impulseSource_ ? length3(*impulseSource_) : 0.0f;
    if (wreckSounds_.empty() || jolt < minImpulse_) return;
    if (!isActive()) GameObject::activate();
    const int index = randomIndexNoRepeat(static_cast<int>(wreckSounds_.size()), lastPick_);
    Sound* sound = wreckSounds_[static_cast<std::size_t>(index)];
    if (!sound) return;
    sound->setVolume(volumeOf(jolt));
    playOneShot(sound);
}

int VehicleBodySoundEmitter::tick(float seconds) {
    if (wreckStateSource_ && *wreckStateSource_ && contactSource_ && *contactSource_ &&
        getStatus() == SoundStopped)
        trigger();
    return SoundEmitter::tick(seconds);
}

} // namespace engine
