// The 3D parameter block that every 3D sound carries: cone, distances and mode reach the
// sound's 3D buffer; the three factors are the listener's, set by the listener zones.
#pragma once

#include <cstdint>

namespace engine {

enum Sound3DModeValue : std::int32_t {
    Sound3DNormal = 0,
    Sound3DHeadRelative = 1,
    Sound3DDisabled = 2,
};

struct Sound3DParams {
    // Beyond the minimum distance a sound at its maximum distance is this many times quieter.
    static constexpr float MaxOverMinDistance = 17.78f;

    std::int32_t insideConeAngle = 360; // degrees
    std::int32_t outsideConeAngle = 360;
    std::int32_t coneOutsideVolume = 0; // hundredths of a decibel
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    std::int32_t mode = Sound3DNormal;
    float distanceFactor = 0.3048f; // metres per world unit: the world is in feet
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;

    void setDefaults() { *this = Sound3DParams{}; }
    // The minimum distance at least 1.0, the maximum above 17.78 times the minimum.
    void correctDistances() { correctDistances(minDistance, maxDistance); }
    static void correctDistances(float& min, float& max) {
        if (!(min > 1.0f)) min = 1.0f;
        if (!(max > min * MaxOverMinDistance)) max = min * MaxOverMinDistance;
    }
};

} // namespace engine
