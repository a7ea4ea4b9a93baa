// A sound emitter: a node of the object tree with a position, a velocity, 3D parameters,
// trigger rules and its current sounds (plus the sounds it replaced that still sound). The
// sound scape finds its nearest listener, keeps its sounds placed and starts or stops it by
// range; the family adds world-node binding, key-framed start points, random ambient
// playback, named event sounds, a frequency driven by a value and the vehicles' emitters.
#pragma once

#include "engine/audio/sound_3d_params.h"
#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "platform/os/random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AuralScape;
class Sound;
class SoundGroup;
struct ListenerZone;

class SoundEmitter : public GameObject {
public:
    // Configuration flags.
    enum ConfigFlag : std::uint32_t {
        FlagTriggerDistance = 0x1,    // plays once, and only within the trigger distance
        FlagDirectional = 0x2,        // sounds with cones
        FlagLooping = 0x4,            // looping sounds
        FlagResetWhenInaudible = 0x8, // leaving the trigger distance re-arms it
        FlagStreamed = 0x10,          // streamed sounds
        FlagKeepPlayingOutOfRange = 0x20,
        FlagPlayOnce = 0x40,           // plays once, then disables itself when silent
        FlagNoMovementVelocity = 0x80, // world-node emitters take no velocity from moving
        FlagFollowSources = 0x100,     // position and velocity follow their sources
    };
    // State bits.
    enum StateBit : std::uint8_t {
        StatePlayed = 0x1,
        StateInRange = 0x2,
        StateMarker = 0x4,
        StateNonPositional = 0x8,
        StateChanceRolled = 0x10,
    };
    // Kinds; the scape neither places nor starts kinds 3 and 4.
    enum Kind : std::int32_t {
        KindPlain = 0,
        KindWorldNode = 1,
        KindKeyFramed = 2,
        KindSoundList = 3,
        KindReserved = 4,
        KindSimple = 5,
        KindSurfaceContact = 6,
    };
    static constexpr int FileNameCapacity = 260;

    // Enabled and active when `active`, otherwise disabled, stopped and inactive.
    SoundEmitter(SoundGroup* group, std::int16_t id, bool active);
    // Leaves the scape's registry; the sounds stay with their group.
    ~SoundEmitter() override;

    // The one-shot disable of flag 0x40 and the sources of flag 0x100, then the children.
    int tick(float seconds) override;

    // stop(), then the list forgets its sounds (they are not released).
    virtual int clearSounds();
    virtual bool hasSounds() const { return !sounds_.empty(); }
    // With stopFirst, stop(); the current sounds retire and the list holds only `sound`.
    virtual int setSound(Sound* sound, bool stopFirst);
    // Either may be null; a new position first becomes the previous one.
    virtual void setPositionAndVelocity(const Vec3* position, const Vec3* velocity);
    virtual void set3DParams(const Sound3DParams& params);
    virtual void enable();
    virtual void disable();
    // 0 without sounds, 2 while a looping play runs, else the highest status of its sounds.
    virtual int getStatus();
    virtual int play();
    virtual int stop();

    int configure(const Sound3DParams* params3D, const Vec3* positionSource, const Vec3* velocitySource,
                  std::uint32_t flags, float triggerDistance, float chance, float nearRadius, int marker,
                  bool nonPositional);
    int configureSimple(const Sound3DParams* params3D, const Vec3* positionSource, const Vec3* velocitySource,
                        std::uint32_t flags, float triggerDistance, float chance, float nearRadius,
                        int marker, bool nonPositional);

    // A sound of the emitter's group from the file (3D unless non-positional, looping with
    // `loop` or flag 0x4, streamed with flag 0x10); 0 when it cannot be made.
    int addSound(const char* fileName, bool loop, bool stereo);
    // Creation flags of addSound.
    std::uint32_t soundFlags(bool loop, bool stereo) const;
    int addSoundUnique(Sound* sound);
    // Stops and rewinds it; 0 when it is not listed.
    int removeSound(Sound* sound);
    Sound* getLastSound() const { return sounds_.empty() ? nullptr : sounds_.back(); }
    // Followed with flag 0x100, and copied once now.
    void setSources(const Vec3* positionSource, const Vec3* velocitySource);
    // A one-shot (flag 0x1 or 0x40) may play again.
    void rearmOneShot();
    // Placed (and played with hint 4) when positional and in range; otherwise played with
    // the hint when in range. Listed either way.
    int addAndPlaySound(Sound* sound, bool positional, std::int32_t hint);
    int setVolumeAll(std::int32_t volume);
    // trunc(draw / 32768 x count) from the emitter's own generator, stepped on by one when it
    // repeats `last`; 0 for fewer than two. `last` becomes the pick.
    int randomIndexNoRepeat(int count, int& last) { return randomIndexNoRepeat(count, last, random_); }
    static int randomIndexNoRepeat(int count, int& last, platform::RandomStream& random);

