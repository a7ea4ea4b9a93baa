// The player drives a lap of the valley in the content's buggy with the keyboard alone: key events go into
// the input layer as the window would hand them over, through the race set's driving keys to the pad, the
// controller preset's buttons and the player to the vehicle; race status counts the lap.
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_type.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/tests/key_events.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle_buggy.h"
#include "platform/os/random.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace game {
namespace {

using engine::Vec3;

constexpr float Step = 1.0f / 30.0f;

TEST(KeyboardDrive, ThePlayerDrivesALapOfTheValleyByTheArrowKeys) {
    engine::buildMathTables();
    platform::seedRandom(3);
    engine::test::FileSystemFixture files;
    for (const char* archive : {"Common.pak", "Valley.pak"})
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0) << archive;
    pc::XboxControlInterface controls(nullptr);
    if (!test::setUpDrivingKeys(controls)) GTEST_SKIP() << "no input layer";

    engine::VirtualNetwork bus(true);
    engine::GameObject root(true);
    auto* world = new QvWorld();
    world->controls = &controls;
    RaceSetup setup;
    setup.opponents = 0;
    setup.laps = 1;
    std::string error;
    ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
    ASSERT_EQ(world->player()->getEffectivePlayerType(), QvPlayer::LocalHuman);
    QvVehicle& car = *world->playerVehicle();
    ASSERT_NE(dynamic_cast<QvVehicleBuggy*>(&car), nullptr) << "the race's own buggy";
    engine::RacerRecord& racer = *car.racer();
    engine::TrackType& path = *world->activity()->race().secondTrack;

    test::Keyboard keys;
    float raced = 0;
    for (int step = 0; step < 30 * 400 && racer.laps < 1; ++step) {
        test::holdKeysAlongPath(keys, car, path);
        controls.pollConnections();
        controls.update(Step, 0);
        root.tick(Step);
        if (racer.has(engine::RacerRecord::FlagRacing)) raced += Step;
    }
    EXPECT_EQ(racer.laps, 1) << "the lap was not counted in " << raced << " s";
    EXPECT_GT(raced, 30.0f) << "a lap of the valley takes its time";
    EXPECT_GT(racer.distanceTravelled, 0.9f * path.length);
    world->detach();
    world->release();
}

} // namespace
} // namespace game
