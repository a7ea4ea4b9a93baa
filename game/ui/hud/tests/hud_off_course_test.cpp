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

    // The track's lap race under way, the player's race page attached to it; null on a fault.
    QvPageActivity* raceUnderWay(const char* track) {
        RaceSetup setup;
        setup.track = track;
        setup.opponents = 1;
        setup.computerDrivesPlayer = true;
        std::string why;
        EXPECT_TRUE(loadWorld(setup, why)) << why;
        auto* page = dynamic_cast<QvPageActivity*>(ui.findPage("Activity Race"));
        if (!world->activity() || !page ||
            !runUntil([&] { return world->activity()->state == QvActivity::StateRacing; }, 10.0f))
            return nullptr;
        page->attachPlayer(hudLinkOfWorld(*world, nullptr), 0);
        return page->arrow() ? page : nullptr;
    }
    test::KinematicCar& player() { return *static_cast<test::KinematicCar*>(world->playerVehicle()); }
    // The player's car carried 300 ft to its side, where no course is, and left standing there;
    // the way it was carried.
    Vec3 carryOff() {
        test::KinematicCar& car = player();
        const Vec3 at = car.worldPosition;
        const Vec3 side{car.forwardAxis.z, 0, -car.forwardAxis.x, 0};
        car.worldPosition = Vec3{at.x + side.x * 300.0f, at.y, at.z + side.z * 300.0f, 1};
        car.speed = 0.0f;
        car.ai().driver->deactivate();
        return side;
    }

    QvUIManager ui;
};

TEST_F(OffCourseHud, ARacerOffTheCourseSeesTheArrowAndTheCountdownUntilTheRacePutsItBack) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        QvPageActivity* page = raceUnderWay(track);
        ASSERT_NE(page, nullptr);
        auto* counter = dynamic_cast<QvOverlayOffTrackCounter*>(ui.findLayer("OverlayOffTrack"));
        QvOverlayArrow* arrow = page->arrow();
        ASSERT_NE(counter, nullptr);
        frames(4.0f);
        EXPECT_FALSE(arrow->enabled()) << "on the course";
        EXPECT_FALSE(counter->countdownShown());

        test::KinematicCar& car = player();
        const engine::RacerRecord& me = *car.racer();
        const Vec3 side = carryOff();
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
    QvPageActivity* page = raceUnderWay("Arena");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(world->track(), nullptr);
    QvOverlayArrow* arrow = page->arrow();
    test::KinematicCar& car = player();
    carryOff();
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
    const auto kept = arrow->placedAt();
    frames(2 * Step);
    EXPECT_EQ(arrow->placedAt(), kept) << "without a second camera the arrow is not placed";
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
