// The race world's pools: which vehicle each type becomes and the files it is named by, the
// bikes' sounds bound one to a vehicle, the lists' limit, the riders sorted from the camera
// with the nearest marked, the activity sound sets handed out and back, and the pools of a
// loaded race, which gets its vehicles and drivers from them.
#include "engine/anim/motocross_rider.h"
#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "game/shell/network/qv_network.h"
#include "game/shell/world/qv_mud_animator.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_player_manager.h"
#include "game/shell/world/qv_pools.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/race_replay.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/qv_vehicle_pool.h"
#include "game/vehicles/vehicle_type.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

// A vehicle of the base: placed without a body.
QvVehicle* plainVehicle(const char* name) {
    return new QvVehicle(true, name, 4);
}

TEST(VehiclePool, EachTypeBecomesItsClassAndNamesItsFiles) {
    const struct {
        std::int32_t type;
        std::int32_t variant;
        const char* name;
        const char* physics;
        const char* collision;
        const char* model;
    } cases[] = {
        {VehicleBiplane, 1, "QVPlane", "Veh\\Biplane.phy", "Veh\\Biplane.col", "biplane"},
        {VehicleBiplane, 3, "QVPlane", "Veh\\Biplane.phy", "Veh\\Biplane.col", "warbird"},
        {VehicleBiplane, 4, "QVPlane", "Veh\\Biplane.phy", "Veh\\Biplane.col", "warbird"},
        {VehicleHelicopter, 1, "QVHeli", "Veh\\chopper.phy", "Veh\\chopper.col", "chopper"},
        {VehicleBuggy, 1, "QVBuggy", "Veh\\Buggy.phy", "Veh\\Buggy.col", "buggy"},
        {VehicleMonsterTruck, 1, "QVMonsterTruck", "Veh\\MonsterTruck.phy", "Veh\\MonsterTruck.col",
         "monstertruck"},
        {VehicleBaja, 1, "QVBaja", "Veh\\Baja.phy", "Veh\\Baja.col", "baja"},
        {VehicleGolfCart, 1, "QVGolfCart", "Veh\\GolfCart.phy", "Veh\\GolfCart.col", "golfcart"},
        {VehicleSandRail, 1, "QVSandRail", "Veh\\SandRail.phy", "Veh\\SandRail.col", "SandRail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_STREQ(QvVehiclePool::vehicleClassName(c.type), c.name);
        QvVehicle* made = QvVehiclePool::AllocVehicle(c.name);
        ASSERT_NE(made, nullptr) << "the factory knows the class by its name";
        made->release();
        QvVehiclePool::CreationRecord record;
        ASSERT_TRUE(QvVehiclePool::machineFiles(c.type, c.variant, record));
        EXPECT_EQ(record.physicsFile, c.physics);
        EXPECT_EQ(record.collisionFile, c.collision);
        EXPECT_EQ(record.modelName, c.model);
        EXPECT_EQ(record.skinName, c.model);
        EXPECT_TRUE(record.engineSoundFile.empty());
    }
    // The bikes and ATVs are named by their setup; other numbers are no vehicle at all.
    for (std::int32_t type : {0, 1, 9, -1, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(type);
        QvVehiclePool::CreationRecord record;
        EXPECT_FALSE(QvVehiclePool::machineFiles(type, 1, record));
        auto* pool = new QvVehiclePool();
        record.vehicleType = type;
        QvVehiclePool::Failure why = QvVehiclePool::Failure::None;
        EXPECT_EQ(pool->AllocVehicle(record, 1, &why), nullptr);
        EXPECT_EQ(why, QvVehiclePool::Failure::UnknownType);
        EXPECT_TRUE(pool->vehicles().empty());
        pool->release();
    }
}

TEST(VehiclePool, SupermotoTracksRenameOnlyBikesAndAtvsWithTheirPrefix) {
    const struct {
        std::int32_t type;
        const char* name;
        const char* expected;
    } cases[] = {
        {VehicleBike, "QV_S_250_250TXZUV2", "QVS_S_250_250TXZUV2"},
        {VehicleATV, "ATV_R_450", "ATVS_R_450"},
        {VehicleBike, "ATV_R_450", "ATV_R_450"},
        {VehicleATV, "QV_S_250", "QV_S_250"},
        {VehicleBuggy, "QV_S_250", "QV_S_250"},
        {VehicleBike, "QV", "QV"},
        {VehicleBike, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QvVehiclePool::supermotoName(c.type, c.name), c.expected) << c.type << " " << c.name;
    EXPECT_EQ(QvVehiclePool::animationFile("QV_S_250"), "Veh\\Anim\\QV_S_250.sub");
}

class VehiclePoolSounds : public ::testing::Test {
protected:
    void SetUp() override {
        pool = new QvVehiclePool();
        pool->maker = &plainVehicle;
    }
    void TearDown() override { pool->release(); }
    // A listed vehicle of the type, class and id.
    QvVehicle* vehicle(std::int32_t type, std::int32_t cls, std::int32_t id) {
        QvVehiclePool::CreationRecord record;
        record.vehicleType = VehicleBuggy;
        pool->AllocVehicle(record, 0);
        QvVehicle* v = pool->vehicles().back();
        v->vehicleType = type;
        v->vehicleClass = cls;
        v->networkId = id;
        return v;
    }
    VehicleSound* sound(std::int32_t type, std::int32_t cls) {
        QvVehiclePool::CreationRecord record;
        record.vehicleType = type;
        record.bikeClass = cls;
        return pool->createSound(record);
    }
    QvVehiclePool* pool = nullptr;
};

TEST_F(VehiclePoolSounds, BikesOfOneTypeAndClassEachTakeASoundOfTheirOwn) {
    QvVehicle* first = vehicle(VehicleBike, 2, 10);
    QvVehicle* second = vehicle(VehicleBike, 2, 11);
    QvVehicle* third = vehicle(VehicleBike, 2, 12);
    QvVehicle* atv = vehicle(VehicleATV, 2, 13);
    VehicleSound* a = sound(VehicleBike, 2);
    VehicleSound* b = sound(VehicleBike, 2);
    VehicleSound* other = sound(VehicleBike, 0);
    EXPECT_FALSE(a->isActive()) << "free sounds are silent";

    EXPECT_EQ(pool->findById(10), first);
    EXPECT_EQ(a->boundVehicle, 10);
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(a->inScape == false) << "no scape given";
    EXPECT_EQ(pool->findById(11), second);
    EXPECT_EQ(b->boundVehicle, 11);
    EXPECT_EQ(pool->bindSound(first, VehicleBike, 2), a) << "a bound sound stays its vehicle's";
    EXPECT_EQ(pool->bindSound(third, VehicleBike, 2), nullptr) << "none free of that type and class";
    EXPECT_EQ(other->boundVehicle, -1);
    EXPECT_EQ(pool->findByType(VehicleATV), atv);
    EXPECT_EQ(pool->findById(99), nullptr);

    pool->unbindSound(first);
    EXPECT_EQ(a->boundVehicle, -1);
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(pool->bindSound(third, VehicleBike, 2), a) << "a freed sound goes to the next looked up";
    pool->unbindSound(nullptr);

    EXPECT_EQ(pool->releaseAll(), 1);
    EXPECT_TRUE(pool->vehicles().empty());
    EXPECT_EQ(b->boundVehicle, -1) << "each vehicle's sound is let go with it";
}

TEST_F(VehiclePoolSounds, AFullListKeepsTheVehicleInTheTreeButNotInTheList) {
    for (std::size_t i = 0; i < QvVehiclePool::MaxVehicles + 2; ++i) {
        QvVehiclePool::CreationRecord record;
        record.vehicleType = VehicleGolfCart;
        pool->AllocVehicle(record, 0);
    }
    EXPECT_EQ(pool->vehicles().size(), QvVehiclePool::MaxVehicles);
    EXPECT_EQ(pool->unlisted(), 2u);
    int children = 0;
    for (engine::GameObject* c = pool->firstChild(); c; c = c->nextSibling())
        ++children;
    EXPECT_EQ(children, static_cast<int>(QvVehiclePool::MaxVehicles) + 2);
    pool->loadVehicleAnimations();
    EXPECT_TRUE(pool->animationFiles().empty()) << "only the bikes and ATVs have animation files";
}

TEST(RiderPool, EachVehicleTypeBindsItsTwoRiderAnimations) {
    const struct {
        std::int32_t type;
        const char* first;
        const char* second;
    } cases[] = {
        {VehicleBiplane, "biplane_roll_bck", "biplane_roll_fwd"},
        {VehicleHelicopter, "biplane_roll_bck", "biplane_roll_fwd"},
        {VehicleBuggy, "buggy_steer", "Buggy_reverse"},
        {VehicleMonsterTruck, "baja_steer", "Baja_reverse"},
        {VehicleBaja, "baja_steer", "Baja_reverse"},
        {VehicleGolfCart, "Golf_steer", "Golf_reverse"},
        {VehicleSandRail, "SandRail_steer", "SandRail_reverse"},
    };
    for (const auto& c : cases) {
        const char* names[2];
        QvRiderPool::vehicleAnimations(c.type, names);
        EXPECT_STREQ(names[0], c.first) << c.type;
        EXPECT_STREQ(names[1], c.second) << c.type;
    }
    for (std::int32_t type : {0, 1, 9, -1}) {
        const char* names[2];
        QvRiderPool::vehicleAnimations(type, names);
        EXPECT_EQ(names[0], nullptr) << type;
        EXPECT_EQ(names[1], nullptr) << type;
    }
}

class RiderPoolOrder : public ::testing::Test {
protected:
    void SetUp() override {
        pool = new QvRiderPool();
        pool->maker = [](const QvRiderCreationRecord&) { return new engine::MotocrossRider(true); };
        pool->cameraPosition = &camera;
    }
    void TearDown() override {
        pool->release();
        for (engine::MotocrossRider* r : made)
            r->release();
    }
    engine::MotocrossRider* rider(std::int32_t id, float x) {
        QvRiderCreationRecord record;
        record.riderId = id;
        engine::MotocrossRider* r = pool->createRider(record, 0);
        r->position = engine::Vec3{x, 0, 0, 1};
        made.push_back(r);
        return r;
    }
    std::vector<std::int32_t> order() const {
        std::vector<std::int32_t> ids;
        for (const QvRiderPool::Entry& e : pool->riders())
            ids.push_back(e.riderId);
        return ids;
    }
    std::vector<std::int32_t> nearOnes() const {
        std::vector<std::int32_t> ids;
        for (const QvRiderPool::Entry& e : pool->riders())
            if (e.nearFlag) ids.push_back(e.riderId);
        return ids;
    }
    engine::Vec3 camera{0, 0, 0, 1};
    QvRiderPool* pool = nullptr;
    std::vector<engine::MotocrossRider*> made;
};

TEST_F(RiderPoolOrder, ShownRidersComeFirstNearestFirstAndOneLocalPlayerMarksTheNearest) {
    rider(1, 50);
    engine::MotocrossRider* hidden = rider(2, 1);
    engine::MotocrossRider* ineligible = rider(3, 5);
    rider(4, -20);
    pool->entryOf(hidden)->shown = false;
    pool->entryOf(ineligible)->eligible = 0;
    EXPECT_EQ(pool->findByRiderId(4), made[3]);
    EXPECT_EQ(pool->findByRiderId(9), nullptr);

    pool->tick(0.01f);
    EXPECT_EQ(order(), (std::vector<std::int32_t>{3, 4, 1, 2}));
    EXPECT_FLOAT_EQ(pool->riders()[1].distance, 20.0f);
    EXPECT_EQ(nearOnes(), std::vector<std::int32_t>{4}) << "the nearest shown rider that may be near";

    const struct {
        std::int32_t players;
        std::size_t nearCount;
    } cases[] = {{1, 1}, {2, 0}, {4, 0}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        pool->localPlayers = c.players;
        pool->sortAndMark();
        EXPECT_EQ(nearOnes().size(), c.nearCount) << c.players;
    }
}

TEST_F(RiderPoolOrder, NonFiniteDistancesNeitherCrashNorBreakTheOrder) {
    rider(1, 10);
    rider(2, std::numeric_limits<float>::quiet_NaN());
    rider(3, std::numeric_limits<float>::infinity());
    rider(4, 2);
    pool->sortAndMark();
    for (const QvRiderPool::Entry& e : pool->riders())
        EXPECT_FALSE(std::isnan(e.distance)) << e.riderId;
    EXPECT_EQ(order().front(), 2) << "a distance that is not a number counts as none";
    EXPECT_EQ(order().back(), 3);
    pool->cameraPosition = nullptr;
    pool->sortAndMark();
    for (const QvRiderPool::Entry& e : pool->riders())
        EXPECT_EQ(e.distance, 0.0f);
}

TEST_F(RiderPoolOrder, TheListHoldsSixteenAndReleasesItsHoldOnEach) {
    for (int i = 0; i < 20; ++i)
        rider(i, static_cast<float>(i));
    EXPECT_EQ(pool->riders().size(), QvRiderPool::MaxRiders);
    const std::int32_t held = made[0]->getRefCount();
    EXPECT_EQ(pool->releaseAll(), 1);
    EXPECT_TRUE(pool->riders().empty());
    EXPECT_EQ(made[0]->getRefCount(), held - 1);
}

TEST(ActivitySoundPool, SetsGoOutAndComeBackCleared) {
    engine::VirtualNetwork bus(true);
    auto* pool = new QvActivitySoundPool();
    pool->setup(nullptr, 2, nullptr);
    EXPECT_EQ(pool->freeCount(), 2u);
    engine::QvActivitySounds* a = pool->acquire();
    engine::QvActivitySounds* b = pool->acquire();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(pool->acquire(), nullptr) << "every set is out";
    a->setSoundFlags(engine::QvActivitySounds::Wants321);
    pool->release(a);
    EXPECT_EQ(a->soundFlags(), 0u);
    EXPECT_FALSE(a->isActive());
    pool->release(a);
    pool->release(nullptr);
    EXPECT_EQ(pool->freeCount(), 1u) << "given back twice, freed once";
    EXPECT_EQ(pool->inUseCount(), 1u);
    EXPECT_EQ(pool->acquire(), a);
    pool->release();
}

// A race of the built-in content: its vehicles, drivers, recorders and start come from the
// pools and the offline session.
class WorldPools : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        engine::randomInt(0, 0);
        platform::seedRandom(3);
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
        previousMaker = QvWorld::vehicleMaker;
        QvWorld::vehicleMaker = &QvVehiclePool::AllocVehicle;
    }
    void TearDown() override {
        if (world) {
            world->detach();
            world->release();
        }
        QvWorld::vehicleMaker = previousMaker;
    }
    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    QvWorld* world = nullptr;
    QvWorld::VehicleMaker previousMaker = nullptr;
};

// A network game's session, as a LAN game hands one to the world: a host on its own clock
// that keeps what the race sends.
class HostSession : public QvActivitySession {
public:
    std::int32_t networkMode() const override { return 2; }
    bool isHost() const override { return true; }
    std::int32_t connectionCount() const override { return 1; }
    float globalTime() const override { return clock; }
    bool clockSynchronised() const override { return true; }
    void send(const std::uint8_t* message, std::size_t size, bool) override {
        sent.emplace_back(message, message + size);
    }
    // A racer of another machine plays from connection 0.
    std::int32_t connectionOf(const engine::PlayerBase* p) const override {
        const auto* player = dynamic_cast<const QvPlayer*>(p);
        return player && player->getEffectivePlayerType() == QvPlayer::Remote ? 0 : -1;
    }
    std::int32_t indexOnMachine(const engine::PlayerBase*) const override { return 0; }
    void addCallbacks(NetworkSessionCallbacks* l) override { listeners.push_back(l); }
    void removeCallbacks(NetworkSessionCallbacks* l) override { std::erase(listeners, l); }
    float clock = 100.0f;
    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<NetworkSessionCallbacks*> listeners;
};

TEST_F(WorldPools, ANetworkGamesRaceRunsOnItsSessionAndClockAndStartsWhenTheHostSaid) {
    HostSession session;
    RaceSetup setup;
    setup.track = "Arena";
    setup.vehicle = "golfcart";
    setup.opponents = 1;
    world = new QvWorld();
    world->networkSession = &session;
    int frames = 0;
    world->sessionFrame = [&](float seconds) {
        ++frames;
        session.clock += seconds;
    };
    std::string error;
    ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
    EXPECT_EQ(world->session(), &session);
    auto* networked = dynamic_cast<QvNetworkedActivity*>(world->activity());
    ASSERT_NE(networked, nullptr);
    EXPECT_EQ(networked->session, &session);
    ASSERT_EQ(session.listeners.size(), 1u) << "the race listens to the game's session";
    EXPECT_TRUE(world->recorderPool()->networkPlay);
    for (int i = 0; i < 30; ++i)
        root.tick(1.0f / 30.0f);
    EXPECT_EQ(frames, 30) << "the session turns in each step";
    EXPECT_NEAR(world->raceClock(), session.clock, 1e-3f) << "the race reads the shared clock";
    ASSERT_EQ(networked->netState, QvNetworkedActivity::NetStartTimeFixed);
    const auto start = std::find_if(session.sent.begin(), session.sent.end(), [](const auto& m) {
        return m.size() == 6 && m[0] == QvNetworkedActivity::MsgStartTime;
    });
    ASSERT_NE(start, session.sent.end()) << "the host sent its start time";
    float at = 0;
    std::memcpy(&at, start->data() + 2, sizeof at);
    EXPECT_NEAR(at, networked->startTime, 1e-3f);
    EXPECT_GT(at, session.clock) << "a network race starts a while after the host fixed it";
    // The race starts at the host's time, not before.
    const auto steps = int((at - session.clock) * 30.0f) + 2;
    for (int i = 0; i < steps; ++i)
        root.tick(1.0f / 30.0f);
    EXPECT_EQ(networked->netState, QvNetworkedActivity::NetStarted);
    world->detach();
    world->release();
    world = nullptr;
    EXPECT_TRUE(session.listeners.empty()) << "the race leaves the session it does not own";
}

// Every network race ends: a racer that never moves (its rider gone still, or its computer
// driver stuck) and another machine's that never gets anywhere hold the race only to its
// time limit; the race is then over here and this machine says its results, though the
// first-finish time-out is off in a network race.
TEST_F(WorldPools, ANetworkRaceThatNobodyFinishesEndsAtItsTimeLimitAndSaysItsResults) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        HostSession session;
        RaceSetup setup;
        setup.track = track;
        setup.vehicle = "golfcart";
        setup.laps = 1;
        setup.opponents = 1;
        setup.localGridSlot = 1;
        setup.remoteGridSlots = 0b01;
        setup.playerName = "Host";
        setup.opponentNames = {"Away", "Host"};
        setup.lapTimeLimit = 20.0f;
        world = new QvWorld();
        world->networkSession = &session;
        world->sessionFrame = [&](float seconds) {
            session.clock += seconds;
            for (const std::uint8_t type :
                 {QvNetworkedActivity::MsgPresenceAllHeard, QvNetworkedActivity::MsgReady}) {
                std::uint8_t m[6] = {type, 4};
                std::memcpy(m + 2, &session.clock, 4);
                for (NetworkSessionCallbacks* l : session.listeners)
                    l->onMessage(&session, m, sizeof m, 0);
            }
        };
        std::string error;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
        const engine::RaceStatusClass& race = world->activity()->race();
        for (int i = 0; i < 30 * 120 && !(race.flags & engine::RaceStatusClass::FlagOver); ++i)
            root.tick(1.0f / 30.0f);
        EXPECT_TRUE(race.flags & engine::RaceStatusClass::FlagOver);
        EXPECT_LE(race.raceTime, setup.lapTimeLimit + 0.1f);
        const bool said = std::any_of(session.sent.begin(), session.sent.end(), [](const auto& m) {
            return !m.empty() && m[0] == QvNetworkedActivity::MsgResults;
        });
        EXPECT_TRUE(said) << "the other machines hear this one is done";
        world->detach();
        world->release();
        world = nullptr;
    }
}

