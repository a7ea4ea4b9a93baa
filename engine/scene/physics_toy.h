// A toy whose world object is moved by a physics body with a physics manager of its own,
// and the trigger action "EnablePhysicsToy" that switches a named physics toy's body on
// or off.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/scene/trigger_action.h"
#include "engine/scene/velmiran_toy.h"

#include <cstdint>

namespace engine {

class ParamFile;
class PhysicsManager;
class PhysicsObject;
class ToyManager;

class PhysicsToy : public VelmiranToy {
public:
    static constexpr int ManagerCapacity = 32;
    static constexpr int ManagerStep = 32;

    explicit PhysicsToy(bool active = true);
    ~PhysicsToy() override;

    // The world-object toy's keys, "CG", then the body's own keys from the same section.
    // Null when the body cannot be attached to the world object (the toy keeps no body).
    ToyObject* load(ParamFile* file) override;

    // A child of the toy, which also holds a reference of its own so that the body goes
    // before the manager does; null until the parameters are read.
    PhysicsObject* body = nullptr;
    // Set on the body's particle as it stands, without moving the particle.
    Vec3 centerOfGravity = ZeroPoint;
    // The toy's own manager, a child of the scene that was current when the toy first
    // read its parameters; the toy holds a reference of its own, since its body lives in
    // the manager's particle system.
    PhysicsManager* manager = nullptr;
};

class PhysicsToyEnableTriggerAction : public TriggerAction {
public:
    static constexpr int MaxToyName = 63;

    // "ToyName", "Enabled" (1), then the shared keys.
    int readParameters(ParamFile* file) override;
    // The physics toy of that name.
    void resolveReferences(TriggerObject* trigger) override;
    // Sets the enabled flag of the toy's body particle; the body's physics registration
    // stays as it is. Nothing when no such toy (or no body) was found.
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    char toyName[MaxToyName + 1] = {};
    std::int32_t enable = 1;
    // A physics toy; forgotten when the toy goes before the trigger.
    ToyLink toy;
};

// "PhysicsToys" / "NumberOfPhysicsToys": one physics toy per "PhysicsToy%d" section, counted
// from 1, each added under the current toy manager.
void loadPhysicsToys(ParamFile* file);

// "EnablePhysicsToy".
void registerPhysicsToyTriggerActions(ToyManager& manager);

} // namespace engine
