// Which lights light an object, how strongly, and how zones blend through portals; the
// flasher's pattern steps.
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/math_test_support.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/world/portal.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {
namespace {

using test::v;

// A point light at (x, 0, 0) whose score at the origin is 1 + 0.1 x.
std::unique_ptr<LightEmitter> pointAt(float x, float red = 255, float range = 1000) {
    auto l = std::make_unique<LightEmitter>(true);
    const Vec3 p = v(x, 0, 0), a = v(1, 0.1f, 0);
    l->setup(LightEmitter::TypePoint, red, 0, 0, 255, &p, nullptr, &a, range);
    return l;
}

TEST(LightScore, SpotlightsDimTowardTheEdgeOfTheirCone) {
    LightEmitter spot(true);
    const Vec3 at = v(0, 10, 0), down = v(0, -1, 0), a = v(1, 0.1f, 0);
    spot.setup(LightEmitter::TypeSpot, 255, 255, 255, 255, &at, &down, &a, 100);
    spot.setConeAngles(30, 60);
    const float cosInner = coarseCos(spot.innerCone / 2), cosOuter = coarseCos(spot.outerCone / 2);
    // The object 10 feet from the light, at an angle whose cosine is c off its axis.
    const auto objectAt = [](float c) {
        const float s = std::sqrt(1 - c * c);
        return v(10 * s, 10 - 10 * c, 0);
    };
    const float halfWay = (cosInner + cosOuter) / 2;
    const struct {
        const char* what;
        float cosine;
        float factor;
    } cases[] = {
        {"on the axis", 1.0f, 1.0f},
        {"inside the inner cone", (1.0f + cosInner) / 2, 1.0f},
        {"half way across the falloff", halfWay, 3.0f},
        {"on the outer edge", cosOuter, 5.0f},
        {"outside the cone", cosOuter - 0.1f, 5.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(lightAttenuationScore(spot, 10, objectAt(c.cosine)), 2.0f * c.factor, 1e-3f) << c.what;
    }
    LightEmitter point(true);
    point.setup(LightEmitter::TypePoint, 255, 255, 255, 255, &at, &down, &a, 100);
    EXPECT_FLOAT_EQ(lightAttenuationScore(point, 10, objectAt(cosOuter - 0.1f)), 2.0f) << "no cone";
}

class LightSelection : public ::testing::Test {
protected:
    LightManager manager;
    LightEmitter sun{true}, sky{true};

    void SetUp() override {
        const Vec3 down = v(0, -1, 0);
        sun.setup(LightEmitter::TypeDirectional, 255, 204, 153, 255, nullptr, &down, nullptr, 0);
        sky.setup(LightEmitter::TypeAmbient, 51, 51, 102, 255, nullptr, nullptr, nullptr, 0);
    }
    LightManager::Lighting light(const Vec3& at = v(0, 0, 0)) {
        LightManager::Lighting out;
        manager.computeObjectLighting(nullptr, at, out);
        return out;
    }
    // The light in slot i, told by its colour column divided by its strength.
    static float strength(const LightManager::Lighting& l, int slot, const LightEmitter& which) {
        return l.colours.m[0][slot] / which.colour[0];
    }
};

TEST_F(LightSelection, AFewLightsTakeTheSlotsInListOrderAndTheSunTheNext) {
    manager.createZones(1);
    auto near = pointAt(10), far = pointAt(30);
    manager.addLight(near.get(), 0);
    manager.addLight(far.get(), 0);
    manager.addLight(&sun, 0);
    manager.addLight(&sky, 0);
    const LightManager::Lighting l = light();
    EXPECT_FLOAT_EQ(strength(l, 0, *near), 1.0f / 2.0f);
    EXPECT_FLOAT_EQ(strength(l, 1, *far), 1.0f / 4.0f);
    EXPECT_FLOAT_EQ(l.directions.m[0][0], 1.0f) << "toward the light";
    EXPECT_FLOAT_EQ(l.directions.m[0][3], 1.0f);
    EXPECT_FLOAT_EQ(l.colours.m[1][2], 0.8f) << "the sun at strength 1";
    EXPECT_FLOAT_EQ(l.directions.m[2][1], 1.0f) << "against the sun's direction";
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(l.colours.m[3][i], sky.colour[i]);
        EXPECT_FLOAT_EQ(l.colours.m[i][3], sky.colour[i]);
    }
    EXPECT_EQ(l.colours.m[3][3], 1.0f);
    EXPECT_EQ(l.directions.m[3][3], 1.0f);
}

TEST_F(LightSelection, ManyLightsKeepTheBestThreeAndTheSunReplacesTheWeakest) {
    manager.createZones(1);
    manager.addLight(&sun, 0);
    // Scores 4, 2, 3, 1, 5 in the order the zone returns them.
    std::vector<std::unique_ptr<LightEmitter>> lamps;
    for (float x : {30.0f, 10.0f, 20.0f, 0.0f, 40.0f}) {
        lamps.push_back(pointAt(x));
        manager.addLight(lamps.back().get(), 0);
    }
    lamps[1]->deactivate();
    LightManager::Lighting l = light();
    // Without the inactive one, 4, 3 and 1 take slots 0, 2 and 1; 5 is worse than all.
    EXPECT_FLOAT_EQ(l.colours.m[2][0], 0.6f) << "the sun took the slot of score 4";
    EXPECT_FLOAT_EQ(strength(l, 1, *lamps[3]), 1.0f);
    EXPECT_FLOAT_EQ(strength(l, 2, *lamps[2]), 1.0f / 3.0f);
    lamps[1]->activate();
    l = light();
    EXPECT_FLOAT_EQ(strength(l, 0, *lamps[3]), 1.0f);
    EXPECT_FLOAT_EQ(l.colours.m[1][1], 0.8f) << "the sun replaced score 3, the weakest of 1, 2, 3";
    EXPECT_FLOAT_EQ(strength(l, 2, *lamps[1]), 1.0f / 2.0f);
}

TEST_F(LightSelection, ALightOutOfRangeKeepsItsSlotAtNoStrength) {
    auto close = pointAt(5), beyond = pointAt(50, 255, 20);
    manager.addLight(beyond.get(), 0);
    manager.addLight(close.get(), 0);
    const LightManager::Lighting l = light();
    EXPECT_LT(l.colours.m[0][0], 1e-30f);
    EXPECT_FLOAT_EQ(l.directions.m[0][0], 1.0f) << "its direction is still given";
    EXPECT_FLOAT_EQ(strength(l, 1, *close), 1.0f / 1.5f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.directions.m[2][i], 0.0f) << "an empty slot";
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.colours.m[3][i], 0.0f) << "no ambient light is black";
    }
}

