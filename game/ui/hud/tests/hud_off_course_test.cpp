// The HUD over the race world on both built-in tracks, headless: a racer carried off the
// course sees the direction arrow pointing back to it and the countdown to the race putting
// it back; back on the course both go. A split screen's second player's arrow stands before
// that player's camera.
#include "engine/pc/xbox_camera.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/tests/race_world_fixture.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/track_view.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_hud_world.h"
#include "game/ui/hud/qv_overlays_map.h"
#include "game/ui/hud/qv_overlays_meters.h"
#include "game/ui/hud/qv_page_activity.h"
#include "game/ui/tests/race_interface_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

class OffCourseHud : public test::RaceWorldFixture {
protected:
    void SetUp() override {
        test::RaceWorldFixture::SetUp();
        test::loadRaceInterface(files, ui);
    }
    // The world and the HUD one frame on.
    void frames(float seconds) {
        for (float t = 0; t < seconds; t += Step) {
            root.tick(Step);
            ui.tick(Step);
        }
    }

    QvUIManager ui;
};

TEST_F(OffCourseHud, ARacerOffTheCourseSeesTheArrowAndTheCountdownUntilTheRacePutsItBack) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        RaceSetup setup;
        setup.track = track;
        setup.opponents = 1;
        setup.computerDrivesPlayer = true;
        std::string why;
        ASSERT_TRUE(loadWorld(setup, why)) << why;
        auto* page = dynamic_cast<QvPageActivity*>(ui.findPage("Activity Race"));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateRacing; }, 10.0f));
        page->attachPlayer(hudLinkOfWorld(*world, nullptr), 0);
        auto* counter = dynamic_cast<QvOverlayOffTrackCounter*>(ui.findLayer("OverlayOffTrack"));
        QvOverlayArrow* arrow = page->arrow();
        ASSERT_NE(counter, nullptr);
        ASSERT_NE(arrow, nullptr);
        frames(4.0f);
        EXPECT_FALSE(arrow->enabled()) << "on the course";
        EXPECT_FALSE(counter->countdownShown());

        auto& car = *static_cast<test::KinematicCar*>(world->playerVehicle());
        const engine::RacerRecord& me = *car.racer();
        // Carried 300 ft to its side, where no course is, and left standing there.
        const Vec3 before = car.worldPosition;
        const Vec3 side{car.forwardAxis.z, 0, -car.forwardAxis.x, 0};
        car.worldPosition = Vec3{before.x + side.x * 300.0f, before.y, before.z + side.z * 300.0f, 1};
        car.speed = 0.0f;
        car.ai().driver->deactivate();
        const int placedBefore = car.placed;
        std::vector<std::string> counted;
        bool pointedBack = true, wrongWayShown = false;
        float offFor = 0.0f;
        while (car.placed == placedBefore && offFor < 8.0f) {
            frames(Step);
            offFor += Step;
            if (!me.has(engine::RacerRecord::FlagOffTrackShown)) continue;
            EXPECT_TRUE(arrow->enabled());
            EXPECT_TRUE(counter->countdownShown());
            if (counted.empty() || counted.back() != counter->countdownText())
                counted.push_back(counter->countdownText());
            wrongWayShown |= counter->wrongWayShown();
            // Back toward where it left: against the way it was carried.
            const auto& d = arrow->direction();
            const float ground = std::hypot(d[0], d[2]);
            if (!(ground > 0.0f) || (d[0] * side.x + d[2] * side.z) / ground > -0.5f) pointedBack = false;
        }
        ASSERT_GT(car.placed, placedBefore) << "never put back";
        // From the track's indicator delay on, down by whole seconds to the last.
        const float delay = std::max(0.0f, world->activity()->race().offTrackIndicatorDelay);
        const std::vector<std::string> all{"5", "4", "3", "2", "1"};
        ASSERT_FALSE(counted.empty()) << "no countdown";
        EXPECT_EQ(counted,
                  std::vector<std::string>(all.end() - static_cast<long>(counted.size()), all.end()));
        EXPECT_EQ(counted.front(), std::to_string(static_cast<int>(std::ceil(
                                       world->activity()->race().offTrackResetDelay - delay - 0.01f))));
        EXPECT_TRUE(pointedBack) << "the arrow points back to the course";
        EXPECT_FALSE(wrongWayShown) << "the wrong-way text waits while the arrow shows the way";
        EXPECT_NEAR(offFor, world->activity()->race().offTrackResetDelay, 0.5f);
        frames(2 * Step);
        EXPECT_FALSE(me.has(engine::RacerRecord::FlagOffTrackShown));
        EXPECT_FALSE(arrow->enabled()) << "back on the course";
        EXPECT_FALSE(counter->countdownShown());
        page->detachPlayer();
        releaseWorld();
    }
}

