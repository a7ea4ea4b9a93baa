#include "engine/core/player_base.h"

#include "engine/core/activity.h"
#include "engine/core/actor.h"
#include "engine/core/player_manager.h"

#include <algorithm>

namespace engine {

std::int32_t PlayerBase::counter_ = 0;

PlayerBase::PlayerBase(bool active) : GameObject(active), playerId_(counter_++) {}

PlayerBase::~PlayerBase() {
    const std::vector<Activity*> activities = activities_;
    for (Activity* activity : activities)
        activity->removeParticipant(this);
    for (Actor* actor : inputReceivers_) {
        if (actor->player == this) actor->player = nullptr;
    }
    if (manager_ != nullptr) manager_->forgetPlayer(this);
}

void PlayerBase::onActorDestroyed(Actor* actor) {
    inputReceivers_.erase(std::remove(inputReceivers_.begin(), inputReceivers_.end(), actor),
                          inputReceivers_.end());
}

} // namespace engine