    // Written by the scape.
    void setNearest(ListenerZone* zone, float distance) {
        nearestZone_ = zone;
        distance_ = distance;
    }
    void setStateBits(std::uint8_t bits, bool on) {
        emitterState_ = static_cast<std::uint8_t>(on ? emitterState_ | bits : emitterState_ & ~bits);
    }
    void dropStoppedRetired();

    const Vec3& position() const { return position_; }
    const Vec3& previousPosition() const { return previousPosition_; }
    const Vec3& velocity() const { return velocity_; }
    const Sound3DParams& params3D() const { return params3D_; }
    float distance() const { return distance_; }
    ListenerZone* nearestZone() const { return nearestZone_; }
    std::int32_t kind() const { return kind_; }
    std::uint32_t flags() const { return flags_; }
    std::uint8_t stateBits() const { return emitterState_; }
    bool hasState(std::uint8_t bits) const { return (emitterState_ & bits) != 0; }
    bool inRange() const { return hasState(StateInRange); }
    bool isEnabled() const { return enabled_ != 0; }
    bool loopingActive() const { return loopingActive_ != 0; }
    SoundGroup* group() const { return group_; }
    std::int16_t id() const { return id_; }
    std::uint32_t serial() const { return serial_; }
    float triggerDistance() const { return triggerDistance_; }
    float chance() const { return chance_; }
    float nearRadius() const { return nearRadius_; }
    const std::vector<Sound*>& sounds() const { return sounds_; }
    const std::vector<Sound*>& retired() const { return retired_; }
    const std::string& lastFileName() const { return lastFileName_; }

    // Every emitter made takes the next number.
    static std::uint32_t serialCounter() { return serialCounter_; }

    // Holds a reference to a sound the emitter made, let go with the emitter: a group that
    // releases its sounds first leaves none of the emitter's lists pointing at nothing.
    Sound* keep(Sound* sound);
    void keepAll(const std::vector<Sound*>& sounds);

protected:
    void setKind(std::int32_t kind) { kind_ = kind; }
    // The sound of an emitter the scape never starts (a wreck, a fall): placed and played
    // while the emitter is in range and its last sound is silent, then it is the emitter's
    // and the emitter stays played. 1 when it played.
    int playOneShot(Sound* sound);
    void copyFromSources();
    // The scape of the sound interface, or null.
    static AuralScape* scape();

    float triggerDistance_ = 0.0f;
    float chance_ = 100.0f;
    std::int16_t id_;
    std::int32_t enabled_ = 0;
    std::int32_t loopingActive_ = 0;
    std::vector<Sound*> sounds_;
    std::vector<Sound*> retired_;
    SoundGroup* group_;
    Vec3 previousPosition_{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 position_{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 velocity_{0.0f, 0.0f, 0.0f, 1.0f};
    const Vec3* positionSource_ = nullptr;
    const Vec3* velocitySource_ = nullptr;
    std::uint32_t serial_;
    std::int32_t kind_ = KindPlain;
    Sound3DParams params3D_{};
    ListenerZone* nearestZone_ = nullptr;
    float distance_ = FltMax;
    float nearRadius_ = 0.0f;
    std::uint32_t flags_ = 0;
    std::uint8_t emitterState_ = 0;
    std::string lastFileName_;
    // The emitter's own draws in [0, 1): what a sound does follows the device's clock, and
    // must not move the race's generator.
    float randomFloat() { return random_.nextFloat(); }

private:
    platform::RandomStream random_;
    std::vector<Sound*> kept_;
    static std::uint32_t serialCounter_;
};

// The "Under" attenuation curve of the placed sounds: trunc((10^((100 - v) x 0.01) - 1) x
// 11.111111). This platform's devices take no curve; it is kept for the files that name it.
std::int32_t underAttenuationCurve(std::int32_t volume);

} // namespace engine
