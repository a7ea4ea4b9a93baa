#include "engine/scene/animated_toy.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/physics_manager.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/motion_controller.h"
#include "engine/scene/scene_services.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/search_globals.h"
#include "engine/world/search_node.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

// The character's passes: tick and the render pass before 3D.
constexpr std::uint32_t CharacterEvents = EventTick | EventRenderPre3D;
constexpr std::uint8_t RenderIgnoreFarClip = 0x20;
constexpr int NameCapacity = 63;

bool named(const char* text) {
    return text && *text && !equalsNoCase(text, "none");
}

int lightingTypeOf(const std::string& text) {
    if (equalsNoCase(text, "default")) return 0;
    if (equalsNoCase(text, "dynamic")) return 1;
    return 2;
}

} // namespace

std::uint32_t animatedToyBit() {
    static const std::uint32_t bit = toyKindTable().getMask("ToyAnimated");
    return bit;
}

AnimatedToy::AnimatedToy(bool active) : MatrixToy(active) {
    kindBits |= animatedToyBit();
}

AnimatedToy::~AnimatedToy() = default;

std::int32_t AnimatedToy::release() {
    if (character_) character_->removeFromScene();
    return MatrixToy::release();
}

void AnimatedToy::setCollisionEnabled(bool on) {
    if (!character_) return;
    for (int i = 0; i < character_->collisionObjectCount(); ++i) {
        CollisionObject* part = character_->collisionObject(i);
        if (!part) continue;
        if (on)
            part->collisionFlags |= CollisionObject::FlagCollidable;
        else
            part->collisionFlags &= static_cast<std::uint8_t>(~CollisionObject::FlagCollidable);
    }
}

void AnimatedToy::stopSounds() {
    for (auto& s : sounds_) {
        if (!s) continue;
        if (SceneSoundEmitter* e = s->emitter()) e->disable();
        s->started = 0;
    }
}

void AnimatedToy::deactivate() {
    setCollisionEnabled(false);
    stopSounds();
    if (VelmiranObject* object = getObject(0)) object->searchFlags |= SearchFlagHidden;
    waitForAudio = 0;
    MatrixToy::deactivate();
}

void AnimatedToy::activate() {
    setCollisionEnabled(true);
    if (VelmiranObject* object = getObject(0))
        object->searchFlags &= static_cast<std::uint8_t>(~SearchFlagHidden);
    if (character_) character_->activate();
    MatrixToy::activate();
}

VelmiranObject* AnimatedToy::getObject(int /*index*/) {
    return character_ ? character_->worldObject() : nullptr;
}

int AnimatedToy::hasCollision() {
    return collision;
}

CollisionObject* AnimatedToy::getCollisionObject(int index) {
    return character_ ? character_->collisionObject(index) : nullptr;
}

void AnimatedToy::setPosition(const Vec3* point) {
    MatrixToy::setPosition(point);
    VelmiranObject* object = getObject(0);
    if (!point || !object) return;
    object->setLocalPosition(*point);
    object->updateSearchPosition();
}

void AnimatedToy::setOrientation(const Vec3* look, const Vec3* up) {
    MatrixToy::setOrientation(look, up);
    VelmiranObject* object = getObject(0);
    if (!look || !up || !object) return;
    object->setLocalMatrix(placement);
}

MotionController* AnimatedToy::createCharacter() {
    return createMotionController(false);
}

void AnimatedToy::takeOverSceneModel(const char* sceneModel, VelmiranObject** model) {
    BasicScene* scene = BasicScene::current;
    if (!named(sceneModel) || !scene) return;
    BasicScene::StaticModel* found = scene->findStaticModel(sceneModel);
    if (!found || !found->object) {
        platform::trace(platform::TraceLevel::Warning, "Toys", "scene model %s not found for %s", sceneModel,
                        name() ? name() : "an animated toy");
        return;
    }
    found->object->removeFromSearch();
    found->object->detach();
    *model = found->object;
}

