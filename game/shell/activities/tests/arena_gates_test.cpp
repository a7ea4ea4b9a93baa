// The stadium's lap race from its drop gate, on the built-in content: every racer waits at
// the gate's slots behind it, the gate and its collision fall onto the track at the start
// and hold nobody after, the start arch is the end gate the finish line runs through, and the
// other activities run without the gate.
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/collision_object_model.h"
#include "engine/world/searchable_object.h"
#include "game/shell/activities/qv_activity_props.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

constexpr float Step = 1.0f / 30.0f;

class ArenaGates : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        engine::randomInt(0, 0);
        platform::seedRandom(7);
        for (const char* archive : {"Common.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
    }
    void TearDown() override { unload(); }
    void unload() {
        if (world) {
            world->detach();
            world->release();
            world = nullptr;
        }
    }
    void load(const char* vehicle, const char* activity = "LapRace", bool computerDrivesPlayer = true) {
        RaceSetup setup;
        setup.activity = activity;
        setup.track = "Arena";
        setup.vehicle = vehicle;
        setup.opponents = 5;
        setup.computerDrivesPlayer = computerDrivesPlayer;
        world = new QvWorld();
        std::string why;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, why)) << why;
        race = dynamic_cast<QvActivityRace*>(world->activity());
        gate = nullptr;
        for (engine::CollisionObjectModel* c : world->track()->scene()->collisionModels())
            if (c->collisionName.find("drop_gate") != std::string::npos) gate = c->collision;
        ASSERT_NE(gate, nullptr) << "the drop gate's collision";
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += Step)
            root.tick(Step);
    }
    // How far the point is on the grid's side of the gate (the gate faces the grid).
    float behindGate(const Vec3& p) const {
        const engine::TrackGateClass& g = *race->race().mainTrack->startGate;
        return (p.x - g.position.x) * g.normal.x + (p.z - g.position.z) * g.normal.z;
    }
    void gateBox(Vec3* centre, Vec3* half) const { gate->getBounds(centre, half); }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    QvWorld* world = nullptr;
    QvActivityRace* race = nullptr;
    engine::CollisionObject* gate = nullptr;
};

TEST_F(ArenaGates, EveryCarWaitsBehindTheClosedGateWhichFallsFlatOntoTheTrackAndHoldsNobody) {
    for (const QvVehicleKind& kind : QvVehicleKinds) {
        if (kind.flies) continue;
        SCOPED_TRACE(kind.name);
        load(kind.name);
        ASSERT_NE(race, nullptr);
        run(0.1f);
        ASSERT_EQ(race->state, QvActivity::StateCountdown);
        ASSERT_NE(race->dropGateRotator, nullptr);
        ASSERT_NE(race->startGate, nullptr);
        ASSERT_NE(race->endGateGate, nullptr) << "the arch";
        EXPECT_FLOAT_EQ(race->race().startDelay, QvActivityRace::DropGateCountdownSeconds);
        Vec3 centre, half;
        gateBox(&centre, &half);
        const float floor = centre.y - half.y;
        EXPECT_NEAR(half.y, 1.5f, 0.2f) << "standing";
        EXPECT_GT(half.x + half.z, 26.0f) << "across the track";
        std::vector<Vec3> slots;
        for (const QvVehicle* v : world->vehicles()) {
            EXPECT_GT(behindGate(v->worldPosition), 4.0f) << "behind the gate";
            slots.push_back(v->worldPosition);
        }
        // The closed gate holds them: they race from the countdown on, free of the brake, and
        // the computer drivers wait at their slots for the gate to drop.
        run(1.5f);
        ASSERT_EQ(race->state, QvActivity::StateCountdown);
        for (std::size_t i = 0; i < world->vehicles().size(); ++i) {
            const QvVehicle& v = *world->vehicles()[i];
            EXPECT_TRUE(v.racer()->has(engine::RacerRecord::FlagRacing)) << i;
            EXPECT_EQ(v.brakeHold, 0) << i;
            EXPECT_EQ(v.startLineMode, 1) << i;
            const float dx = v.worldPosition.x - slots[i].x, dz = v.worldPosition.z - slots[i].z;
            EXPECT_LT(dx * dx + dz * dz, 0.5f * 0.5f) << i << ": waits at its slot";
        }
        // The finish line runs through the arch, just past the gate.
        const engine::TrackGateClass& line = *race->race().mainTrack->finishGate;
        EXPECT_NEAR(-behindGate(line.position), 4.0f, 1.0f);

        ASSERT_TRUE([&] {
            for (float t = 0; t < 5.0f; t += Step) {
                if (race->state == QvActivity::StateRacing && !race->dropGateRotator->isActive()) return true;
                root.tick(Step);
            }
            return false;
        }()) << "the gate fell";
        EXPECT_FLOAT_EQ(race->dropGateRotator->turned, race->dropGateRotator->angle);
        for (const QvVehicle* v : world->vehicles())
            EXPECT_EQ(v->startLineMode, 0) << "off at the start";
        gateBox(&centre, &half);
        EXPECT_LT(centre.y + half.y, floor + 0.7f) << "flat on the floor";
        EXPECT_LT(behindGate(centre), 0.0f) << "away from the grid";
        // Soon every racer is through, the slow carts too.
        const auto allThrough = [&] {
            for (const QvVehicle* v : world->vehicles())
                if (behindGate(v->worldPosition) > -5.0f) return false;
            return true;
        };
        for (float t = 0; t < 10.0f && !allThrough(); t += Step)
            root.tick(Step);
        for (std::size_t i = 0; i < world->vehicles().size(); ++i)
            EXPECT_LT(behindGate(world->vehicles()[i]->worldPosition), -5.0f) << i << ": held at the gate";
        unload();
    }
}

