// An entry of the sound scape's listener list: its listener and the vectors the zone
// follows (the zone's update copies them into the listener).
#pragma once

#include <cstdint>

namespace engine {

class Listener;
struct Vec3;

struct ListenerZone {
    // Drops the zone's one reference to its listener; a second call does nothing.
    void releaseListener();
    // Stored as given: the caller keeps the vectors alive while the zone follows them.
    void setVectorSources(const Vec3* position, const Vec3* front, const Vec3* top);

    Listener* listener = nullptr;
    std::int32_t active = 1;
    std::int32_t updated = 0;
    std::int32_t zoneNumber = -1;
    const Vec3* positionSource = nullptr;
    const Vec3* frontSource = nullptr;
    const Vec3* topSource = nullptr;
};

} // namespace engine
