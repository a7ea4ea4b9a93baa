// The race players in and out of their vehicles and activities, the player list's questions
// and its ghosts, and the pool of packet recorders.
#include "engine/race/network_module_packet_recorder.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_free_ride.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_player_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace game {
namespace {

int countOf(const QvActivity& a, const QvPlayer* p) {
    return static_cast<int>(std::count(a.participants().begin(), a.participants().end(), p));
}

TEST(RacePlayers, TheEffectiveTypeIsTheBaseUntilTheOverrideIsOn) {
    for (std::int32_t type :
         {QvPlayer::LocalHuman, QvPlayer::ComputerDriver, QvPlayer::Ghost, QvPlayer::Remote}) {
        QvPlayer p(type);
        EXPECT_EQ(p.getEffectivePlayerType(), type);
        EXPECT_EQ(p.typeOverride, QvPlayer::ComputerDriver);
        p.typeOverridden = 1;
        EXPECT_EQ(p.getEffectivePlayerType(), QvPlayer::ComputerDriver);
        EXPECT_EQ(p.basePlayerType(), type);
    }
}

TEST(RacePlayers, AVehicleIsLeftOnceAndLeavingWithoutOneChangesNothing) {
    test::KinematicCar car;
    QvPlayer p;
    EXPECT_EQ(p.leaveVehicle(), 1);
    EXPECT_EQ(p.vehicle(), nullptr);
    p.bindVehicle(&car);
    EXPECT_EQ(car.player, &p);
    EXPECT_EQ(p.leaveVehicle(), 1);
    EXPECT_EQ(p.vehicle(), nullptr);
    EXPECT_EQ(car.player, nullptr);
    EXPECT_EQ(p.leaveVehicle(), 1);
}

TEST(RacePlayers, AnActivityTakesItsPlayerOnceAndTheStuntTableFollowsItsType) {
    const struct {
        std::int32_t type;
        bool stunt;
    } cases[] = {{ActivityFreeRide, false}, {5, true}, {6, true}, {4, false}};
    for (const auto& c : cases) {
        QvActivityInfo info;
        info.type = c.type;
        info.name = "Roam";
        QvActivityFreeRide ride, other;
        ride.setup(&info, nullptr);
        other.setup(&info, nullptr);
        test::KinematicCar car;
        QvPlayer p;
        p.slot = 3;
        p.bindVehicle(&car);
        p.enterActivity(&ride);
        p.enterActivity(&ride);
        EXPECT_EQ(countOf(ride, &p), 1) << "entered twice, added once";
        EXPECT_EQ(p.activity(), &ride);
        EXPECT_EQ(QvPlayer::inStuntActivity(3), c.stunt) << c.type;
        EXPECT_FALSE(QvPlayer::inStuntActivity(2));
        p.enterActivity(nullptr);
        EXPECT_EQ(p.activity(), &ride);
        // Moving on leaves the first one.
        p.enterActivity(&other);
        EXPECT_EQ(countOf(ride, &p), 0);
        EXPECT_EQ(countOf(other, &p), 1);
        p.leaveActivity(nullptr);
        EXPECT_EQ(p.activity(), &other);
        p.leaveActivity(&other);
        EXPECT_EQ(p.activity(), nullptr);
        EXPECT_EQ(countOf(other, &p), 0);
        EXPECT_FALSE(QvPlayer::inStuntActivity(3));
    }
    EXPECT_FALSE(QvPlayer::inStuntActivity(-1));
    EXPECT_FALSE(QvPlayer::inStuntActivity(QvPlayer::MaxSlots));
    EXPECT_FALSE(QvPlayer::inStuntActivity(INT_MIN));
}

TEST(RacePlayers, AllLocalPlayersInAsksOnlyTheLocalOnesAndAGhostRidesItsVehicle) {
    QvActivityInfo info, elsewhere;
    info.type = elsewhere.type = ActivityFreeRide;
    QvActivityFreeRide ride, otherRide;
    ride.setup(&info, nullptr);
    otherRide.setup(&elsewhere, nullptr);

    auto* manager = new QvPlayerManager();
    EXPECT_EQ(QvPlayerManager::current(), manager);
    EXPECT_TRUE(manager->allLocalPlayersIn(&info)) << "no local players";
    test::KinematicCar cars[3];
    auto* local = new QvPlayer(QvPlayer::LocalHuman);
    auto* computer = new QvPlayer(QvPlayer::ComputerDriver);
    manager->addPlayer(local, engine::EventAll);
    manager->addPlayer(computer, engine::EventAll);
    local->bindVehicle(&cars[0]);
    computer->bindVehicle(&cars[1]);
    EXPECT_FALSE(manager->allLocalPlayersIn(&info)) << "the local player is in no activity";
    local->enterActivity(&ride);
    EXPECT_TRUE(manager->allLocalPlayersIn(&info)) << "the computer's activity is not asked";
    EXPECT_FALSE(manager->allLocalPlayersIn(&elsewhere));
    EXPECT_FALSE(manager->allLocalPlayersIn(nullptr));

    EXPECT_EQ(manager->addGhostPlayer(nullptr, 2), nullptr);
    QvPlayer* ghost = manager->addGhostPlayer(&cars[2], 2);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getEffectivePlayerType(), QvPlayer::Ghost);
    EXPECT_EQ(ghost->vehicle(), &cars[2]);
    EXPECT_EQ(cars[2].player, ghost);
    EXPECT_EQ(ghost->slot, 2);
    EXPECT_EQ(manager->players().size(), 3u);
    EXPECT_TRUE(manager->allLocalPlayersIn(&info)) << "a ghost is not local";

