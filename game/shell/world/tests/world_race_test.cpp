// The race world on the built-in tracks, headless, with stand-in cars: the grid behind the
// line, a whole race run by computer drivers to its results and the next start, the race's
// reset of a car that left the track, the free ride of an aircraft, and the setups refused.
#include "engine/anim/motocross_rider.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/input_event.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/control_interface.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/terrain.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/tests/race_world_fixture.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_player_manager.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/qv_vehicle_car.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

using engine::RacerRecord;
using engine::RaceStatusClass;
using engine::Vec3;
using test::KinematicCar;

class WorldRace : public test::RaceWorldFixture {
protected:
    bool load(RaceSetup setup, std::string* error = nullptr) {
        std::string why;
        const bool ok = loadWorld(setup, why);
        if (error) *error = why;
        EXPECT_TRUE(ok || error) << why;
        return ok;
    }
    KinematicCar& car(int i) {
        return *static_cast<KinematicCar*>(world->vehicles()[static_cast<std::size_t>(i)]);
    }
    RaceStatusClass& race() { return world->activity()->race(); }
};

TEST_F(WorldRace, TheGridStandsBehindTheLineInRowsAlongThePathWithThePlayerAtTheBack) {
    RaceSetup setup;
    setup.track = "Arena";
    ASSERT_TRUE(load(setup));
    ASSERT_EQ(world->vehicles().size(), 6u);
    run(0.1f);
    ASSERT_EQ(world->activity()->state, QvActivity::StateCountdown);
    engine::TrackType& path = *race().mainTrack;
    const engine::TrackGateClass& line = *path.finishGate;
    Vec3 along{0, 0, 1, 0};
    engine::trackNodeDirection(line.trackPosition.node, &along);
    float playerBehind = 0, frontBehind = 1e9f;
    std::set<int> rows;
    for (std::size_t i = 0; i < world->vehicles().size(); ++i) {
        const QvVehicle& v = *world->vehicles()[i];
        const float behind =
            (line.position.x - v.worldPosition.x) * along.x + (line.position.z - v.worldPosition.z) * along.z;
        EXPECT_GT(behind, 4.0f) << i << ": behind the line";
        EXPECT_LT(behind, 70.0f) << i;
        rows.insert(static_cast<int>(std::lround(behind / 24.0f)));
        // On the path's cross-section and facing the way of the race.
        engine::TrackPosition at;
        float offset = 0;
        path.findNearest(v.worldPosition, &at, &offset, 1, 0xFFFFFFFFu);
        EXPECT_LT(std::fabs(offset), 20.0f) << i;
        EXPECT_GT(v.forwardAxis.x * along.x + v.forwardAxis.z * along.z, 0.7f) << i;
        if (i == 0) playerBehind = behind;
        frontBehind = std::min(frontBehind, behind);
    }
    EXPECT_EQ(rows.size(), 2u) << "three abreast on the stadium's track";
    EXPECT_GT(playerBehind, frontBehind + 20.0f) << "the player starts from the back row";
    EXPECT_EQ(world->player()->getEffectivePlayerType(), QvPlayer::LocalHuman);
    EXPECT_TRUE(world->playerVehicle()->racer()->has(RacerRecord::FlagLocalPlayer));
    // Racing behind the closed gate, free to go: the computer drivers wait for it to drop, and
    // so does the player, who touches nothing.
    run(2.0f);
    ASSERT_EQ(world->activity()->state, QvActivity::StateCountdown);
    for (const QvVehicle* v : world->vehicles()) {
        EXPECT_TRUE(v->racer()->has(RacerRecord::FlagRacing));
        EXPECT_EQ(v->brakeHold, 0);
        EXPECT_EQ(v->startLineMode, 1);
        EXPECT_EQ(v->speed, 0.0f);
    }
}

// A body's footprint on the ground: its centre, its forward and side axes and half its
// length and width.
struct Footprint {
    float x, z, fx, fz, halfLength, halfWidth;
};

