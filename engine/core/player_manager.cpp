#include "engine/core/player_manager.h"

#include "engine/core/actor.h"
#include "engine/core/math/vec3.h"
#include "engine/core/player_base.h"

#include <algorithm>

namespace engine {

PlayerManager::PlayerManager(bool active) : GameObject(active) {}

PlayerManager::~PlayerManager() {
    for (PlayerBase* player : players_)
        player->setManager(nullptr);
    PlayerBase::resetPlayerCounter();
}

void PlayerManager::addPlayer(PlayerBase* player, std::uint32_t eventMask) {
    if (player == nullptr) return;
    if (std::find(players_.begin(), players_.end(), player) != players_.end()) return;
    players_.push_back(player);
    const auto group = std::find_if(groups_.begin(), groups_.end(), [player](const Group& g) {
        return g.front()->playerType() == player->playerType();
    });
    if (group != groups_.end()) {
        group->push_back(player);
    } else {
        groups_.push_back(Group{player});
    }
    player->setManager(this);
    if (player->parent() != nullptr) player->detach();
    addChild(player, eventMask);
}

void PlayerManager::forgetPlayer(PlayerBase* player) {
    players_.erase(std::remove(players_.begin(), players_.end(), player), players_.end());
    for (Group& group : groups_)
        group.erase(std::remove(group.begin(), group.end(), player), group.end());
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(), [](const Group& g) { return g.empty(); }),
                  groups_.end());
    if (player->manager() == this) player->setManager(nullptr);
}

void PlayerManager::removeAllPlayers() {
    groups_.clear();
    std::vector<PlayerBase*> players;
    players.swap(players_);
    for (PlayerBase* player : players) {
        player->setManager(nullptr);
        // Unlinked first: a player another holder keeps must leave the tree, not stay a
        // child that the manager would tick and release once more.
        player->detach();
        player->release();
    }
    PlayerBase::resetPlayerCounter();
}

void PlayerManager::rebindAllInputs() {
    const std::vector<PlayerBase*> players = players_;
    for (PlayerBase* player : players)
        player->resetInputReceivers();
}

PlayerBase* PlayerManager::findNearestPlayer(const Vec3& position) {
    PlayerBase* result = nullptr;
    float best = 0.0f;
    for (PlayerBase* player : players_) {
        for (Actor* actor : player->inputReceivers()) {
            if (actor->attachment == nullptr) continue;
            Vec3 at, offset;
            actor->attachment->getWorldPosition(at);
            sub3(offset, at, position);
            const float d = length3(offset);
            if (result == nullptr || d < best) {
                best = d;
                result = player;
            }
        }
    }
    return result;
}

PlayerBase* PlayerManager::findPlayer(std::int32_t playerId) {
    for (PlayerBase* player : players_) {
        if (player->playerId() == playerId) return player;
    }
    return nullptr;
}

const PlayerManager::Group* PlayerManager::getGroup(std::int32_t group) {
    for (const Group& g : groups_) {
        if (g.front()->playerType() == group) return &g;
    }
    return nullptr;
}

PlayerBase* PlayerManager::getGroupMember(std::int32_t group, std::int32_t index) {
    const Group* members = getGroup(group);
    if (members == nullptr || index < 0 || static_cast<std::size_t>(index) >= members->size()) return nullptr;
    return (*members)[static_cast<std::size_t>(index)];
}

} // namespace engine
