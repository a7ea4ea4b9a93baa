#include "engine/scene/gate_class.h"

namespace engine {

GateClass::GateClass(bool active) : GameObject(active) {}

void GateClass::setup(std::uint32_t flagsIn, const Vec3* positionIn, const Vec3* normalIn,
                      const Vec3* lateralIn, const float* widthIn, const float* heightIn) {
    flags = flagsIn;
    if (positionIn) position = Vec3{positionIn->x, positionIn->y, positionIn->z, 1.0f};
    if (normalIn) normal = *normalIn;
    if (lateralIn) lateral = *lateralIn;
    normalize3(lateral, lateral);
    if (widthIn) width = *widthIn;
    if (heightIn) height = *heightIn;
    if (!(flags & FlagNoDefaultPass)) addPassFlags(20, 16, 512, 4);
}

int GateClass::addPassFlags(std::uint32_t key1, std::uint32_t key2, std::uint32_t key3,
                            std::uint32_t passFlags) {
    if (passFlags == 0) return 0;
    for (PassRecord& r : passRecords_) {
        if (r.key1 == key1 && r.key2 == key2 && r.key3 == key3) {
            r.flags |= passFlags;
            return 1;
        }
    }
    passRecords_.push_front(PassRecord{passFlags, key1, key2, key3});
    return 1;
}

GateClass::Crossing GateClass::checkPassage(const Vec3* previous, const Vec3* next) {
    if (!previous || !next) return NoCrossing;
    if (!(flags & FlagEnabled)) return Disabled;
    const Vec3 fromCentre{position.x - previous->x, position.y - previous->y, position.z - previous->z, 0};
    if (rangeSquared > 0.0f && dot3(fromCentre, fromCentre) > rangeSquared) return NoCrossing;
    const Vec3 d{previous->x - next->x, previous->y - next->y, previous->z - next->z, 0};
    if (dot3(d, d) <= 0.0f) return NoCrossing;
    // The fraction of the step from next back to previous at which it meets the plane: a
    // step parallel to the plane never crosses it.
    const float along = dot3(d, normal);
    if (along == 0.0f) return NoCrossing;
    const Vec3 toCentre{position.x - next->x, position.y - next->y, position.z - next->z, 0};
    const float t = dot3(toCentre, normal) / along;
    if (!(t >= 0.0f && t <= 1.0f)) return NoCrossing;
    if (!(flags & FlagPlaneOnly)) {
        if (width <= 0.0f) return NoCrossing;
        const Vec3 g{next->x + t * d.x - position.x, next->y + t * d.y - position.y,
                     next->z + t * d.z - position.z, 0};
        const float s = 2.0f * dot3(g, lateral) / width;
        if (((flags & FlagOneSideOnly) && s < 0.0f) || s > 1.0f || s < -1.0f || g.y - s * lateral.y > height)
            return Missed;
        if (!(flags & FlagEitherDirection) && along <= 0.0f) return NoCrossing;
    }
    if (flags & FlagSingleUse) flags &= ~static_cast<std::uint32_t>(FlagEnabled);
    return Passed;
}

} // namespace engine
