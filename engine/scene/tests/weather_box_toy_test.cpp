#include "engine/scene/weather_box_toy.h"

#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_action.h"
#include "engine/world/portal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using engine::WeatherBoxRecord;

WeatherBoxRecord boxWith(float minimum, float maximum) {
    WeatherBoxRecord box;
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
        const WeatherBoxRecord box = boxWith(c.minimum, c.maximum);
        for (int k = 0; k < WeatherBoxRecord::VelocityEntries; ++k) {
            EXPECT_NEAR(box.velocityTable[k], c.maximum + c.step * static_cast<float>(k), 1e-4f)
                << "entry " << k << " of " << c.minimum << ".." << c.maximum;
        }
        EXPECT_EQ(box.nextTableEntry, 7) << "rebuilding leaves the next entry alone";
    }
}

TEST(WeatherBoxToy, DefaultTriggerValuesChangeNothing) {
    WeatherBoxRecord box = boxWith(5.0f, 10.0f);
    const WeatherBoxRecord before = box;
    box.velocityTable[3] = 99.0f; // would be overwritten by a rebuild
    box.applyWeatherChange(-1.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(box.velocityTable[3], 99.0f);
    EXPECT_EQ(box.targetDensity, before.targetDensity);
    EXPECT_EQ(box.densityStep, before.densityStep);
    EXPECT_EQ(box.aspectRatio, before.aspectRatio);
    EXPECT_EQ(box.minParticleVelocity, 5.0f);
}

TEST(WeatherBoxToy, OneNewVelocityReplacesBothLimits) {
    WeatherBoxRecord box = boxWith(5.0f, 10.0f);
    box.applyWeatherChange(-1.0f, 0.0f, 0.0f, 50.0f, -1.0f);
    EXPECT_EQ(box.minParticleVelocity, 0.0f);
    EXPECT_EQ(box.maxParticleVelocity, 50.0f);
    EXPECT_NEAR(box.velocityTable[0], 50.0f, 1e-4f);
    EXPECT_NEAR(box.velocityTable[1], 46.667f, 1e-3f);
    EXPECT_NEAR(box.velocityTable[14], 3.333f, 1e-3f);
    EXPECT_NEAR(box.velocityTable[15], 0.0f, 1e-6f);
}

TEST(WeatherBoxToy, ZeroDensityAndStepAreTakenButZeroRatioIsNot) {
    WeatherBoxRecord box = boxWith(5.0f, 10.0f);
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
    WeatherBoxRecord box = boxWith(5.0f, 10.0f);
    box.applyWeatherChange(nan, nan, nan, nan, nan);
    EXPECT_EQ(box.targetDensity, 0.5f);
    EXPECT_EQ(box.densityStep, 0.1f);
    EXPECT_EQ(box.aspectRatio, 2.0f);
    EXPECT_EQ(box.maxParticleVelocity, 10.0f);
}

} // namespace

namespace {

using engine::WeatherBoxToy;

struct WeatherBoxes : ::testing::Test {
    void SetUp() override { engine::buildMathTables(); }
    WeatherBoxToy* load(const std::string& keys, const std::string& more = "") {
        engine::ParamFile file;
        EXPECT_EQ(
            file.loadText("[WeatherBoxToys]\nNumberOfWeatherBoxToys = 1\n[WeatherBoxToy1]\nName = Rain\n" +
                          keys + "\n" + more),
            1);
        manager.loadToys(&file);
        EXPECT_EQ(manager.toyCount(), 1);
        return manager.toyCount() ? dynamic_cast<WeatherBoxToy*>(manager.toy(0)) : nullptr;
    }
    std::unique_ptr<engine::TriggerAction> action(const std::string& keys) {
        engine::ParamFile file;
        EXPECT_EQ(file.loadText("[A]\nActionType = Weather\n" + keys), 1);
        file.selectSection("A");
        return manager.createTriggerAction(&file);
    }
    engine::ToyManager manager;
};

constexpr const char* StillBox =
    "Box = 100, 50, 100\nNumberOfParticles = 300\nFollowCamera = 0\nPosition = 0, 25, 0\n";

TEST_F(WeatherBoxes, GridComesFromTheBoxAndTheParticleCount) {
    WeatherBoxToy* box = load(StillBox);
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->gridSpacing(), 3.3333f, 1e-3f);
    EXPECT_EQ(box->cellCount(), 900);
    EXPECT_EQ(box->particleCount(), 300);
    EXPECT_EQ(box->vertices().size(), 1200u);
    EXPECT_EQ(box->kindBits & engine::toyKindTable().getMask("ToyWeatherBox"),
              engine::toyKindTable().getMask("ToyWeatherBox"));
    EXPECT_FLOAT_EQ(box->velocityTable[0], -220.0f) << "default fall speeds";
    EXPECT_FLOAT_EQ(box->velocityTable[15], -180.0f);

    WeatherBoxToy* given = nullptr;
    {
        engine::ToyManager other;
        engine::ParamFile file;
        ASSERT_EQ(
            file.loadText("[WeatherBoxToys]\nNumberOfWeatherBoxToys = 1\n[WeatherBoxToy1]\nRadius = 30\n"
                          "ParticleGridSpacing = 2\n"),
            1);
        other.loadToys(&file);
        given = dynamic_cast<WeatherBoxToy*>(other.toy(0));
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(given->cellCount(), 15 * 15) << "a radius sizes all three sides";
        EXPECT_EQ(given->particleCount(), 75);
    }
}