TEST_F(LightSelection, TheDirectionalLightingHasOnlyTheSunAndTheSky) {
    manager.createZones(2);
    manager.addLight(&sun, 1);
    manager.addLight(&sky, 1);
    LightManager::Lighting l;
    manager.getDirectionalLighting(l, 1);
    EXPECT_FLOAT_EQ(l.directions.m[0][1], 1.0f);
    EXPECT_EQ(l.directions.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(l.colours.m[1][0], 0.8f);
    EXPECT_FLOAT_EQ(l.colours.m[3][2], 0.4f);
    EXPECT_EQ(l.colours.m[3][3], 1.0f);
    manager.getDirectionalLighting(l, 0);
    EXPECT_EQ(l.colours.m[1][0], 0.0f) << "zone 0 has no lights";
    EXPECT_EQ(l.colours.m[3][3], 0.0f);
}

// Two zones joined by a portal in the plane x = 0; zone 1 (x > 0) is lit brighter.
class ZoneBlending : public ::testing::Test {
protected:
    LightManager manager;
    LightEmitter ambient0{true}, ambient1{true}, sun0{true}, sun1{true};
    Portal portal;
    DynamicSearchableObject object;

    void SetUp() override {
        manager.createZones(2);
        const Vec3 down = v(0, -1, 0);
        ambient0.setup(LightEmitter::TypeAmbient, 20, 20, 20, 255, nullptr, nullptr, nullptr, 0);
        ambient1.setup(LightEmitter::TypeAmbient, 90, 90, 90, 255, nullptr, nullptr, nullptr, 0);
        sun0.setup(LightEmitter::TypeDirectional, 40, 40, 40, 255, nullptr, &down, nullptr, 0);
        sun1.setup(LightEmitter::TypeDirectional, 110, 110, 110, 255, nullptr, &down, nullptr, 0);
        manager.addLight(&ambient0, 0);
        manager.addLight(&ambient1, 1);
        manager.addLight(&sun0, 0);
        const Vec3 corners[4] = {v(0, -50, -50), v(0, 50, -50), v(0, 50, 50), v(0, -50, 50)};
        portal.setup(corners, 0, 1, 1);
        manager.connectZones(0, 1, &portal);
    }
    void place(const Vec3& at) {
        const Vec3 none = v(0, 0, 0);
        object.removeFromSearch();
        object.addToSearch(manager.zoneNode(0), SearchStatic, &at, &none, 0, false, false, nullptr);
    }
};

TEST_F(ZoneBlending, ColoursBlendByNearnessToThePortals) {
    const float a0 = 20 / 255.0f, a1 = 90 / 255.0f, d0 = 40 / 255.0f, d1 = 110 / 255.0f;
    const struct {
        const char* what;
        float x;
        bool sunInZone1;
        float ambient, directional;
    } cases[] = {
        {"far from the portal", -30, true, a0, d0},
        {"5 feet from it", -5, true, (15 * a1 + 20 * a0) / 35, (15 * d1 + 20 * d0) / 35},
        {"on it", 0, true, (20 * a1 + 20 * a0) / 40, (20 * d1 + 20 * d0) / 40},
        {"a zone without a sun darkens", -5, false, (15 * a1 + 20 * a0) / 35, 20 * d0 / 35},
    };
    for (const auto& c : cases) {
        manager.removeLight(&sun1);
        if (c.sunInZone1) {
            manager.addLight(&sun1, 1);
        }
        place(v(c.x, 0, 0));
        float ambient[4], directional[4];
        manager.blendZoneLighting(&object, v(c.x, 0, 0), LightManager::ZoneBlendDistance, ambient,
                                  directional);
        EXPECT_NEAR(ambient[1], c.ambient, 1e-6f) << c.what;
        EXPECT_NEAR(directional[1], c.directional, 1e-6f) << c.what;
        EXPECT_EQ(ambient[3], 1.0f);
        EXPECT_EQ(directional[3], 0.0f);
    }
}

TEST_F(ZoneBlending, ObjectLightingTakesTheBlendWhenTheSceneHasPointLights) {
    manager.addLight(&sun1, 1);
    place(v(-5, 0, 0));
    LightManager::Lighting l;
    manager.computeObjectLighting(&object, v(-5, 0, 0), l);
    EXPECT_NEAR(l.colours.m[3][0], 20 / 255.0f, 1e-6f) << "no point light: the zone's own ambient";
    auto lamp = pointAt(-10);
    manager.addLight(lamp.get(), 0);
    manager.computeObjectLighting(&object, v(-5, 0, 0), l);
    EXPECT_NEAR(l.colours.m[3][0], (15 * 90 + 20 * 20) / 255.0f / 35, 1e-6f);
    EXPECT_NEAR(l.colours.m[0][1], (15 * 110 + 20 * 40) / 255.0f / 35, 1e-6f) << "the sun's slot is blended";
    EXPECT_FLOAT_EQ(l.colours.m[0][0], (1 / 1.5f) * lamp->colour[0]);
}

TEST(LightVertexColours, VerticesFacingTheSunAreLitAndTheRestTakeTheAmbient) {
    LightManager manager;
    LightEmitter sun(true), sky(true);
    const Vec3 above = v(0, 10, 0);
    sun.setup(LightEmitter::TypeDirectional, 255, 102, 0, 255, &above, nullptr, nullptr, 0);
    sky.setup(LightEmitter::TypeAmbient, 51, 51, 51, 255, nullptr, nullptr, nullptr, 0);
    manager.addLight(&sun, 0);
    manager.addLight(&sky, 0);
    const float normals[3][4] = {{0, -1, 0, 9}, {0, 1, 0, 9}, {0, -0.5f, 0, 9}};
    std::uint8_t records[3][32];
    std::memset(records, 0xAB, sizeof records);
    Matrix4 object = IdentityMatrix4;
    object.m[3][1] = 5;
    manager.computeVertexColours(object, 3, normals, 16, records, 0);
    const auto word = [&](int k, int w) {
        std::uint32_t value;
        std::memcpy(&value, records[k] + 4 * w, 4);
        return value;
    };
    // Truncated channels may lose one step to rounding.
    const auto expectColour = [&](int k, std::uint32_t expected, const char* what) {
        for (int shift = 0; shift < 32; shift += 8) {
            EXPECT_NEAR(static_cast<int>(word(k, 4) >> shift & 0xFF),
                        static_cast<int>(expected >> shift & 0xFF), 1)
                << what;
        }
    };
    expectColour(0, 0xFFFF9933u, "facing the sun");
    expectColour(1, 0xFF333333u, "facing away: the ambient");
    expectColour(2, 0xFFB26633u, "half way");
    EXPECT_EQ(word(0, 5), 0u);
    EXPECT_EQ(word(0, 3), 0xABABABABu) << "the rest of the record is left alone";
}

TEST(LightFlasher, ThePatternStepsThroughThirtyThreeSlotsOfEachPeriod) {
    const struct {
        const char* what;
        std::uint32_t pattern;
        float period, filter;
        std::vector<float> steps;
        float red, green; // after the last step
    } cases[] = {
        {"step 0 reads bit 0", 2, 1, 0, {0.5f / 33}, 0, 0},
        {"step 1 reads bit 1", 2, 1, 0, {1.5f / 33}, 1, 127 / 255.0f},
        {"step 2 reads bit 2", 2, 1, 0, {2.5f / 33}, 0, 0},
        {"step 32 reads bit 0", 1, 1, 0, {32.5f / 33}, 1, 127 / 255.0f},
        {"the phase wraps", 2, 1, 0, {1.0f, 1.5f / 33}, 1, 127 / 255.0f},
        {"the filter keeps half the colour", 0, 1, 0.5f, {0.1f}, 0.5f, 0.25f},
        {"no pattern", 0xFFFFFFFFu, 1, 0, {0.5f}, 1, 0.5f},
        {"a period of zero flashes nothing", 0, 0, 0, {0.1f}, 1, 0.5f},
        {"a negative period flashes nothing", 0, -1, 0, {0.1f}, 1, 0.5f},
    };
    for (const auto& c : cases) {
        LightEmitter light(true);
        light.setup(LightEmitter::TypePoint, 255, 127.5f, 0, 255, nullptr, nullptr, nullptr, 0);
        light.setFlasher(c.pattern, c.period, c.filter);
        for (float dt : c.steps) {
            light.tick(dt);
        }
        EXPECT_NEAR(light.colour[0], c.red, 0.003f) << c.what;
        EXPECT_NEAR(light.colour[1], c.green, 0.003f) << c.what;
    }
}

} // namespace
} // namespace engine