// The gate is the lap race's own: a free ride or a ghost race on the same floor neither shows
// it nor meets its collision.
TEST_F(ArenaGates, OtherActivitiesRunWithoutTheGate) {
    for (const char* activity : {"FreeRide", "GhostRace"}) {
        SCOPED_TRACE(activity);
        load("buggy", activity);
        run(0.1f);
        EXPECT_EQ(race ? race->dropGateRotator : nullptr, nullptr);
        EXPECT_NE(gate->searchFlags & engine::SearchFlagHidden, 0) << "its collision left the world";
        unload();
    }
}

// The player's own car waits on its brakes at its slot while its throttle is shut: released
// for the countdown, it creeps into nobody.
TEST_F(ArenaGates, ThePlayersCarStandsAtItsSlotUntilItsThrottleOpens) {
    for (const QvVehicleKind& kind : QvVehicleKinds) {
        if (kind.flies) continue;
        SCOPED_TRACE(kind.name);
        load(kind.name, "LapRace", false);
        run(0.2f);
        ASSERT_EQ(race->state, QvActivity::StateCountdown);
        const QvVehicle& player = *world->playerVehicle();
        const Vec3 slot = player.worldPosition;
        run(2.0f);
        ASSERT_EQ(race->state, QvActivity::StateCountdown);
        EXPECT_EQ(player.brakeHold, 0) << "released";
        const float dx = player.worldPosition.x - slot.x, dz = player.worldPosition.z - slot.z;
        EXPECT_LT(dx * dx + dz * dz, 0.5f * 0.5f) << "crept from its slot";
        unload();
    }
}

// A racer who gets through the closed gate during the countdown is thrown back (its push is
// the activity's own test) and waits out a penalty; the others are left alone.
TEST_F(ArenaGates, ARacerThroughTheClosedGateIsThrownBack) {
    load("buggy");
    run(1.0f);
    ASSERT_EQ(race->state, QvActivity::StateCountdown);
    QvVehicle& early = *world->vehicles()[0];
    const engine::TrackGateClass& g = *race->race().mainTrack->startGate;
    const Vec3 away{-g.normal.x, 0, -g.normal.z, 0};
    // Just past the plate, rolling on away from the grid.
    const Vec3 at{g.position.x + 3.5f * away.x, g.position.y, g.position.z + 3.5f * away.z, 1};
    early.raceStatus().placeAt(at, away, 0);
    ASSERT_NE(early.body(), nullptr);
    early.body()->velocity = Vec3{30.0f * away.x, 0, 30.0f * away.z, 0};
    bool thrown = false;
    for (int i = 0; i < 10 && !thrown; ++i) {
        root.tick(Step);
        thrown = early.racer()->timer > 0.0f;
    }
    ASSERT_TRUE(thrown) << "no early start seen";
    EXPECT_LE(early.racer()->timer, 1.6f);
    for (std::size_t i = 1; i < world->vehicles().size(); ++i)
        EXPECT_EQ(world->vehicles()[i]->racer()->timer, 0.0f) << i;
}

} // namespace
} // namespace game
