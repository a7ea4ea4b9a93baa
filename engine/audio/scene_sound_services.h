// The sound side of what the level's toys and triggers ask of the systems above the scene:
// the emitters of the trigger actions, the placed sounds the triggers find by name, the
// animated toys' sounds and the birds' one-shot calls. The race world's services derive
// from it and add the render side.
#pragma once

#include "engine/scene/scene_services.h"

#include <memory>
#include <vector>

namespace engine {

class SceneEmitterLink;
class SoundGroup;

class SceneSoundServices : public SceneServices {
public:
    SceneSoundServices();
    ~SceneSoundServices() override;

    // An emitter of the scene's group: at the position, or at the node of the object named
    // after it; null without a sound system.
    SceneSoundEmitter* createTriggerEmitter(const TriggerSoundRequest& request) override;
    // The emitter of the current scene's placed sound of that reference name (without
    // case; the first listed), or null.
    SceneSoundEmitter* placedSoundEmitter(const char* name) override;
    std::unique_ptr<ToySound> loadToySound(ParamFile& file, const char* name) override;
    // A 3D sound of the scene's group, played where it is placed; null when it cannot be
    // made.
    std::unique_ptr<OneShotSceneSound> loadSound(const char* fileName) override;

    // The current scene's sound group, or null.
    static SoundGroup* sceneGroup();

private:
    std::vector<std::unique_ptr<SceneEmitterLink>> triggerEmitters_;
};

} // namespace engine
