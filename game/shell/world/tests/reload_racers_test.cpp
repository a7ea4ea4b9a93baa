// The race world's reset and its reload of the racers for the next heat on the same track:
// the reset leaves no vehicle or rider in any of the world's lists, and nothing pointing at
// one; a reload builds them as the load does, so that the heat runs as a fresh load of the
// same setup from the same seed, for every vehicle kind; reloads one after another, after a
// finished race and with a ghost; a reload whose riders' bundle is damaged ends with the
// reason and leaves the world without racers, never half built.
#include "engine/anim/motocross_rider.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/renderable_object.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/tests/race_world_fixture.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_player_manager.h"
#include "game/shell/world/qv_pools.h"
#include "game/shell/world/qv_scene.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/qv_world_gaps.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/qv_vehicle_car.h"
#include "game/vehicles/qv_vehicle_pool.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

class ReloadRacers : public test::RaceWorldFixture {
protected:
    ReloadRacers() : RaceWorldFixture({"Common.pak", "Valley.pak", "Arena.pak"}) {}

    // A world of the setup with a camera and its director, though nothing is drawn.
    bool loadWithCamera(const RaceSetup& setup, std::string& why) {
        world = new QvWorld();
        world->cameraWithoutPicture = true;
        world->onResults = [this](const std::string& text) { results.push_back(text); };
        return world->load(setup, &root, nullptr, nullptr, nullptr, why);
    }
    // The stadium's race of six, the player's car driven by the computer.
    static RaceSetup stadiumRace() {
        RaceSetup setup;
        setup.track = "Arena";
        setup.computerDrivesPlayer = true;
        setup.races = 1;
        return setup;
    }
    void useContentVehicles() { QvWorld::vehicleMaker = previousMaker; }

    // Nothing of the world still holds a vehicle or a rider.
    void expectNoRacers() {
        EXPECT_TRUE(world->vehicles().empty());
        EXPECT_TRUE(world->vehiclePool()->vehicles().empty());
        EXPECT_TRUE(world->riderPool()->riders().empty());
        EXPECT_TRUE(world->namePlates().empty());
        EXPECT_EQ(world->gaps()->gapPlayerCount(), 0);
        EXPECT_EQ(world->cameraDirector(), nullptr);
        EXPECT_EQ(world->replay(), nullptr);
        EXPECT_EQ(world->activity()->race().firstRacer(), nullptr);
        EXPECT_EQ(world->activity()->race().racerCount, 0);
        EXPECT_TRUE(world->activity()->participants().empty());
        for (const QvPlayer* p : world->players()) {
            EXPECT_EQ(p->vehicle(), nullptr);
            EXPECT_EQ(p->activity(), nullptr);
            EXPECT_TRUE(p->listeners().empty());
        }
        if (engine::QvCameraController* camera = world->cameraController()) {
            EXPECT_EQ(camera->vehicle(), nullptr);
        }
    }
};

// Each kind on the valley with an opponent: the cars in its lap race of a lap, the aircraft in
// its free ride.
class ReloadEveryKind : public ReloadRacers, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReloadEveryKind, TheReloadedHeatRunsAsAFreshLoadOfTheSameSetup) {
    useContentVehicles();
    RaceSetup setup;
    setup.track = "Valley";
    setup.vehicle = GetParam();
    setup.opponents = 1;
    setup.computerDrivesPlayer = true;
    setup.races = 1;
    if (!findVehicleKind(setup.vehicle)->flies) setup.laps = 1;
    setup.rideTimeLimit = 30.0f;
    constexpr std::uint32_t Seed = 31;
    std::string why;
    // A race's results without their first line (which counts the races).
    const auto table = [](const std::string& text) { return text.substr(text.find('\n') + 1); };

