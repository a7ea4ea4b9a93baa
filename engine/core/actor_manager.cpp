#include "engine/core/actor_manager.h"

#include "engine/core/actor.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/math/vec3.h"

#include <algorithm>

namespace engine {

ActorManager::ActorManager(bool active) : GameObject(active) {
    actors_.reserve(16);
}

ActorManager::~ActorManager() {
    actorRegistry().clear();
    interfaceRegistry().clear();
    for (Actor* actor : actors_)
        actor->manager = nullptr;
}

void ActorManager::addActor(Actor* actor) {
    if (actor == nullptr) return;
    actor->manager = this;
    if (std::find(actors_.begin(), actors_.end(), actor) != actors_.end()) return;
    if (actors_.size() == actors_.capacity()) actors_.reserve(actors_.size() + 16);
    actors_.push_back(actor);
    std::stable_sort(actors_.begin(), actors_.end(),
                     [](const Actor* a, const Actor* b) { return a->kindBit < b->kindBit; });
}

std::int32_t ActorManager::removeActor(Actor* actor) {
    const auto found = std::find(actors_.begin(), actors_.end(), actor);
    if (found == actors_.end()) return 0;
    actor->manager = nullptr;
    actors_.erase(found);
    return 1;
}

void ActorManager::notifyAll() {
    // A listener may register or remove actors: walk a copy, skipping those removed.
    const std::vector<Actor*> actors = actors_;
    for (Actor* actor : actors) {
        if (actor->manager == this) actor->notifyListeners();
    }
}

Actor* ActorManager::nearest(const std::uint32_t* kindMask, const Vec3& position, float* distance,
                             const Actor* excluded) {
    float best = FltMax;
    Actor* result = nullptr;
    for (Actor* actor : actors_) {
        if (actor->attachment == nullptr || actor->enabled == 0) continue;
        if (kindMask != nullptr && (actor->kindBit & *kindMask) == 0) continue;
        Vec3 centre, halfExtents;
        actor->attachment->getWorldBounds(&centre, &halfExtents);
        Vec3 offset;
        sub3(offset, centre, position);
        const float d = length3(offset);
        if (d < best && d > 1e-6f && actor != excluded) {
            best = d;
            result = actor;
        }
    }
    if (distance != nullptr) *distance = best;
    return result;
}

Actor* ActorManager::findNearestOfKind(const std::uint32_t* kindMask, const Vec3& position, float* distance,
                                       const Actor* excluded) {
    const std::uint32_t none = 0;
    return nearest(kindMask != nullptr ? kindMask : &none, position, distance, excluded);
}

Actor* ActorManager::findNearest(const Vec3& position, float* distance, const Actor* excluded) {
    return nearest(nullptr, position, distance, excluded);
}

void ActorManager::connectActors(Actor* a, Actor* b) {
    if (a != nullptr) a->connectTo(b);
}

void ActorManager::clearActorStates() {
    const std::vector<Actor*> actors = actors_;
    for (Actor* actor : actors)
        actor->clearActorState();
}

} // namespace engine
