// A vehicle's sounds of the open world: a rumble that grows as the vehicle nears the world's
// edge, and the cannon of the cannonball wreck, during which the music is paused. The
// vehicle makes it outside stadiums from "Aud\event.aud" and ticks it with itself.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>

namespace engine {

class BasicScene;
class ParamFile;
class QvAudioManager;
class Sound;
class SoundGroup;
struct Vec3;

// What the environment sounds need of the game beyond the sound system; the race world
// hands one to the vehicles that make them.
class QvEnvironmentSoundsHost {
public:
    virtual ~QvEnvironmentSoundsHost() = default;
    // A network game runs (the network manager has a host or client module).
    virtual bool networkGameRunning() const = 0;
    // The settings' switch that keeps the game from touching the music.
    virtual bool noMusic() const = 0;
    // The music volume of the settings' current audio mix.
    virtual std::int32_t musicVolume() const = 0;
    virtual QvAudioManager* audioManager() const = 0;
};

class QvEnvironmentSounds : public GameObject {
public:
    static constexpr const char* FileName = "Aud\\event.aud";
    static constexpr const char* Section = "Cannonball";
    static constexpr std::int32_t CannonballWreck = 13;
    static constexpr float EdgeMargin = 350.0f;

    QvEnvironmentSounds(bool active, SoundGroup* group, BasicScene* scene);
    // Lets the cannon and the rumble go.
    ~QvEnvironmentSounds() override;

    // The two sources and the switch, then the cannon and rumble of the file's section
    // "Cannonball"; null when `enabled` is 0 or the section is missing.
    QvEnvironmentSounds* load(ParamFile& file, const Vec3* positionSource,
                              const std::int32_t* wreckKindSource, std::int32_t enabled);
    // Another body of the vehicle: new sources and switch.
    void rebind(const Vec3* positionSource, const std::int32_t* wreckKindSource, std::int32_t enabled);
    // Without a host the game's music and the network are left alone: no network game,
    // and the music is never touched.
    void setHost(const QvEnvironmentSoundsHost* host) { host_ = host; }

    int tick(float seconds) override;

    // The rumble's volume at a distance from the edge (above 100 near the edge plays full).
    static std::int32_t rumbleVolume(float distance);

    Sound* cannon() const { return cannon_; }
    Sound* rumble() const { return rumble_; }
    bool musicPausedByCannon() const { return (flags_ & FlagMusicPaused) != 0; }

private:
    enum : std::uint8_t { FlagMusicPaused = 0x1 };

    Sound* makeSound(ParamFile& file, const char* key);
    bool leavesMusic() const;
    void pauseMusic(bool paused);

    SoundGroup* group_;
    Sound* cannon_ = nullptr;
    Sound* rumble_ = nullptr;
    BasicScene* scene_;
    std::int32_t previousWreckKind_ = 0;
    const std::int32_t* wreckKindSource_ = nullptr;
    const Vec3* positionSource_ = nullptr;
    std::uint8_t flags_ = 0;
    std::int32_t enabled_ = 0;
    const QvEnvironmentSoundsHost* host_ = nullptr;
};

} // namespace engine
