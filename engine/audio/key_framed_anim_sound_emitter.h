// An emitter that follows a key-frame animation: its configuration file names its sounds
// and the times at which each starts; a primary sound becomes the emitter's own (the scape
// starts it by range), a secondary one plays over it while the emitter sounds. A looping
// animation fires its start points again on every pass.
#pragma once

#include "engine/audio/velmiran_sound_emitter.h"

#include <string>
#include <vector>

namespace engine {

// What the emitter reads of a key-frame animation; the animation side implements it.
class KeyFrameAnimationState {
public:
    virtual ~KeyFrameAnimationState() = default;
    virtual bool isAnimationActive() const = 0;
    virtual bool isAnimationFinished() const = 0;
    // Seconds into the animation.
    virtual float animationTime() const = 0;
};

class KeyFramedAnimSoundEmitter : public VelmiranSoundEmitter {
public:
    static constexpr int MaxStartPoints = 20;
    static constexpr const char* ConfigSection = "KeyFrameAnimEmitter";

    struct Entry {
        Sound* sound = nullptr;
        bool looping = false;
        bool primary = false;
    };
    struct StartPoint {
        std::int32_t soundNumber = -1; // from 1
        float startTime = 0.0f;
        bool fired = false;
    };

    KeyFramedAnimSoundEmitter(SoundGroup* group, std::int16_t id, bool active);

    using VelmiranSoundEmitter::configure;
    // The world-node configuration, the animation, then the configuration file, which must
    // load.
    int configure(const char* configFile, KeyFrameAnimationState* animation, const char* nodeName,
                  VelmiranObject* rootObject, const Sound3DParams* params3D, const Vec3* positionSource,
                  const Vec3* velocitySource, std::uint32_t flags, float triggerDistance, float chance,
                  int marker, bool nonPositional);
    // Reads the sounds and start points of the file below the audio folder; 0 when it does
    // not load. Start points past the twentieth are left out.
    int loadConfig(const char* fileName);

    // Enabled only while the animation runs.
    void enable() override;
    int tick(float seconds) override;

    void setAnimation(KeyFrameAnimationState* animation) { animation_ = animation; }
    const std::string& configName() const { return configName_; }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<StartPoint>& startPoints() const { return startPoints_; }

private:
    void fire(StartPoint& point);

    KeyFrameAnimationState* animation_ = nullptr;
    float lastTime_ = 0.0f;
    bool startPointsOn_ = true;
    std::string configName_;
    std::vector<Entry> entries_;
    std::vector<StartPoint> startPoints_;
};

} // namespace engine
