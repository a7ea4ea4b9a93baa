// The jump gaps of a race: the valley's gap made by its trigger as the world loads the track,
// and a jump through it counted for the racer that clears it, as the gap's rules say.
#include "engine/physics/collision_object.h"
#include "engine/race/racer_record.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/tests/race_world_fixture.h"
#include "game/shell/world/qv_gap.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/qv_world_gaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace game {
namespace {

using engine::Vec3;
using test::KinematicCar;

class WorldGaps : public test::RaceWorldFixture {
protected:
    void SetUp() override {
        RaceWorldFixture::SetUp();
        if (HasFatalFailure()) return;
        // As the game does at start-up.
        registerGapTriggerAction();
    }
    bool load(const char* track, int opponents) {
        RaceSetup setup;
        setup.track = track;
        setup.opponents = opponents;
        std::string why;
        const bool ok = loadWorld(setup, why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
    // One jump of the vehicle through the gap: it leaves the ground, enters the trigger with
    // the collision object it carries, and lands that far from where it left.
    void jump(QvVehicle& v, QvGap& gap, float feet) {
        auto* part = new engine::CollisionObject(true);
        v.addChild(part, 0);
        const Vec3 from = v.worldPosition;
        v.onGround = 0;
        world->gaps()->tick(0.0f);
        gap.enter(part);
        v.worldPosition = Vec3{from.x + feet, from.y, from.z, 1};
        v.onGround = 1;
        world->gaps()->tick(0.0f);
        v.worldPosition = from;
        part->detach();
        part->release();
    }
};

TEST_F(WorldGaps, TheValleysTriggerMakesItsGapAndTheArenaHasNone) {
    ASSERT_TRUE(load("Valley", 1));
    ASSERT_NE(world->gaps(), nullptr);
    const std::vector<QvGap*> gaps = world->gaps()->gaps();
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0]->gapName, "Ramp Gap");
    EXPECT_FLOAT_EQ(gaps[0]->gapDistance, 10.0f);
    EXPECT_EQ(gaps[0]->pointValue, 2500);
    EXPECT_EQ(world->gaps()->gapPlayerCount(), 2);
    EXPECT_EQ(QvGapWorld::current, nullptr) << "only while the level loads";
    world->detach();
    world->release();
    world = nullptr;
    ASSERT_TRUE(load("Arena", 0));
    EXPECT_TRUE(world->gaps()->gaps().empty());
}

// Only a bike or an ATV of the local player counts, with a jump that carries the gap's
// distance; each cleared gap adds its points to the racer's score.
TEST_F(WorldGaps, AJumpThatClearsTheGapCountsForTheRacer) {
    ASSERT_TRUE(load("Valley", 1));
    QvGap& gap = *world->gaps()->gaps().at(0);
    QvVehicle& player = *world->vehicles().at(0);
    QvVehicle& other = *world->vehicles().at(1);
    ASSERT_NE(player.racer(), nullptr);
    struct Case {
        const char* what;
        int vehicleType;
        bool local;
        float feet;
        int cleared;
    };
    const Case cases[] = {
        {"a car passes the gap by", 4, true, 60.0f, 0},   {"an aircraft passes it by", 2, true, 60.0f, 0},
        {"a bike's short jump", 0, true, 8.0f, 0},        {"a bike's jump clear of it", 0, true, 60.0f, 1},
        {"an ATV's jump clear of it", 1, true, 12.0f, 1}, {"a computer rider's jump", 0, false, 60.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->gaps()->resetCounts();
        QvVehicle& v = c.local ? player : other;
        v.vehicleType = c.vehicleType;
        const float before = v.racer() ? v.racer()->score : 0.0f;
        jump(v, gap, c.feet);
        EXPECT_EQ(world->gaps()->cleared(&v), c.cleared);
        if (v.racer()) {
            EXPECT_FLOAT_EQ(v.racer()->score - before, float(gap.pointValue * c.cleared));
        }
        // A local rider's landing is checked and lets the gap go; a computer rider's waits on.
        EXPECT_EQ(
            std::count(gap.pendingPlayers().begin(), gap.pendingPlayers().end(), world->gaps()->gapPlayer(0)),
            0);
    }
    // A crash on landing spoils the jump; a new race counts from none.
    player.vehicleType = 0;
    player.crashState = 1;
    jump(player, gap, 60.0f);
    player.crashState = QvVehicle::CrashNone;
    EXPECT_EQ(world->gaps()->cleared(&player), 0);
    jump(player, gap, 60.0f);
    EXPECT_EQ(world->gaps()->cleared(&player), 1);
    world->restartRace();
    EXPECT_EQ(world->gaps()->cleared(&player), 0);
}

// In a score challenge every vehicle's jump counts, the score being the event's result; the
// player's vehicle counts when the computer drives it, another racer's never.
TEST_F(WorldGaps, InAScoreChallengeEveryVehicleOfThePlayerClearsTheGap) {
    RaceSetup setup;
    setup.track = "Valley";
    setup.activity = "HighScore";
    setup.opponents = 1;
    std::string why;
    ASSERT_TRUE(loadWorld(setup, why)) << why;
    QvGap& gap = *world->gaps()->gaps().at(0);
    QvVehicle& player = *world->vehicles().at(0);
    QvVehicle& other = *world->vehicles().at(1);
    const struct {
        int vehicleType, playerType;
        bool own;
        float feet;
        int cleared;
    } cases[] = {
        {4, QvVehicle::PlayerLocal, true, 60.0f, 1}, {2, QvVehicle::PlayerLocal, true, 60.0f, 1},
        {0, QvVehicle::PlayerLocal, true, 60.0f, 1}, {4, QvVehicle::PlayerComputer, true, 60.0f, 1},
        {4, QvVehicle::PlayerLocal, true, 8.0f, 0},  {4, QvVehicle::PlayerComputer, false, 60.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.vehicleType << " " << c.playerType << " " << c.own << " " << c.feet);
        world->gaps()->resetCounts();
        QvVehicle& v = c.own ? player : other;
        v.vehicleType = c.vehicleType;
        const std::int32_t base = v.basePlayerType;
        v.basePlayerType = c.playerType;
        ASSERT_NE(v.racer(), nullptr);
        // The computer driving the player's vehicle marks its racer as none of the player's.
        const std::uint32_t flags = v.racer()->flags;
        if (c.playerType == QvVehicle::PlayerComputer)
            v.racer()->flags &= ~engine::RacerRecord::FlagLocalPlayer;
        const float before = v.racer()->score;
        jump(v, gap, c.feet);
        v.basePlayerType = base;
        v.racer()->flags = flags;
        EXPECT_EQ(world->gaps()->cleared(&v), c.cleared);
        EXPECT_FLOAT_EQ(v.racer()->score - before, float(gap.pointValue * c.cleared));
    }
}

// The HUD asks whether a gap's rider or a start zone's visitor is the player's: each rider is
// its own vehicle's, and a collision object is a vehicle's when the vehicle owns it or holds it.
TEST_F(WorldGaps, EachRiderAndEachCollisionObjectBelongsToItsOwnVehicleAlone) {
    ASSERT_TRUE(load("Valley", 1));
    QvWorldGaps& gaps = *world->gaps();
    QvVehicle& player = *world->vehicles().at(0);
    QvVehicle& other = *world->vehicles().at(1);
    ASSERT_EQ(gaps.gapPlayerCount(), 2);
    EXPECT_EQ(gaps.vehicleOf(gaps.gapPlayer(0)), &player);
    EXPECT_EQ(gaps.vehicleOf(gaps.gapPlayer(1)), &other);
    int stranger = 0;
    EXPECT_EQ(gaps.vehicleOf(&stranger), nullptr);
    EXPECT_EQ(gaps.vehicleOf(nullptr), nullptr);

    auto* held = new engine::CollisionObject(true);
    player.addChild(held, 0);
    auto* owned = new engine::CollisionObject(true);
    owned->owner = &other;
    auto* loose = new engine::CollisionObject(true);
    const struct {
        const engine::CollisionObject* object;
        bool player, other;
    } cases[] = {{held, true, false}, {owned, false, true}, {loose, false, false}, {nullptr, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(QvWorldGaps::vehicleOwns(player, c.object), c.player);
        EXPECT_EQ(QvWorldGaps::vehicleOwns(other, c.object), c.other);
    }
    held->detach();
    for (engine::CollisionObject* o : {held, owned, loose})
        o->release();
}

} // namespace
} // namespace game
