// A box of weather particles (rain, snow) around the view: new particles take their
// speeds from a 16-entry table in turn, and weather triggers change the box's density,
// aspect ratio and speeds while the race runs.
#pragma once

#include <cstdint>

namespace engine {

class WeatherBoxToy {
public:
    static constexpr int VelocityEntries = 16;

    // Entry 0 the maximum velocity, entry 15 the minimum, in 15 equal steps.
    void rebuildVelocityTable();
    // A negative density or density step, a ratio not above 0 and two velocities not
    // above 0 each leave their fields unchanged (so does a value that is not a number).
    void applyWeatherChange(float density, float aspectRatio, float minVelocity, float maxVelocity,
                            float densityStep);

    float targetDensity = 0.0f;
    // Moved toward the target by densityStep on every update.
    float density = 0.0f;
    float densityStep = 0.0f;
    float minParticleVelocity = 0.0f;
    float maxParticleVelocity = 0.0f;
    // The entry the next new particle takes, 0 to 15.
    std::int32_t nextTableEntry = 0;
    float velocityTable[VelocityEntries] = {};
    float aspectRatio = 0.0f;
};

} // namespace engine