void AnimatedToy::placeInScene() {
    if (!character_) return;
    BasicScene* scene = BasicScene::current;
    SearchNode* render = scene ? scene->getRenderSearchNode(zone) : nullptr;
    SearchNode* collisionNode = scene && collision ? scene->getCollisionSearchNode(zone) : nullptr;
    character_->addToScene(render, collisionNode, SearchDynamic, allowMultipleZones != 0);
}

ToyObject* AnimatedToy::load(ParamFile* file) {
    MatrixToy::load(file);
    if (!file) return this;
    char section[ParamFile::MaxLine + 1];
    file->copySectionName(section, sizeof section);

    std::string controller = readToyText(*file, "MCFName", MaxFileName);
    const std::string motionName = readToyText(*file, "InitialMotion", NameCapacity, "none");
    const std::string frameName = readToyText(*file, "InitialFrame", NameCapacity, "none");
    file->readFloat("InitialTime", 0.0f, &initialTime);
    collision = readToyInt(*file, "HasCollision", 1);
    cameraCollision = readToyInt(*file, "CameraCollision", 1);
    animateWhenNotVisible = readToyInt(*file, "AnimateWhenNotVisible", 1);
    animateWhenZoneNotVisible = readToyInt(*file, "AnimateWhenZoneNotVisible", 1);
    updateSearch = readToyInt(*file, "UpdateSearch", 1);
    disableWhenIdle = readToyInt(*file, "DisableWhenIdle", 0);
    ignoreFarClip = readToyInt(*file, "IgnoreFarClip", 0);
    const std::string sceneModel = readToyText(*file, "SceneModel", NameCapacity);
    pendingDisable = disableWhenIdle;
    for (int i = 1;; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "DependentToy%d", i);
        if (file->countKey(key) <= 0) break;
        dependentToyNames_.push_back(readToyText(*file, key, NameCapacity));
    }
    lightingType = lightingTypeOf(readToyText(*file, "LightingType", 31, "default"));

    VelmiranObject* model = nullptr;
    takeOverSceneModel(sceneModel.c_str(), &model);
    std::string collisionFile = controller;
    setFileExtension(controller, ".mcf");
    setFileExtension(collisionFile, ".col");
    character_ = collision ? createMotionController(true) : createCharacter();
    if (character_) {
        MotionControllerLoad request;
        request.controllerFile = controller.c_str();
        request.collisionFile = collisionFile.c_str();
        request.withCollision = collision;
        request.lightingType = lightingType;
        request.owner = this;
        request.model = model;
        // A character that could not read its collision still animates its model.
        if (!character_->loadController(request) && !character_->worldObject()) {
            platform::trace(platform::TraceLevel::Warning, "Toys", "animated toy %s has no character",
                            name() ? name() : "");
            character_->release();
            character_ = nullptr;
        }
    }
    if (character_) {
        VelmiranObject* object = character_->worldObject();
        object->setLocalMatrix(placement);
        const std::uint32_t cameraBit = collisionTypeRegistry().getTypeBit("CAMERACOLLISION");
        for (int i = 0; i < character_->collisionObjectCount(); ++i) {
            CollisionObject* part = character_->collisionObject(i);
            if (!part) continue;
            part->updateSearchPosition();
            if (cameraCollision) part->typeBits |= cameraBit;
        }
        placeInScene();
        object->nodeFlags |= VelmiranObject::NodeAlwaysRecomputeBounds;
        if (ignoreFarClip)
            if (auto* renderable = dynamic_cast<RenderableObject*>(object))
                renderable->renderFlags |= RenderIgnoreFarClip;
        addChild(character_, CharacterEvents);
    }

    const int soundCount = cappedCount(readToyInt(*file, "NumberOfSounds", 0), MaxSounds, "toy sounds");
    sounds_.resize(static_cast<std::size_t>(soundCount));
    for (int i = 1; i <= soundCount && ToyManager::current; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Sound%d", i);
        if (file->countKey(key) <= 0) continue;
        const std::string soundName = readToyText(*file, key, NameCapacity);
        std::unique_ptr<ToySound> s = ToyManager::current->services().loadToySound(*file, soundName.c_str());
        file->selectSection(section);
        if (!s) continue;
        s->attachTo(getObject(0));
        sounds_[static_cast<std::size_t>(i - 1)] = std::move(s);
    }

    if (character_) {
        if (named(motionName.c_str())) initialMotion = character_->findMotionInstance(motionName.c_str());
        if (named(frameName.c_str())) initialFrame = character_->findMotionInstance(frameName.c_str());
        if (initialMotion) {
            character_->playMotion(initialMotion);
            character_->advance(initialTime);
            character_->updateCollisionObjects();
        }
        if (initialFrame) {
            character_->playMotion(initialFrame);
            character_->advance(initialTime);
            character_->updateCollisionObjects();
            character_->stopMotion(0);
        }
    }
    setEnabled(startEnabled);
    return this;
}

