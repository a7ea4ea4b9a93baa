// The general trigger actions of a level: switching triggers, lights, toys, static models
// and sound emitters, playing and fading sounds, reverb, texture animators, motion blur and
// bloom. What they drive outside the scene they reach through the toy manager's services.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_action.h"

#include <cstdint>
#include <string>

namespace engine {

class GameObject;
class PassAnimatorControl;
class SceneSoundEmitter;
class ToyManager;
class ToyObject;
class VelmiranObject;

class EnableTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;
    // Looked up as the action runs, so that a trigger gone since is not used.
    TriggerObject* findTarget() const;

    std::string triggerNameRef;
    std::int32_t enable = 1;
};

// Kept for a receiver of scene events, which the game does not have.
class EventTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;

    std::string sender, event1, event2;
};

class SoundTriggerAction : public TriggerAction {
public:
    enum : std::uint32_t { EmitterBase = 0x81, EmitterLooping = 0x04, EmitterStream = 0x10 };

    int readParameters(ParamFile* file) override;
    // Creates the emitter: on the named toy's world object, else free at the position.
    void resolveReferences(TriggerObject* trigger) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;
    void reset() override;

    std::string fileName;
    std::int32_t positional = 0;
    Vec3 position{0, 0, 0, 1};
    float oneShotTriggerDistance = 0.0f;
    std::int32_t isGlobalSound = 0;
    float minDistance = 10.0f;
    float maxDistance = 50.0f;
    std::int32_t isStream = 0;
    std::int32_t isLooping = 0;
    std::string toyNameRef;
    SceneSoundEmitter* emitter = nullptr; // owned by the sound scape
};

class FadeSoundTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::string soundName;
    std::int32_t msFadeTime = 0;
    std::int32_t enable = 0;
};

class EnableZRLightTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    // The light is looked up as the action runs: one gone since is not used.
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::string lightRefName;
    std::int32_t enableLight = 1;
};

class EnableSoundEmitterTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::string soundName;
    std::int32_t enable = 0;
};

// On this platform the reverb level changes nothing audible.
class ReverbTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    // On alone sets the volume, off alone 0, both toggle.
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;
    void reset() override;

    std::int32_t turnOn = 0;
    std::int32_t turnOff = 0;
    std::int32_t reverbVolume = 100;
};

class EnableToyTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void resolveReferences(TriggerObject* trigger) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::string toyObjectName;
    std::int32_t enableToy = 1;
    // Forgotten when the toy goes before the trigger.
    ToyLink toy;
};

class HideStaticModelTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;
    // "RefName" when given names the model as the scene registered it; else "ModelName"
    // names its world object. Looked up as the action runs, so that a model gone since is
    // not used.
    VelmiranObject* findModel() const;

    std::string modelName, refName;
    std::int32_t hideModel = 1;
};

class AnimatedTexMapTriggerAction : public TriggerAction {
public:
    enum State : std::int32_t { Stop = 0, RewindPlay = 1, Play = 2, Pause = 3 };

    // "play", "pause", "rewindplay" without case; anything else is stop.
    static State stateFromName(const char* name);

    int readParameters(ParamFile* file) override;
    void resolveReferences(TriggerObject* trigger) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;
    void reset() override;
    void apply(State state);

    std::string animatorName = "none";
    State initialState = Stop;
    State triggeredState = Stop;
    PassAnimatorControl* animator = nullptr;
    // The animator's speed when first used; -1 before.
    float savedSpeed = -1.0f;
};

class MotionBlurTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::int32_t enable = 0;
    float percent = 0.0f;
    std::int32_t viewport = 0;
    float timeFrame = 0.0f;
};

class HDRTriggerAction : public TriggerAction {
public:
    static constexpr float BloomLevel = 0.1f;

    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::int32_t enable = 0;
    std::int32_t viewport = 0;
    float timeFrame = 0.0f;
};

// Rows 1 to 12 of the registry, in their order.
void registerSceneTriggerActions(ToyManager& manager);

} // namespace engine
