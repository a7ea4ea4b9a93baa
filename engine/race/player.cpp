#include "engine/race/player.h"

#include "engine/core/actor.h"

#include <algorithm>

namespace engine {

Player::Player(bool active) : PlayerBase(active) {}

Player::~Player() {
    for (Actor* actor : inputReceivers_) {
        if (actor->player == this) actor->player = nullptr;
    }
    inputReceivers_.clear();
    listeners_.clear();
}

void Player::addListener(Actor* actor) {
    if (actor == nullptr) return;
    if (std::find(listeners_.begin(), listeners_.end(), actor) == listeners_.end())
        listeners_.push_back(actor);
}

void Player::removeListener(Actor* actor) {
    if (actor == nullptr) return;
    const auto found = std::find(listeners_.begin(), listeners_.end(), actor);
    if (found != listeners_.end()) listeners_.erase(found);
}

std::int32_t Player::addInputReceiver(Actor* actor) {
    if (actor == nullptr) return 0;
    auto at = inputReceivers_.begin();
    for (; at != inputReceivers_.end(); ++at) {
        if (*at == actor) return 0;
        if ((*at)->priority > actor->priority) break;
    }
    // Past the insertion point the actor may still be listed.
    if (std::find(at, inputReceivers_.end(), actor) != inputReceivers_.end()) return 0;
    inputReceivers_.insert(at, actor);
    onReceiverAdded(actor);
    return 1;
}

void Player::removeInputReceiver(Actor* actor) {
    if (actor == nullptr) return;
    const auto found = std::find(inputReceivers_.begin(), inputReceivers_.end(), actor);
    if (found == inputReceivers_.end()) return;
    inputReceivers_.erase(found);
    onReceiverRemoved(actor);
}

void Player::removeAllInputReceivers() {
    const std::vector<Actor*> receivers = inputReceivers_;
    for (Actor* actor : receivers)
        onReceiverRemoved(actor);
    inputReceivers_.clear();
}

void Player::removeAllListeners() {
    const std::vector<Actor*> listeners = listeners_;
    for (Actor* actor : listeners)
        onReceiverRemoved(actor);
    listeners_.clear();
}

void Player::connectReceivers() {
    const std::vector<Actor*> receivers = inputReceivers_;
    for (Actor* taker : receivers) {
        const std::int32_t count = taker->getInterfaceCount();
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint32_t mask = 0;
            if (!taker->getInterfaceMask(i, &mask)) continue;
            for (Actor* giver : receivers) {
                if (ActorInterface* offered = giver->queryInterface(mask)) {
                    taker->bindInterface(mask, offered);
                    giver->subscribe(mask, taker);
                }
            }
        }
    }
}

Actor* Player::getFirstInputReceiver() {
    return inputReceivers_.empty() ? nullptr : inputReceivers_.front();
}

Actor* Player::findInputReceiver(std::uint32_t kindBit) {
    for (Actor* actor : inputReceivers_) {
        if (actor->kindBit == kindBit) return actor;
    }
    return nullptr;
}

Actor* Player::findListener(std::uint32_t kindBit) {
    for (Actor* actor : listeners_) {
        if (actor->kindBit == kindBit) return actor;
    }
    return nullptr;
}

ActorInterface* Player::queryReceiverInterface(std::uint32_t mask) {
    for (Actor* actor : inputReceivers_) {
        if (ActorInterface* offered = actor->queryInterface(mask)) return offered;
    }
    return nullptr;
}

void Player::resetInputReceivers() {
    removeAllInputReceivers();
    const std::vector<Actor*> listeners = listeners_;
    for (Actor* actor : listeners)
        addInputReceiver(actor);
    connectReceivers();
}

Actor* Player::onReceiverAdded(Actor* actor) {
    actor->player = this;
    return actor;
}

void Player::onReceiverRemoved(Actor* actor) {
    actor->unbindAll();
    actor->unsubscribeAll();
    actor->player = nullptr;
}

void Player::setReceiversEnabled(Actor* actor, std::int32_t enabled) {
    if (actor != nullptr) {
        actor->enabled = enabled;
        return;
    }
    for (Actor* receiver : inputReceivers_)
        receiver->enabled = enabled;
}

void Player::onActorDestroyed(Actor* actor) {
    PlayerBase::onActorDestroyed(actor);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), actor), listeners_.end());
}

} // namespace engine
