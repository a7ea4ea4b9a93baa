// A placed prop of the level that plays key-framed motions and morphs through a character,
// optionally with collision parts that move with it, with sounds bound to its motions and a
// queue of motions that trigger actions fill; and the four trigger actions that drive it.
#pragma once

#include "engine/scene/matrix_toy.h"
#include "engine/scene/trigger_action.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MotionController;
class MotionInstance;
class ToyManager;
class ToySound;

class AnimatedToy : public MatrixToy {
public:
    static constexpr int MotionQueueSize = 10;
    static constexpr int MaxSounds = 64;
    static constexpr int MaxFileName = 260;

    explicit AnimatedToy(bool active = true);
    ~AnimatedToy() override;

    // Takes the character out of the scene, then the object tree's release.
    std::int32_t release() override;
    void deactivate() override;
    void activate() override;
    int tick(float seconds) override;
    // The animated toy's keys, its character, sounds and starting pose, then enabled as
    // the file says.
    ToyObject* load(ParamFile* file) override;
    // Links the dependent toys once every toy exists.
    void start() override;
    virtual void resolveReferences();
    void reset() override;
    // 1 activates the toy; anything else deactivates it and stops waiting for audio.
    void setEnabled(std::int32_t flag) override;
    int getObjectCount() override { return 1; }
    VelmiranObject* getObject(int index) override;
    int hasCollision() override;
    CollisionObject* getCollisionObject(int index) override;
    void setPosition(const Vec3* point) override;
    void setOrientation(const Vec3* look, const Vec3* up) override;

    // A plain character (active); null without an animation library.
    virtual MotionController* createCharacter();
    // With waitForAudio the motion joins the queue (its new count is returned); otherwise it
    // plays at once and the queue is emptied (the play result is returned).
    int queueMotion(const char* motionName);
    void appendMotion(const char* motionName);
    // Whether the toy is seen enough to animate (see the keys "AnimateWhenNotVisible" and
    // "AnimateWhenZoneNotVisible").
    int shouldAnimate() const;

    MotionController* character() const { return character_; }
    int motionQueueCount() const { return static_cast<int>(motionQueue_.size()); }
    MotionInstance* queuedMotion(int i) const { return motionQueue_[static_cast<std::size_t>(i)]; }
    int soundCount() const { return static_cast<int>(sounds_.size()); }
    ToySound* sound(int i) const { return sounds_[static_cast<std::size_t>(i)].get(); }
    const std::vector<AnimatedToy*>& dependentToys() const { return dependentToys_; }

    MotionInstance* initialMotion = nullptr;
    MotionInstance* initialFrame = nullptr;
    float initialTime = 0.0f;
    std::int32_t collision = 1;
    std::int32_t cameraCollision = 1;
    std::int32_t animateWhenNotVisible = 1;
    std::int32_t animateWhenZoneNotVisible = 1;
    std::int32_t updateSearch = 1;
    std::int32_t disableWhenIdle = 0;
    std::int32_t ignoreFarClip = 0;
    std::int32_t waitForAudio = 0;
    std::int32_t pendingDisable = 0;
    std::int32_t lightingType = 0;
    // The world object's search stamp at the end of the last tick.
    std::uint64_t savedStamp = 0;

protected:
    // Not frozen, with a character, and this toy or one of its dependents animates.
    bool animatesNow() const;
    // The end of every tick: the morph and motion advance, the search entries follow,
    // then the children tick.
    int advanceAndTickChildren(float seconds);
    // Sounds: the motion now playing or about to play.
    bool boundToOther(const ToySound& sound, const char* motionName) const;
    void placeInScene();
    void poseAtStart();
    // Plays the first queued motion and moves the queue up.
    void startQueuedMotion();

    MotionController* character_ = nullptr; // a child of the toy

private:
    void takeOverSceneModel(const char* sceneModel, VelmiranObject** model);
    void setCollisionEnabled(bool on);
    void stopSounds();
    void tickIdleSounds();
    bool tickWaitingSounds();
    void tickRunningSounds();

    std::vector<MotionInstance*> motionQueue_;
    std::vector<std::unique_ptr<ToySound>> sounds_;
    std::vector<std::string> dependentToyNames_;
    std::vector<AnimatedToy*> dependentToys_;
};

// "AnimatedToys" / "NumberOfAnimatedToys": one toy per "AnimatedToy%d" section.
void loadAnimatedToys(ParamFile* file);

class AnimatedToyTriggerAction : public TriggerAction {
public:
    // "ToyName", "DisableWhenIdle", "WaitForAudio", then the shared keys.
    int readParameters(ParamFile* file) override;
    // The animated toy of that name; an action without one does nothing.
    void resolveReferences(TriggerObject* trigger) override;

    std::string toyName;
    std::int32_t disableWhenIdle = 0;
    std::int32_t waitForAudio = 0;
    // An animated toy; forgotten when the toy goes before the trigger.
    ToyLink toy;

protected:
    AnimatedToy* target() const { return static_cast<AnimatedToy*>(toy.get()); }
};

class AnimatedToyQueueMotionTriggerAction : public AnimatedToyTriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::string motionName;
};

class AnimatedToyPlayMotionTriggerAction : public AnimatedToyQueueMotionTriggerAction {
public:
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;
};

class AnimatedToyPlayMorphTriggerAction : public AnimatedToyQueueMotionTriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::string morphControllerName;
};

class AnimatedToyEnableTriggerAction : public AnimatedToyTriggerAction {
public:
    // "Enabled", the common keys, then "WaitTillIdle" in place of "DisableWhenIdle".
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::int32_t enabledValue = 1;
    std::int32_t waitTillIdle = 0;
};

// "QueueMotion", "PlayMotion", "PlayMorph", "EnableAnimation", in this order.
void registerAnimatedToyTriggerActions(ToyManager& manager);

// The kind bit of "ToyAnimated".
std::uint32_t animatedToyBit();

} // namespace engine
