// The placed world sounds: each reads one section of a level or toy file and creates the
// emitter that plays. An ambient sound of the level (random candidates at intervals), a
// sound at a node of a world object, a sound of a procedural car, a sound of an animated toy
// that starts with its motions; the crowd's sound derives from the same base. The emitters
// belong to the sound scape; a placed sound keeps a reference to its own.
#pragma once

#include "engine/audio/sound_3d_params.h"
#include "engine/core/math/vec3.h"
#include "engine/scene/scene_services.h"
#include "engine/scene/scene_sound.h"

#include <cstdint>
#include <string>

namespace engine {

class AmbientEmitter;
class ParamFile;
class SoundEmitter;
class SoundGroup;
class VelmiranObject;

// What the level's triggers and animated toys see of an emitter; it holds a reference to
// the emitter, which may outlive the scape's hold on it.
class SceneEmitterLink : public SceneSoundEmitter {
public:
    SceneEmitterLink() = default;
    explicit SceneEmitterLink(SoundEmitter* emitter) { bind(emitter); }
    SceneEmitterLink(const SceneEmitterLink&) = delete;
    SceneEmitterLink& operator=(const SceneEmitterLink&) = delete;
    // Detaches the emitter from the scape when it holds the last other reference, then
    // lets go.
    ~SceneEmitterLink() override { bind(nullptr); }
    void bind(SoundEmitter* emitter);
    SoundEmitter* emitter() const { return emitter_; }

    void enable() override;
    void disable() override;
    // Re-arms a one-shot.
    void reset() override;
    // 1 while its sound plays, 2 while it waits for a stream, else 0.
    int state() const override;
    // Enabled: playing or waiting to play.
    int isPlaying() const override;
    std::uint32_t emitterFlags() const override;
    void activate() override;
    // An ambient emitter fades in from silence; another plays.
    void fadeIn() override;
    // An ambient emitter fades out; another is disabled.
    void fadeOut(int milliseconds) override;

private:
    SoundEmitter* emitter_ = nullptr;
};

// The keys every placed sound may read, with their defaults.
struct StaticSoundKeys {
    std::string soundResourceFile;
    std::string refName;
    Vec3 position{0.0f, 0.0f, 0.0f, 1.0f};
    int looping = 0;
    int oneShot = 0;
    int resetWhenInaudible = 0;
    int force2D = 0;
    int stereo = 0;
    float oneShotDistance = 20.0f;
    float randomTriggerPercent = 100.0f;
    float cycleTime = 0.0f;
    std::int16_t priority = 10;
    int isStream = 0;
    int startEnabled = 1;
    std::string attachToObject = "body";
    std::string motionName;
    float startTime = 0.0f;
    std::string configFile;
    std::string attenuationCurve;
    Sound3DParams params3D;
};

class StaticSound : public SceneSound {
public:
    static constexpr int FileNameCapacity = 260;
    static constexpr int RefNameCapacity = 64;

    // kindName: the class's name in the engine's object-kind table.
    StaticSound(SceneSound::Kind kind, const char* kindName);
    // Its emitter goes with it: out of the scape and let go.
    ~StaticSound() override;

    // The scene's call: the section is selected and name is empty.
    int load(ParamFile* file, const char* name, GameObject* group, BasicScene* scene) override;
    // Reads the object's section and creates its emitter in the group; 0 (and no emitter)
    // when a required key or section is missing.
    virtual int load(ParamFile& file, const char* name, SoundGroup* group, BasicScene* scene,
                     VelmiranObject* rootObject) = 0;
    virtual int reserved() { return 1; }

    // The level's reset: an ambient emitter back at full volume, the emitter on or off.
    void restart() override;
    void switchOn(bool on) override;

    SoundEmitter* emitter() const { return link_.emitter(); }
    SceneSoundEmitter* sceneEmitter() { return link_.emitter() ? &link_ : nullptr; }
    std::uint32_t kindBit() const { return kindBit_; }

    // Reads the keys of the selected section, starting from the defaults; the placed sounds
    // each use the ones that are theirs.
    static StaticSoundKeys readKeys(ParamFile& file);
    // Configuration flags: one-shot 0x1, looping 0x4, streamed 0x10, and with
    // withReset the re-arm 0x8 of "ResetWhenInaudible".
    static std::uint32_t emitterFlags(const StaticSoundKeys& keys, bool withReset);
    // "AttenuationCurve" names the "Under" curve (any case). This platform's devices take no
    // curve, so nothing is handed on.
    static bool namesUnderCurve(const StaticSoundKeys& keys);

protected:
    // Keeps the emitter; null leaves none.
    void adoptEmitter(SoundEmitter* emitter);
    void setKindBit(const char* kindName);

    std::uint32_t kindBit_ = 0;

private:
    SceneEmitterLink link_;
};

// A fixed ambient sound of the level: random candidates ("NumSounds" and
// "SoundResourceFile%d", or the one "SoundResourceFile") at intervals of "CycleTime".
class AmbientSound : public StaticSound {
public:
    static constexpr int MaxCandidates = 64;
    AmbientSound();
    using StaticSound::load;
    int load(ParamFile& file, const char* name, SoundGroup* group, BasicScene* scene,
             VelmiranObject* rootObject) override;
    AmbientEmitter* ambientEmitter() const;
};

// A sound at a node of a world object; without the object it stays at its "Position".
class VelmiranSound : public StaticSound {
public:
    VelmiranSound();
    explicit VelmiranSound(const char* kindName);
    using StaticSound::load;
    int load(ParamFile& file, const char* name, SoundGroup* group, BasicScene* scene,
             VelmiranObject* rootObject) override;
};

// A sound of a procedural car, from the toy file's section "ToySound_<name>"; the toy
// loader binds it to the car's world object.
class CarProceduralSound : public StaticSound {
public:
    CarProceduralSound();
    using StaticSound::load;
    int load(ParamFile& file, const char* name, SoundGroup* group, BasicScene* scene,
             VelmiranObject* rootObject) override;
    void rebind(VelmiranObject* object);
};

// A sound of an animated toy, from "ToySound_<name>", bound to the motion it belongs with;
// with a "ConfigFile" its sounds and start points come from a key-frame configuration. The
// animated toy owns it.
class AnimatedToySound : public StaticSound, public ToySound {
public:
    AnimatedToySound();
    using StaticSound::load;
    int load(ParamFile& file, const char* name, SoundGroup* group, BasicScene* scene,
             VelmiranObject* rootObject) override;

    const char* motionName() const override { return motionName_.c_str(); }
    float startTime() const override { return startTime_; }
    int configurable() const override { return configurable_; }
    SceneSoundEmitter* emitter() override { return sceneEmitter(); }
    // The toy's world object: the emitter follows its node.
    void attachTo(VelmiranObject* object) override;

    VelmiranObject* rootObject() const { return rootObject_; }

private:
    VelmiranObject* rootObject_ = nullptr;
    std::string motionName_;
    float startTime_ = 0.0f;
    std::int32_t configurable_ = 0;
};

// The scene's maker of its placed sounds: ambient and world-node sounds that play. The
// sound interface installs it while it lives.
SceneSound* makePlacedSound(SceneSound::Kind kind);

} // namespace engine