Footprint footprintOf(const QvVehicle& v) {
    Vec3 centre{0, 0, 0, 0}, extent{3.5f, 0, 5.0f, 0};
    if (engine::VelmiranObject* node = v.sceneNode()) node->getHierarchyLocalBounds(&centre, &extent);
    float fx = v.forwardAxis.x, fz = v.forwardAxis.z;
    const float n = std::hypot(fx, fz);
    fx /= n;
    fz /= n;
    // The side axis is (fz, -fx).
    return {v.worldPosition.x + fz * centre.x + fx * centre.z,
            v.worldPosition.z - fx * centre.x + fz * centre.z,
            fx,
            fz,
            extent.z,
            extent.x};
}

// Two footprints overlap unless one of their four axes separates them.
bool overlap(const Footprint& a, const Footprint& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const auto reach = [](const Footprint& f, float ax, float az) {
        return f.halfLength * std::fabs(f.fx * ax + f.fz * az) +
               f.halfWidth * std::fabs(f.fz * ax - f.fx * az);
    };
    for (const Footprint* f : {&a, &b})
        for (const auto& [ax, az] : {std::pair{f->fx, f->fz}, std::pair{f->fz, -f->fx}})
            if (std::fabs(dx * ax + dz * az) >= reach(a, ax, az) + reach(b, ax, az)) return false;
    return true;
}

// Six of each car on each track: every body stands clear of the others, within the path's
// edges, its centre inside a span of the path, located by the race and behind the line.
TEST_F(WorldRace, EveryCarsGridStandsOnThePathWithEachBodyClearOfTheOthers) {
    QvWorld::vehicleMaker = previousMaker;
    for (const char* track : {"Valley", "Arena"})
        for (const QvVehicleKind& kind : QvVehicleKinds) {
            if (kind.flies) continue;
            SCOPED_TRACE(std::string(track) + " " + kind.name);
            RaceSetup setup;
            setup.track = track;
            setup.vehicle = kind.name;
            setup.opponents = 5;
            setup.computerDrivesPlayer = true;
            ASSERT_TRUE(load(setup));
            run(0.1f);
            ASSERT_EQ(world->activity()->state, QvActivity::StateCountdown);
            engine::TrackType& path = *race().mainTrack;
            const engine::TrackGateClass& line = *path.finishGate;
            Vec3 lineAlong{0, 0, 1, 0};
            engine::trackNodeDirection(line.trackPosition.node, &lineAlong);
            std::vector<Footprint> bodies;
            for (std::size_t i = 0; i < world->vehicles().size(); ++i) {
                const QvVehicle& v = *world->vehicles()[i];
                const Footprint f = footprintOf(v);
                SCOPED_TRACE(i);
                engine::TrackPosition at;
                path.findNearest(v.worldPosition, &at, nullptr, 1, 0xFFFFFFFFu);
                ASSERT_TRUE(at.node && at.node->next);
                EXPECT_TRUE(path.isInsideSpan(v.worldPosition, at.node)) << "outside every span";
                // Located as the race's steps locate it.
                engine::TrackPosition located;
                float offset = 0;
                EXPECT_NE(path.locate(v.worldPosition, v.racer()->lastGoodTrackPosition, path.finishWindow,
                                      path.jumpLimit, &located, &offset),
                          0)
                    << "not located by the race";
                // Within the edges: the body's reach across the path from its centre line.
                Vec3 along{0, 0, 1, 0};
                engine::trackNodeDirection(at.node, &along);
                const float half =
                    std::hypot(at.node->edgeB.x - at.node->edgeA.x, at.node->edgeB.z - at.node->edgeA.z) / 2;
                const float aside = (f.x - at.node->centre.x) * along.z - (f.z - at.node->centre.z) * along.x;
                const float reach = f.halfLength * std::fabs(f.fx * along.z - f.fz * along.x) +
                                    f.halfWidth * std::fabs(f.fz * along.z + f.fx * along.x);
                EXPECT_LE(std::fabs(aside) + reach, half) << "over the path's edge";
                const float behind =
                    (line.position.x - f.x) * lineAlong.x + (line.position.z - f.z) * lineAlong.z;
                EXPECT_GT(behind, f.halfLength) << "over the line";
                for (std::size_t j = 0; j < bodies.size(); ++j)
                    EXPECT_FALSE(overlap(f, bodies[j])) << "in the body of " << j;
                bodies.push_back(f);
            }
            world->detach();
            world->release();
            world = nullptr;
        }
}

