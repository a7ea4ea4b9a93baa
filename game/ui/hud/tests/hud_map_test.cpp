// The racing map's projection and icon pools, the radar's angles, placements, colours and
// start-zone table, and the direction arrow's pose.
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_hud_family.h"
#include "game/ui/hud/qv_overlays_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace game {
namespace {

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float Pi = 3.14159265f;

std::string mapLayer() {
    const char* names[] = {"Race Map", "Human 1", "Human 2", "AI 1", "AI 2", "AI 3", "AI 4", "AI 5"};
    std::string s = "[General]\n[Root]\nType = UIContainer\n";
    for (const char* n : names)
        s += std::string("component = \"") + n + "\"\n";
    s += "[Race Map]\nType = UITextComponent\nX = 100\nY = 50\n";
    for (const char* n : names)
        if (std::string(n) != "Race Map") s += std::string("[") + n + "]\nType = UITextComponent\n";
    return s;
}

TEST(HudMap, WorldPointsProjectOntoTheMapAndArePinnedToItsEdges) {
    const QvMapBounds b{0.0f, 1280.0f, 1280.0f, 0.0f}; // 10 feet a pixel in full screen
    const QvMapRect full{100, 50, 228, 178}, split{100, 50, 164, 114};
    const struct {
        bool split;
        float x, z, sx, sy;
    } cases[] = {{false, 640, 640, 164, 114},  {false, 0, 1280, 100, 50},      {false, 1280, 0, 228, 178},
                 {false, -500, 2000, 100, 50}, {false, 5000, -5000, 228, 178}, {true, 640, 640, 132, 82},
                 {true, 1280, 0, 164, 114},    {false, Nan, Inf, 100, 50}};
    for (const auto& c : cases) {
        const QvPoint2 p = projectToMap(b, c.split, c.split ? split : full, c.x, c.z);
        EXPECT_FLOAT_EQ(p.x, c.sx) << c.x << "," << c.z << " split " << c.split;
        EXPECT_FLOAT_EQ(p.y, c.sy) << c.x << "," << c.z << " split " << c.split;
    }
    // Bounds of no extent give the corner, never a division by zero.
    const QvPoint2 p = projectToMap(QvMapBounds{5, 5, 5, 5}, false, full, 7, 7);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 50);
    EXPECT_EQ(mapPictureName("Dunes", false), "Dunes");
    EXPECT_EQ(mapPictureName("Dunes", true), "Dunes_SS");
}

class MapOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ui.init(1), 1);
        engine::ParamFile cfg;
        ASSERT_GT(cfg.loadText(mapLayer()), 0);
        ASSERT_EQ(map.load("OverlayRacingMap", cfg), 1);
    }
    QvUIManager ui;
    QvOverlayRacingMap map;
    int racers[8] = {};
};

TEST_F(MapOverlay, RacersTakeIconsOfTheirKindUntilThePoolsAreEmptyAndGiveThemBack) {
    const QvMapBounds b{0.0f, 1280.0f, 1280.0f, 0.0f};
    map.setTrack(&b, false);
    EXPECT_TRUE(map.addRacer(&racers[0], true));
    EXPECT_TRUE(map.addRacer(&racers[1], false));
    EXPECT_TRUE(map.addRacer(&racers[2], true));
    EXPECT_FALSE(map.addRacer(&racers[3], true));  // two human icons only
    EXPECT_FALSE(map.addRacer(&racers[1], false)); // one record a racer
    EXPECT_EQ(map.iconOf(0)->getColor(), QvOverlayRacingMap::FirstHumanColor);
    EXPECT_EQ(map.iconOf(1)->getColor(), QvOverlayRacingMap::OtherColor);
    EXPECT_EQ(map.iconOf(2)->getColor(), QvOverlayRacingMap::SecondHumanColor);
    for (int i = 4; i < 7; ++i)
        EXPECT_TRUE(map.addRacer(&racers[i], false));
    EXPECT_EQ(map.racers(), QvOverlayRacingMap::Racers);
    EXPECT_EQ(map.freeIcons(false), 1);
    EXPECT_FALSE(map.addRacer(&racers[7], false)); // six records

    // Removing the second of the records moves the third up and returns one icon.
    engine::UIComponent* third = map.iconOf(2);
    map.removeRacer(&racers[1]);
    EXPECT_EQ(map.racers(), 5);
    EXPECT_EQ(map.iconOf(1), third);
    EXPECT_EQ(map.freeIcons(false), 2);
    EXPECT_TRUE(third->visible);

    map.onRacerMoved(&racers[0], 640, 640, 0.5f);
    float x = 0, y = 0;
    map.iconOf(0)->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, map.rect().left + 64);
    EXPECT_FLOAT_EQ(y, map.rect().top + 64);
    map.onRacerMoved(&racers[3], 0, 0, 0); // no record: nothing

    map.clearRacers();
    EXPECT_EQ(map.racers(), 0);
    EXPECT_EQ(map.freeIcons(true), 2);
    EXPECT_EQ(map.freeIcons(false), 5);
}