void AnimatedToy::start() {
    resolveReferences();
}

void AnimatedToy::resolveReferences() {
    ToyManager* manager = ToyManager::current;
    for (const std::string& dependent : dependentToyNames_) {
        auto* other =
            manager ? dynamic_cast<AnimatedToy*>(manager->findToyOfType(animatedToyBit(), dependent.c_str()))
                    : nullptr;
        if (!other || other == this) continue;
        if (std::find(dependentToys_.begin(), dependentToys_.end(), other) == dependentToys_.end())
            dependentToys_.push_back(other);
        if (std::find(other->dependentToys_.begin(), other->dependentToys_.end(), this) ==
            other->dependentToys_.end())
            other->dependentToys_.push_back(this);
    }
    dependentToyNames_.clear();
}

void AnimatedToy::setEnabled(std::int32_t flag) {
    if (flag == 1) {
        activate();
    } else {
        deactivate();
        waitForAudio = 0;
    }
    MatrixToy::setEnabled(flag);
}

void AnimatedToy::appendMotion(const char* motionName) {
    pendingDisable = disableWhenIdle;
    if (enabled == 0) setEnabled(1);
    if (!character_) return;
    MotionInstance* instance = character_->findMotionInstance(motionName);
    if (static_cast<int>(motionQueue_.size()) >= MotionQueueSize) {
        platform::trace(platform::TraceLevel::Warning, "Toys", "motion queue of %s is full: %s dropped",
                        name() ? name() : "an animated toy", motionName ? motionName : "");
        return;
    }
    motionQueue_.push_back(instance);
}

int AnimatedToy::queueMotion(const char* motionName) {
    if (waitForAudio) {
        appendMotion(motionName);
        return motionQueueCount();
    }
    pendingDisable = disableWhenIdle;
    if (enabled == 0) setEnabled(1);
    if (!character_) return 0;
    motionQueue_.clear();
    return character_->playMotion(character_->findMotionInstance(motionName));
}

int AnimatedToy::shouldAnimate() const {
    VelmiranObject* object = character_ ? character_->worldObject() : nullptr;
    if (!object) return 0;
    if (!animateWhenNotVisible &&
        !(object->searchStamp != savedStamp && (object->nodeFlags2 & VelmiranObject::Node2Drawn)))
        return 0;
    if (animateWhenZoneNotVisible) return 1;
    const std::uint16_t visible = searchGlobals().visibleStamp;
    for (const SearchLink* link = object->registration(); link; link = link->next)
        if (link->node && link->node->visibleStamp == visible) return 1;
    return 0;
}

bool AnimatedToy::boundToOther(const ToySound& s, const char* motionName) const {
    const char* own = s.motionName();
    return own && *own && !equalsNoCase(own, motionName ? motionName : "");
}

