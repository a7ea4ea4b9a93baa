// The horizontal measures of a track path's spans that the loader and the queries share.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/race/track_type.h"

namespace engine::track_span {

inline float horizontalDistanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The point's projection on the horizontal line from a's centre to its next node's,
// clamped to 0..1; 0 for a span without horizontal length.
inline float fraction(const Vec3& point, const TrackNode& a) {
    const Vec3& b = a.next->centre;
    const float ex = b.x - a.centre.x;
    const float ez = b.z - a.centre.z;
    const float lengthSquared = ex * ex + ez * ez;
    if (!(lengthSquared > 0.0f)) return 0.0f;
    return clampFloat(((point.x - a.centre.x) * ex + (point.z - a.centre.z) * ez) / lengthSquared, 0.0f,
                      1.0f);
}

inline Vec3 pointAt(const TrackNode& a, float t) {
    const Vec3& b = a.next->centre;
    return Vec3{a.centre.x + t * (b.x - a.centre.x), a.centre.y + t * (b.y - a.centre.y),
                a.centre.z + t * (b.z - a.centre.z), 1.0f};
}

} // namespace engine::track_span