    local->leaveActivity(&ride);
    for (QvPlayer* p : {local, computer, ghost})
        p->leaveVehicle();
    manager->release();
    EXPECT_EQ(QvPlayerManager::current(), nullptr);
}

class Sink : public engine::PacketRecorderSession {
public:
    void parsePacket(const std::uint8_t*, std::int32_t, std::int32_t) override {}
};

TEST(PacketRecorderPool, TheRecordSizeSplitsTheBudgetWithoutDividingByNoPlayers) {
    const struct {
        std::int32_t players;
        std::uint32_t size;
    } cases[] = {{1, 400000}, {2, 200000}, {4, 100000}, {0, 400000}, {-3, 400000}, {INT_MIN, 400000}};
    for (const auto& c : cases)
        EXPECT_EQ(QvPacketRecorderPool::recordSizeFor(c.players), c.size) << c.players;
}

TEST(PacketRecorderPool, RecordersCycleBetweenFreeAndInUse) {
    Sink sink;
    auto* pool = new QvPacketRecorderPool();
    EXPECT_EQ(QvPacketRecorderPool::current(), pool);
    EXPECT_EQ(pool->recordSize(), 0x40000u);
    pool->setup(&sink, 2, QvPacketRecorderPool::recordSizeFor(1));
    EXPECT_EQ(pool->freeCount(), 2u);
    engine::NetworkModulePacketRecorder* a = pool->acquire(false);
    engine::NetworkModulePacketRecorder* b = pool->acquire(false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(pool->acquire(false), nullptr) << "none free and none to be made";
    engine::NetworkModulePacketRecorder* c = pool->acquire(true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool->inUseCount(), 3u);
    pool->release(a);
    EXPECT_FALSE(a->isActive());
    pool->release(a);
    EXPECT_EQ(pool->freeCount(), 1u) << "released twice, freed once";
    EXPECT_EQ(pool->acquire(false), a);

    pool->networkPlay = true;
    EXPECT_EQ(pool->acquire(true), nullptr) << "network play records through its session";
    pool->release(nullptr);
    pool->release();
    EXPECT_EQ(QvPacketRecorderPool::current(), nullptr);
}

TEST(PacketRecorderPool, ThePoolOfAWorldWithNoLocalPlayersStillRecords) {
    Sink sink;
    auto* pool = new QvPacketRecorderPool();
    pool->setup(&sink, 0, QvPacketRecorderPool::recordSizeFor(0));
    EXPECT_EQ(pool->freeCount(), 0u);
    EXPECT_NE(pool->acquire(true), nullptr);
    pool->release();
}

} // namespace
} // namespace game