TEST_F(WorldRace, ComputerDriversRaceEveryoneHomeAndTheNextRaceStarts) {
    RaceSetup setup;
    setup.track = "Arena";
    setup.laps = 1;
    setup.computerDrivesPlayer = true;
    setup.restartDelay = 2.0f;
    ASSERT_TRUE(load(setup));
    EXPECT_EQ(world->player()->getEffectivePlayerType(), QvPlayer::ComputerDriver);
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }, 240.0f)) << "the race never ended";
    EXPECT_EQ(world->racesFinished(), 1);
    int finished = 0, place = 0;
    for (const RacerRecord* r = race().firstRacer(); r; r = r->next) {
        EXPECT_EQ(r->position, ++place);
        if (r->has(RacerRecord::FlagFinished)) ++finished;
        EXPECT_GT(r->raceTime, 10.0f);
    }
    EXPECT_EQ(finished, 6);
    // A line for each racer, with its place, name and times.
    const std::string& table = results.front();
    EXPECT_NE(table.find("Race 1 on Arena, 1 laps"), std::string::npos) << table;
    int lines = 0;
    for (std::size_t at = 0; (at = table.find('\n', at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 8) << table;
    EXPECT_NE(table.find("You"), std::string::npos);
    EXPECT_NE(table.find("Rowan Hale"), std::string::npos);
    // After the delay the grid forms again and the countdown runs.
    ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateCountdown; }, 10.0f));
    for (const RacerRecord* r = race().firstRacer(); r; r = r->next)
        EXPECT_FALSE(r->has(RacerRecord::FlagFinished));
    EXPECT_NE(world->statusText().find("get ready"), std::string::npos);
}

TEST_F(WorldRace, TheSameSeedRunsTheSameRace) {
    const auto raceTimes = [&] {
        platform::seedRandom(42);
        RaceSetup setup;
        setup.track = "Arena";
        setup.laps = 1;
        setup.opponents = 2;
        setup.computerDrivesPlayer = true;
        EXPECT_TRUE(load(setup));
        EXPECT_TRUE(runUntil([&] { return !results.empty(); }, 240.0f));
        std::string out = results.back();
        world->detach();
        world->release();
        world = nullptr;
        return out;
    };
    const std::string first = raceTimes();
    EXPECT_EQ(raceTimes(), first);
}

// The opponents race the vehicles the setup names them, in grid order, on both tracks, with the
// player at the place the setup gives it; one
// named by no vehicle, an aircraft, or one beyond the names takes the player's; with a player
// in an aircraft every one flies the player's, whatever the names.
TEST_F(WorldRace, EachOpponentRacesTheVehicleTheSetupNamesItOrThePlayers) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        RaceSetup setup;
        setup.track = track;
        setup.opponents = 5;
        setup.opponentVehicles = {"baja", "MonsterTruck", "biplane", "no such", ""};
        ASSERT_TRUE(load(setup));
        std::vector<int> types;
        for (const QvVehicle* v : world->vehicles())
            types.push_back(v->vehicleType);
        EXPECT_EQ(types, (std::vector<int>{VehicleBuggy, VehicleBaja, VehicleMonsterTruck, VehicleBuggy,
                                           VehicleBuggy, VehicleBuggy}));
        run(0.5f);
        EXPECT_EQ(world->activity()->state, QvActivity::StateCountdown);
        releaseWorld();
        // The player's place on the grid, as an event drew it: in front, or within the grid.
        for (const int place : {0, 2, 9}) {
            setup.playerGridSlot = place;
            ASSERT_TRUE(load(setup));
            EXPECT_EQ(world->player()->slot, std::min(place, 5)) << place;
            EXPECT_EQ(world->player()->getEffectivePlayerType(), QvPlayer::LocalHuman);
            EXPECT_EQ(world->vehicles().size(), 6u);
            releaseWorld();
        }
        setup.playerGridSlot = -1;
        setup.vehicle = "helicopter";
        ASSERT_TRUE(load(setup));
        for (const QvVehicle* v : world->vehicles())
            EXPECT_EQ(v->vehicleType, VehicleHelicopter) << "the aircraft fly with the player";
        releaseWorld();
    }
}

