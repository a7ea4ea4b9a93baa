// A sound the scene places from its audio file: an ambient sound or a sound at a node of a
// world object. The scene reads their sections and keeps them in its sound list; the audio
// layer, which stands above the scene, installs a maker of its own sounds that play.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <string>

namespace engine {

class BasicScene;
class ParamFile;

class SceneSound : public GameObject {
public:
    enum Kind : std::int32_t { KindAmbient = 0, KindVelmiran = 1 };
    // The emitter kind of an ambient emitter, which restarts at full volume on a reset.
    static constexpr std::int32_t EmitterAmbient = 3;

    explicit SceneSound(Kind kindIn) : GameObject(true), kind(kindIn) {}

    // Reads the selected section of the audio file; name is empty for the scene's sounds.
    virtual int load(ParamFile* file, const char* name, GameObject* group, BasicScene* scene);
    // Restarts an ambient emitter at volume 100.
    virtual void restart() {}
    virtual void switchOn(bool on) { switchedOn = on ? 1 : 0; }

    Kind kind;
    std::int32_t emitterKind = 0;
    std::int32_t startEnabled = 1;
    std::int32_t enabled = 1;
    std::int32_t switchedOn = 0;
    // Whether a section was found for it.
    std::int32_t loaded = 0;
    std::string refName;
};

using SceneSoundMaker = SceneSound* (*)(SceneSound::Kind kind);
// Returns the previous maker; null restores the scene's own.
SceneSoundMaker setSceneSoundMaker(SceneSoundMaker maker);
SceneSound* createSceneSound(SceneSound::Kind kind);

// The scene's sound group: a plain node unless the audio layer installs the maker of its
// own groups. Returns the previous maker; null restores the plain node.
using SceneSoundGroupMaker = GameObject* (*)();
SceneSoundGroupMaker setSceneSoundGroupMaker(SceneSoundGroupMaker maker);
GameObject* createSceneSoundGroup();

} // namespace engine
