// The finished race as the results page reads it: every racer of the race's list in its
// order, with the names the HUD gives them, the player's own row marked, and which activity
// kinds and modes the manager shows results for.
#include "engine/race/racer_record.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/qv_race_results_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace game {
namespace {

using engine::RacerRecord;

struct Race {
    std::array<RacerRecord, 3> racers{};
    QvHudRaceLink link;
    Race() {
        const char* names[] = {"Ana Ashworth", "the ghost", "Bo Birchley"};
        for (int i = 0; i < 3; ++i) {
            racers[i].index = i;
            racers[i].position = i + 1;
            racers[i].raceTime = 100.0f + 10.0f * float(i);
            racers[i].bestLapTime = 30.0f + float(i);
            racers[i].progress = 500.0f - float(i);
            racers[i].flags = RacerRecord::FlagFinished;
            if (i + 1 < 3) racers[i].next = &racers[i + 1];
        }
        racers[0].flags |= RacerRecord::FlagAi;
        racers[1].flags |= RacerRecord::FlagGhost;
        // The player, last and out of time.
        racers[2].flags = RacerRecord::FlagLocalPlayer | RacerRecord::FlagTimedOut;
        link.racer = &racers[2];
        link.firstRacer = [this] { return &racers[0]; };
        link.racerName = [this, names](const RacerRecord* r) {
            return std::string(names[r - racers.data()]);
        };
        link.activityType = ActivityOpenClass;
        link.units = QvHudUnits::metric();
    }
};

TEST(RaceResultsSource, EveryRacerInPlaceOrderWithItsNameTimesAndThePlayersRow) {
    Race race;
    const QvResultsActivity results = resultsActivityOfRace(race.link);
    ASSERT_EQ(results.racers.size(), 3u);
    EXPECT_EQ(results.type, ActivityOpenClass);
    EXPECT_EQ(results.distanceSuffix, "m");
    const char* names[] = {"Ana Ashworth", "the ghost", "Bo Birchley"};
    for (int i = 0; i < 3; ++i) {
        const QvResultsRacer& r = results.racers[std::size_t(i)];
        EXPECT_EQ(r.name, names[i]);
        EXPECT_FLOAT_EQ(r.totalTime, 100.0f + 10.0f * float(i));
        EXPECT_FLOAT_EQ(r.bestLap, 30.0f + float(i));
        EXPECT_EQ(r.localHuman, i == 2) << i;
        EXPECT_EQ(r.finished, i < 2) << i;
        EXPECT_EQ(r.didNotFinish, i == 2) << i;
    }
    EXPECT_TRUE(results.racers[0].computer);
    // The table the page builds from it highlights the player's row.
    QvResultsTable table;
    table.setColumns(&results, *QvResultsTable::columnSetFor(results.type));
    EXPECT_EQ(table.rows[std::size_t(table.highlighted)].name, "Bo Birchley");
    EXPECT_EQ(results.userTrackChecksum, 0u);
    EXPECT_FLOAT_EQ(results.racers[2].raceScore, 0.0f);

    // The player's score and a user track's mark reach the page, which earns the store points.
    race.racers[2].score = 640.0f;
    race.link.userTrackChecksum = 0x9e3779b9u;
    const QvResultsActivity user = resultsActivityOfRace(race.link);
    EXPECT_FLOAT_EQ(user.racers[2].raceScore, 640.0f);
    EXPECT_EQ(user.userTrackChecksum, 0x9e3779b9u);
}

// A score challenge's table ranks its participants' records: each filled slot its racer's row
// with the record's best, stunts and combos, by best score; free slots and slots without a
// racer give no row, a best that is no number counts 0, and a bad count changes nothing.
TEST(RaceResultsSource, AScoreChallengesRecordsFillTheTableInTheirSlotsRankedByBest) {
    Race race;
    race.link.activityType = ActivityHighScoreChallenge;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    race.link.scoreSlots = [&race, nan](QvHudRaceLink::ScoreSlot* out, int cap) {
        const QvHudRaceLink::ScoreSlot slots[] = {{&race.racers[0], 1200.0f, 3, 1, 2},
                                                  {nullptr, 9999.0f, 9, 9, 9},
                                                  {&race.racers[2], 2500.0f, 0, 0, 0},
                                                  {&race.racers[1], nan, 1, 0, 1}};
        int n = 0;
        for (const auto& s : slots)
            if (n < cap) out[n++] = s;
        return n;
    };
    const QvResultsActivity results = resultsActivityOfRace(race.link);
    ASSERT_TRUE(results.slots[0] && !results.slots[1] && results.slots[2] && results.slots[3]);
    EXPECT_EQ(results.slots[0]->name, "Ana Ashworth");
    EXPECT_FLOAT_EQ(results.slots[0]->challengeScore, 1200.0f);
    EXPECT_FLOAT_EQ(results.slots[0]->stunts, 3.0f);
    EXPECT_FLOAT_EQ(results.slots[0]->combos, 1.0f);
    EXPECT_FLOAT_EQ(results.slots[0]->maxCombo, 2.0f);
    EXPECT_FLOAT_EQ(results.slots[3]->challengeScore, 0.0f);
    EXPECT_EQ(results.racers.size(), 3u) << "the race's list stays as it is";
    QvResultsTable table;
    table.setColumns(&results, *QvResultsTable::columnSetFor(results.type));
    const char* order[] = {"Bo Birchley", "Ana Ashworth", "the ghost"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.rows[std::size_t(i)].name, order[i]) << i;
    EXPECT_FALSE(table.rows[3].filled);
    EXPECT_EQ(table.highlighted, 0) << "the player's row";
    for (const int count : {-5, 1000}) {
        race.link.scoreSlots = [count](QvHudRaceLink::ScoreSlot*, int) { return count; };
        const QvResultsActivity odd = resultsActivityOfRace(race.link);
        EXPECT_TRUE(std::none_of(odd.slots.begin(), odd.slots.end(), [](const auto& s) {
            return s.has_value();
        })) << count;
    }
}

TEST(RaceResultsSource, AListThatLoopsStopsAndNoListGivesNoRows) {
    Race race;
    race.racers[2].next = &race.racers[0];
    EXPECT_LE(resultsActivityOfRace(race.link).racers.size(), 64u);
    race.link.firstRacer = nullptr;
    EXPECT_TRUE(resultsActivityOfRace(race.link).racers.empty());
}

TEST(RaceResultsSource, TheKindAndModeDecideWhetherTheManagerShowsResults) {
    struct Case {
        int type;
        int mode;
        int kind;
    } cases[] = {
        {ActivityOpenClass, 0, ActivityKindRace},
        {ActivityOpenClassWaypoint, 0, ActivityKindRace},
        {ActivityMachineChallenge, 0, ActivityKindRace},
        {ActivityHillClimb, 0, ActivityKindRace},
        {ActivityGaps, 0, ActivityKindScore},
        {ActivityHighScoreChallenge, 0, ActivityKindScore},
        {ActivityFollowTheLeader, 0, ActivityKindScore},
        {ActivityFreeRide, 2, ActivityKindFreeRide},
        {ActivityOpenClass, 1, ActivityKindRace},
    };
    for (const Case& c : cases) {
        Race race;
        race.link.activityType = c.type;
        race.link.raceMode = c.mode;
        const QvUIActivityRecord record = resultsRecordOfRace(race.link);
        EXPECT_EQ(record.activityKind, c.kind) << c.type;
        EXPECT_EQ(record.raceMode, c.mode) << c.type;
        // The race's page is the interface's own: the manager attaches nothing.
        EXPECT_TRUE(record.participants.empty());
        EXPECT_EQ(resultsActivityOfRace(race.link).practice, c.mode == 2) << c.type;
    }
}

} // namespace
} // namespace game