// Five computer-driven buggies of the content race three laps of each built-in track: every
// one does its laps itself (not finished by the race's time-out after the winner) at a
// plausible pace and is stuck at most once a lap, and a race run again from the same seed
// ends with the same times to the last bit.
TEST_F(WorldRace, FiveContentBuggiesRaceHomeAndTheSameSeedRunsTheSameRace) {
    QvWorld::vehicleMaker = previousMaker;
    struct Case {
        const char* track;
        float fastestLap, slowestLap; // seconds
        int runs;
    };
    for (const Case& c : {Case{"Valley", 50.0f, 240.0f, 2}, Case{"Arena", 20.0f, 120.0f, 2}}) {
        SCOPED_TRACE(c.track);
        std::vector<float> firstTimes;
        for (int run = 0; run < c.runs; ++run) {
            platform::seedRandom(11);
            RaceSetup setup;
            setup.track = c.track;
            setup.laps = 3;
            setup.opponents = 4;
            setup.computerDrivesPlayer = true;
            ASSERT_TRUE(load(setup));
            ASSERT_EQ(world->vehicles().size(), 5u);
            std::vector<std::int32_t> stuck;
            for (const QvVehicle* v : world->vehicles())
                stuck.push_back(v->stuckResetCount);
            ASSERT_TRUE(runUntil([&] { return !results.empty(); }, 900.0f)) << "the race never ended";
            std::vector<float> times;
            for (std::size_t i = 0; i < world->vehicles().size(); ++i) {
                const QvVehicle* v = world->vehicles()[i];
                const RacerRecord* r = v->racer();
                ASSERT_NE(r, nullptr);
                SCOPED_TRACE(world->racerName(v));
                EXPECT_EQ(r->laps, 3) << results.back();
                EXPECT_GE(r->raceTime, 3 * c.fastestLap);
                EXPECT_LE(r->raceTime, 3 * c.slowestLap);
                EXPECT_LE(v->stuckResetCount - stuck[i], 3) << "stuck more than once a lap";
                times.push_back(r->raceTime);
            }
            if (run == 0)
                firstTimes = times;
            else
                EXPECT_EQ(times, firstTimes) << results.back();
            world->detach();
            world->release();
            world = nullptr;
            results.clear();
        }
    }
}

// Every car's driver carries the content's ragdoll, a part on each joint of the figure; on
// both tracks a driver thrown off at the start comes to rest, none of it under the ground.
TEST_F(WorldRace, TheDriversAreTheContentsRagdollsAndAThrownOneComesToRest) {
    QvWorld::vehicleMaker = previousMaker;
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        RaceSetup setup;
        setup.track = track;
        setup.opponents = 2;
        setup.computerDrivesPlayer = true;
        ASSERT_TRUE(load(setup));
        std::vector<engine::MotocrossRider*> drivers;
        for (QvVehicle* v : world->vehicles()) {
            auto* car = dynamic_cast<QvVehicleCar*>(v);
            ASSERT_NE(car, nullptr);
            engine::MotocrossRider* driver = car->seatedRider();
            ASSERT_NE(driver, nullptr);
            ASSERT_EQ(driver->partCount(), 15);
            for (int i = 0; i < driver->partCount(); ++i)
                EXPECT_NE(driver->part(i).node, nullptr) << driver->part(i).name;
            drivers.push_back(driver);
        }
        run(0.5f);
        engine::MotocrossRider& thrown = *drivers.front();
        thrown.startWreck(engine::RiderWreckState::KindUntold);
        run(4.0f);
        EXPECT_FALSE(thrown.seated());
        engine::Terrain* ground = world->track()->scene()->terrain;
        for (int i = 0; i < thrown.partCount(); ++i) {
            const engine::PhysicsRigidBodyParticle& p = *thrown.part(i).particle;
            SCOPED_TRACE(thrown.part(i).name);
            EXPECT_LT(engine::length3(p.velocity), 3.0f) << "at rest";
            Vec3 under = p.position;
            ground->getHeight(under, nullptr, 0, nullptr);
            EXPECT_GT(p.position.y, under.y) << "above the ground";
        }
        EXPECT_TRUE(drivers[1]->seated()) << "the others sit on";
        world->detach();
        world->release();
        world = nullptr;
    }
}

