// The race's physics step: once per game step every registered collision model is cleared
// and gathers its contacts, then the particle system runs its sub-steps (in which the
// bodies resolve those contacts), then the children and the timed rest listeners run.
#pragma once

#include "engine/core/game_object.h"
#include "engine/physics/particle_system.h"

#include <cstdint>
#include <vector>

namespace engine {

class CollisionModel;

class PhysicsManagerListener {
public:
    virtual ~PhysicsManagerListener() = default;
    virtual void modelAdded(CollisionModel* model) = 0;
    virtual void modelRemoved(CollisionModel* model) = 0;
};

// Whether the game layer's pause (not the engine pause) holds the physics: read from the
// given flag word, else from the game's.
bool physicsPaused(const std::uint8_t* gameFlags);

class PhysicsManager : public GameObject {
public:
    // capacity and step size the three lists; the particle system starts with 4, step 2.
    PhysicsManager(bool active, int capacity, int step);
    ~PhysicsManager() override;

    int tick(float seconds) override;

    // Appends unless present; the listeners hear of it either way.
    void addCollisionModel(CollisionModel* model);
    void removeCollisionModel(CollisionModel* model);
    // 1 when added, 0 when already there.
    int addDisableListener(DisablePhysicsListener* listener);
    int removeDisableListener(DisablePhysicsListener* listener);
    int addListener(PhysicsManagerListener* listener);

    // A flag word to read instead of the game's.
    void setGameFlags(const std::uint8_t* flags) { gameFlags_ = flags; }

    int modelCount() const { return static_cast<int>(models_.size()); }
    CollisionModel* model(int i) const { return models_[static_cast<std::size_t>(i)]; }
    int disableListenerCount() const { return static_cast<int>(disableListeners_.size()); }

    ParticleSystem particleSystem;

private:
    std::vector<CollisionModel*> models_;
    std::vector<DisablePhysicsListener*> disableListeners_;
    std::vector<PhysicsManagerListener*> listeners_;
    const std::uint8_t* gameFlags_ = nullptr;
};

} // namespace engine
