// What the engine core knows of a player: its number and group, the manager holding
// it, its input actors in priority order and the activities it takes part in. The
// player itself (engine/race) derives from it and builds its input on top.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <vector>

namespace engine {

class Activity;
class Actor;
class PlayerManager;

class PlayerBase : public GameObject {
public:
    // Takes the next number of the process-wide counter.
    explicit PlayerBase(bool active = true);
    // Leaves its manager and every activity it takes part in.
    ~PlayerBase() override;

    // Rebuilds the input actors (the player manager asks every player on a reset).
    virtual void resetInputReceivers() = 0;
    // An actor of this player is going away: drop every reference to it.
    virtual void onActorDestroyed(Actor* actor);

    std::int32_t playerId() const { return playerId_; }
    std::int32_t playerType() const { return playerType_; }
    PlayerManager* manager() const { return manager_; }
    void setManager(PlayerManager* manager) { manager_ = manager; }
    const std::vector<Actor*>& inputReceivers() const { return inputReceivers_; }
    std::vector<Activity*>& activities() { return activities_; }
    const std::vector<Activity*>& activities() const { return activities_; }

    // The counter new players take their numbers from; the player manager resets it.
    static std::int32_t playerCounter() { return counter_; }
    static void resetPlayerCounter() { counter_ = 0; }

protected:
    std::int32_t playerId_;
    std::int32_t playerType_ = 0;
    // Ascending priority; not owned.
    std::vector<Actor*> inputReceivers_;

private:
    static std::int32_t counter_;

    PlayerManager* manager_ = nullptr;
    std::vector<Activity*> activities_;
};

} // namespace engine
