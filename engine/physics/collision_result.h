// The records that narrow tests fill and the physics reads: the contacts of a sphere (or
// box), and the per-ray hits of a set of segments.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <vector>

namespace engine {

class CollisionObject;

// Contacts of a sphere: at most three; the terrain reports one, the nearest to its plane.
struct CollisionResult {
    static constexpr int MaxContacts = 3;

    std::int32_t kindWord = 3;
    std::int32_t count = 0;
    float depth = 0;
    Vec3 origin;
    Vec3 normals[MaxContacts];
    Vec3 points[MaxContacts];
    CollisionObject* objects[MaxContacts] = {};
    std::int32_t valid[MaxContacts] = {};
    float values[MaxContacts] = {};
};

// Hits of a set of segments: one entry per ray at most, keyed by ray.
struct SegmentSetResult {
    void resize(int capacityIn) {
        capacity = capacityIn;
        const auto n = static_cast<std::size_t>(capacityIn > 0 ? capacityIn : 0);
        rayStarts.assign(n, Vec3{});
        rayEnds.assign(n, Vec3{});
        normals.assign(n, Vec3{});
        points.assign(n, Vec3{});
        objects.assign(n, nullptr);
        transformed.assign(n, 0);
        hitFlags.assign(n, 0);
        fractions.assign(n, -1.0f);
        values.assign(n, 0.0f);
        keys.assign(n, 0);
    }
    // The entry of key, or -1.
    int findKey(std::uint16_t key) const {
        for (int i = 0; i < count; ++i) {
            if (keys[static_cast<std::size_t>(i)] == key) {
                return i;
            }
        }
        return -1;
    }

    Vec3 nearestStart, nearestEnd, bestNormal, bestPoint, penetration, minCorner, maxCorner, nearestPoint;
    float nearestFraction = 1.0f;
    int capacity = 0;
    int count = 0;
    std::vector<Vec3> rayStarts, rayEnds, normals, points;
    std::vector<CollisionObject*> objects;
    std::vector<std::int32_t> transformed, hitFlags;
    std::vector<float> fractions, values;
    std::vector<std::uint16_t> keys;
    float bestFraction = 1.0f;
    std::uint8_t flags = 0; // bit 0: the summary is in world space
    std::int32_t keyMatching = 1;
};

} // namespace engine
