#include "engine/scene/scene_sound.h"

#include "engine/core/data/param_file.h"
#include "engine/scene/scene_records.h"

namespace engine {

namespace {
SceneSoundMaker soundMaker = nullptr;
SceneSoundGroupMaker groupMaker = nullptr;
} // namespace

int SceneSound::load(ParamFile* file, const char*, GameObject*, BasicScene*) {
    if (file == nullptr) {
        return 0;
    }
    refName = readParamText(*file, "RefName", "").substr(0, 63);
    startEnabled = readParamInt(*file, "StartEnabled", 1);
    enabled = startEnabled;
    emitterKind = kind == KindAmbient ? EmitterAmbient : 1;
    loaded = 1;
    return 1;
}

SceneSoundMaker setSceneSoundMaker(SceneSoundMaker maker) {
    const SceneSoundMaker previous = soundMaker;
    soundMaker = maker;
    return previous;
}

SceneSound* createSceneSound(SceneSound::Kind kind) {
    return soundMaker != nullptr ? soundMaker(kind) : new SceneSound(kind);
}

SceneSoundGroupMaker setSceneSoundGroupMaker(SceneSoundGroupMaker maker) {
    const SceneSoundGroupMaker previous = groupMaker;
    groupMaker = maker;
    return previous;
}

GameObject* createSceneSoundGroup() {
    GameObject* group = groupMaker != nullptr ? groupMaker() : nullptr;
    return group != nullptr ? group : new GameObject(true);
}

} // namespace engine