TEST_F(OffCourseHud, TheSecondSplitPlayersArrowStandsBeforeTheSecondPlayersCamera) {
    RaceSetup setup;
    setup.track = "Arena";
    setup.opponents = 1;
    setup.computerDrivesPlayer = true;
    std::string why;
    ASSERT_TRUE(loadWorld(setup, why)) << why;
    ASSERT_NE(world->track(), nullptr);
    auto* page = dynamic_cast<QvPageActivity*>(ui.findPage("Activity Race"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateRacing; }, 10.0f));
    page->attachPlayer(hudLinkOfWorld(*world, nullptr), 0);
    QvOverlayArrow* arrow = page->arrow();
    ASSERT_NE(arrow, nullptr);
    auto& car = *static_cast<test::KinematicCar*>(world->playerVehicle());
    const Vec3 at = car.worldPosition;
    car.worldPosition = Vec3{at.x + car.forwardAxis.z * 300.0f, at.y, at.z - car.forwardAxis.x * 300.0f, 1};
    car.speed = 0.0f;
    car.ai().driver->deactivate();
    for (int i = 0; i < 120 && !car.racer()->has(engine::RacerRecord::FlagOffTrackShown); ++i)
        frames(Step);
    frames(Step);
    ASSERT_TRUE(arrow->enabled());
    // Headless the world draws from no camera: the first player's stands above the car.
    pc::XboxCamera own(false);
    const Vec3 above{car.worldPosition.x, car.worldPosition.y + 20.0f, car.worldPosition.z, 1};
    const Vec3 ahead{1, 0, 0, 0}, upward{0, 1, 0, 0};
    own.setPose(&above, &ahead, &upward, nullptr, nullptr);
    world->track()->setViewCamera(&own);
    frames(2 * Step);
    engine::SceneCameraPose first;
    ASSERT_TRUE(world->track()->cameraPose(1, &first));
    const auto from = [&](const Vec3& p) {
        const auto& a = arrow->placedAt();
        return std::sqrt((a[0] - p.x) * (a[0] - p.x) + (a[1] - p.y) * (a[1] - p.y) +
                         (a[2] - p.z) * (a[2] - p.z));
    };
    EXPECT_LT(from(first.position), 20.0f) << "the whole screen's arrow before camera 1";

    // The second player's arrow: no second camera, no place; then before it, 500 ft away.
    arrow->setPlayer(2);
    engine::SceneCameraPose none;
    EXPECT_FALSE(world->track()->cameraPose(2, &none));
    EXPECT_FALSE(world->track()->cameraPose(3, &none));
    pc::XboxCamera second(false);
    const Vec3 eye{first.position.x + 500.0f, first.position.y + 40.0f, first.position.z, 1};
    const Vec3 forward{0, 0, 1, 0}, up{0, 1, 0, 0};
    second.setPose(&eye, &forward, &up, nullptr, nullptr);
    world->track()->setSecondCamera(&second);
    frames(2 * Step);
    EXPECT_LT(from(eye), 20.0f) << "before the second player's camera";
    EXPECT_GT(from(first.position), 400.0f);
    world->track()->setSecondCamera(nullptr);
    world->track()->setViewCamera(nullptr);
    EXPECT_FALSE(world->track()->cameraPose(2, &none));
    arrow->setPlayer(0);
    page->detachPlayer();
}

} // namespace
} // namespace game