void AnimatedToy::tickIdleSounds() {
    for (auto& s : sounds_) {
        SceneSoundEmitter* e = s ? s->emitter() : nullptr;
        if (!e) continue;
        if (s->configurable()) {
            // A configured emitter in another state counts as playing only while it loops.
            const bool playing =
                e->isPlaying() && (e->state() != 2 || (e->emitterFlags() & SceneSoundEmitter::FlagLooping));
            if (playing) e->disable();
            s->started = 0;
        } else if (!e->isPlaying()) {
            e->reset();
            e->enable();
        }
    }
}

// True while a sound of the first queued motion holds the queue back.
bool AnimatedToy::tickWaitingSounds() {
    const char* first = character_->motionInstanceName(motionQueue_.front());
    bool waiting = false;
    for (auto& s : sounds_) {
        SceneSoundEmitter* e = s ? s->emitter() : nullptr;
        if (!e || s->startTime() > 0.0f) continue;
        if (s->started) {
            if (e->state() == SceneSoundEmitter::StatePlaying) {
                waiting = true;
            } else if (e->state() != 0 && e->isPlaying() && boundToOther(*s, first)) {
                e->disable();
            }
        } else if (!boundToOther(*s, first)) {
            e->reset();
            e->enable();
            s->started = 1;
            waiting = true;
        }
    }
    return waiting;
}

void AnimatedToy::tickRunningSounds() {
    const char* current = character_->motionInstanceName(character_->currentMotion());
    const float t = character_->currentMotionTime();
    for (auto& s : sounds_) {
        SceneSoundEmitter* e = s ? s->emitter() : nullptr;
        if (!e) continue;
        if (boundToOther(*s, current)) {
            if (e->isPlaying()) e->disable();
        } else if (!s->started && s->startTime() < t) {
            e->reset();
            e->enable();
            s->started = 1;
        }
    }
}

void AnimatedToy::startQueuedMotion() {
    MotionInstance* next = motionQueue_.front();
    motionQueue_.erase(motionQueue_.begin());
    character_->playMotion(next);
}

int AnimatedToy::tick(float seconds) {
    if (!animatesNow()) return 1;

    if (character_->isStopped()) {
        if (motionQueue_.empty()) {
            tickIdleSounds();
            if (pendingDisable) {
                pendingDisable = 0;
                setEnabled(0);
            }
        } else if (waitForAudio) {
            if (!tickWaitingSounds()) {
                waitForAudio = 0;
                startQueuedMotion();
            }
        } else {
            const char* first = character_->motionInstanceName(motionQueue_.front());
            for (auto& s : sounds_) {
                SceneSoundEmitter* e = s ? s->emitter() : nullptr;
                if (!e) continue;
                const char* own = s->motionName();
                if (boundToOther(*s, first)) {
                    if (e->isPlaying()) e->disable();
                } else if (own && *own && !e->isPlaying()) {
                    e->reset();
                    e->enable();
                }
            }
            startQueuedMotion();
        }
    } else {
        tickRunningSounds();
    }

    return advanceAndTickChildren(seconds);
}

bool AnimatedToy::animatesNow() const {
    if (physicsPaused(nullptr) || !character_) return false;
    bool animate = shouldAnimate() != 0;
    for (const AnimatedToy* other : dependentToys_)
        animate = animate || other->shouldAnimate();
    return animate;
}

int AnimatedToy::advanceAndTickChildren(float seconds) {
    // Whether the pose moves this step, asked before the advance: the step that ends a
    // motion still moves the search entries to its last pose.
    const bool moving = !character_->morphFinished() || !character_->isStopped();
    if (!character_->morphFinished()) character_->advanceMorph(seconds);
    if (!character_->isStopped()) character_->advance(seconds);
    if (moving && updateSearch) character_->updateCollisionObjects();
    savedStamp = character_->worldObject()->searchStamp;
    return GameObject::tick(seconds);
}

