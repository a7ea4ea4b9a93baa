// The sound scape: the node of the object tree under which the game's listeners and
// emitters live. The sound interface owns it; the shell links it under the root.
#pragma once

#include "engine/core/game_object.h"

namespace engine {

struct ListenerZone;

class AuralScape : public GameObject {
public:
    AuralScape() : GameObject(true) {}

    // The listener zones, one per local player, that the game audio manager creates and
    // feeds with the players' cameras. Until the scape places its emitters around them it
    // holds none: a zone is refused and there is nothing to update.
    virtual ListenerZone* addListenerZone(float /*dopplerFactor*/, float /*rolloffFactor*/) {
        return nullptr;
    }
    virtual void destroyListenerZones() {}
    virtual int listenerZoneCount() const { return 0; }
    virtual ListenerZone* listenerZone(int /*index*/) const { return nullptr; }
    // The zone follows its sources; `teleported` takes no velocity from the move. 0 without
    // such a zone.
    virtual int updateListenerZone(int /*index*/, float /*seconds*/, bool /*teleported*/) { return 0; }

    // Set at construction; cleared once the sound system has set the scape up.
    bool startingUp() const { return startingUp_; }
    void clearStartingUp() { startingUp_ = false; }

private:
    bool startingUp_ = true;
};

} // namespace engine
