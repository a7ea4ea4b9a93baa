#include "engine/scene/scene_trigger_actions.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_services.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_object.h"
#include "engine/world/velmiran_object.h"

#include <memory>

namespace engine {

namespace {

SceneServices* services() {
    return ToyManager::current ? &ToyManager::current->services() : nullptr;
}

constexpr int NameCapacity = 63;
constexpr int FileNameCapacity = 259;

} // namespace

// "EnableTrigger".

int EnableTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    triggerNameRef = readToyText(*file, "TriggerNameRef", NameCapacity);
    enable = readToyInt(*file, "Enable", 1);
    return TriggerAction::readParameters(file);
}

TriggerObject* EnableTriggerAction::findTarget() const {
    return ToyManager::current && !triggerNameRef.empty()
               ? ToyManager::current->findTrigger(triggerNameRef.c_str())
               : nullptr;
}

void EnableTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    TriggerObject* target = findTarget();
    if (!target) return;
    if (enable)
        target->activate();
    else
        target->deactivate();
}

// "Event".

int EventTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    sender = readToyText(*file, "Sender", FileNameCapacity);
    event1 = readToyText(*file, "Event1", FileNameCapacity);
    event2 = readToyText(*file, "Event2", FileNameCapacity);
    return TriggerAction::readParameters(file);
}

// "Sound".

int SoundTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    fileName = readToyText(*file, "FileName", FileNameCapacity);
    positional = readToyInt(*file, "Positional", 0);
    const Vec3 origin{0, 0, 0, 1};
    file->readVector("Position", &origin, &position);
    file->readFloat("OneShotTriggerDistance", 0.0f, &oneShotTriggerDistance);
    isGlobalSound = readToyInt(*file, "IsGlobalSound", 0);
    file->readFloat("MinDistance", 10.0f, &minDistance);
    file->readFloat("MaxDistance", 50.0f, &maxDistance);
    isStream = readToyInt(*file, "IsStream", 0);
    isLooping = readToyInt(*file, "IsLooping", 0);
    toyNameRef = readToyText(*file, "ToyNameRef", NameCapacity);
    return TriggerAction::readParameters(file);
}

void SoundTriggerAction::resolveReferences(TriggerObject* trigger) {
    SceneServices* scape = services();
    if (!scape) return;
    ToyObject* toy = !toyNameRef.empty() ? ToyManager::current->findToy(toyNameRef.c_str()) : nullptr;
    scape->markSoundScope(isGlobalSound ? 1 : 0);
    TriggerSoundRequest request;
    request.fileName = fileName.c_str();
    request.positional = positional;
    if (positional) {
        request.minDistance = minDistance;
        request.maxDistance = maxDistance;
        request.oneShotDistance = oneShotTriggerDistance == 0.0f ? maxDistance : oneShotTriggerDistance;
        const bool unset =
            position.x == 0.0f && position.y == 0.0f && position.z == 0.0f && position.w == 1.0f;
        request.position = unset && trigger ? trigger->position : position;
    }
    request.flags = EmitterBase | (isLooping ? EmitterLooping : 0u) | (isStream ? EmitterStream : 0u);
    request.attachTo = toy ? toy->getObject(0) : nullptr;
    emitter = scape->createTriggerEmitter(request);
}

void SoundTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t entering) {
    SceneServices* scape = services();
    if (!emitter || !entering || !scape || scape->soundsSuspended()) return;
    if (!isGlobalSound) scape->markSoundScope(0);
    emitter->reset();
    emitter->enable();
    if (!isGlobalSound) scape->markSoundScope(1);
}

void SoundTriggerAction::reset() {
    if (!emitter) return;
    emitter->disable();
    emitter->reset();
}

// "FadeSound".

int FadeSoundTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    soundName = readToyText(*file, "SoundName", FileNameCapacity);
    msFadeTime = readToyInt(*file, "MsFadeTime", 0);
    enable = readToyInt(*file, "Enable", 0);
    return TriggerAction::readParameters(file);
}

void FadeSoundTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    SceneSoundEmitter* emitter = services() ? services()->placedSoundEmitter(soundName.c_str()) : nullptr;
    if (!emitter) return;
    if (enable) {
        emitter->activate();
        emitter->fadeIn();
    } else {
        emitter->fadeOut(msFadeTime);
    }
}

// "EnableZRLight".

int EnableZRLightTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    lightRefName = readToyText(*file, "LightRefName", NameCapacity);
    enableLight = readToyInt(*file, "EnableLight", 1);
    return TriggerAction::readParameters(file);
}

void EnableZRLightTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    GameObject* light =
        services() && !lightRefName.empty() ? services()->findLight(lightRefName.c_str()) : nullptr;
    if (!light) return;
    if (enableLight)
        light->activate();
    else
        light->deactivate();
}

// "EnableSoundEmitter".

int EnableSoundEmitterTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    soundName = readToyText(*file, "SoundName", FileNameCapacity);
    enable = readToyInt(*file, "Enable", 0);
    return TriggerAction::readParameters(file);
}

void EnableSoundEmitterTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    SceneSoundEmitter* emitter = services() ? services()->placedSoundEmitter(soundName.c_str()) : nullptr;
    if (!emitter) return;
    if (enable)
        emitter->enable();
    else
        emitter->disable();
}

// "Reverb".

int ReverbTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    turnOn = readToyInt(*file, "TurnOn", 0);
    turnOff = readToyInt(*file, "TurnOff", 0);
    reverbVolume = readToyInt(*file, "ReverbVolume", 100);
    return TriggerAction::readParameters(file);
}

void ReverbTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    SceneServices* audio = services();
    if (!audio || (!turnOn && !turnOff)) return;
    if (turnOn && turnOff)
        audio->setReverbLevel(audio->reverbOn() ? 0 : reverbVolume);
    else
        audio->setReverbLevel(turnOn ? reverbVolume : 0);
}

void ReverbTriggerAction::reset() {
    if (SceneServices* audio = services()) audio->setReverbLevel(0);
}

// "EnableToyObject".

int EnableToyTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    toyObjectName = readToyText(*file, "ToyObjectName", NameCapacity, "none");
    enableToy = readToyInt(*file, "EnableToy", 1);
    return TriggerAction::readParameters(file);
}

void EnableToyTriggerAction::resolveReferences(TriggerObject*) {
    toy.set(ToyManager::current ? ToyManager::current->findToy(toyObjectName.c_str()) : nullptr);
}

void EnableToyTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    if (ToyObject* t = toy.get()) t->setEnabled(enableToy);
}

// "HideStaticModel".

int HideStaticModelTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    modelName = readToyText(*file, "ModelName", NameCapacity);
    refName = readToyText(*file, "RefName", NameCapacity);
    hideModel = readToyInt(*file, "HideModel", 1);
    return TriggerAction::readParameters(file);
}

VelmiranObject* HideStaticModelTriggerAction::findModel() const {
    BasicScene* scene = BasicScene::current;
    if (!scene) return nullptr;
    if (!refName.empty()) {
        BasicScene::StaticModel* found = scene->findStaticModel(refName.c_str());
        return found ? found->object : nullptr;
    }
    if (modelName.empty()) return nullptr;
    for (BasicScene::StaticModel& m : scene->staticModels)
        if (m.object && m.object->getName() && equalsNoCase(m.object->getName(), modelName)) return m.object;
    return nullptr;
}

void HideStaticModelTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    VelmiranObject* model = findModel();
    if (!model) return;
    if (hideModel)
        model->searchFlags |= SearchFlagHidden;
    else
        model->searchFlags &= static_cast<std::uint8_t>(~SearchFlagHidden);
}

// "AnimatedTexMap".