void AnimatedToy::poseAtStart() {
    if (initialMotion) {
        character_->playMotion(initialMotion);
        character_->advance(initialTime);
    } else if (initialFrame) {
        character_->playMotion(initialFrame);
        character_->advance(initialTime);
        character_->stopMotion(0);
    } else {
        character_->writeRestPose();
    }
}

void AnimatedToy::reset() {
    pendingDisable = disableWhenIdle;
    if (character_) {
        character_->stopMotion(1);
        poseAtStart();
        character_->removeFromScene();
        placeInScene();
    }
    stopSounds();
    enabled = startEnabled ? 1 : 0;
    setEnabled(enabled);
}

void loadAnimatedToys(ParamFile* file) {
    loadToySections(file, "AnimatedToys", "NumberOfAnimatedToys", "AnimatedToy",
                    []() -> ToyObject* { return new AnimatedToy(true); });
}

// The trigger actions.

int AnimatedToyTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    toyName = readToyText(*file, "ToyName", NameCapacity);
    disableWhenIdle = readToyInt(*file, "DisableWhenIdle", 0);
    waitForAudio = readToyInt(*file, "WaitForAudio", 0);
    return TriggerAction::readParameters(file);
}

void AnimatedToyTriggerAction::resolveReferences(TriggerObject* /*trigger*/) {
    toy.set(ToyManager::current ? dynamic_cast<AnimatedToy*>(
                                      ToyManager::current->findToyOfType(animatedToyBit(), toyName.c_str()))
                                : nullptr);
}

int AnimatedToyQueueMotionTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    motionName = readToyText(*file, "MotionName", NameCapacity);
    return AnimatedToyTriggerAction::readParameters(file);
}

void AnimatedToyQueueMotionTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    AnimatedToy* const toy = target();
    if (!toy) return;
    toy->appendMotion(motionName.c_str());
    if (disableWhenIdle) toy->pendingDisable = 1;
}

void AnimatedToyPlayMotionTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    AnimatedToy* const toy = target();
    if (!toy) return;
    if (waitForAudio) toy->waitForAudio = 1;
    toy->queueMotion(motionName.c_str());
    if (disableWhenIdle) toy->pendingDisable = 1;
}

int AnimatedToyPlayMorphTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    morphControllerName = readToyText(*file, "MorphControllerName", NameCapacity);
    return AnimatedToyQueueMotionTriggerAction::readParameters(file);
}

void AnimatedToyPlayMorphTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    AnimatedToy* const toy = target();
    if (!toy) return;
    toy->pendingDisable = toy->disableWhenIdle;
    if (toy->enabled == 0) toy->setEnabled(1);
    if (MotionController* character = toy->character())
        character->setMorphByName(morphControllerName.c_str());
    if (disableWhenIdle) toy->pendingDisable = 1;
}

int AnimatedToyEnableTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    enabledValue = readToyInt(*file, "Enabled", 1);
    const int result = AnimatedToyTriggerAction::readParameters(file);
    waitTillIdle = readToyInt(*file, "WaitTillIdle", 0);
    disableWhenIdle = 0;
    return result;
}

void AnimatedToyEnableTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    AnimatedToy* const toy = target();
    if (!toy) return;
    if (toy->enabled == 1 && waitTillIdle)
        toy->pendingDisable = 1;
    else
        toy->setEnabled(enabledValue != 0 ? 1 : 0);
}

void registerAnimatedToyTriggerActions(ToyManager& manager) {
    registerTriggerActionType<AnimatedToyQueueMotionTriggerAction>(manager, "QueueMotion");
    registerTriggerActionType<AnimatedToyPlayMotionTriggerAction>(manager, "PlayMotion");
    registerTriggerActionType<AnimatedToyPlayMorphTriggerAction>(manager, "PlayMorph");
    registerTriggerActionType<AnimatedToyEnableTriggerAction>(manager, "EnableAnimation");
}

} // namespace engine