TEST_F(WorldRace, ACarOffTheTrackIsPutBackOnItByTheRace) {
    RaceSetup setup;
    setup.track = "Valley";
    setup.opponents = 1;
    setup.computerDrivesPlayer = true;
    ASSERT_TRUE(load(setup));
    ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateRacing; }, 10.0f));
    run(6.0f);
    KinematicCar& gone = car(1);
    const Vec3 before = gone.worldPosition;
    // Carried 300 ft off to the side, where no track is, and left there.
    const Vec3 side{gone.forwardAxis.z, 0, -gone.forwardAxis.x, 0};
    gone.worldPosition = Vec3{before.x + side.x * 300.0f, before.y, before.z + side.z * 300.0f, 1};
    gone.speed = 0.0f;
    gone.ai().driver->deactivate();
    const int placedBefore = gone.placed;
    ASSERT_TRUE(runUntil([&] { return gone.placed > placedBefore; }, 8.0f)) << "never put back";
    engine::TrackPosition at;
    float offset = 0;
    race().mainTrack->findNearest(gone.worldPosition, &at, &offset, 1, 0xFFFFFFFFu);
    EXPECT_LT(std::fabs(offset), 20.0f) << "back on the track";
    const float dx = gone.worldPosition.x - before.x, dz = gone.worldPosition.z - before.z;
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 200.0f) << "near where it left";
}

TEST_F(WorldRace, ACarThatMakesNoHeadwayIsPutBackOnTheRacingLine) {
    RaceSetup setup;
    setup.track = "Valley";
    setup.opponents = 1;
    setup.computerDrivesPlayer = true;
    ASSERT_TRUE(load(setup));
    ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateRacing; }, 10.0f));
    run(6.0f);
    KinematicCar& held = car(1);
    // On the track's edge, turned across it, going nowhere: its driver gone, its brakes on.
    held.ai().driver->deactivate();
    const Vec3 side{held.forwardAxis.z, 0, -held.forwardAxis.x, 0};
    held.worldPosition.x += side.x * 14.0f;
    held.worldPosition.z += side.z * 14.0f;
    held.heading += 1.5f;
    held.speed = held.throttleInput = 0.0f;
    held.brakeInput = 1.0f;
    const int placedBefore = held.placed;
    run(QvWorld::StuckSeconds - 1.0f);
    EXPECT_EQ(held.placed, placedBefore) << "not stuck yet";
    ASSERT_TRUE(runUntil([&] { return held.placed > placedBefore; }, 3.0f)) << "never put back";
    engine::TrackPosition at;
    float offset = 0;
    race().mainTrack->findNearest(held.worldPosition, &at, &offset, 1, 0xFFFFFFFFu);
    EXPECT_LT(std::fabs(offset), 3.0f) << "on the racing line";
    Vec3 along{0, 0, 1, 0};
    engine::trackNodeDirection(at.node, &along);
    EXPECT_GT(held.forwardAxis.x * along.x + held.forwardAxis.z * along.z, 0.8f)
        << "facing the way of the race";
    // Its driver takes up the race from there, not from the grid's place across the course.
    const engine::QvVehicleAIClass& driver = *held.ai().driver;
    EXPECT_EQ(driver.startOffset, 0.0f);
    EXPECT_EQ(driver.lateralOffset, 0.0f);
    EXPECT_FALSE(driver.pathPosition.isSet()) << "found again from where the car stands";
}

TEST_F(WorldRace, ACarThatPutsItselfBackLandsWhereTheRaceIsNotOnTheGrid) {
    RaceSetup setup;
    setup.track = "Valley";
    setup.opponents = 0;
    setup.computerDrivesPlayer = true;
    ASSERT_TRUE(load(setup));
    ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateRacing; }, 10.0f));
    KinematicCar& driven = car(0);
    const Vec3 grid = driven.worldPosition;
    run(20.0f);
    const Vec3 before = driven.worldPosition;
    ASSERT_GT(std::hypot(before.x - grid.x, before.z - grid.z), 500.0f) << "the car left the grid";
    // A wreck's end, or its driver finding it stuck: the vehicle goes to its start.
    driven.respawn();
    EXPECT_LT(std::hypot(driven.worldPosition.x - before.x, driven.worldPosition.z - before.z), 100.0f);
    EXPECT_GT(std::hypot(driven.worldPosition.x - grid.x, driven.worldPosition.z - grid.z), 400.0f);
}