// A network game's grid: this machine's racer in the place its slot gives it, the racer of
// another machine without a driver, standing each step where that machine's states put it.
TEST_F(WorldPools, AnotherMachinesRacerFollowsItsStatesAndThePlayerTakesItsSlotOnTheGrid) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        HostSession session;
        RaceSetup setup;
        setup.track = track;
        setup.vehicle = "golfcart";
        setup.opponents = 2;
        setup.localGridSlot = 1;
        setup.remoteGridSlots = 0b001;
        setup.playerName = "Host";
        setup.opponentNames = {"Away", "Host", "Driver"};
        world = new QvWorld();
        world->networkSession = &session;
        // The other machine, loaded and ready, says so each step.
        world->sessionFrame = [&](float seconds) {
            session.clock += seconds;
            for (const std::uint8_t type :
                 {QvNetworkedActivity::MsgPresenceAllHeard, QvNetworkedActivity::MsgReady}) {
                std::uint8_t m[6] = {type, 4};
                std::memcpy(m + 2, &session.clock, 4);
                for (NetworkSessionCallbacks* l : session.listeners)
                    l->onMessage(&session, m, sizeof m, 0);
            }
        };
        std::string error;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
        ASSERT_EQ(world->players().size(), 3u);
        QvPlayer* remote = nullptr;
        for (std::size_t i = 0; i < world->players().size(); ++i) {
            QvPlayer* p = world->players()[i];
            const std::int32_t expected = p->slot == 0   ? QvPlayer::Remote
                                          : p->slot == 1 ? QvPlayer::LocalHuman
                                                         : QvPlayer::ComputerDriver;
            EXPECT_EQ(p->getEffectivePlayerType(), expected) << "slot " << p->slot;
            if (p->slot == 0) remote = p;
        }
        EXPECT_EQ(world->players().front()->slot, 1) << "the player";
        EXPECT_EQ(world->racerName(world->playerVehicle()), "Host");
        ASSERT_NE(remote, nullptr);
        QvVehicle* away = remote->vehicle();
        EXPECT_EQ(away->effectivePlayerType, QvVehicle::PlayerRemote);
        EXPECT_EQ(away->ai().driver, nullptr) << "nobody here drives it";
        EXPECT_EQ(world->racerName(away), "Away");
        // The grid: by slot on every machine, the player second.
        const engine::RaceStatusClass& race = world->activity()->race();
        std::vector<const QvVehicle*> grid;
        for (const engine::RacerRecord* r = race.firstRacer(); r; r = r->next)
            for (const QvVehicle* v : world->vehicles())
                if (v->racer() == r) grid.push_back(v);
        ASSERT_EQ(grid.size(), 3u);
        EXPECT_EQ(grid[1], world->playerVehicle());
        EXPECT_EQ(grid[0], away);
        // Through the countdown: the race runs, from the start all machines took.
        for (int i = 0; i < 1200 && race.raceTime <= 0.0f; ++i)
            root.tick(1.0f / 30.0f);
        ASSERT_GT(race.raceTime, 0.0f);
        // States of its machine from here on, by the moment the machines share (the shared
        // clock since the start): it stands between them, a little behind that moment.
        const VehicleNetworkState first = RaceReplay::stateOf(*away);
        const float now = world->sharedRaceTime();
        EXPECT_NEAR(now,
                    session.clock - dynamic_cast<const QvNetworkedActivity*>(world->activity())->startTime,
                    1e-3f);
        for (int k = 0; k < 20; ++k) {
            VehicleNetworkState s = first;
            s.position.x += 2.0f * float(k);
            s.velocity = engine::Vec3{20.0f, 0.0f, 0.0f, 0.0f};
            world->remoteRacers().add(0, now + 0.1f * float(k), s);
        }
        for (int i = 0; i < 1200 && world->sharedRaceTime() < now + 1.2f; ++i)
            root.tick(1.0f / 30.0f);
        ASSERT_GE(world->sharedRaceTime(), now + 1.2f);
        VehicleNetworkState shown;
        const float shared = world->sharedRaceTime();
        ASSERT_TRUE(world->remoteRacers().shownAt(0, shared, shown));
        const VehicleNetworkState here = RaceReplay::stateOf(*away);
        EXPECT_NEAR(here.position.x, shown.position.x, 0.1f);
        EXPECT_NEAR(here.position.z, shown.position.z, 0.1f);
        EXPECT_NEAR(here.position.x - first.position.x, 20.0f * (shared - now - RemoteRacers::Delay), 0.2f)
            << "between the states it was sent";
        world->detach();
        world->release();
        world = nullptr;
    }
}

