#include "engine/physics/physics_manager.h"

#include "engine/core/frame_parts.h"
#include "engine/core/game.h"
#include "engine/physics/collision_model.h"

#include <algorithm>

namespace engine {

namespace {

template <typename T> bool contains(const std::vector<T*>& list, T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename T> bool removeUnordered(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    *it = list.back();
    list.pop_back();
    return true;
}

} // namespace

bool physicsPaused(const std::uint8_t* gameFlags) {
    if (!gameFlags) {
        const Game* game = Game::instance();
        gameFlags = game ? &game->gameFlags : nullptr;
    }
    return gameFlags && (*gameFlags & Game::GameFlagLayerPaused) != 0;
}

PhysicsManager::PhysicsManager(bool active, int capacity, int /*step*/)
    : GameObject(active), particleSystem(this, 4, 2, 4, 2, 4, 2, 4, 2) {
    const auto n = static_cast<std::size_t>(capacity > 0 ? capacity : 0);
    models_.reserve(n);
    disableListeners_.reserve(n);
    listeners_.reserve(n);
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::addCollisionModel(CollisionModel* model) {
    if (!model) return;
    if (!contains(models_, model)) models_.push_back(model);
    for (PhysicsManagerListener* l : listeners_)
        l->modelAdded(model);
}

void PhysicsManager::removeCollisionModel(CollisionModel* model) {
    if (!model) return;
    model->beginStep();
    removeUnordered(models_, model);
    for (PhysicsManagerListener* l : listeners_)
        l->modelRemoved(model);
}

int PhysicsManager::addDisableListener(DisablePhysicsListener* listener) {
    if (!listener || contains(disableListeners_, listener)) return 0;
    disableListeners_.push_back(listener);
    return 1;
}

int PhysicsManager::removeDisableListener(DisablePhysicsListener* listener) {
    return removeUnordered(disableListeners_, listener) ? 1 : 0;
}

int PhysicsManager::addListener(PhysicsManagerListener* listener) {
    if (!listener || contains(listeners_, listener)) return 0;
    listeners_.push_back(listener);
    return 1;
}

int PhysicsManager::tick(float seconds) {
    if (physicsPaused(gameFlags_)) return 1;
    const FramePart part("physics");
    // Two loops: a contact one model mirrors into another must survive the other's clearing.
    for (CollisionModel* m : models_)
        m->beginStep();
    for (std::size_t i = 0; i < models_.size(); ++i)
        models_[i]->gatherContacts(seconds);
    particleSystem.step(seconds);
    const int result = GameObject::tick(seconds);
    std::size_t i = 0;
    while (i < disableListeners_.size()) {
        if (disableListeners_[i]->tick(seconds)) {
            // The last one moves into the slot and is ticked in this pass too.
            disableListeners_[i] = disableListeners_.back();
            disableListeners_.pop_back();
        } else {
            ++i;
        }
    }
    return result;
}

} // namespace engine