// The stadium's whoops are a stretch longer than the race's window where no racer is put
// back: a car put back there lands past them, and the race takes it up from that place, by
// the race's put-back and by the car's own alike.
TEST_F(WorldRace, ARacerPutBackPastTheWhoopsGoesOnFromThere) {
    for (const bool byTheRace : {false, true}) {
        SCOPED_TRACE(byTheRace ? "put back by the race" : "put back by itself");
        RaceSetup setup;
        setup.track = "Arena";
        setup.opponents = 0;
        setup.computerDrivesPlayer = true;
        ASSERT_TRUE(load(setup));
        ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateRacing; }, 10.0f));
        KinematicCar& driven = car(0);
        RacerRecord& r = *driven.racer();
        const auto inWhoops = [&] {
            const engine::TrackNode* n = r.lastGoodTrackPosition.node;
            return n && (n->flags & engine::TrackNode::FlagNoResetZone);
        };
        ASSERT_TRUE(runUntil(inWhoops, 120.0f)) << "never reached the whoops";
        run(0.2f); // the target, and with it the car's start, moves on past them
        const float before = r.progress;
        if (byTheRace) {
            // Its driver gone and its brakes on: the world finds it stuck and puts it back.
            driven.ai().driver->deactivate();
            driven.speed = driven.throttleInput = 0.0f;
            driven.brakeInput = 1.0f;
            const int placed = driven.placed;
            ASSERT_TRUE(runUntil([&] { return driven.placed > placed; }, QvWorld::StuckSeconds + 2.0f));
            driven.ai().driver->activate();
            driven.brakeInput = 0.0f;
        } else {
            driven.respawn();
            root.tick(Step);
        }
        const float landed = r.progress;
        EXPECT_GT(landed, before + 50.0f) << "past the whoops";
        run(10.0f);
        EXPECT_GT(r.progress, landed + 100.0f) << "its progress goes on";
        world->detach();
        world->release();
        world = nullptr;
    }
}

// A race nobody finishes ends all the same by its own time-out, the lap race after its laps'
// allowance and a free ride of a counted run after its span; each prints its results.
TEST_F(WorldRace, ARaceNobodyFinishesEndsByItsOwnTimeOut) {
    struct Case {
        const char* vehicle;
        float limit;
    };
    for (const Case& c : {Case{"buggy", 20.0f}, Case{"helicopter", 15.0f}}) {
        SCOPED_TRACE(c.vehicle);
        RaceSetup setup;
        setup.track = "Valley";
        setup.vehicle = c.vehicle;
        setup.laps = 2;
        setup.opponents = 1;
        setup.races = 1;
        setup.computerDrivesPlayer = true;
        setup.lapTimeLimit = c.limit / 2.0f;
        setup.rideTimeLimit = c.limit;
        ASSERT_TRUE(load(setup));
        ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateRacing; }, 10.0f));
        const float start = race().raceTime;
        runUntil([&] { return !results.empty(); }, c.limit + 5.0f);
        ASSERT_FALSE(results.empty()) << "the race never ended";
        EXPECT_GE(race().raceTime - start, c.limit - 1.0f) << "not before its time";
        EXPECT_TRUE(world->finished());
        for (const RacerRecord* r = race().firstRacer(); r; r = r->next)
            EXPECT_TRUE(r->has(RacerRecord::FlagFinished));
        world->detach();
        world->release();
        world = nullptr;
        results.clear();
    }
}

TEST_F(WorldRace, AnAircraftTakesTheTrackForAFreeRide) {
    RaceSetup setup;
    setup.track = "Valley";
    setup.vehicle = "Helicopter";
    ASSERT_TRUE(load(setup));
    EXPECT_EQ(world->vehicles().size(), 1u) << "nobody else in a free ride";
    EXPECT_EQ(race().raceMode, RaceStatusClass::ModeFreeRoam);
    EXPECT_EQ(world->activity()->getActivityType(), ActivityFreeRide);
    run(1.0f);
    EXPECT_EQ(world->activity()->state, QvActivity::StateRacing) << "no countdown";
    EXPECT_NE(world->statusText().find("free ride"), std::string::npos);
}

