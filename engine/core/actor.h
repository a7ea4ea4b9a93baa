// Named participants of the race world (cameras, camera behaviours, riders, vehicles
// mix an Actor in): a kind bit from the actor registry, named interfaces that actors
// expose to and bind from each other, and listeners they notify.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct Vec3;
struct PlayerInput;
class Activity;
class Actor;
class ActorManager;
class PlayerBase;

// The world object an actor is attached to, as the managers see it.
class ActorAttachment {
public:
    virtual ~ActorAttachment() = default;
    virtual void getWorldBounds(Vec3* centre, Vec3* halfExtents) = 0;
    virtual void getWorldPosition(Vec3& position) = 0;
};

class ActorListener {
public:
    virtual ~ActorListener() = default;
    virtual void onActorNotify(Actor* actor) = 0;
};

// A value an actor offers for recording (kind 0 byte, 1 integer, 2 float, 3 three
// floats, 4 four floats).
struct RecordChannelDescriptor {
    std::int32_t kind = 0;
    std::int32_t interpolation = 0;
    float precision = 1.0f;
    void* source = nullptr;
    void* destination = nullptr; // null: the source
    float minimum = 0.0f;
    float maximum = 0.0f;
};

// An interface an actor exposes under a name of the interface registry.
class ActorInterface {
public:
    // Takes the name's bit (added when new) and ORs it into the owner's mask.
    ActorInterface(std::string_view name, std::uint32_t* ownerMask, std::uint32_t ownerValue);
    virtual ~ActorInterface() = default;

    std::uint32_t ownerValue;
    std::uint32_t bit;
};

class Actor {
public:
    Actor(std::string_view name, std::int32_t priority);
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;
    // Withdraws its interfaces from the actors bound to them, drops the interfaces it
    // took, and leaves its manager, its player and the activities that registered it.
    virtual ~Actor();

    virtual void activateActor() {}
    virtual void deactivateActor() {}
    virtual void setAttachment(ActorAttachment* object) { attachment = object; }
    virtual void clearAttachment() { attachment = nullptr; }
    virtual void setPriority(std::int32_t value) { priority = value; }
    virtual void applyControls(const PlayerInput& /*input*/) {}
    // 0 when the listener was already there.
    virtual std::int32_t addListener(ActorListener* listener);
    virtual void notifyListeners();
    // The interfaces this actor wants of others.
    virtual std::int32_t getInterfaceCount() { return 0; }
    virtual std::int32_t getInterfaceMask(std::int32_t /*index*/, std::uint32_t* /*bit*/) { return 0; }
    virtual void bindInterface(std::uint32_t /*bit*/, ActorInterface* /*interface*/) {}
    virtual void unbindInterface(std::uint32_t /*bit*/) {}
    virtual void unbindAll() {}
    // What this actor exposes under the bit, or null.
    virtual ActorInterface* queryInterface(std::uint32_t /*bit*/) { return nullptr; }
    virtual void subscribe(std::uint32_t bit, Actor* subscriber);
    virtual void unsubscribe(std::uint32_t bit);
    virtual void unsubscribeAll();
    // The values this actor offers a recorder: how many, and their descriptors.
    virtual std::int32_t getRecordChannelCount() { return 0; }
    virtual void getRecordChannels(RecordChannelDescriptor* /*out*/) {}
    // Called by the actor manager on every actor when the world clears its actors' state.
    virtual void clearActorState() {}

    // Each side binds what the other exposes of the interfaces it wants.
    void connectTo(Actor* other);

    std::size_t subscriptionCount() const { return subscriptions_.size(); }
    std::uint32_t subscriptionBit(std::size_t index) const { return subscriptions_[index].bit; }
    Actor* subscriber(std::size_t index) const { return subscriptions_[index].subscriber; }
    const std::vector<ActorListener*>& listeners() const { return listeners_; }

    std::uint32_t kindBit;
    std::uint32_t interfaceMask = 0;
    std::uint32_t subscribedMask = 0;
    std::int32_t priority;
    std::int32_t enabled = 1;
    std::int32_t secondValue = 1;
    ActorAttachment* attachment = nullptr;
    ActorManager* manager = nullptr;
    PlayerBase* player = nullptr;
    // The activities that registered this actor; not owned.
    std::vector<Activity*> activities;

private:
    friend class Activity;

    struct Subscription {
        std::uint32_t bit;
        Actor* subscriber;
    };

    void dropSubscription(std::size_t index);

    std::vector<Subscription> subscriptions_;
    // One entry per subscription record another actor holds for this one.
    std::vector<Actor*> givers_;
    std::vector<ActorListener*> listeners_;
    // Every activity holding a registration of this actor; unlike the public list it
    // is not emptied by notifyListeners, so destruction can leave them all.
    std::vector<Activity*> registrars_;
};

// The channels a recording needs for an actor's descriptors.
std::int32_t countRecordedChannels(Actor& source);

} // namespace engine