AnimatedTexMapTriggerAction::State AnimatedTexMapTriggerAction::stateFromName(const char* name) {
    if (!name) return Stop;
    if (equalsNoCase(name, "play")) return Play;
    if (equalsNoCase(name, "pause")) return Pause;
    if (equalsNoCase(name, "rewindplay")) return RewindPlay;
    return Stop;
}

int AnimatedTexMapTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    animatorName = readToyText(*file, "ShaderPassAnimatorName", NameCapacity, "none");
    initialState = stateFromName(readToyText(*file, "InitialAnimationState", NameCapacity, "stop").c_str());
    triggeredState =
        stateFromName(readToyText(*file, "TriggeredAnimationState", NameCapacity, "stop").c_str());
    return TriggerAction::readParameters(file);
}

void AnimatedTexMapTriggerAction::resolveReferences(TriggerObject*) {
    animator = services() ? services()->findPassAnimator(animatorName.c_str()) : nullptr;
    apply(initialState);
}

void AnimatedTexMapTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    apply(triggeredState);
}

void AnimatedTexMapTriggerAction::reset() {
    apply(initialState);
}

void AnimatedTexMapTriggerAction::apply(State state) {
    if (!animator) return;
    if (savedSpeed == -1.0f) savedSpeed = animator->speed();
    animator->setStartTime(services() ? services()->currentTime() : 0.0f);
    const auto rewind = [this] {
        if (animator->restartsOnRewind())
            animator->requestRestart();
        else
            animator->setTime(0.0f);
    };
    switch (state) {
    case Stop:
        animator->setStopped(1);
        animator->setSpeed(0.0f);
        rewind();
        break;
    case RewindPlay:
        animator->setStopped(0);
        animator->setSpeed(savedSpeed);
        rewind();
        break;
    case Play:
        animator->setStopped(0);
        animator->setSpeed(savedSpeed);
        break;
    case Pause:
        animator->setSpeed(0.0f);
        break;
    }
}

// "MotionBlur".

int MotionBlurTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    enable = readToyInt(*file, "Enable", 0);
    file->readFloat("Percent", 0.0f, &percent);
    viewport = readToyInt(*file, "Viewport", 0);
    file->readFloat("TimeFrame", 0.0f, &timeFrame);
    return TriggerAction::readParameters(file);
}

void MotionBlurTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    if (SceneServices* effects = services())
        effects->startMotionBlur(viewport, enable ? percent : 0.0f, enable ? timeFrame : 0.0f);
}

// "HDR".

int HDRTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    enable = readToyInt(*file, "Enable", 0);
    viewport = readToyInt(*file, "Viewport", 0);
    file->readFloat("TimeFrame", 0.0f, &timeFrame);
    return TriggerAction::readParameters(file);
}

void HDRTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    if (SceneServices* effects = services())
        effects->setHdrBloom(viewport, enable ? timeFrame : 0.0f, enable ? BloomLevel : 0.0f);
}

void registerSceneTriggerActions(ToyManager& manager) {
    registerTriggerActionType<EnableTriggerAction>(manager, "EnableTrigger");
    registerTriggerActionType<EventTriggerAction>(manager, "Event");
    registerTriggerActionType<SoundTriggerAction>(manager, "Sound");
    registerTriggerActionType<FadeSoundTriggerAction>(manager, "FadeSound");
    registerTriggerActionType<EnableZRLightTriggerAction>(manager, "EnableZRLight");
    registerTriggerActionType<EnableSoundEmitterTriggerAction>(manager, "EnableSoundEmitter");
    registerTriggerActionType<ReverbTriggerAction>(manager, "Reverb");
    registerTriggerActionType<EnableToyTriggerAction>(manager, "EnableToyObject");
    registerTriggerActionType<HideStaticModelTriggerAction>(manager, "HideStaticModel");
    registerTriggerActionType<AnimatedTexMapTriggerAction>(manager, "AnimatedTexMap");
    registerTriggerActionType<MotionBlurTriggerAction>(manager, "MotionBlur");
    registerTriggerActionType<HDRTriggerAction>(manager, "HDR");
}

} // namespace engine