// The load's steps in their order, each timed; a load that fails ends at its step.
TEST_F(WorldRace, ThePlayerListHoldsTheRacersEachInTheRace) {
    RaceSetup setup;
    setup.opponents = 2;
    ASSERT_TRUE(load(setup));
    QvPlayerManager* manager = world->playerManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(QvPlayerManager::current(), manager);
    EXPECT_EQ(manager->players().size(), world->players().size());
    EXPECT_TRUE(manager->allLocalPlayersIn(world->activity()->info));
    EXPECT_FALSE(manager->allLocalPlayersIn(nullptr));
    for (const QvPlayer* p : world->players())
        EXPECT_EQ(p->activity(), world->activity());
    run(1.0f);
    world->detach();
    world->release();
    world = nullptr;
    EXPECT_EQ(QvPlayerManager::current(), nullptr);
}

TEST_F(WorldRace, TheLoadTimesEachStepInItsOrder) {
    ASSERT_TRUE(load(RaceSetup{}));
    std::vector<std::string> names;
    for (const QvWorld::LoadStep& s : world->loadSteps()) {
        names.push_back(s.name);
        EXPECT_GE(s.seconds, 0.0) << s.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"managers", "material table", "track", "track materials",
                                               "shadows", "activity", "vehicles", "vehicle materials",
                                               "rider motions", "riders", "rider materials", "name numbers",
                                               "cameras", "sounds", "shaders"}));
    world->detach();
    world->release();
    RaceSetup nowhere;
    nowhere.track = "Nowhere";
    std::string error;
    EXPECT_FALSE(load(nowhere, &error));
    ASSERT_EQ(world->loadSteps().size(), 2u);
    EXPECT_STREQ(world->loadSteps()[1].name, "material table");
    EXPECT_LT(world->loadSteps()[1].seconds, 0.0);
}

// Each step's bundle damaged in turn, in a file system where the damaged copy comes before the
// data folder's: the load stops in that step with a message naming the bundle, the world goes
// cleanly, and the bundles of the steps done are no longer mounted. Then the whole data loads.
TEST_F(WorldRace, ADamagedBundleStopsItsStepAndNamesIt) {
    const auto realBytes = [](const std::string& name) {
        std::vector<std::uint8_t> bytes;
        if (engine::PakFile* f = engine::openDataFile(name)) {
            bytes.resize(engine::sizeDataFile(f));
            bytes.resize(engine::readDataFile(bytes.data(), bytes.size(), f));
            engine::closeDataFile(f);
        }
        return bytes;
    };
    const struct {
        const char* bundle;
        const char* step;
        const char* file; // one of the bundle's files, read and closed in its step
    } steps[] = {
        {"Env\\Valley\\Valley_mst.res", "material table", "MST\\Env\\Valley.mst"},
        {"Env\\Valley\\Valley.res", "track", "Env\\Valley\\Valley.toy"},
        {"Env\\Valley\\Valley_mat.res", "track materials", "Env\\Valley\\TerrainLOD.dxm"},
        {"Shadows.res", "shadows", "Tex\\shadowCaster1.dxm"},
        {"Veh\\Vehicle_mat.res", "vehicle materials", "Tex\\veh_frame.dxm"},
        {"Veh\\Vehicle_tex.res", "vehicle materials", "Tex\\veh_frame.dxt"},
        {"Rider\\RiderPool.res", "riders", "mrider.phy"},
        {"Rider\\Rider_mat.res", "rider materials", "Tex\\veh_suit.dxm"},
        {"Rider\\Rider_tex.res", "rider materials", "Tex\\veh_suit.dxt"},
        {"Rider\\NameNumberFonts.res", "name numbers", "Font\\RiderName.cel"},
        {"Rider\\NameNumberMat.res", "name numbers", "Rider\\Tex\\NN07.dxm"},
        {"Cam\\CameraPresets.res", "cameras", "Cam\\FC_Default.ini"},
    };
    for (const auto& c : steps) {
        const std::vector<std::uint8_t> real = realBytes(c.bundle);
        ASSERT_GT(real.size(), 64u) << c.bundle;
        const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> damages = {
            {"not a bundle", std::vector<std::uint8_t>(real.size(), 0x5a)},
            {"its header cut short", std::vector<std::uint8_t>(real.begin(), real.begin() + 12)},
        };
        for (const auto& [damage, bytes] : damages) {
            SCOPED_TRACE(std::string(c.bundle) + ": " + damage);
            engine::test::FileSystemFixture damaged;
            engine::PakWriter pak;
            pak.add(std::string("data\\") + c.bundle, bytes);
            damaged.addPak(pak, "damaged.pak");
            for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
                ASSERT_GE(damaged.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0);
            world = new QvWorld();
            world->cameraWithoutPicture = true;
            std::string error;
            EXPECT_FALSE(world->load(RaceSetup{}, &root, nullptr, nullptr, nullptr, error));
            EXPECT_NE(error.find(c.bundle), std::string::npos) << error;
            ASSERT_FALSE(world->loadSteps().empty());
            EXPECT_STREQ(world->loadSteps().back().name, c.step);
            EXPECT_LT(world->loadSteps().back().seconds, 0.0);
            for (const auto& other : steps)
                EXPECT_EQ(engine::DataAccess::current()->exists(other.file), 0)
                    << other.bundle << " stays mounted";
            world->detach();
            world->release();
            world = nullptr;
        }
    }
    world = new QvWorld();
    world->cameraWithoutPicture = true;
    std::string error;
    EXPECT_TRUE(world->load(RaceSetup{}, &root, nullptr, nullptr, nullptr, error)) << error;
    for (const auto& c : steps)
        EXPECT_EQ(engine::DataAccess::current()->exists(c.file), 0) << c.bundle << " stays mounted";
}

