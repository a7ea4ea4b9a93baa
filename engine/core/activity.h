// The engine base of every race mode: a kind bit from the activity registry, its
// participants, and for each participant the first input actor that exposes one of
// the interfaces the mode asks for, registered with that interface.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Actor;
class ActorInterface;
class PlayerBase;

class Activity {
public:
    explicit Activity(std::string_view name);
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;
    // Unregisters every actor and leaves every participant; the last activity to go
    // empties the activity registry.
    virtual ~Activity();

    virtual void enable() { enabled = 1; }
    virtual void disable() { enabled = 0; }
    // 0 when no input actor of the player offers a wanted interface.
    virtual std::int32_t addParticipant(PlayerBase* player);
    // 0 when the actor offers none of the wanted interfaces or is registered already.
    virtual std::int32_t registerObject(Actor* actor);
    virtual std::int32_t acceptParticipant(PlayerBase* player);
    // 1 when one of the player's input actors was unregistered.
    virtual std::int32_t removeParticipant(PlayerBase* player);
    virtual std::int32_t unregisterObject(Actor* actor);
    virtual std::int32_t unregisterAll();
    // The registered actors stay.
    virtual void removeAllParticipants();
    virtual void reset();
    // The interface bits the activity wants of its participants' actors.
    virtual std::uint32_t getObjectMask() = 0;

    struct Registration {
        Actor* actor;
        ActorInterface* interface;
    };
    const std::vector<Registration>& registrations() const { return registrations_; }
    const std::vector<PlayerBase*>& participants() const { return participants_; }
    // The interface the actor gave at registration, or null.
    ActorInterface* interfaceOf(const Actor* actor) const;

    static std::int32_t liveCount() { return liveCount_; }

    std::uint32_t kindBit;
    std::int32_t enabled = 1;
    std::int32_t value = 0;
    Vec3 position = ZeroPoint;
    std::int32_t lastValue = 0;

private:
    // Searched from the last to the first.
    std::vector<Registration>::iterator findRegistration(const Actor* actor);
    void leaveActor(Actor* actor);

    static std::int32_t liveCount_;

    std::vector<Registration> registrations_;
    std::vector<PlayerBase*> participants_;
};

} // namespace engine
