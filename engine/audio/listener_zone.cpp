#include "engine/audio/listener_zone.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/listener.h"
#include "engine/core/math/vec3.h"

namespace engine {

void ListenerZone::releaseListener() {
    if (listener == nullptr) return;
    listener->release();
    listener = nullptr;
}

void ListenerZone::setSources(const Vec3* position, const Vec3* front, const Vec3* top) {
    positionSource = position;
    frontSource = front;
    topSource = top;
}

int ListenerZone::getOrientation(Vec3* front, Vec3* top) const {
    if (!listener) return 0;
    if (front) *front = listener->front;
    if (top) *top = listener->top;
    return 1;
}

int ListenerZone::setOrientation(const Vec3& front, const Vec3& top) {
    if (!listener) return 0;
    listener->front = front;
    listener->top = top;
    return 1;
}

int ListenerZone::getPosition(Vec3* point) const {
    if (!listener) return 0;
    if (point) *point = listener->position;
    return 1;
}

int ListenerZone::getVelocity(Vec3* vector) const {
    if (!listener) return 0;
    if (vector) *vector = listener->velocity;
    return 1;
}

int ListenerZone::update(float seconds, bool teleported) {
    if (!listener) return 0;
    if (positionSource) {
        const Vec3 point = *positionSource;
        Vec3 velocity{0.0f, 0.0f, 0.0f, 1.0f};
        // Before its first position the listener sat at the origin, which is no move.
        if (seconds > 0.0f && !teleported && updated) {
            sub3(velocity, point, listener->position);
            scale3(velocity, velocity, 1.0f / seconds);
            velocity.w = 1.0f;
        }
        listener->position = point;
        listener->velocity = velocity;
        if (!updated) {
            updated = 1;
            if (scape) scape->recomputeZonesReady();
        }
    }
    if (frontSource && topSource) {
        listener->front = *frontSource;
        listener->top = *topSource;
    }
    return 1;
}

} // namespace engine