    // Raced to its results (a free ride runs its while).
    platform::seedRandom(Seed);
    ASSERT_TRUE(loadWorld(setup, why)) << why;
    const std::size_t racers = world->vehicles().size();
    ASSERT_GE(racers, 1u);
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }, 400.0f));
    const std::uint64_t fresh = world->stateHash();
    const std::string freshResults = table(results.back());
    releaseWorld();
    results.clear();

    // The same setup raced to its end, its racers made again and raced from the same seed.
    platform::seedRandom(Seed + 1);
    ASSERT_TRUE(loadWorld(setup, why)) << why;
    const std::vector<QvPlayer*> players = world->players();
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }, 400.0f));
    platform::seedRandom(Seed);
    ASSERT_TRUE(world->reloadRacers(why)) << why;
    EXPECT_EQ(world->racersReloaded, 1);
    EXPECT_EQ(world->raceClock(), 0.0f) << "the heat's clock starts as a fresh race's";
    EXPECT_EQ(world->players(), players) << "the players stay";
    ASSERT_EQ(world->vehicles().size(), racers);
    for (std::size_t i = 0; i < racers; ++i) {
        EXPECT_EQ(world->players()[i]->vehicle(), world->vehicles()[i]);
        EXPECT_EQ(world->players()[i]->activity(), world->activity());
        // The cars' drivers; the aircraft seat none.
        if (dynamic_cast<QvVehicleCar*>(world->vehicles()[i])) {
            EXPECT_NE(world->riderPool()->findByRiderId(world->vehicles()[i]->networkId), nullptr);
        }
    }
    ASSERT_TRUE(runUntil([&] { return results.size() == 2; }, 400.0f));
    EXPECT_EQ(table(results.back()), freshResults);
    EXPECT_EQ(world->stateHash(), fresh);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReloadEveryKind,
                         ::testing::Values("buggy", "baja", "sandrail", "golfcart", "monstertruck", "biplane",
                                           "helicopter"));

TEST_F(ReloadRacers, TheResetLeavesNoRacerInTheWorldAndTheWorldStillSteps) {
    std::string why;
    ASSERT_TRUE(loadWithCamera(stadiumRace(), why)) << why;
    ASSERT_NE(world->cameraDirector(), nullptr);
    ASSERT_EQ(world->vehicles().size(), 6u);
    run(5.0f);
    EXPECT_EQ(world->resetRace(), 1);
    expectNoRacers();
    // A second reset finds nothing to release.
    EXPECT_EQ(world->resetRace(), 1);
    expectNoRacers();
    run(2.0f);
    // The hash of no racers at all.
    EXPECT_EQ(world->stateHash(), 14695981039346656037ull);
}

TEST_F(ReloadRacers, ReloadsOneAfterAnotherAndAfterAFinishedRaceRunEachHeatToItsResults) {
    useContentVehicles();
    RaceSetup setup;
    setup.track = "Arena";
    setup.laps = 1;
    setup.opponents = 2;
    setup.computerDrivesPlayer = true;
    setup.races = 2;
    std::string why;
    ASSERT_TRUE(loadWithCamera(setup, why)) << why;
    const std::vector<QvPlayer*> players = world->players();
    // Twice at once, then once after the race finished.
    ASSERT_TRUE(world->reloadRacers(why)) << why;
    ASSERT_TRUE(world->reloadRacers(why)) << why;
    ASSERT_TRUE(runUntil([&] { return results.size() == 1; }, 400.0f));
    const engine::RaceStatusClass& race = world->activity()->race();
    for (const engine::RacerRecord* r = race.firstRacer(); r; r = r->next)
        EXPECT_TRUE(r->has(engine::RacerRecord::FlagFinished));
    ASSERT_TRUE(world->reloadRacers(why)) << why;
    EXPECT_EQ(world->players(), players);
    ASSERT_EQ(world->vehicles().size(), 3u);
    EXPECT_EQ(race.racerCount, 3);
    for (const engine::RacerRecord* r = race.firstRacer(); r; r = r->next)
        EXPECT_FALSE(r->has(engine::RacerRecord::FlagFinished)) << "a new heat from the grid";
    ASSERT_NE(world->cameraDirector(), nullptr);
    EXPECT_NE(world->cameraController()->vehicle(), nullptr);
    EXPECT_EQ(world->namePlates().size(), 3u);
    EXPECT_EQ(world->gaps()->gapPlayerCount(), 3);
    EXPECT_EQ(world->riderPool()->riders().size(), 3u) << "a driver in each car";
    EXPECT_EQ(world->vehiclePool()->vehicles().size(), 3u) << "the released vehicles are not kept";
    ASSERT_TRUE(runUntil([&] { return results.size() == 2; }, 400.0f));
    EXPECT_TRUE(world->finished());
}

