// One playable sound: a file decoded into a device buffer (static) or played through a
// stream slot, with its own volume, a fade, frequency, pan and 3D parameters. A sound
// belongs to its group, which holds it from construction until the group releases it.
#pragma once

#include "engine/audio/sound_3d_params.h"
#include "engine/core/base_object.h"
#include "engine/core/math/vec3.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace engine {

class SoundGroup;

// Creation flags (createSound, load).
enum SoundCreationFlag : std::uint32_t {
    SoundFlagStatic = 0x01,
    SoundFlagStreaming = 0x02,
    SoundFlag3D = 0x08,
    SoundFlagDirectional = 0x10,
    SoundFlagStereo = 0x40, // carried for the callers: the file decides the channels
    SoundFlagLooping = 0x80,
    SoundFlagSynced = 0x200,
};

// Controls the caller asks for (third argument of load).
enum SoundControl : std::uint32_t {
    SoundControlVolume = 1,
    SoundControlPan = 2,
    SoundControlFrequency = 4,
    SoundControl3D = 8,
};

// getStatus.
enum SoundStatusValue : std::int32_t {
    SoundStopped = 0,
    SoundWaitingForSlot = 1,
    SoundPlaying = 2,
};

class Sound : public BaseObject {
public:
    // State bits; a stream's worker changes some of them while the main thread reads them.
    enum StateBit : std::uint32_t {
        StateLooping = 0x01,
        StatePlayPending = 0x02, // a stream waiting for a slot
        StateStreaming = 0x04,
        StateHas3D = 0x08,
        StateLoaded = 0x10,
        StatePaused = 0x20,
        StateBeingOpened = 0x40,
        StateMusic = 0x80, // the music player's own stream
    };

    // Added to the group's list (the group may be null).
    explicit Sound(SoundGroup* group);
    // Leaves the group's list.
    ~Sound() override;

    virtual int load(const char* name, std::uint32_t creationFlags, std::uint32_t controls,
                     Sound3DParams* params3D, std::int32_t reserved) = 0;
    // The hint is the caller's (0, 4, or 1 to 7 from a response emitter); nothing reads it.
    virtual int play(std::int32_t hint) = 0;
    virtual int getStatus() = 0;
    virtual int pause(bool paused) = 0;
    virtual int stop(bool rewind) = 0;
    int stop() { return stop(false); }
    virtual std::int32_t getVolume() const { return volume_.load(std::memory_order_relaxed); }
    // Own volume = v, then applyVolume(v).
    virtual int setVolume(std::int32_t v);
    // From the effective volume to target (or to target percent of it) over the time.
    virtual int fadeVolume(std::int32_t target, std::int32_t milliseconds, bool relative);
    virtual int setPitch(std::int32_t) { return 0; }
    virtual int setFrequency(std::uint32_t hz) = 0;
    virtual std::uint32_t getBaseFrequency() const { return baseFrequency_; }
    virtual int setPan(std::int32_t degrees) = 0;
    virtual int setPosition(const Vec3& point) = 0;
    virtual int setVelocity(const Vec3& vector) = 0;
    virtual int setDistances(float min, float max) = 0;
    // Play time and fade, once a frame from the group's tick.
    virtual void update(float seconds);
    // Effective volume = v x group volume / 100, sent to the device; the own volume stays.
    virtual int applyVolume(std::int32_t v) = 0;

    float getPlayTime() const { return playTime_.load(std::memory_order_relaxed); }

    SoundGroup* group() const { return group_.load(); }
    // Called by the group when it lets the sound go before releasing it.
    void leaveGroup() { group_ = nullptr; }
    std::uint32_t creationFlags() const { return creationFlags_; }
    const std::string& path() const { return path_; }
    std::int32_t effectiveVolume() const { return effectiveVolume_.load(std::memory_order_relaxed); }
    std::uint32_t frequency() const { return frequency_; }
    std::int16_t priority = 1;
    const Sound3DParams& params3D() const { return params3D_; }
    const Vec3& position() const { return position_; }
    const Vec3& velocity() const { return velocity_; }
    float duration() const { return duration_; }
    bool fading() const { return fadeDuration_ > 0.0f; }

    bool hasState(std::uint32_t bits) const { return (state_.load() & bits) != 0; }
    std::uint32_t stateBits() const { return state_.load(); }

protected:
    void setState(std::uint32_t bits) { state_.fetch_or(bits); }
    void clearState(std::uint32_t bits) { state_.fetch_and(~bits); }
    void putState(std::uint32_t bits, bool on) { on ? setState(bits) : clearState(bits); }
    void setPlayTime(float t) { playTime_.store(t, std::memory_order_relaxed); }

    // A stream's worker reads it while the group may let the sound go.
    std::atomic<SoundGroup*> group_;
    std::uint32_t creationFlags_ = 0;
    std::uint32_t controlFlags_ = 0; // SoundControl bits the device buffer is made with
    std::uint32_t playFlags_ = 0;
    std::uint32_t bufferLength_ = 0; // bytes of stored (compressed) data
    float duration_ = 0.0f;
    std::string path_;
    // Read by a stream's worker when it applies the volume.
    std::atomic<std::int32_t> volume_{100};
    std::atomic<std::int32_t> effectiveVolume_{100};
    // Fade.
    std::int32_t fadeStart_ = 0;
    float fadeDuration_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    float fadeRate_ = 0.0f;
    std::uint32_t frequency_ = 0;
    std::uint32_t baseFrequency_ = 0;
    std::int32_t pan_ = 0;
    Sound3DParams params3D_{};
    Vec3 coneOrientation_{0.0f, 1.0f, 0.0f, 0.0f};
    Vec3 position_{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 velocity_{};

private:
    std::atomic<std::uint32_t> state_{0};
    std::atomic<float> playTime_{0.0f};
};

} // namespace engine