TEST_F(MapOverlay, ATrackWithoutAMapHidesItAndSplitScreenHalvesIt) {
    map.setTrack(nullptr, false);
    ASSERT_TRUE(map.addRacer(&racers[0], true));
    EXPECT_FALSE(map.findComponent("Race Map")->visible);
    EXPECT_FALSE(map.iconOf(0)->visible);
    const QvMapBounds b{0.0f, 1280.0f, 1280.0f, 0.0f};
    map.setTrack(&b, true);
    EXPECT_TRUE(map.findComponent("Race Map")->visible);
    EXPECT_FLOAT_EQ(map.rect().right - map.rect().left, 64.0f);
    map.onRacerMoved(&racers[0], 640, 640, 0);
    float x = 0, y = 0;
    map.iconOf(0)->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, map.rect().left + 32);
    EXPECT_FLOAT_EQ(y, map.rect().top + 32);
}

TEST_F(MapOverlay, ALayerWithoutItsComponentsGivesAMapWithoutThem) {
    engine::ParamFile cfg;
    ASSERT_GT(cfg.loadText("[Root]\nType = UIContainer\n"), 0);
    QvOverlayRacingMap bare;
    ASSERT_EQ(bare.load("OverlayRacingMap", cfg), 1);
    const QvMapBounds b{0.0f, 1280.0f, 1280.0f, 0.0f};
    bare.setTrack(&b, false);
    EXPECT_FALSE(bare.addRacer(&racers[0], true));
    bare.onRacerMoved(&racers[0], 1, 1, 0);
    EXPECT_NE(makeOverlay("OverlayRacingMap"), nullptr);
    EXPECT_NE(makeOverlay("OverlayCompassRadar"), nullptr);
}