TEST_F(ReloadRacers, TheGhostRacesAgainAfterAReload) {
    RaceSetup setup;
    setup.track = "Valley";
    setup.activity = "GhostRace";
    setup.laps = 2;
    setup.computerDrivesPlayer = true;
    setup.races = 1;
    std::string why;
    ASSERT_TRUE(loadWorld(setup, why)) << why;
    ASSERT_EQ(world->vehicles().size(), 2u);
    QvPlayer* ghostPlayer = world->players().back();
    run(20.0f);
    ASSERT_TRUE(world->reloadRacers(why)) << why;
    ASSERT_EQ(world->vehicles().size(), 2u);
    EXPECT_EQ(world->players().back(), ghostPlayer);
    EXPECT_EQ(ghostPlayer->getEffectivePlayerType(), QvPlayer::Ghost);
    EXPECT_EQ(ghostPlayer->vehicle(), world->vehicles().back());
    auto* ghost = dynamic_cast<QvActivityGhostRace*>(world->activity());
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(world->vehicles().back()->racer(), nullptr);
    EXPECT_TRUE(world->vehicles().back()->racer()->has(engine::RacerRecord::FlagGhost));
    // The heat runs to its results with its laps recorded.
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }, 600.0f));
    EXPECT_EQ(ghost->lapsDone, 2);
}

TEST_F(ReloadRacers, AReloadWhoseRidersBundleIsDamagedEndsWithTheReasonAndNoHalfBuiltRacers) {
    std::string why;
    ASSERT_TRUE(loadWithCamera(stadiumRace(), why)) << why;
    run(2.0f);
    {
        // The riders' bundle found first is damaged; the rest is the content's.
        engine::PakWriter damaged;
        ASSERT_TRUE(damaged.add("data/Rider/RiderPool.res", engine::test::bytesOf("not a bundle")));
        const std::string path = files.folder.file("damaged.pak");
        ASSERT_TRUE(damaged.write(path));
        engine::PakFileSystem paks;
        ASSERT_EQ(paks.addArchive(path), 0);
        for (const char* archive : {"Common.pak", "Arena.pak"})
            ASSERT_EQ(paks.addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0);
        EXPECT_FALSE(world->reloadRacers(why));
        EXPECT_NE(why.find("Rider\\RiderPool.res"), std::string::npos) << why;
        expectNoRacers();
    }
    run(2.0f);
    // With the bundle whole again the racers come back.
    ASSERT_TRUE(world->reloadRacers(why)) << why;
    EXPECT_EQ(world->vehicles().size(), 6u);
    run(2.0f);
}

// Drawn, with the racers' shadows and plates: the reset leaves no caster in any shadow and the
// race draws without its racers; the reload casts each new racer into its shadow again and
// the race draws on.
TEST_F(ReloadRacers, DrawnTheShadowsLetGoOfTheReleasedRacersAndCastTheNewOnes) {
    pc::test::OffscreenDrawing drawing;
    const std::string failed = drawing.open("reload", 320, 240, pc::test::OffscreenDrawing::Display::Active);
    if (!failed.empty()) GTEST_SKIP() << failed;
    // The world goes before the device it drew on, whatever stops the test.
    struct WorldFirst {
        QvWorld*& world;
        ~WorldFirst() {
            if (!world) return;
            world->detach();
            world->release();
            world = nullptr;
        }
    } worldFirst{world};
    useContentVehicles();
    RaceSetup setup;
    setup.track = "Valley";
    setup.opponents = 2;
    setup.computerDrivesPlayer = true;
    setup.races = 1;
    world = new QvWorld();
    std::string why;
    ASSERT_TRUE(world->load(setup, &root, drawing.target.get(), drawing.device.get(), nullptr, why)) << why;
    QvScene& scene = *world->track()->raceScene();
    const auto casters = [&] {
        int n = 0;
        for (int i = 0; i < QvWorld::ShadowPlaces; ++i)
            if (const engine::ProjectedShadow* shadow = scene.shadowSetup(i).shadow)
                n += shadow->casterCount();
        return n;
    };
    const int racers = static_cast<int>(world->vehicles().size());
    ASSERT_EQ(casters(), 2 * racers) << "each vehicle and its driver";
    run(1.0f);
    world->drawFrame(&root);
    world->resetRace();
    EXPECT_EQ(casters(), 0);
    world->drawFrame(&root);
    run(0.5f);
    ASSERT_TRUE(world->reloadRacers(why)) << why;
    ASSERT_EQ(casters(), 2 * racers);
    for (int i = 0; i < racers; ++i)
        EXPECT_EQ(scene.shadowSetup(i).shadow->caster(0)->object,
                  world->players()[static_cast<std::size_t>(i)]->vehicle()->sceneNode());
    ASSERT_EQ(world->namePlates().size(), static_cast<std::size_t>(racers));
    for (std::size_t i = 0; i < world->namePlates().size(); ++i)
        EXPECT_EQ(world->namePlates()[i].vehicle, world->vehicles()[i]);
    run(1.0f);
    world->drawFrame(&root);
}

} // namespace
} // namespace game