TEST_F(WorldPools, TheRaceTakesItsVehiclesAndDriversFromThePoolsAndStartsThroughTheSession) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        RaceSetup setup;
        setup.track = track;
        setup.vehicle = "golfcart";
        setup.opponents = 2;
        world = new QvWorld();
        std::string error;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
        ASSERT_NE(world->vehiclePool(), nullptr);
        EXPECT_EQ(world->vehiclePool()->vehicles().size(), world->vehicles().size());
        for (QvVehicle* v : world->vehicles())
            EXPECT_EQ(v->parent(), world->vehiclePool());
        ASSERT_NE(world->riderPool(), nullptr);
        EXPECT_EQ(world->riderPool()->riders().size(), world->vehicles().size()) << "a driver in each car";
        ASSERT_NE(world->recorderPool(), nullptr);
        EXPECT_EQ(world->recorderPool()->recordSize(), QvPacketRecorderPool::RecordBudget);
        EXPECT_EQ(QvPacketRecorderPool::current(), world->recorderPool());
        ASSERT_NE(world->session(), nullptr);
        EXPECT_EQ(world->session()->networkMode(), 0);
        EXPECT_TRUE(world->session()->isHost());
        auto* networked = dynamic_cast<QvNetworkedActivity*>(world->activity());
        ASSERT_NE(networked, nullptr);
        EXPECT_EQ(networked->session, world->session());
        auto* offline = dynamic_cast<QvSessionLink*>(world->session());
        ASSERT_NE(offline, nullptr) << "offline, the world's own session";
        ASSERT_EQ(offline->session().callbacks().size(), 1u);

        // The race clock is the world's steps, and the session's clock follows it.
        for (int i = 0; i < 90; ++i)
            root.tick(1.0f / 30.0f);
        EXPECT_NEAR(world->raceClock(), 3.0f, 1e-3f);
        EXPECT_EQ(world->session()->globalTime(), world->raceClock());
        EXPECT_GE(networked->netState, QvNetworkedActivity::NetStartTimeFixed) << "the start was fixed";
        // The materials' mud reads every racer with its driver.
        ASSERT_NE(world->mudSource(), nullptr);
        EXPECT_EQ(QvMudSource::current(), world->mudSource());
        ASSERT_EQ(world->mudSource()->racers().size(), world->players().size());
        for (const QvMudSource::Racer& r : world->mudSource()->racers()) {
            EXPECT_TRUE(r.hasVehicle);
            EXPECT_TRUE(r.hasRider);
            EXPECT_NE(r.riderModel, nullptr);
        }

        world->detach();
        world->release();
        world = nullptr;
        EXPECT_EQ(QvPacketRecorderPool::current(), nullptr);
        EXPECT_EQ(NetworkSession::current(), nullptr) << "the world's own session goes with it";
        EXPECT_EQ(QvMudSource::current(), nullptr);
    }
}

TEST_F(WorldPools, ARaceWithoutALocalPlayerKeepsTheWholeRecordingBudgetAndMarksNoDriverNear) {
    RaceSetup setup;
    setup.track = "Valley";
    setup.vehicle = "buggy";
    setup.opponents = 1;
    setup.computerDrivesPlayer = true;
    world = new QvWorld();
    std::string error;
    ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
    EXPECT_EQ(world->recorderPool()->recordSize(), QvPacketRecorderPool::RecordBudget);
    EXPECT_EQ(world->riderPool()->localPlayers, 0);
    for (int i = 0; i < 10; ++i)
        root.tick(1.0f / 30.0f);
    for (const QvRiderPool::Entry& e : world->riderPool()->riders())
        EXPECT_EQ(e.nearFlag, 0);
}

} // namespace
} // namespace game
