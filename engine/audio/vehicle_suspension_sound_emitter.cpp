#include "engine/audio/vehicle_suspension_sound_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr float MphToFeetPerSecond = 1.46666f;

// The level of a share 0..1 of the range above the minimum level.
std::int32_t levelOf(float share, std::int32_t minLevel, std::int32_t range) {
    return static_cast<std::int32_t>(share * static_cast<float>(range) + static_cast<float>(minLevel));
}

} // namespace

VehicleSuspensionSoundEmitter::VehicleSuspensionSoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : SoundEmitter(group, id, active) {}

int VehicleSuspensionSoundEmitter::load(ParamFile* paramFile, const char* prefix, const Vec3* position,
                                        const Vec3* velocity) {
    const std::string base = prefix ? prefix : "";
    if (!paramFile || !paramFile->selectSection(base + "TireParams")) return 0;
    ParamFile& file = *paramFile;
    Sound3DParams params;
    params.minDistance = readParamFloat(file, "MinDistance", 0.0f);
    params.maxDistance = readParamFloat(file, "MaxDistance", 1.0f);
    configure(&params, position, velocity, FlagFollowSources, 20.0f, 100.0f, 0.0f, 0, false);
    SoundInterface* system = SoundInterface::instance();

    const std::string touchdown = base + "TireTouchdown";
    if (file.selectSection(touchdown)) {
        touchdownMinVelocity_ = readParamFloat(file, "MinLevelVelocity", 0.0f) * MphToFeetPerSecond;
        touchdownMaxVelocity_ = readParamFloat(file, "MaxLevelVelocity", 0.0f) * MphToFeetPerSecond;
        touchdownMinLevel_ = readParamInt(file, "MinLevelAttenuation", 0);
        touchdownLevelRange_ = readParamInt(file, "MaxLevelAttenuation", 0) - touchdownMinLevel_;
        if (system)
            system->loadSoundList(touchdownSounds_, group_, file, touchdown.c_str(), SoundFlag3D, &params3D_);
        keepAll(touchdownSounds_);
        if (!touchdownSounds_.empty()) setSound(touchdownSounds_.front(), false);
    }

    const std::string suspension = base + "Suspension";
    if (file.selectSection(suspension)) {
        suspensionMinVelocity_ = readParamFloat(file, "MinLevelVelocity", 0.0f);
        suspensionMaxVelocity_ = readParamFloat(file, "MaxLevelVelocity", 0.0f);
        suspensionMinLevel_ = readParamInt(file, "MinLevelAttenuation", 0);
        suspensionLevelRange_ = readParamInt(file, "MaxLevelAttenuation", 0) - suspensionMinLevel_;
        if (system)
            system->loadSoundList(suspensionSounds_, group_, file, suspension.c_str(), SoundFlag3D,
                                  &params3D_);
        keepAll(suspensionSounds_);
        const std::vector<int> numbers = SoundInterface::soundListNumbers(file, suspension.c_str());
        file.selectSection(suspension);
        // A tier whose start the file leaves out starts at 0.
        for (std::size_t i = 0; i < suspensionSounds_.size(); ++i)
            tierStart_.push_back(
                i < numbers.size()
                    ? readParamFloat(file, "Sound" + std::to_string(numbers[i]) + "VelocityTierStart", 0.0f)
                    : 0.0f);
        if (!suspensionSounds_.empty()) setSound(suspensionSounds_.front(), false);
    }
    flags_ |= FlagTriggerDistance;
    setStateBits(StatePlayed, true);
    return 1;
}

std::int32_t VehicleSuspensionSoundEmitter::touchdownVolume(float speed) const {
    const float lo = touchdownMinVelocity_, hi = touchdownMaxVelocity_;
    // Equal velocities leave no range: the minimum level.
    if (!(hi > lo)) return touchdownMinLevel_;
    const float v = std::clamp(speed, lo, hi);
    return levelOf((v - lo) / (hi - lo), touchdownMinLevel_, touchdownLevelRange_);
}

int VehicleSuspensionSoundEmitter::suspensionTier(float jolt) const {
    if (tierStart_.empty() || jolt < tierStart_.front()) return -1;
    int tier = 0;
    for (std::size_t i = 1; i < tierStart_.size() && tierStart_[i] <= jolt; ++i)
        tier = static_cast<int>(i);
    return tier;
}

std::int32_t VehicleSuspensionSoundEmitter::suspensionVolume(float jolt) const {
    const float lo = suspensionMinVelocity_, hi = suspensionMaxVelocity_;
    if (hi == lo) return suspensionMinLevel_;
    const float d = std::clamp((jolt - lo) / (hi - lo), 0.0f, 1.0f);
    return levelOf(d, suspensionMinLevel_, suspensionLevelRange_);
}

void VehicleSuspensionSoundEmitter::placeAndPlay(Sound* sound) {
    AuralScape* s = scape();
    if (s && s->positionSound(sound, position_, velocity_, params3D_.minDistance, params3D_.maxDistance))
        sound->play(0);
}

void VehicleSuspensionSoundEmitter::onTouchdown(bool suppress, const Vec3* jolt) {
    if (suppress) return;
    if (!touchdownSounds_.empty()) {
        const int index = randomIndexNoRepeat(static_cast<int>(touchdownSounds_.size()), lastTouchdownPick_);
        if (Sound* sound = touchdownSounds_[static_cast<std::size_t>(index)]) {
            sound->setVolume(touchdownVolume(length3(velocity_)));
            placeAndPlay(sound);
        }
    }
    if (suspensionSounds_.empty() || !jolt) return;
    const float b = std::fabs(jolt->y);
    const int tier = suspensionTier(b);
    if (tier < 0) return;
    if (Sound* sound = suspensionSounds_[static_cast<std::size_t>(tier)]) {
        sound->setVolume(suspensionVolume(b));
        placeAndPlay(sound);
    }
}

} // namespace engine
