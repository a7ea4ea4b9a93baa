#include "engine/core/actor.h"

#include "engine/core/activity.h"
#include "engine/core/actor_manager.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/player_base.h"

#include <algorithm>

namespace engine {
namespace {

void eraseOne(std::vector<Actor*>& array, const Actor* actor) {
    const auto found = std::find(array.begin(), array.end(), actor);
    if (found != array.end()) array.erase(found);
}

// The taker asks the giver for every interface it wants.
void bindFrom(Actor& taker, Actor& giver) {
    const std::int32_t count = taker.getInterfaceCount();
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t bit = 0;
        if (!taker.getInterfaceMask(i, &bit) || bit == 0) continue;
        if (ActorInterface* offered = giver.queryInterface(bit)) {
            taker.bindInterface(bit, offered);
            giver.subscribe(bit, &taker);
        }
    }
}

} // namespace

ActorInterface::ActorInterface(std::string_view name, std::uint32_t* ownerMask, std::uint32_t ownerValue)
    : ownerValue(ownerValue), bit(interfaceRegistry().getBit(name, true)) {
    if (ownerMask != nullptr) *ownerMask |= bit;
}

Actor::Actor(std::string_view name, std::int32_t priority)
    : kindBit(actorRegistry().getBit(name, true)), priority(priority) {}

Actor::~Actor() {
    Actor::unsubscribeAll();
    const std::vector<Actor*> givers = givers_;
    for (Actor* giver : givers) {
        auto& records = giver->subscriptions_;
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [this](const Subscription& s) { return s.subscriber == this; }),
                      records.end());
    }
    if (manager != nullptr) manager->removeActor(this);
    const std::vector<Activity*> registrars = registrars_;
    for (Activity* activity : registrars)
        activity->unregisterObject(this);
    if (player != nullptr) player->onActorDestroyed(this);
}

std::int32_t Actor::addListener(ActorListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return 0;
    listeners_.push_back(listener);
    return 1;
}

void Actor::notifyListeners() {
    activities.clear();
    // By index: a listener may add another.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->onActorNotify(this);
}

void Actor::subscribe(std::uint32_t bit, Actor* subscriber) {
    subscribedMask |= bit;
    if (subscriber == nullptr) return;
    for (const Subscription& s : subscriptions_) {
        if (s.bit == bit && s.subscriber == subscriber) return;
    }
    subscriptions_.push_back({bit, subscriber});
    subscriber->givers_.push_back(this);
}

void Actor::dropSubscription(std::size_t index) {
    const Subscription record = subscriptions_[index];
    subscriptions_.erase(subscriptions_.begin() + static_cast<std::ptrdiff_t>(index));
    eraseOne(record.subscriber->givers_, this);
    // Told after the record is gone, so a subscriber reacting to it sees the new state.
    record.subscriber->unbindInterface(record.bit);
}

void Actor::unsubscribe(std::uint32_t bit) {
    subscribedMask &= ~bit;
    for (std::size_t i = 0; i < subscriptions_.size(); ++i) {
        if (subscriptions_[i].bit == bit) {
            dropSubscription(i);
            return;
        }
    }
}

void Actor::unsubscribeAll() {
    subscribedMask = 0;
    std::vector<Subscription> records;
    records.swap(subscriptions_);
    for (const Subscription& record : records) {
        eraseOne(record.subscriber->givers_, this);
        record.subscriber->unbindInterface(record.bit);
    }
}

void Actor::connectTo(Actor* other) {
    if (other == nullptr) return;
    bindFrom(*this, *other);
    bindFrom(*other, *this);
}

std::int32_t countRecordedChannels(Actor& source) {
    const std::int32_t inputs = source.getRecordChannelCount();
    if (inputs <= 0) return 0;
    std::vector<RecordChannelDescriptor> descriptors(static_cast<std::size_t>(inputs));
    source.getRecordChannels(descriptors.data());
    std::int32_t channels = 0;
    for (const RecordChannelDescriptor& d : descriptors) {
        switch (d.kind) {
        case 0:
        case 1:
        case 2:
            channels += 1;
            break;
        case 3:
            channels += 3;
            break;
        case 4:
            channels += 4;
            break;
        default:
            break;
        }
    }
    return channels;
}

} // namespace engine
