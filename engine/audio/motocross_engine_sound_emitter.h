// The engine of a motocross bike or an ATV as a sequence of one-shot layers that a small
// state machine picks from the throttle, the clutch, ground contact and speed: idle, low or
// high acceleration, power and sputter alternating while the throttle is held, deceleration,
// clutch dumps and free revving with a held rev loop. The vehicle binds the five inputs.
#pragma once

#include "engine/audio/sound_emitter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class ParamFile;

class MotocrossEngineSoundEmitter : public SoundEmitter {
public:
    enum Layer : std::int32_t {
        LayerNone = 0,
        LayerIdle = 1,
        LayerLowAccel = 2,
        LayerHighAccel = 3,
        LayerPower = 4,
        LayerSputter = 5,
        LayerDecel = 6,
        LayerClutch = 7,
        LayerPanicRev = 8,
        LayerPanicHold = 9,
        LayerPanicRelease = 10,
    };
    enum List : int { Idle, LowAccel, HighAccel, Decel, Power, Sputter, Panic, Clutch, ListCount };
    static constexpr const char* ListNames[ListCount] = {"Idle",  "LowAccel", "HighAccel", "Decel",
                                                         "Power", "Sputter",  "Panic",     "Clutch"};
    static constexpr float MphToFeetPerSecond = 1.46666f;
    // Throttle and clutch lever count as on above this.
    static constexpr float OnThreshold = 0.1f;
    static constexpr float OffThrottleDelay = 0.25f;

    // What the vehicle hands the emitter; a value not bound reads as 0.
    struct Inputs {
        const std::int32_t* groundContact = nullptr; // any wheel touching
        const std::int32_t* bodyMode = nullptr;      // the vehicle is in its driven body mode
        const float* throttle = nullptr;             // 0..1
        const float* speed = nullptr;                // feet per second
        const float* clutch = nullptr;               // the clutch lever, 0..1
    };

    MotocrossEngineSoundEmitter(SoundGroup* group, std::int16_t id, bool active);

    // The section "Params", the eight lists, and idle to start with. 0 without a file.
    int load(ParamFile* paramFile, const Vec3* position, const Vec3* velocity, bool isAI);
    // New sources and driver; the tuning keys again when a file is given.
    void bind(ParamFile* paramFile, const Vec3* position, const Vec3* velocity, bool isAI);
    void setAI(bool isAI) { isAI_ = isAI; }
    void bindInputs(const Inputs& inputs) { inputs_ = inputs; }

    int tick(float seconds) override;
    // Pauses or resumes its sounds (the first rev loop stays paused while it is held).
    int pause(bool paused) override;
    // Only idle restarts by range.
    int play() override;

    // One step of the state machine; true when it started a sound.
    bool decide(float seconds);
    // Hands over to the next action once the current sound has (nearly) ended.
    void advance();

    std::int32_t layer() const { return layer_; }
    std::int32_t nextAction() const { return nextAction_; }
    bool driving() const { return driving_; }
    bool holdingRev() const { return holdingRev_; }
    float lowTorqueSpeed() const { return lowTorqueSpeed_; }
    float airborneTimeToDecel() const { return airborneTimeToDecel_; }
    float overlapTime() const { return overlapTime_; }
    float revMidpoint() const { return revMidpoint_; }
    std::int32_t pitchVariance() const { return pitchVariance_; }
    const std::vector<Sound*>& list(List which) const { return lists_[which]; }

private:
    void readTuning(ParamFile& file);
    Sound* first(List which) const;
    Sound* pick(List which);
    bool playLayer(std::int32_t kind, Sound* sound, bool stopOthers);
    void stopList(List which);
    void releaseHeldRev();
    bool runAction(std::int32_t action);
    bool idle();
    bool accelerate();
    bool decelerate();
    bool power();
    bool sputter();
    bool clutchDump();
    bool panicRev();
    bool panicHold();
    bool panicRelease();

    std::int32_t readInt(const std::int32_t* v) const { return v ? *v : 0; }
    float readFloat(const float* v) const { return v ? *v : 0.0f; }
    bool accelerating() const { return layer_ >= LayerLowAccel && layer_ <= LayerSputter; }

    std::array<std::vector<Sound*>, ListCount> lists_;
    std::array<int, ListCount> lastPick_{-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t layer_ = LayerNone;
    std::int32_t nextAction_ = 0;
    float offThrottleTimer_ = OffThrottleDelay;
    float airborneTimer_ = 0.0f;
    bool driving_ = false;
    bool holdingRev_ = false;
    bool paused_ = false;
    bool isAI_ = false;
    float lowTorqueSpeed_ = 15.0f * MphToFeetPerSecond;
    float airborneTimeToDecel_ = 1.0f;
    float overlapTime_ = 0.3f;
    std::int32_t pitchVariance_ = 0;
    float revMidpoint_ = 0.0f;
    float deadZone_ = 0.0f;
    Inputs inputs_;
};

} // namespace engine
