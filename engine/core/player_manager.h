// Holds the players of the race world in the order they were added, groups them by
// their type and links them below itself in the object tree.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <vector>

namespace engine {

class PlayerBase;
struct Vec3;

class PlayerManager : public GameObject {
public:
    using Group = std::vector<PlayerBase*>;

    explicit PlayerManager(bool active = true);
    // The players stay with the object tree; the counter of player numbers restarts.
    ~PlayerManager() override;

    // Adds the player once, to the end of its group, and links it as a child.
    virtual void addPlayer(PlayerBase* player, std::uint32_t eventMask);
    // Releases every player and restarts the counter of player numbers.
    virtual void removeAllPlayers();
    virtual void rebindAllInputs();
    // The player with the input actor nearest to the position, or null.
    virtual PlayerBase* findNearestPlayer(const Vec3& position);
    virtual PlayerBase* findPlayer(std::int32_t playerId);
    virtual PlayerBase* getGroupMember(std::int32_t group, std::int32_t index);
    virtual const Group* getGroup(std::int32_t group);

    // A player going away leaves the lists without being released again.
    void forgetPlayer(PlayerBase* player);

    const std::vector<PlayerBase*>& players() const { return players_; }
    std::size_t groupCount() const { return groups_.size(); }

private:
    std::vector<PlayerBase*> players_;
    std::vector<Group> groups_;
};

} // namespace engine
