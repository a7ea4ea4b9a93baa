// An entry of the sound scape's listener list: one player's ear. It owns a listener record
// and follows the vectors it is given (a camera's position, forward and up); every update
// copies them into the listener and derives the listener's velocity from the move.
#pragma once

#include <cstdint>

namespace engine {

class AuralScape;
class Listener;
struct Vec3;

struct ListenerZone {
    ListenerZone() = default;
    ListenerZone(const ListenerZone&) = delete;
    ListenerZone& operator=(const ListenerZone&) = delete;
    ~ListenerZone() { releaseListener(); }

    // Drops the zone's one reference to its listener; a second call does nothing.
    void releaseListener();
    bool isValid() const { return listener != nullptr; }
    // Stored as given: the caller keeps the vectors alive while the zone follows them.
    void setSources(const Vec3* position, const Vec3* front, const Vec3* top);

    // Copies to or from the listener; 0 without one.
    int getOrientation(Vec3* front, Vec3* top) const;
    int setOrientation(const Vec3& front, const Vec3& top);
    int getPosition(Vec3* point) const;
    int getVelocity(Vec3* vector) const;

    // The listener takes the position source's point, with the velocity of the move since
    // the last update (none when teleported or without time), and the orientation of the
    // front and top sources when both are set. The first positioned update marks the zone
    // positioned and tells the scape. 0 without a listener.
    int update(float seconds, bool teleported);

    Listener* listener = nullptr;
    std::int32_t active = 1;
    std::int32_t updated = 0; // positioned at least once
    std::int32_t zoneNumber = -1;
    const Vec3* positionSource = nullptr;
    const Vec3* frontSource = nullptr;
    const Vec3* topSource = nullptr;
    // Told when the zone is first positioned; null for a zone of no scape.
    AuralScape* scape = nullptr;
};

} // namespace engine
