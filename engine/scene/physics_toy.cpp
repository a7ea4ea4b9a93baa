#include "engine/scene/physics_toy.h"

#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/terrain.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/velmiran_object.h"

#include <memory>

namespace engine {

namespace {

std::uint32_t physicsToyBit() {
    static const std::uint32_t bit = toyKindTable().getMask("ToyPhysics");
    return bit;
}

} // namespace

PhysicsToy::PhysicsToy(bool active) : VelmiranToy(active) {
    kindBits |= physicsToyBit();
}

PhysicsToy::~PhysicsToy() {
    // The body leaves the manager's particle system before the toy lets the manager go.
    // A release of the toy has let its children go already; a plain destruction has not.
    if (body) {
        if (body->parent() == this) {
            body->detach();
            body->release();
        }
        body->release();
    }
    if (manager) manager->release();
}

ToyObject* PhysicsToy::load(ParamFile* file) {
    VelmiranToy::load(file);
    if (!file) return this;
    const Vec3 origin = ZeroPoint;
    file->readVector("CG", &origin, &centerOfGravity);
    centerOfGravity.w = 1.0f;

    auto* created = new PhysicsObject(true);
    BasicScene* scene = BasicScene::current;
    if (!manager) {
        manager = new PhysicsManager(true, ManagerCapacity, ManagerStep);
        if (scene) {
            scene->addChild(manager, EventAll);
            manager->addRef();
        }
    }
    VelmiranObject* node = getObject(0);
    if (!created->createWithObject(
            node, scene ? scene->terrain : nullptr, scene ? scene->terrainValue : 0,
            node ? node->getName() : nullptr, scene ? scene->getRenderSearchNode(zone) : nullptr,
            scene ? scene->getCollisionSearchNode(zone) : nullptr, manager, nullptr, nullptr)) {
        created->release();
        return nullptr;
    }
    body = created;
    addChild(body, EventTick);
    body->addRef();
    body->readParameters(file);
    body->body()->centerOfGravity = centerOfGravity;
    body->resetToStart();
    return this;
}

int PhysicsToyEnableTriggerAction::readParameters(ParamFile* file) {
    toy.set(nullptr);
    enable = 1;
    if (!file) return 0;
    file->readString("ToyName", "", toyName, sizeof toyName);
    int value = 1;
    file->readBool("Enabled", 1, &value);
    enable = value;
    return TriggerAction::readParameters(file);
}

void PhysicsToyEnableTriggerAction::resolveReferences(TriggerObject* /*trigger*/) {
    ToyObject* found =
        ToyManager::current ? ToyManager::current->findToyOfType(physicsToyBit(), toyName) : nullptr;
    toy.set(dynamic_cast<PhysicsToy*>(found));
}

void PhysicsToyEnableTriggerAction::execute(CollisionObject* /*object*/, TriggerObject* /*trigger*/,
                                            std::int32_t /*entering*/) {
    auto* physics = static_cast<PhysicsToy*>(toy.get());
    if (!physics || !physics->body || !physics->body->body()) return;
    physics->body->body()->setEnabled(enable);
}

void loadPhysicsToys(ParamFile* file) {
    loadToySections(file, "PhysicsToys", "NumberOfPhysicsToys", "PhysicsToy",
                    []() -> ToyObject* { return new PhysicsToy(true); });
}

void registerPhysicsToyTriggerActions(ToyManager& manager) {
    manager.registerTriggerAction("EnablePhysicsToy", []() -> std::unique_ptr<TriggerAction> {
        return std::make_unique<PhysicsToyEnableTriggerAction>();
    });
}

} // namespace engine
