#include "engine/scene/weather_box_toy.h"

namespace engine {

void WeatherBoxToy::rebuildVelocityTable() {
    // The float nearest 1/15, multiplied in this order, as the tables were always built.
    constexpr float OneFifteenth = 0.06666667f;
    const float range = maxParticleVelocity - minParticleVelocity;
    for (int k = 0; k < VelocityEntries; ++k) {
        velocityTable[k] = minParticleVelocity + range * static_cast<float>(15 - k) * OneFifteenth;
    }
}

void WeatherBoxToy::applyWeatherChange(float newDensity, float newAspectRatio, float minVelocity,
                                       float maxVelocity, float newDensityStep) {
    if (newDensity >= 0.0f) targetDensity = newDensity;
    if (newDensityStep >= 0.0f) densityStep = newDensityStep;
    if (newAspectRatio > 0.0f) aspectRatio = newAspectRatio;
    if (minVelocity > 0.0f || maxVelocity > 0.0f) {
        minParticleVelocity = minVelocity;
        maxParticleVelocity = maxVelocity;
        rebuildVelocityTable();
    }
}

} // namespace engine
