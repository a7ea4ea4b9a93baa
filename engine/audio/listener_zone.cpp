#include "engine/audio/listener_zone.h"

#include "engine/audio/listener.h"

namespace engine {

void ListenerZone::releaseListener() {
    if (listener == nullptr) return;
    listener->release();
    listener = nullptr;
}

void ListenerZone::setVectorSources(const Vec3* position, const Vec3* front, const Vec3* top) {
    positionSource = position;
    frontSource = front;
    topSource = top;
}

} // namespace engine
