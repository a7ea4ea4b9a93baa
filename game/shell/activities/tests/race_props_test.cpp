// The race props: camera flashes in batches and bursts, the drop gate's rotator, the leader
// boards, the zone lights and the funnel blocks' mover, each on stand-ins of the scene.
#include "game/shell/activities/qv_activity_props.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

struct Flash : QvPropObject {
    void setHidden(bool h) override { hidden = h; }
    void setFade(float f) override { fade = f; }
    void rotateLocal(const Vec3&, float radians) override { turned += radians; }
    bool hidden = false;
    float fade = 1.0f;
    float turned = 0.0f;
};

struct Collection : QvPropMovable {
    void moveBy(const Vec3& o) override { at = Vec3{at.x + o.x, at.y + o.y, at.z + o.z, 1}; }
    Vec3 at{0, 0, 0, 1};
};

constexpr float Step = 1.0f / 30.0f;

TEST(RaceProps, FlashesShowInBatchesOneAfterAnother) {
    platform::seedRandom(5);
    std::vector<Flash> flashes(10);
    StadiumCameraFlashManager group;
    for (Flash& f : flashes)
        group.addFlash(&f);
    for (const Flash& f : flashes)
        EXPECT_TRUE(f.hidden);
    int batches = 0;
    for (int t = 0; t < 60; ++t) {
        const std::int32_t oldest = group.ringStart;
        group.tick(Step);
        int shown = 0;
        for (const Flash& f : flashes)
            shown += f.hidden ? 0 : 1;
        EXPECT_EQ(shown, 2) << "tick " << t;
        // A batch gone moves the ring on by its two flashes.
        if (t == 0 || group.ringStart != oldest) ++batches;
        if (t > 0 && group.ringStart != oldest) {
            EXPECT_EQ(group.ringStart, (oldest + 2) % 10);
        }
        EXPECT_EQ(group.showing + static_cast<std::int32_t>(group.pool.size()), 10);
    }
    // A batch shows for 0.18 s: six steps of 1/30 s.
    EXPECT_EQ(batches, 10);
    group.deactivate();
    for (const Flash& f : flashes)
        EXPECT_TRUE(f.hidden);
    EXPECT_EQ(group.pool.size(), 10u);
}

TEST(RaceProps, AFlashGroupWithoutObjectsShowsNothing) {
    StadiumCameraFlashManager group;
    group.burst(1.0f, 1.0f);
    for (int t = 0; t < 10; ++t)
        group.tick(Step);
    EXPECT_EQ(group.showing, 0);
    EXPECT_EQ(group.ringStart, 0);
}

TEST(RaceProps, ABurstRampsUpThenDownThenTheLevelReturns) {
    StadiumCameraFlashManager group;
    group.burst(1.0f, 1.0f);
    std::vector<float> levels;
    for (int t = 0; t < 40; ++t) {
        group.tick(0.05f);
        levels.push_back(group.level);
    }
    EXPECT_NEAR(levels[9], 1.0f, 1e-4f) << "up for half the burst";
    for (int t = 1; t < 10; ++t)
        EXPECT_GT(levels[static_cast<std::size_t>(t)], levels[static_cast<std::size_t>(t - 1)]);
    for (int t = 11; t < 20; ++t)
        EXPECT_LT(levels[static_cast<std::size_t>(t)], levels[static_cast<std::size_t>(t - 1)]);
    EXPECT_NEAR(levels[19], 0.2f, 1e-3f);
    EXPECT_EQ(levels[25], 0.2f) << "the base level";
}

TEST(RaceProps, TheRotatorTurnsItsAngleInItsTimeAndStopsThere) {
    Flash gate;
    const float angle = 45.0f * 0.01745329f;
    ObjectRotator rotator(&gate, Vec3{1, 0, 0, 1}, angle, 1.0f);
    rotator.activate();
    for (int t = 0; t < 45; ++t)
        rotator.tick(Step);
    EXPECT_FLOAT_EQ(gate.turned, angle);
    EXPECT_FLOAT_EQ(rotator.turned, angle);
    EXPECT_FALSE(rotator.isActive());
    rotator.setPose(true);
    EXPECT_NEAR(gate.turned, 0.0f, 1e-6f);
    rotator.setPose(false);
    EXPECT_FLOAT_EQ(gate.turned, angle);
}

TEST(RaceProps, AHoleShotBoardShowsOnceAPlainOneEveryTime) {
    for (bool holeShot : {true, false}) {
        QvPropAnimator board;
        board.value = 7.0f;
        IndicatorEnabler enabler(&board, 5.0f, holeShot);
        EXPECT_EQ(board.enable, 0.0f);
        int shown = 0;
        for (int pass = 0; pass < 3; ++pass) {
            enabler.trigger(5.0f);
            if (board.enable == 1.0f) ++shown;
            EXPECT_TRUE(board.enable == 0.0f || board.value == 7.0f);
            for (int t = 0; t < 160; ++t)
                if (enabler.isActive()) enabler.tick(Step);
            EXPECT_EQ(board.enable, 0.0f) << "off after its five seconds";
        }
        EXPECT_EQ(shown, holeShot ? 1 : 3);
        enabler.rearm();
        enabler.trigger(5.0f);
        EXPECT_EQ(board.enable, 1.0f);
    }
}

TEST(RaceProps, ZoneLightsBurnWhileAVehicleIsInTheirBox) {
    QvPropAnimator lights;
    TripleZoneLightController zone(Vec3{100, 0, 0, 1}, Vec3{0, 0, 2, 0}, 20.0f, 40.0f, &lights);
    zone.vehicleMoved(1, Vec3{115, 0, 0, 1});
    EXPECT_EQ(lights.enable, 0.0f) << "beyond its width";
    zone.vehicleMoved(1, Vec3{105, 0, -19, 1});
    zone.vehicleMoved(1, Vec3{105, 0, -18, 1});
    zone.vehicleMoved(2, Vec3{95, 0, 10, 1});
    EXPECT_EQ(lights.enable, 1.0f);
    EXPECT_EQ(zone.inside.size(), 2u);
    zone.vehiclePlaced(1);
    EXPECT_EQ(lights.enable, 1.0f);
    zone.vehiclePlaced(2);
    EXPECT_EQ(lights.enable, 0.0f);
    zone.vehicleMoved(3, Vec3{100, 0, 0, 1});
    zone.activityReset();
    EXPECT_TRUE(zone.inside.empty());
    EXPECT_EQ(lights.enable, 0.0f);
}

TEST(RaceProps, TheFunnelMoverGoesItsDistanceAndBack) {
    Collection blocks;
    {
        PhysicsCollectionMover mover(&blocks, Vec3{0, 1, 0, 0}, 5.0f, 5.0f);
        mover.activate();
        for (int t = 0; t < 60; ++t)
            if (mover.isActive()) mover.tick(Step);
        EXPECT_FLOAT_EQ(blocks.at.y, 5.0f);
        EXPECT_FALSE(mover.isActive());
        mover.moveBack();
        EXPECT_NEAR(blocks.at.y, 0.0f, 1e-5f);
        mover.activate();
        mover.tick(0.5f);
    }
    EXPECT_NEAR(blocks.at.y, 0.0f, 1e-5f) << "back where it started when it goes";
}

} // namespace
} // namespace game
