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
