#include "engine/core/activity.h"

#include "engine/core/actor.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/player_base.h"

#include <algorithm>

namespace engine {
namespace {

template <typename T> void removeFirst(std::vector<T*>& array, const T* item) {
    const auto found = std::find(array.begin(), array.end(), item);
    if (found != array.end()) array.erase(found);
}

template <typename T> bool appendUnique(std::vector<T*>& array, T* item) {
    if (std::find(array.begin(), array.end(), item) != array.end()) return false;
    array.push_back(item);
    return true;
}

// The player's array drops the activity with the last element taking its place.
void removeUnordered(std::vector<Activity*>& array, const Activity* activity) {
    const auto found = std::find(array.begin(), array.end(), activity);
    if (found == array.end()) return;
    *found = array.back();
    array.pop_back();
}

} // namespace

std::int32_t Activity::liveCount_ = 0;

Activity::Activity(std::string_view name) : kindBit(activityRegistry().getBit(name, true)) {
    ++liveCount_;
}

Activity::~Activity() {
    Activity::unregisterAll();
    Activity::removeAllParticipants();
    if (--liveCount_ == 0) activityRegistry().clear();
}

std::vector<Activity::Registration>::iterator Activity::findRegistration(const Actor* actor) {
    for (auto it = registrations_.end(); it != registrations_.begin();) {
        --it;
        if (it->actor == actor) return it;
    }
    return registrations_.end();
}

ActorInterface* Activity::interfaceOf(const Actor* actor) const {
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
        if (it->actor == actor) return it->interface;
    }
    return nullptr;
}

std::int32_t Activity::acceptParticipant(PlayerBase* player) {
    const std::uint32_t mask = getObjectMask();
    for (Actor* actor : player->inputReceivers()) {
        if (actor->interfaceMask & mask) return registerObject(actor);
    }
    return 0;
}

std::int32_t Activity::addParticipant(PlayerBase* player) {
    if (player == nullptr || acceptParticipant(player) == 0) return 0;
    appendUnique(participants_, player);
    appendUnique(player->activities(), static_cast<Activity*>(this));
    return 1;
}

std::int32_t Activity::registerObject(Actor* actor) {
    if (actor == nullptr) return 0;
    const std::uint32_t mask = getObjectMask();
    if ((actor->interfaceMask & mask) == 0 || findRegistration(actor) != registrations_.end()) return 0;
    registrations_.push_back({actor, actor->queryInterface(mask)});
    appendUnique(actor->activities, static_cast<Activity*>(this));
    actor->registrars_.push_back(this);
    return 1;
}

void Activity::leaveActor(Actor* actor) {
    removeFirst(actor->activities, this);
    removeFirst(actor->registrars_, this);
}

std::int32_t Activity::unregisterObject(Actor* actor) {
    const auto found = findRegistration(actor);
    if (found == registrations_.end()) return 0;
    registrations_.erase(found);
    leaveActor(actor);
    return 1;
}

std::int32_t Activity::unregisterAll() {
    std::vector<Registration> registrations;
    registrations.swap(registrations_);
    for (const Registration& r : registrations)
        leaveActor(r.actor);
    return 0;
}

std::int32_t Activity::removeParticipant(PlayerBase* player) {
    if (player == nullptr) return 0;
    removeFirst(participants_, player);
    removeUnordered(player->activities(), this);
    for (Actor* actor : player->inputReceivers()) {
        if (unregisterObject(actor)) return 1;
    }
    return 0;
}

void Activity::removeAllParticipants() {
    for (PlayerBase* player : participants_)
        removeUnordered(player->activities(), this);
    participants_.clear();
}

void Activity::reset() {
    unregisterAll();
    removeAllParticipants();
}

} // namespace engine
