// Tire touchdown and suspension thumps on landing: the touchdown volume follows the
// vehicle's speed, the suspension sound is chosen by the vertical jolt from velocity tiers.
// The vehicle binds its body's position and velocity and raises the touchdown.
#pragma once

#include "engine/audio/sound_emitter.h"

#include <cstdint>
#include <vector>

namespace engine {

class ParamFile;

class VehicleSuspensionSoundEmitter : public SoundEmitter {
public:
    VehicleSuspensionSoundEmitter(SoundGroup* group, std::int16_t id, bool active);

    // "<prefix>TireParams" (required), "<prefix>TireTouchdown" and "<prefix>Suspension";
    // 0 without a file or the first section.
    int load(ParamFile* paramFile, const char* prefix, const Vec3* position, const Vec3* velocity);
    // The vehicle touched down; jolt is in the vehicle's frame, or null.
    void onTouchdown(bool suppress, const Vec3* jolt);

    // The touchdown volume at a speed (feet per second) and the suspension volume and sound
    // index (-1: none) for a vertical jolt.
    std::int32_t touchdownVolume(float speed) const;
    std::int32_t suspensionVolume(float jolt) const;
    int suspensionTier(float jolt) const;

    float touchdownMinVelocity() const { return touchdownMinVelocity_; }
    float touchdownMaxVelocity() const { return touchdownMaxVelocity_; }
    const std::vector<Sound*>& touchdownSounds() const { return touchdownSounds_; }
    const std::vector<Sound*>& suspensionSounds() const { return suspensionSounds_; }
    const std::vector<float>& tierStarts() const { return tierStart_; }

private:
    void placeAndPlay(Sound* sound);

    std::vector<Sound*> touchdownSounds_;
    int lastTouchdownPick_ = -1;
    float touchdownMinVelocity_ = 0.0f, touchdownMaxVelocity_ = 0.0f;
    std::int32_t touchdownMinLevel_ = 0, touchdownLevelRange_ = 0;
    std::vector<Sound*> suspensionSounds_;
    std::vector<float> tierStart_;
    float suspensionMinVelocity_ = 0.0f, suspensionMaxVelocity_ = 0.0f;
    std::int32_t suspensionMinLevel_ = 0, suspensionLevelRange_ = 0;
};

} // namespace engine
