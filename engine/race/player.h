// The bridge between a controller port and the actors a participant controls: its
// input receivers, kept in priority order, get the player's input each step, and the
// player wires their interfaces to each other.
#pragma once

#include "engine/core/input_event.h"
#include "engine/core/player_base.h"

#include <cstdint>
#include <vector>

namespace engine {

class Actor;
class ActorInterface;

// Built on the stack each step; receivers must not keep it.
struct PlayerInput {
    std::int32_t port = 0;
    const ControlState* controls = nullptr; // 36 entries, copied whole from the device each step
    float axis[4] = {};
};

class Player : public PlayerBase {
public:
    explicit Player(bool active = true);
    // Empties both lists; the receivers no longer name this player.
    ~Player() override;

    virtual void addListener(Actor* actor);
    virtual void removeListener(Actor* actor);
    // After the receivers of lower or equal priority; 0 when it is a receiver already.
    virtual std::int32_t addInputReceiver(Actor* actor);
    virtual void removeInputReceiver(Actor* actor);
    virtual void removeAllInputReceivers();
    virtual void removeAllListeners();
    // Every receiver binds what any receiver of this player (itself included) offers
    // of the interfaces it wants.
    virtual void connectReceivers();
    virtual Actor* getFirstInputReceiver();
    virtual Actor* findInputReceiver(std::uint32_t kindBit);
    virtual Actor* findListener(std::uint32_t kindBit);
    virtual ActorInterface* queryReceiverInterface(std::uint32_t mask);
    // The listeners become the receivers again, wired anew.
    void resetInputReceivers() override;
    virtual Actor* onReceiverAdded(Actor* actor);
    virtual void onReceiverRemoved(Actor* actor);

    // With a null actor, every receiver.
    void setReceiversEnabled(Actor* actor, std::int32_t enabled);

    void onActorDestroyed(Actor* actor) override;

    const std::vector<Actor*>& listeners() const { return listeners_; }

private:
    std::vector<Actor*> listeners_;
};

} // namespace engine