TEST_F(WorldRace, SetupsThatCannotBeRacedSayWhy) {
    const struct {
        const char* track;
        const char* vehicle;
        const char* error;
    } cases[] = {
        {"Valley", "tank", "There is no vehicle \"tank\""},
        {"Nowhere", "buggy", "There is no track Nowhere"},
        {"../Valley", "buggy", "is not a track name"},
    };
    for (const auto& c : cases) {
        RaceSetup setup;
        setup.track = c.track;
        setup.vehicle = c.vehicle;
        std::string error;
        EXPECT_FALSE(load(setup, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        world->detach();
        world->release();
        world = nullptr;
    }
    QvWorld::vehicleMaker = nullptr;
    std::string error;
    EXPECT_FALSE(load(RaceSetup{}, &error));
    EXPECT_EQ(error, "The game has no vehicles to race with.");
}

TEST_F(WorldRace, TheLoadedRaceDropsWhatWasPressedAndGivesTheLocalPlayerTheProfilesPreset) {
    // Action 14 accelerates; button 9 is no preset's choice for it.
    constexpr int Accelerate = 14, Unbound = 9;
    struct Case {
        const char* name;
        int preset;
        bool computerDrives;
        int accelerate;
    } cases[] = {
        {"preset 3", 3, false, 4},
        {"preset 4", 4, false, 7},
        {"no preset", -1, false, Unbound},
        {"no local player", 3, true, Unbound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::ControlInterface controls;
        ASSERT_EQ(controls.init(), 1);
        controls.actionMap()->setBinding(Accelerate, Unbound, 0, engine::InputKindController, -1);
        controls.queueEvent(3, engine::InputKindController, 0, 1, 0);
        ASSERT_EQ(controls.eventCount(), 1);
        RaceSetup setup;
        setup.opponents = 1;
        setup.controllerPreset = c.preset;
        setup.computerDrivesPlayer = c.computerDrives;
        world = new QvWorld();
        world->controls = &controls;
        std::string error;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
        EXPECT_EQ(controls.eventCount(), 0) << "a press during the load reaches the race";
        EXPECT_EQ(controls.actionMap()->getButtonBinding(Accelerate, 0), c.accelerate);
        EXPECT_EQ(controls.actionMap()->getButtonBinding(Accelerate, 1), -1) << "only the local player's pad";
        world->detach();
        world->release();
        world = nullptr;
    }
}

} // namespace
} // namespace game
