#include "engine/scene/weather_box_toy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using engine::WeatherBoxToy;

WeatherBoxToy boxWith(float minimum, float maximum) {
    WeatherBoxToy box;
    box.minParticleVelocity = minimum;
    box.maxParticleVelocity = maximum;
    box.density = 0.25f;
    box.targetDensity = 0.5f;
    box.densityStep = 0.1f;
    box.aspectRatio = 2.0f;
    box.nextTableEntry = 7;
    box.rebuildVelocityTable();
    return box;
}

TEST(WeatherBoxToy, VelocityTableRunsFromMaximumToMinimum) {
    const struct {
        float minimum, maximum, step;
    } cases[] = {{0.0f, 50.0f, -50.0f / 15.0f}, {-180.0f, -220.0f, 40.0f / 15.0f}, {12.0f, 12.0f, 0.0f}};
    for (const auto& c : cases) {
        const WeatherBoxToy box = boxWith(c.minimum, c.maximum);
        for (int k = 0; k < WeatherBoxToy::VelocityEntries; ++k) {
            EXPECT_NEAR(box.velocityTable[k], c.maximum + c.step * static_cast<float>(k), 1e-4f)
                << "entry " << k << " of " << c.minimum << ".." << c.maximum;
        }
        EXPECT_EQ(box.nextTableEntry, 7) << "rebuilding leaves the next entry alone";
    }
}

TEST(WeatherBoxToy, DefaultTriggerValuesChangeNothing) {
    WeatherBoxToy box = boxWith(5.0f, 10.0f);
    const WeatherBoxToy before = box;
    box.velocityTable[3] = 99.0f; // would be overwritten by a rebuild
    box.applyWeatherChange(-1.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(box.velocityTable[3], 99.0f);
    EXPECT_EQ(box.targetDensity, before.targetDensity);
    EXPECT_EQ(box.densityStep, before.densityStep);
    EXPECT_EQ(box.aspectRatio, before.aspectRatio);
    EXPECT_EQ(box.minParticleVelocity, 5.0f);
}

TEST(WeatherBoxToy, OneNewVelocityReplacesBothLimits) {
    WeatherBoxToy box = boxWith(5.0f, 10.0f);
    box.applyWeatherChange(-1.0f, 0.0f, 0.0f, 50.0f, -1.0f);
    EXPECT_EQ(box.minParticleVelocity, 0.0f);
    EXPECT_EQ(box.maxParticleVelocity, 50.0f);
    EXPECT_NEAR(box.velocityTable[0], 50.0f, 1e-4f);
    EXPECT_NEAR(box.velocityTable[1], 46.667f, 1e-3f);
    EXPECT_NEAR(box.velocityTable[14], 3.333f, 1e-3f);
    EXPECT_NEAR(box.velocityTable[15], 0.0f, 1e-6f);
}

TEST(WeatherBoxToy, ZeroDensityAndStepAreTakenButZeroRatioIsNot) {
    WeatherBoxToy box = boxWith(5.0f, 10.0f);
    box.applyWeatherChange(0.0f, 0.0f, -3.0f, 0.0f, 0.0f);
    EXPECT_EQ(box.targetDensity, 0.0f);
    EXPECT_EQ(box.density, 0.25f) << "the update moves the density, not the trigger";
    EXPECT_EQ(box.densityStep, 0.0f);
    EXPECT_EQ(box.aspectRatio, 2.0f);
    EXPECT_EQ(box.minParticleVelocity, 5.0f) << "no positive velocity: the limits stay";
    EXPECT_EQ(box.maxParticleVelocity, 10.0f);

    box.applyWeatherChange(0.75f, 1.5f, 0.0f, 0.0f, 0.2f);
    EXPECT_EQ(box.targetDensity, 0.75f);
    EXPECT_EQ(box.aspectRatio, 1.5f);
    EXPECT_EQ(box.densityStep, 0.2f);
}

TEST(WeatherBoxToy, ValuesThatAreNotNumbersAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    WeatherBoxToy box = boxWith(5.0f, 10.0f);
    box.applyWeatherChange(nan, nan, nan, nan, nan);
    EXPECT_EQ(box.targetDensity, 0.5f);
    EXPECT_EQ(box.densityStep, 0.1f);
    EXPECT_EQ(box.aspectRatio, 2.0f);
    EXPECT_EQ(box.maxParticleVelocity, 10.0f);
}

} // namespace
