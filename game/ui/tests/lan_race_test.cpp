// The race a LAN lobby's start record prepares, as the game takes it on every machine: the
// grid is the participants' order with this machine's own racer in it, the others followed,
// and a start record naming a track the game does not race over a LAN changes nothing.
#include "game/shell/qv_game.h"
#include "game/ui/qv_lan_race.h"
#include "net/session/global_time.h"
#include "net/session/network_session.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

net::PreparedRace startRecord(int trackId, int laps, int players, int local) {
    net::PreparedRace race;
    race.setup.trackId = trackId;
    race.setup.laps = laps;
    for (int i = 0; i < players; ++i) {
        net::RaceParticipant p;
        p.slot = i;
        p.kind = i == local ? net::RaceParticipant::Local : net::RaceParticipant::Remote;
        p.connection = i == local ? -1 : i;
        std::snprintf(p.name, sizeof p.name, "P%d", i);
        race.participants.push_back(p);
    }
    return race;
}

TEST(LanRace, TheStartRecordBecomesTheGamesRaceWithItsOwnRacerInTheGrid) {
    struct Case {
        int trackId;
        const char* track;
        int laps, players, local;
        bool hosting;
    };
    const Case cases[] = {
        {0, "Valley", 1, 2, 0, true},
        {1, "Arena", 3, 2, 1, false},
        {1, "Arena", 99, 6, 5, false},
        {0, "Valley", 2, 6, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.track) + " local " + std::to_string(c.local));
        net::NetworkSession session;
        session.init(59);
        net::NetworkGlobalTime clock;
        clock.init(&session);
        QvGame game;
        game.race.track = "Dunes";
        QvLanRace race(session, clock);
        std::string error;
        ASSERT_TRUE(race.prepare(startRecord(c.trackId, c.laps, c.players, c.local), c.hosting, game, error))
            << error;
        EXPECT_EQ(game.race.track, c.track);
        EXPECT_EQ(game.race.laps, c.laps);
        EXPECT_EQ(game.race.opponents, c.players - 1);
        EXPECT_EQ(game.race.localGridSlot, c.local);
        EXPECT_EQ(game.race.remoteGridSlots, ((1u << c.players) - 1) & ~(1u << c.local));
        ASSERT_EQ(game.race.opponentNames.size(), std::size_t(c.players));
        EXPECT_EQ(game.race.opponentNames[std::size_t(c.local)], "P" + std::to_string(c.local));
        EXPECT_EQ(game.race.playerName, "P" + std::to_string(c.local));
        // Every machine races from the session's seed, on the session.
        EXPECT_TRUE(game.seeded);
        EXPECT_EQ(game.seed, std::uint32_t(session.sessionUID()));
        EXPECT_NE(game.networkSession, nullptr);
        race.leaveGame();
        race.turn(1.0f / 60.0f);
        game.networkSession = nullptr;
    }
}

// Each rider's record names the vehicle its game's race names, as the menus and the command
// line both write it; every machine of the race, whichever rider is its own, races each rider
// in the same vehicle: the one named when the game allows it, the first the game allows
// otherwise (a name of none of ours too), and never an aircraft, which among cars would race
// as each machine's own vehicle.
TEST(LanRace, EveryMachineRacesEachRiderInTheSameVehicle) {
    const std::int32_t cars = 0x1F0, baja = 1 << 6;
    struct Case {
        std::int32_t mask;
        std::vector<std::string> chosen, raced;
    };
    const Case cases[] = {
        {-1, {"baja", "golfcart", "sandrail"}, {"baja", "golfcart", "sandrail"}},
        {cars,
         {"buggy", "biplane", "helicopter", "monstertruck"},
         {"buggy", "buggy", "buggy", "monstertruck"}},
        {-1, {"biplane", "golfcart"}, {"buggy", "golfcart"}},
        {baja, {"buggy", "baja", "sandrail"}, {"baja", "baja", "baja"}},
        {cars, {"nothing", "monstertruck"}, {"buggy", "monstertruck"}},
    };
    for (const Case& c : cases) {
        const int players = int(c.chosen.size());
        net::PreparedRace start = startRecord(0, 1, players, -1);
        start.setup.vehicleMask = c.mask;
        for (int i = 0; i < players; ++i) {
            // The rider's own machine writes its record.
            net::NetworkSession session;
            net::NetworkGlobalTime clock;
            net::NetManager manager(session, clock);
            QvGame rider;
            rider.race.vehicle = c.chosen[std::size_t(i)];
            qvRecordOwnVehicle(manager, &rider);
            ASSERT_TRUE(manager.buildLocalRecord);
            manager.buildLocalRecord(start.participants[std::size_t(i)].record.data());
        }
        for (int local = 0; local < players; ++local) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.mask << std::dec << ", machine " << local);
            net::PreparedRace race = start;
            race.participants[std::size_t(local)].kind = net::RaceParticipant::Local;
            net::NetworkSession session;
            session.init(59);
            net::NetworkGlobalTime clock;
            clock.init(&session);
            QvGame game;
            game.race.vehicle = c.chosen[std::size_t(local)];
            QvLanRace lan(session, clock);
            std::string error;
            ASSERT_TRUE(lan.prepare(race, local == 0, game, error)) << error;
            std::vector<std::string> raced;
            std::size_t remote = 0;
            for (int i = 0; i < players; ++i) {
                if (i == local) {
                    raced.push_back(game.race.vehicle);
                    continue;
                }
                ASSERT_LT(remote, game.race.opponentVehicles.size());
                raced.push_back(game.race.opponentVehicles[remote++]);
            }
            EXPECT_EQ(raced, c.raced);
            lan.leaveGame();
            game.networkSession = nullptr;
        }
    }
}

