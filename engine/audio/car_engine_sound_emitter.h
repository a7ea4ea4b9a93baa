// The engine sound of the four-wheel vehicles and the biplane: looping recordings, each
// heard over a band of engine speed, whose volume and rate are interpolated from key
// tables by the engine's speed and eased down off the throttle, and a one-shot gear shift.
// The vehicle binds the engine model's speed and its throttle.
#pragma once

#include "engine/audio/sound_emitter.h"

#include <cstdint>
#include <vector>

namespace engine {

class ParamFile;

class CarEngineSoundEmitter : public SoundEmitter {
public:
    struct Key {
        std::int32_t rpm = 0;
        std::int32_t volume = 0;
        std::int32_t rate = 0; // the sample rate base already added
    };
    struct Loop {
        std::vector<Key> keys;
        Sound* sound = nullptr;
    };
    static constexpr int MaxLoops = 64;
    static constexpr int MaxKeys = 256;
    // The loops sound this much louder than their keys say.
    static constexpr float LoopGain = 1.2f;

    // Emitter id 3, active.
    explicit CarEngineSoundEmitter(SoundGroup* group);

    // The sources are followed every tick; the keys come from the file's sections below
    // the prefix. 0 without a file.
    int initialise(ParamFile* paramFile, const char* sectionPrefix, const float* rpmSource,
                   const Vec3* position, const Vec3* velocity, float rpmScale, const float* throttleSource);

    int tick(float seconds) override;
    // Starts afresh: no sounds, every loop silent until the next tick brings in its band.
    void enable() override;
    // Placed at the emitter and played, unless suppressed.
    void playShiftSound(bool suppress);

    // The throttle factor of this tick, and the engine speed on the emitter's scale.
    float throttleFactor(float seconds);
    float scaledRPM() const;

    std::int32_t minRPM() const { return minRPM_; }
    std::int32_t maxRPM() const { return maxRPM_; }
    float throttleThreshold() const { return throttleThreshold_; }
    float offThrottleDrop() const { return offThrottleDrop_; }
    float onRampTime() const { return onRampTime_; }
    float offRampTime() const { return offRampTime_; }
    std::int32_t sampleRateBase() const { return sampleRateBase_; }
    const std::vector<Loop>& loops() const { return loops_; }
    Sound* shiftSound() const { return shiftSound_; }

private:
    void updateLoop(Loop& loop, float r, float factor);

    std::int32_t minRPM_ = 0;
    std::int32_t maxRPM_ = 0;
    const float* rpmSource_ = nullptr;
    float rpmScale_ = 1.0f;
    const float* throttleSource_ = nullptr;
    float throttleThreshold_ = 0.9f;
    float offThrottleDrop_ = 0.0f;
    float onRampTime_ = 0.0f;
    float offRampTime_ = 0.0f;
    float rampTimer_ = 0.0f;
    bool wasOnThrottle_ = false;
    std::int32_t sampleRateBase_ = 44100;
    std::vector<Loop> loops_;
    Sound* shiftSound_ = nullptr;
    bool stopOnFirstTick_ = true;
};

} // namespace engine