TEST_F(WeatherBoxes, EmptyAndHugeGridsLoadAtOnce) {
    struct Case {
        const char* keys;
        int most;
    } cases[] = {
        {"Box = 100, 50, 100\n", 0},
        {"Box = 0, 50, 100\nNumberOfParticles = 300\n", 0},
        {"Box = 100, 50, 100\nNumberOfParticles = 2000000000\n", WeatherBoxToy::MaxParticles},
        {"Box = 100000, 50, 100000\nParticleGridSpacing = 0.001\n", WeatherBoxToy::MaxParticles},
        {"Box = 100, 50, 100\nParticleGridSpacing = -4\n", 0},
    };
    for (const Case& c : cases) {
        engine::ToyManager m;
        engine::ParamFile file;
        ASSERT_EQ(
            file.loadText(std::string("[WeatherBoxToys]\nNumberOfWeatherBoxToys = 1\n[WeatherBoxToy1]\n") +
                          c.keys),
            1);
        m.loadToys(&file);
        auto* box = dynamic_cast<WeatherBoxToy*>(m.toy(0));
        ASSERT_NE(box, nullptr) << c.keys;
        EXPECT_LE(box->particleCount(), c.most) << c.keys;
        if (c.most == 0) {
            EXPECT_EQ(box->particleCount(), 0) << c.keys;
        }
        EXPECT_GT(box->particleCount() + 1, c.most / 2) << c.keys;
        box->updateParticles(0.1f);
    }
}

TEST_F(WeatherBoxes, DensityGivesTheLiveShareAndParticlesFallAtTheirSlotSpeed) {
    WeatherBoxToy* box = load(std::string(StillBox) + "StartDensity = 0.5\n");
    box->tick(0.05f);
    box->updateParticles(0.05f);
    EXPECT_EQ(box->activeCount(), 150);
    const float y = box->vertices()[0].y;
    box->updateParticles(0.1f);
    EXPECT_NEAR(box->vertices()[0].y, y + 0.1f * box->velocityTable[0], 1e-3f)
        << "the first particle took slot 0, the fastest";
    EXPECT_LT(box->vertices()[0].y, y);
    EXPECT_EQ(box->activeCount(), 150);
    for (const WeatherBoxToy::Vertex& v : box->vertices()) {
        if (v.size > 0) {
            EXPECT_LE(std::fabs(v.x), 50.0f) << "spawned inside the box";
        }
    }
}

TEST_F(WeatherBoxes, TriggerEasesTheDensityAndSetsNegativeFallSpeeds) {
    WeatherBoxToy* box = load(std::string(StillBox) + "StartDensity = 0.5\nMinParticleLife = 0.4\n");
    auto rise = action("WeatherBoxName = RAIN\nChangeDensity = 1\nChangeDensityStep = 0.1\n");
    ASSERT_NE(rise, nullptr);
    rise->execute(nullptr, nullptr, 1);
    EXPECT_FLOAT_EQ(box->targetDensity, 1.0f);
    EXPECT_FLOAT_EQ(box->density, 0.5f) << "the box eases, the trigger does not jump";
    box->tick(0.1f); // steady to rising
    for (int i = 1; i <= 4; ++i) {
        box->tick(0.1f);
        EXPECT_NEAR(box->density, 0.5f + 0.1f * static_cast<float>(i), 1e-5f);
        EXPECT_FLOAT_EQ(box->life, 0.2f) << "lives are halved while it rises";
    }
    box->tick(0.1f);
    box->tick(0.1f);
    EXPECT_FLOAT_EQ(box->density, 1.0f);
    EXPECT_FLOAT_EQ(box->life, 0.4f);
    EXPECT_EQ(box->densityState, WeatherBoxToy::Steady);

    auto slower =
        action("WeatherBoxName = Rain\nNewMinParticleVelocity = -100\nNewMaxParticleVelocity = -150\n");
    slower->execute(nullptr, nullptr, 1);
    EXPECT_FLOAT_EQ(box->minParticleVelocity, -100.0f) << "a present key sets the speed, downward too";
    EXPECT_FLOAT_EQ(box->velocityTable[0], -150.0f);
    EXPECT_FLOAT_EQ(box->velocityTable[15], -100.0f);
    auto keep = action("WeatherBoxName = Rain\nNewAspectRatio = 0\n");
    keep->execute(nullptr, nullptr, 1);
    EXPECT_FLOAT_EQ(box->minParticleVelocity, -100.0f) << "absent keys keep their fields";
    EXPECT_FLOAT_EQ(box->aspectRatio, 5.0f);
    action("WeatherBoxName = Snow\nChangeDensity = 0\n")->execute(nullptr, nullptr, 1);
    EXPECT_FLOAT_EQ(box->targetDensity, 1.0f) << "a box of another name is left alone";

    box->reset();
    EXPECT_FLOAT_EQ(box->velocityTable[0], -220.0f) << "reset returns to the file's speeds";
    EXPECT_FLOAT_EQ(box->density, 0.5f);
}

TEST_F(WeatherBoxes, FollowingBoxRidesWithItsCamera) {
    WeatherBoxToy* box = load("Box = 40, 20, 40\nNumberOfParticles = 30\nOffset = 0, 0, 10\n");
    engine::SearchCamera camera;
    camera.position = engine::Vec3{100, 5, 0, 1};
    // Looking down +x: the view's third column is the camera's forward axis in the world.
    camera.view = engine::Matrix4{{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}};
    box->attachCamera(&camera);
    box->updateParticles(0.1f);
    EXPECT_NEAR(box->centre().x, 110.0f, 1e-4f) << "the offset is in the camera's frame";
    EXPECT_NEAR(box->centre().z, 0.0f, 1e-4f);
    EXPECT_NEAR(box->getPosition().x, 110.0f, 1e-4f);
}

} // namespace