TEST(LanRace, AStartRecordOfATrackNotRacedOverALanChangesNothing) {
    for (const int trackId : {-1, 2, 17, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(trackId);
        net::NetworkSession session;
        session.init(59);
        net::NetworkGlobalTime clock;
        clock.init(&session);
        QvGame game;
        game.race.track = "Dunes";
        game.race.laps = 4;
        QvLanRace race(session, clock);
        std::string error;
        EXPECT_FALSE(race.prepare(startRecord(trackId, 1, 2, 0), true, game, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(game.race.track, "Dunes");
        EXPECT_EQ(game.race.laps, 4);
        EXPECT_EQ(game.race.localGridSlot, -1);
        EXPECT_EQ(game.networkSession, nullptr);
        EXPECT_FALSE(game.seeded);
    }
}

TEST(LanRace, OnlyTheStockTracksAreRacedOverALan) {
    EXPECT_EQ(lanTrackId("Valley"), 0);
    EXPECT_EQ(lanTrackId("Arena"), 1);
    for (const char* other : {"", "Dunes", "valley", "Arena ", "../Arena"})
        EXPECT_EQ(lanTrackId(other), -1) << other;
}

} // namespace
} // namespace game

namespace game {
namespace {

// In a run of fixed steps two machines take their steps at paces of their own, and a shared
// clock that counted them would run apart: it counts real seconds (times the time-lapse)
// however many steps a frame took. A game on the real clock counts its steps.
TEST(SharedClockPace, AFixedStepRunsClockCountsRealSecondsAndARealClockGameItsSteps) {
    QvGame game;
    double real = 100.0;
    QvSharedClockPace pace;
    pace.realSeconds = [&real] { return real; };
    game.timeLapse = 8;
    const float step = 1.0f / 60.0f;
    EXPECT_FLOAT_EQ(pace.seconds(&game, step), step) << "the first step";
    // A frame of eight steps that took 0.05 real seconds: the clock moves 0.4 s in all.
    real += 0.05;
    float frame = 0.0f;
    for (int i = 0; i < 8; ++i)
        frame += pace.seconds(&game, step);
    EXPECT_NEAR(frame, 0.4f, 1e-4f);
    // A slower machine's frame of the same steps: its clock counts the longer real time.
    real += 0.2;
    frame = 0.0f;
    for (int i = 0; i < 8; ++i)
        frame += pace.seconds(&game, step);
    EXPECT_NEAR(frame, 1.6f, 1e-4f);
    // A clock that went back, jumped far or is no number counts nothing.
    for (const double odd : {real - 1.0, real + 1.0e6, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        real = odd;
        EXPECT_EQ(pace.seconds(&game, step), 0.0f) << odd;
    }
    // Off fixed steps the steps are the real clock's.
    game.timeLapse = 0;
    real = 5.0;
    EXPECT_FLOAT_EQ(pace.seconds(&game, 0.02f), 0.02f);
    real = 50.0;
    EXPECT_FLOAT_EQ(pace.seconds(&game, 0.02f), 0.02f);
    EXPECT_FLOAT_EQ(pace.seconds(nullptr, 0.03f), 0.03f);
}

} // namespace
} // namespace game
