// Holds every registered actor of the race world, ordered by kind bit, and answers
// nearest-actor queries. It does not own the actors.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <vector>

namespace engine {

class Actor;
struct Vec3;

class ActorManager : public GameObject {
public:
    explicit ActorManager(bool active = true);
    // Empties the actor and interface registries; the actors stay, unregistered.
    ~ActorManager() override;

    virtual void addActor(Actor* actor);
    // 1 when the actor was there.
    virtual std::int32_t removeActor(Actor* actor);
    virtual void notifyAll();
    // The nearest enabled, attached actor whose kind shares a bit with the mask;
    // distances of 1e-6 or less do not count. distance receives the best distance
    // (the largest float when none qualified).
    virtual Actor* findNearestOfKind(const std::uint32_t* kindMask, const Vec3& position, float* distance,
                                     const Actor* excluded);
    virtual Actor* findNearest(const Vec3& position, float* distance, const Actor* excluded);
    virtual void connectActors(Actor* a, Actor* b);
    virtual void clearActorStates();

    const std::vector<Actor*>& actors() const { return actors_; }

private:
    Actor* nearest(const std::uint32_t* kindMask, const Vec3& position, float* distance,
                   const Actor* excluded);

    std::vector<Actor*> actors_;
};

} // namespace engine
