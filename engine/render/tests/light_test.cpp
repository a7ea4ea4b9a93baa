#include "engine/core/tests/math_test_support.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_flare.h"
#include "engine/render/light_manager.h"
#include "engine/world/portal.h"
#include "engine/world/search_method.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::v;

TEST(LightEmitterTest, RangesComeFromTheAttenuationWhenNoneIsGiven) {
    const struct {
        const char* what;
        bool withAttenuation;
        Vec3 attenuation;
        float range, expected;
    } cases[] = {
        {"linear", true, {1, 0.1f, 0, 0}, 0, 90},
        {"quadratic", true, {1, 0, 0.01f, 0}, 0, 30},
        {"given", true, {1, 0.1f, 0, 0}, 55, 55},
        {"no attenuation", false, {}, 0, 3.4028235e38f},
    };
    for (const auto& c : cases) {
        LightEmitter light(true);
        const Vec3 p = v(1, 2, 3);
        light.setup(LightEmitter::TypePoint, 255, 128, 0, 255, &p, nullptr,
                    c.withAttenuation ? &c.attenuation : nullptr, c.range);
        EXPECT_NEAR(light.range, c.expected, c.expected * 1e-5f) << c.what;
        EXPECT_NEAR(light.rangeSquared, c.expected * c.expected, c.expected * c.expected * 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(light.colour[1], 128.0f / 255.0f);
        EXPECT_EQ(light.colour[3], 1.0f);
        EXPECT_EQ(light.packColor(), 0xFFFF8000u) << c.what;
    }
}

TEST(LightEmitterTest, DirectionsNormaliseNamesStickAndTheFlareFollowsTheColour) {
    LightEmitter light(true);
    const Vec3 d = v(0, -3, 4);
    light.setup(LightEmitter::TypeSpot, 10, 20, 30, 255, nullptr, &d, nullptr, 0);
    EXPECT_FLOAT_EQ(light.direction.y, -0.6f);
    EXPECT_FLOAT_EQ(light.direction.z, 0.8f);
    light.setConeAngles(30, 45);
    EXPECT_NEAR(light.innerCone, 0.5235988f, 1e-6f);
    light.setName("Lamp");
    light.setName("Other");
    EXPECT_STREQ(light.name(), "Lamp");
    auto* flare = new LightFlare(true);
    light.attachFlare(flare);
    EXPECT_EQ(flare->parent(), &light);
    EXPECT_EQ(flare->eventMask(), 0u) << "no pass visits the flare";
    light.setColor(1.0f, 0.5f, 0.0f, 128);
    EXPECT_EQ(flare->colour, 0x80FF7F00u);
    light.setPosition(v(7, 8, 9));
    EXPECT_EQ(flare->position.x, 7.0f);
    light.setFlasher(0x2, 1.0f, 0.0f);
    ASSERT_NE(light.flasher(), nullptr);
    EXPECT_EQ(light.flasher()->pattern, 0x2u);
    EXPECT_EQ(light.flasher()->flashColour, light.packColor());
}

class LightZones : public ::testing::Test {
protected:
    LightManager manager;
};

TEST_F(LightZones, LightsGoToTheirZoneOrTheList) {
    manager.createZones(2);
    LightEmitter ambient(true), sun(true), lamp(true), spot(true);
    const Vec3 p = v(10, 0, 10), a = v(1, 0, 0.01f);
    ambient.setup(LightEmitter::TypeAmbient, 50, 50, 50, 255, nullptr, nullptr, nullptr, 0);
    sun.setup(LightEmitter::TypeDirectional, 255, 255, 255, 255, nullptr, &p, nullptr, 0);
    lamp.setup(LightEmitter::TypePoint, 255, 0, 0, 255, &p, nullptr, &a, 0);
    spot.setup(LightEmitter::TypeSpot, 0, 255, 0, 255, &p, &p, nullptr, 40);
    lamp.setName("RedLamp");
    sun.setName("Sun");
    manager.addLight(&ambient, 1);
    manager.addLight(&sun, 1);
    manager.addLight(&lamp, 0);
    manager.addLight(&spot, 1);
    EXPECT_EQ(manager.findLight(LightEmitter::TypeAmbient, 1), &ambient);
    EXPECT_EQ(manager.findLight(LightEmitter::TypeAmbient, 0), nullptr);
    EXPECT_EQ(manager.findLight(LightEmitter::TypeDirectional, 1), &sun);
    EXPECT_EQ(manager.findLight(LightEmitter::TypeSpot, 0), &spot);
    EXPECT_EQ(manager.lightCount(), 2);
    EXPECT_NEAR(manager.maximumRange(), 40.0f, 1e-4f);
    EXPECT_EQ(manager.findLightByName("redlamp"), &lamp);
    EXPECT_EQ(manager.findLightByName("Sun"), nullptr) << "directional and ambient lights are not listed";
    EXPECT_EQ(lamp.zoneNode, manager.zoneNode(0));
    // The light is a search entry of the light kind in its zone.
    SearchMethod* method = manager.zoneNode(0)->staticMethod();
    const Vec3 c = v(10, 0, 10), h = v(1, 1, 1);
    method->beginBoxSearch(&c, &h, nullptr, nullptr);
    SearchableObject* found = method->nextResult();
    method->endSearch();
    ASSERT_EQ(found, &lamp);
    EXPECT_EQ(found->kind, SearchKindLight);
    manager.removeLight(&spot);
    EXPECT_NEAR(manager.maximumRange(), 30.0f, 1e-3f);
    EXPECT_EQ(manager.findLight(LightEmitter::TypeSpot, 0), nullptr);
}

TEST_F(LightZones, WithoutZonesEveryLightIsZoneZero) {
    manager.setZoneCount(3);
    LightEmitter ambient(true);
    ambient.setup(LightEmitter::TypeAmbient, 1, 2, 3, 255, nullptr, nullptr, nullptr, 0);
    manager.addLight(&ambient, 2);
    EXPECT_EQ(manager.zonesReady(), 0);
    EXPECT_EQ(manager.findLight(LightEmitter::TypeAmbient, 2), &ambient);
    EXPECT_EQ(manager.zoneNode(0), nullptr);
}

TEST_F(LightZones, PortalsJoinZonesBothWays) {
    manager.createZones(3);
    Portal portal;
    manager.connectZones(0, 2, &portal);
    ASSERT_EQ(manager.zoneNode(0)->portalLinks().size(), 1u);
    EXPECT_EQ(manager.zoneNode(0)->portalLinks()[0].neighbour, manager.zoneNode(2));
    EXPECT_EQ(manager.zoneNode(2)->portalLinks().size(), 1u);
    manager.disconnectZones(2, 0, &portal);
    EXPECT_TRUE(manager.zoneNode(0)->portalLinks().empty());
    manager.connectZones(0, 7, &portal);
    EXPECT_TRUE(manager.zoneNode(0)->portalLinks().empty()) << "a zone it does not have joins nothing";
}

TEST_F(LightZones, OverridingTheAmbientTwiceStillRestoresTheFirstColours) {
    manager.createZones(2);
    LightEmitter a(true), b(true);
    a.setup(LightEmitter::TypeAmbient, 51, 102, 153, 255, nullptr, nullptr, nullptr, 0);
    b.setup(LightEmitter::TypeAmbient, 255, 255, 255, 255, nullptr, nullptr, nullptr, 0);
    manager.addLight(&a, 0);
    manager.addLight(&b, 1);
    const float flash[4] = {0.5f, 0.5f, 0.5f, 1};
    manager.overrideAmbient(flash);
    manager.overrideAmbient(flash);
    EXPECT_EQ(a.colour[0], 0.5f);
    manager.restoreAmbient();
    EXPECT_FLOAT_EQ(a.colour[0], 0.2f);
    EXPECT_FLOAT_EQ(a.colour[2], 0.6f);
    EXPECT_EQ(b.colour[0], 1.0f);
    EXPECT_EQ(manager.ambientOverridden(), 0);
}

TEST(LightManagerTest, TheNewestManagerIsCurrentAndALightLeavesItWhenDestroyed) {
    EXPECT_EQ(LightManager::current(), nullptr);
    LightManager outer;
    {
        LightManager inner;
        EXPECT_EQ(LightManager::current(), &inner);
    }
    EXPECT_EQ(LightManager::current(), &outer);
    outer.createZones(1);
    {
        LightEmitter lamp(true);
        const Vec3 p = v(0, 0, 0);
        lamp.setup(LightEmitter::TypePoint, 1, 1, 1, 255, &p, nullptr, nullptr, 10);
        outer.addLight(&lamp, 0);
        EXPECT_EQ(outer.lightCount(), 1);
    }
    EXPECT_EQ(outer.lightCount(), 0);
}

} // namespace
} // namespace engine
