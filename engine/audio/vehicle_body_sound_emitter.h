// Vehicle body sounds: wreck impacts while the vehicle wrecks and touches something, each
// hard enough jolt playing a random wreck sound at a volume that follows the jolt. The
// vehicle binds its body's position, velocity and jolt, its crash state and a contact flag.
#pragma once

#include "engine/audio/sound_emitter.h"

#include <cstdint>
#include <vector>

namespace engine {

class ParamFile;

class VehicleBodySoundEmitter : public SoundEmitter {
public:
    VehicleBodySoundEmitter(SoundGroup* group, std::int16_t id, bool active);

    // The section "<prefix>Wreck" with its sound list; 0 without a file or the section.
    int load(ParamFile* paramFile, const char* prefix, const Vec3* position, const Vec3* velocity,
             const std::int32_t* wreckStateSource, const std::int32_t* contactSource);
    // The body's peak velocity change of the step.
    void setImpulseSource(const Vec3* impulse) { impulseSource_ = impulse; }
    void bind(const Vec3* position, const Vec3* velocity, const std::int32_t* wreckStateSource,
              const std::int32_t* contactSource);

    int tick(float seconds) override;
    // A wreck sound for the jolt, when it is hard enough and none plays.
    void trigger();
    // Volume 0..100 of a jolt.
    std::int32_t volumeOf(float jolt) const;

    float minImpulse() const { return minImpulse_; }
    float maxImpulse() const { return maxImpulse_; }
    const std::vector<Sound*>& wreckSounds() const { return wreckSounds_; }
    int lastPick() const { return lastPick_; }

private:
    std::vector<Sound*> wreckSounds_;
    int lastPick_ = -1;
    float minImpulse_ = 0.0f;
    float maxImpulse_ = 1.0f;
    const Vec3* impulseSource_ = nullptr;
    const std::int32_t* wreckStateSource_ = nullptr;
    const std::int32_t* contactSource_ = nullptr;
};

} // namespace engine