TEST(HudRadar, AnglesOnTheGroundPlane) {
    const struct {
        float x, z, target, facing;
    } cases[] = {{0, 1, 0, 0},     {1, 0, Pi / 2, Pi / 2}, {-1, 0, -Pi / 2, -Pi / 2},
                 {0, -1, Pi, -Pi}, {1, 1, Pi / 4, 0},      {0, 0, 0, -Pi / 2},
                 {Nan, 1, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(radarTargetAngle(c.x, c.z), c.target, 1e-5f) << c.x << "," << c.z;
        if (c.x != 1 || c.z != 1) {
            EXPECT_NEAR(std::fabs(radarFacingAngle(c.x, c.z)), std::fabs(c.facing), 1e-5f);
        }
    }
    // The facing angle reads a unit direction's z alone; a z past 1 is clamped.
    EXPECT_NEAR(radarFacingAngle(0.0f, 2.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(radarFacingAngle(0.1f, -3.0f), Pi, 1e-5f);
}

TEST(HudRadar, TargetsArePlacedAroundTheCentreAndFarOnesOnTheEdge) {
    const QvPoint2 c{100, 100};
    const struct {
        float vx, vz, hx, hz, x, y;
        bool far;
    } cases[] = {{0, 100, 0, 1, 100, 90, false}, {100, 0, 0, 1, 110, 100, false},
                 {0, 100, 1, 0, 90, 100, false}, {0, -100, 0, 1, 100, 110, false},
                 {0, 1000, 0, 1, 100, 50, true}, {0, 500, 0, 1, 100, 50, false},
                 {Inf, 0, 0, 1, 100, 50, false}};
    for (const auto& k : cases) {
        const QvRadarPlacement p = radarPlace(c, 0.1f, 500.0f, k.vx, k.vz, k.hx, k.hz);
        EXPECT_NEAR(p.at.x, k.x, 1e-3f) << k.vx << "," << k.vz;
        EXPECT_NEAR(p.at.y, k.y, 1e-3f) << k.vx << "," << k.vz;
        if (std::isfinite(k.vx)) {
            EXPECT_EQ(p.far, k.far) << k.vx << "," << k.vz;
        }
    }
}

TEST(HudRadar, GateColoursFadeAsTheirRulesSay) {
    // Right after a gate is passed the gate after the new one is clear 212, 84, 0; at D or more
    // from the passed gate it is opaque grey.
    EXPECT_EQ(radarNextGateColor(radarNextGateFade(100, true, 0, 80)), 0x00D45400u);
    EXPECT_EQ(radarNextGateColor(radarNextGateFade(100, true, 100, 80)), 0xFFC8C8C8u);
    EXPECT_EQ(radarNextGateColor(radarNextGateFade(100, true, 250, 80)), 0xFFC8C8C8u);
    EXPECT_EQ(radarNextGateColor(0.5f), 0x7FCE8E64u);
    EXPECT_FLOAT_EQ(radarNextGateFade(100, false, 0, 50), 0.5f);
    EXPECT_FLOAT_EQ(radarNextGateFade(100, false, 0, 500), 1.0f);
    EXPECT_FLOAT_EQ(radarNextGateFade(0, true, 0, 50), 0.0f);
    EXPECT_FLOAT_EQ(radarNextGateFade(Nan, true, 0, 50), 0.0f);
    EXPECT_FLOAT_EQ(radarNextGateFade(100, true, Nan, 50), 0.0f);
    // The passed gate fades out over 0.2 s from alpha 102.
    EXPECT_EQ(radarPreviousGateColor(0.2f), 0x66C8C8C8u);
    EXPECT_EQ(radarPreviousGateColor(0.1f), 0x33C8C8C8u);
    EXPECT_EQ(radarPreviousGateColor(0.0f), 0x00C8C8C8u);
    EXPECT_EQ(radarPreviousGateColor(Nan), 0x00C8C8C8u);
}

TEST(HudRadar, TheStartZoneTableHoldsTenAndDropsTheRest) {
    QvRadarZones zones;
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(zones.add(i % 12, float(i), 0.0f), i < QvRadarZones::Cap) << i;
    EXPECT_EQ(zones.count, QvRadarZones::Cap);
    EXPECT_FLOAT_EQ(zones.zones[9].x, 9.0f);
}

TEST(HudRadar, TheOverlayReadsItsColoursRadiusAndGateTimers) {
    QvUIManager ui;
    ASSERT_EQ(ui.init(1), 1);
    std::string text = "[General]\n[Radar]\nRadius = 80\nNationalColor = 16,32,48,255\nWaypointColor = "
                       "64,80,96,255\n[Root]\nType = UIContainer\n";
    for (int i = 1; i <= 12; ++i)
        text += "component = \"Start Zone " + std::to_string(i) + "\"\n";
    for (int i = 1; i <= 12; ++i)
        text += "[Start Zone " + std::to_string(i) + "]\nType = UITextComponent\n";
    engine::ParamFile cfg;
    ASSERT_GT(cfg.loadText(text), 0);
    QvOverlayRadar radar;
    ASSERT_EQ(radar.load("OverlayRadar", cfg), 1);
    radar.setWorldSize(4);
    EXPECT_FLOAT_EQ(radar.pixelsPerFoot(), 80.0f / 1024.0f);
    EXPECT_FLOAT_EQ(radar.maxUnitDistance(), 1024.0f * 2.0f / 3.0f);
    EXPECT_EQ(radar.zoneColor(1), 0xFF102030u);
    EXPECT_EQ(radar.zoneColor(4), 0xFF405060u);
    EXPECT_EQ(radar.zoneColor(10), 0xFF405060u);
    for (int t : {0, 2, 3, 7, 12, 17, -1, 99})
        EXPECT_EQ(radar.zoneColor(t), QvOverlayRadar::UnlistedZoneColor) << t;

    QvRadarZones zones;
    zones.add(1, 0, 0);
    zones.add(4, 0, 0);
    radar.setZones(zones);
    EXPECT_TRUE(radar.findComponent("Start Zone 1")->visible);
    EXPECT_EQ(radar.findComponent("Start Zone 2")->getColor(), 0xFF405060u);
    EXPECT_FALSE(radar.findComponent("Start Zone 3")->visible);

    EXPECT_FLOAT_EQ(radar.referenceDistance(), 1.0f);
    radar.raceStarted(true, 300.0f);
    EXPECT_FLOAT_EQ(radar.referenceDistance(), 300.0f);
    radar.gatePassed(false, 50.0f);
    EXPECT_FLOAT_EQ(radar.referenceDistance(), 300.0f);
    EXPECT_FLOAT_EQ(radar.fadeTimer(), 0.2f);
    radar.update(0.15f);
    radar.update(0.15f);
    EXPECT_FLOAT_EQ(radar.fadeTimer(), 0.0f);
    radar.raceStarted(false, 300.0f);
    EXPECT_FLOAT_EQ(radar.referenceDistance(), 1.0f);
}

float dot3(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST(HudArrow, TheModelPointsAlongTheTargetsGroundDirectionPitchedByTheTiltWithSquareAxes) {
    const float c = std::cos(ArrowTilt), sn = std::sin(ArrowTilt);
    // A target of no ground length, or one that is not finite, points along +z; a tiny or huge
    // one keeps its direction.
    const struct {
        float tx, tz, ux, uz;
    } cases[] = {{0, 5, 0, 1},
                 {0, -5, 0, -1},
                 {5, 0, 1, 0},
                 {-5, 0, -1, 0},
                 {-3, 4, -0.6f, 0.8f},
                 {1e-30f, 0, 1, 0},
                 {3e38f, 3e38f, 0.70710678f, 0.70710678f},
                 {0, 0, 0, 1},
                 {Nan, 1, 0, 1},
                 {1, Inf, 0, 1}};
    for (const auto& k : cases)
        for (const float scale : {0.45f, 0.35f, 0.375f}) {
            const QvArrowPose p = arrowPose(k.tx, k.tz, scale);
            const std::string at = std::to_string(k.tx) + ", " + std::to_string(k.tz);
            EXPECT_NEAR(p.z[0], scale * c * k.ux, 1e-5f) << at;
            EXPECT_NEAR(p.z[1], scale * sn, 1e-5f) << at;
            EXPECT_NEAR(p.z[2], scale * c * k.uz, 1e-5f) << at;
            // The model's x axis lies on the ground, to the right of where it points.
            EXPECT_NEAR(p.x[1], 0.0f, 1e-6f) << at;
            EXPECT_NEAR(p.x[0] * k.uz - p.x[2] * k.ux, scale, 1e-5f) << at;
            EXPECT_NEAR(dot3(p.x, p.y), 0.0f, 1e-5f) << at;
            EXPECT_NEAR(dot3(p.y, p.z), 0.0f, 1e-5f) << at;
            EXPECT_NEAR(dot3(p.x, p.z), 0.0f, 1e-5f) << at;
            for (const auto* axis : {&p.x, &p.y, &p.z})
                EXPECT_NEAR(std::sqrt(dot3(*axis, *axis)), scale, 1e-5f) << at;
        }
    // No tilt: the model stands upright.
    EXPECT_EQ(arrowPose(5.0f, 0.0f, 1.0f, 0.0f).y, (std::array<float, 3>{0, 1, 0}));
}

TEST(HudArrow, TheModelStandsAtItsOffsetAlongTheCamerasAxesByTheSplitAndDisplaysKeys) {
    // A camera at (10, 2, -4) facing +x: its right is -z.
    QvArrowCamera camera;
    camera.position = {10, 2, -4};
    camera.forward = {1, 0, 0};
    camera.right = {0, 0, -1};
    EXPECT_EQ(arrowPosition(camera, {0.0f, 1.5f, 3.0f}), (std::array<float, 3>{13, 3.5f, -4}));
    EXPECT_EQ(arrowPosition(camera, {2.0f, 0.0f, 0.0f}), (std::array<float, 3>{10, 2, -6}));
    const struct {
        int slot;
        bool vertical;
        int lines;
        const char* key;
        float scale;
    } keys[] = {{0, false, 0, "XBOXOffset", 0.45f},
                {0, true, 0, "XBOXOffset", 0.45f},
                {1, false, 0, "XBOXOffsetHorizontal1", 0.35f},
                {2, false, 0, "XBOXOffsetHorizontal2", 0.35f},
                {1, true, 0, "XBOXOffsetVertical1", 0.375f},
                {2, true, 0, "XBOXOffsetVertical2", 0.375f},
                {0, false, 480, "XBOXOffset16X9X480", 0.45f},
                {0, false, 720, "XBOXOffset16X9X720", 0.45f},
                {1, true, 1080, "XBOXOffset16X9X1080Vertical1", 0.375f},
                {2, false, 600, "XBOXOffset16X9X480Horizontal2", 0.35f}};
    for (const auto& k : keys) {
        EXPECT_EQ(arrowOffsetKey(k.slot, k.vertical, k.lines), k.key);
        EXPECT_FLOAT_EQ(arrowScale(k.slot, k.vertical), k.scale) << k.key;
    }
    // The display's mode and aspect give the lines: wide by the 16:9 aspect or the wide 480-line
    // mode; 720 and 1080 by their modes; anything else unknown is a wide 480 or a normal one.
    const struct {
        int mode, aspect, lines;
    } displays[] = {{7, 1, 0},   {9, 0, 0},    {3, 1, 0},    {4, 0, 0},    {2, 1, 480}, {2, 2, 480},
                    {3, 2, 720}, {4, 2, 1080}, {12, 2, 480}, {-1, 2, 480}, {99, 0, 0},  {2, 99, 480}};
    for (const auto& d : displays)
        EXPECT_EQ(arrowWideLines(d.mode, d.aspect), d.lines) << d.mode << " " << d.aspect;
}

} // namespace
} // namespace game
