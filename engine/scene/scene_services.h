// What the toys and trigger actions of a level ask of systems outside the scene: the
// sound scape and its emitters (the audio sits above the scene), and the lights, pass
// animators and screen effects of the render side. The world gives its toy manager one;
// every operation of the base does nothing, so without it those toys and actions are
// silent and change nothing.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <memory>

namespace engine {

class GameObject;
class ParamFile;
class VelmiranObject;

// An emitter of the sound scape, owned by the scape.
class SceneSoundEmitter {
public:
    enum : int { StateIdle = 0, StatePlaying = 1 };
    enum : std::uint32_t { FlagLooping = 0x04 };

    virtual ~SceneSoundEmitter() = default;
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual void reset() = 0;
    // 0 idle, 1 playing, 2 anything else.
    virtual int state() const = 0;
    virtual int isPlaying() const = 0;
    virtual std::uint32_t emitterFlags() const = 0;
    // Ambient emitters: fade in to full volume over the stored fade time, or out over the
    // given time, which becomes the stored one.
    virtual void activate() {}
    virtual void fadeIn() {}
    virtual void fadeOut(int /*milliseconds*/) {}
};

// A sound of an animated toy, bound to its motions, read from the section "ToySound_<name>".
class ToySound {
public:
    virtual ~ToySound() = default;
    // Empty: plays with any motion.
    virtual const char* motionName() const = 0;
    virtual float startTime() const = 0;
    // Made from a configuration file.
    virtual int configurable() const = 0;
    virtual SceneSoundEmitter* emitter() = 0;
    virtual void attachTo(VelmiranObject* object) = 0;

    std::int32_t started = 0;
};

// A one-shot sound placed where it is played (the birds' calls). Not the scene's placed
// sound (scene_sound.h): one name for two classes would make two definitions of one class.
class OneShotSceneSound {
public:
    virtual ~OneShotSceneSound() = default;
    // 0 when no listener is within range of the position; the sound is then not placed.
    virtual int placeAt(const Vec3& position, float range) = 0;
    virtual void play() = 0;
};

struct TriggerSoundRequest {
    const char* fileName = "";
    // Attached to this object (by its name) when given, else free at position.
    VelmiranObject* attachTo = nullptr;
    Vec3 position{0, 0, 0, 1};
    int positional = 0;
    float minDistance = 10.0f;
    float maxDistance = 50.0f;
    std::uint32_t flags = 0;
    float oneShotDistance = 0.0f;
    int volume = 100;
};

// A shader-pass animator of the render side.
class PassAnimatorControl {
public:
    virtual ~PassAnimatorControl() = default;
    virtual float speed() const = 0;
    virtual void setSpeed(float speed) = 0;
    virtual void setStopped(int stopped) = 0;
    // Animators with this flag rewind by a restart request instead of a time of 0.
    virtual int restartsOnRewind() const = 0;
    virtual void setTime(float seconds) = 0;
    virtual void requestRestart() = 0;
    virtual void setStartTime(float seconds) = 0;
};

class SceneServices {
public:
    virtual ~SceneServices() = default;

    // Sound scape.
    virtual SceneSoundEmitter* createTriggerEmitter(const TriggerSoundRequest& /*request*/) {
        return nullptr;
    }
    // The ambient emitter of the scene's placed sound of that name.
    virtual SceneSoundEmitter* placedSoundEmitter(const char* /*name*/) { return nullptr; }
    // Tells the scape whether the next sound is global or local to the scene.
    virtual void markSoundScope(int /*global*/) {}
    virtual int soundsSuspended() const { return 0; }
    virtual int reverbOn() const { return 0; }
    virtual void setReverbLevel(int /*level*/) {}
    // Reads the toy sound's section from the toy file; null when it does not load.
    virtual std::unique_ptr<ToySound> loadToySound(ParamFile& /*file*/, const char* /*name*/) {
        return nullptr;
    }
    virtual std::unique_ptr<OneShotSceneSound> loadSound(const char* /*fileName*/) { return nullptr; }

    // Render side.
    virtual GameObject* findLight(const char* /*name*/) { return nullptr; }
    virtual PassAnimatorControl* findPassAnimator(const char* /*name*/) { return nullptr; }
    // Viewport 0 is the effect manager's own effect, n the effect of view n.
    virtual void startMotionBlur(int /*viewport*/, float /*percent*/, float /*seconds*/) {}
    virtual void setHdrBloom(int /*viewport*/, float /*seconds*/, float /*level*/) {}
    // Seconds of the game's clock.
    virtual float currentTime() const;
};

} // namespace engine
