#include "engine/scene/particle_toy.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/render/firework_particle_emitter.h"
#include "engine/render/fog_particle_emitter.h"
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/ring_particle_emitter.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/velmiran_object.h"

#include <memory>

namespace engine {

namespace {

constexpr int MaxTypeName = 31;
constexpr int MaxFileName = 259;
// Tick, key-down and prepare-geometry.
constexpr std::uint32_t EmitterEvents = EventTick | EventKeyDown | EventPrepareGeometry;

const char* const typeNames[] = {"SMOKE",      "DUST",       "SPARKS",     "STEAM", "DIRTSPRAY",
                                 "DIRTCHUNKS", "WATERSPRAY", "WATERROOST", "FIRE",  "EXPLOSION",
                                 "BLOOD",      "FIREWORKS",  "FOG",        "SNOW",  "RING"};

enum class EmitterKind { None, Generic, Firework, Fog, Ring };

EmitterKind kindOfType(int type) {
    switch (type) {
    case ParticleTypeSmoke:
    case ParticleTypeDust:
    case ParticleTypeSparks:
    case ParticleTypeFire:
    case ParticleTypeExplosion:
        return EmitterKind::Generic;
    case ParticleTypeFireworks:
        return EmitterKind::Firework;
    case ParticleTypeFog:
        return EmitterKind::Fog;
    case ParticleTypeRing:
        return EmitterKind::Ring;
    default:
        return EmitterKind::None;
    }
}

// A static model's world object, or the named node below it.
VelmiranObject* modelNode(const BasicScene::StaticModel* model, bool sub, const char* subName) {
    if (!model || !model->object) return nullptr;
    return sub ? model->object->findByName(subName) : model->object;
}

} // namespace

int particleTypeFromName(const char* name) {
    if (!name) return ParticleTypeSmoke;
    for (int t = 0; t < static_cast<int>(std::size(typeNames)); ++t)
        if (equalsNoCase(typeNames[t], name)) return t;
    return ParticleTypeSmoke;
}

std::uint32_t particleEmitterToyBit() {
    static const std::uint32_t bit = toyKindTable().getMask("ParticleEmitterToy");
    return bit;
}

ParticleEmitterToy::ParticleEmitterToy(bool active) : MatrixToy(active) {
    kindBits |= particleEmitterToyBit();
}

ToyObject* ParticleEmitterToy::load(ParamFile* file) {
    MatrixToy::load(file);
    // The toy itself stays put; its emitter follows the node instead.
    attachment = nullptr;
    attachFlags &= static_cast<std::uint8_t>(~(AttachedToToy | AttachedToSubObject));
    if (!file) return this;

    char typeName[MaxTypeName + 1] = {};
    file->readString("ParticleType", "SMOKE", typeName, sizeof typeName);
    particleType = particleTypeFromName(typeName);
    file->readBool("OrientWithToy", 0, &orientWithToy);
    int emitterZone = -1;
    file->readBool("Zone", -1, &emitterZone);
    const Vec3 origin = ZeroPoint;
    file->readVector("OffsetFromObject", &origin, &offset);
    file->readBool("RotateWithObject", 1, &rotateWithObject);

    if (file->readString("AttachToSceneRef", "none", objectName, sizeof objectName)) {
        if (file->readString("AttachToSubObject", "none", subObjectName, sizeof subObjectName))
            attachFlags |= AttachedToSubObject;
        attachToSceneRef();
    } else if (file->readString("AttachToToy", "none", toyName, sizeof toyName)) {
        attachFlags |= AttachedToToy;
        file->readString("AttachToObject", "none", objectName, sizeof objectName);
        if (file->readString("AttachToSubObject", "none", subObjectName, sizeof subObjectName))
            attachFlags |= AttachedToSubObject;
    } else if (file->readString("AttachToObject", "none", objectName, sizeof objectName)) {
        if (file->readString("AttachToSubObject", "none", subObjectName, sizeof subObjectName))
            attachFlags |= AttachedToSubObject;
        attachToObject();
    } else {
        offset = getPosition();
    }

    char emitterFile[MaxFileName + 1] = {};
    file->readString("EmitterFilename", "none", emitterFile, sizeof emitterFile);
    const Matrix4* frame = orientWithToy ? &placement : nullptr;
    ParticleManager* manager = BasicScene::current ? BasicScene::current->particleManager : nullptr;

    switch (kindOfType(particleType)) {
    case EmitterKind::Generic:
        emitter = (new GenericParticleEmitter(true))
                      ->init(manager, emitterFile, node, &offset, rotateWithObject, emitterZone,
                             ParticleEmitter::SearchNone, 1, frame, 0);
        break;
    case EmitterKind::Ring:
        emitter = (new RingParticleEmitter(true))
                      ->init(manager, emitterFile, node, &offset, rotateWithObject, emitterZone,
                             ParticleEmitter::SearchNone, 1, frame, 0);
        break;
    case EmitterKind::Firework:
        emitter = (new FireworkParticleEmitter(true))
                      ->initFree(manager, emitterFile, node, &offset, rotateWithObject, frame);
        break;
    case EmitterKind::Fog:
        emitter = (new FogParticleEmitter(true))
                      ->initAt(manager, emitterFile, node, &offset, rotateWithObject, frame);
        break;
    case EmitterKind::None:
        break;
    }
    if (!emitter) return this;
    // Both positions at the offset: the first step strings nothing along a jump.
    if (!node) {
        emitter->setPosition(&offset);
        emitter->setPosition(&offset);
    }
    addChild(emitter, EmitterEvents);
    return this;
}

void ParticleEmitterToy::attachToSceneRef() {
    BasicScene* scene = BasicScene::current;
    node = scene ? modelNode(scene->findStaticModel(objectName), attachFlags & AttachedToSubObject,
                             subObjectName)
                 : nullptr;
}

void ParticleEmitterToy::attachToObject() {
    BasicScene* scene = BasicScene::current;
    node = scene ? modelNode(scene->findStaticModelByModelName(objectName, nullptr),
                             attachFlags & AttachedToSubObject, subObjectName)
                 : nullptr;
}

void ParticleEmitterToy::attachToToy() {
    ToyObject* toy = ToyManager::current ? ToyManager::current->findToy(toyName) : nullptr;
    // The lookup lower-cases its text in place; the name stays as the file gave it.
    char object[MaxAttachName + 1];
    std::copy(std::begin(objectName), std::end(objectName), std::begin(object));
    node = toy ? toy->findObject(object) : nullptr;
    if (node && (attachFlags & AttachedToSubObject)) node = node->findByName(subObjectName);
}

void ParticleEmitterToy::start() {
    if (attachFlags & AttachedToToy) {
        attachToToy();
        if (emitter) emitter->attach(node, &offset, rotateWithObject, 1, nullptr);
    }
    MatrixToy::start();
}

void ParticleEmitterToy::reset() {
    if (emitter) {
        emitter->attach(node, &offset, rotateWithObject, 1, orientWithToy ? &placement : nullptr);
        emitter->resetTimers();
    }
    ToyObject::reset();
}

void ParticleEmitterToy::setEnabled(std::int32_t on) {
    ToyObject::setEnabled(on);
    if (!emitter) return;
    if (on) {
        emitter->activate();
        emitter->resetTimers();
        emitter->start();
    } else {
        // Particles already born live on; the manager ages them out.
        emitter->deactivate();
        emitter->stop();
    }
}

void ParticleEmitterToy::setPosition(const Vec3* point) {
    MatrixToy::setPosition(point);
    if (emitter) emitter->setPosition(point);
}

int ParticlesTriggerAction::readParameters(ParamFile* file) {
    target.set(nullptr);
    turnOn = 1;
    if (!file) return 0;
    file->readString("EmitterName", "none", emitterName, sizeof emitterName);
    file->readBool("TurnOn", 1, &turnOn);
    return TriggerAction::readParameters(file);
}

void ParticlesTriggerAction::resolveReferences(TriggerObject* /*trigger*/) {
    target.set(ToyManager::current ? ToyManager::current->findToyOfType(particleEmitterToyBit(), emitterName)
                                   : nullptr);
}

void ParticlesTriggerAction::execute(CollisionObject* /*object*/, TriggerObject* /*trigger*/,
                                     std::int32_t /*entering*/) {
    if (ToyObject* toy = target.get()) toy->setEnabled(turnOn);
}

void loadParticleEmitterToys(ParamFile* file) {
    loadToySections(file, "ParticleEmitters", "NumberOfParticleEmitters", "ParticleEmitter",
                    []() -> ToyObject* { return new ParticleEmitterToy(true); });
}

void registerParticlesTriggerAction(ToyManager& manager) {
    // The kind bit is taken now, so that the action matches particle toys only even in a
    // level that has none.
    particleEmitterToyBit();
    manager.registerTriggerAction("Particles", []() -> std::unique_ptr<TriggerAction> {
        return std::make_unique<ParticlesTriggerAction>();
    });
}

} // namespace engine
