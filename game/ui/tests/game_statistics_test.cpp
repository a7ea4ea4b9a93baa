// The game statistics a race's end counts: the career's figures and the hall of fame's
// records, kept in the profile's statistics block. Every activity our tracks have, raced
// headless to its end on both tracks; what counts nothing; values that are no numbers.
#include "game/ui/qv_game_statistics.h"

#include "engine/race/racer_record.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/tests/race_world_fixture.h"
#include "game/shell/world/qv_world.h"
#include "game/ui/hud/qv_hud_world.h"
#include "game/ui/qv_race_results_source.h"
#include "game/vehicles/qv_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A race of the player and one computer racer, the player first.
QvResultsActivity raceOf(int type, float lap, float time) {
    QvResultsActivity results;
    results.type = type;
    results.racers.resize(2);
    results.racers[0].player = 0;
    results.racers[0].localHuman = results.racers[0].finished = true;
    results.racers[0].bestLap = lap;
    results.racers[0].totalTime = time;
    results.racers[1].player = 1;
    results.racers[1].name = "Rival";
    results.racers[1].finished = true;
    results.racers[1].totalTime = time + 5.0f;
    return results;
}

QvRaceTally tallyOf(const char* track, int laps, float feet) {
    QvRaceTally tally;
    tally.trackId = track;
    tally.playerName = "Ann";
    tally.racers = {{0, laps, feet, 12.0f, 1.25f, 0.0f}, {1, laps, feet, 0, 0, 0}};
    return tally;
}

TEST(GameStatistics, WhatCountsNothingLeavesTheCareerAndTheRecordsAsTheyWere) {
    struct Case {
        const char* name;
        void (*change)(QvResultsActivity&, QvRaceTally&);
    };
    const Case cases[] = {
        {"practice", [](QvResultsActivity& r, QvRaceTally&) { r.practice = true; }},
        {"a race mode not known", [](QvResultsActivity&, QvRaceTally& t) { t.raceMode = 7; }},
        {"free ride",
         [](QvResultsActivity& r, QvRaceTally& t) {
             r.type = ActivityFreeRide;
             t.activityKind = ActivityKindFreeRide;
         }},
        {"a network race", [](QvResultsActivity&, QvRaceTally& t) { t.network = true; }},
        {"no local racer", [](QvResultsActivity& r, QvRaceTally&) { r.racers[0].localHuman = false; }},
    };
    for (const Case& c : cases) {
        QvResultsActivity results = raceOf(ActivityNational, 40.0f, 130.0f);
        QvRaceTally tally = tallyOf("Valley", 3, 9000.0f);
        c.change(results, tally);
        online::GameStats stats;
        EXPECT_FALSE(countRace(stats, results, tally)) << c.name;
        EXPECT_EQ(stats.career().racesCompleted, 0) << c.name;
        EXPECT_EQ(stats.career().gameplaySeconds, 0.0f) << c.name;
        EXPECT_EQ(stats.record("Valley", 0), nullptr) << c.name;
    }
    // A user track counts into the career, never into the hall of fame.
    QvResultsActivity results = raceOf(ActivityNational, 40.0f, 130.0f);
    results.userTrackChecksum = 77;
    online::GameStats stats;
    EXPECT_TRUE(countRace(stats, results, tallyOf("Mine", 3, 100.0f)));
    EXPECT_EQ(stats.career().racesCompleted, 1);
    EXPECT_EQ(stats.record("Mine", 0), nullptr);
}

// A ghost run has no end: it counts as a race not finished (its laps and time into the
// career, no race completed or won), its best lap into the hall of fame, where a slower run's
// lap goes below the record and a faster one takes it; a lap that is no number enters nothing.
TEST(GameStatistics, AGhostRunCountsItsLapsAndItsBestLapAsARaceNotFinished) {
    struct Run {
        float lap, record, second;
    };
    const Run runs[] = {{38.0f, 38.0f, 0.0f}, {41.0f, 38.0f, 41.0f}, {36.0f, 36.0f, 38.0f},
                        {NaN, 36.0f, 38.0f},  {-Inf, 36.0f, 38.0f},  {Inf, 36.0f, 38.0f}};
    online::GameStats stats;
    int n = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.lap);
        ++n;
        QvResultsActivity results = raceOf(ActivityNational, run.lap, 200.0f);
        // The player and the ghost of its best lap, neither of them finished.
        results.racers[0].finished = results.racers[1].finished = false;
        results.racers[1].name = "the ghost";
        QvRaceTally tally = tallyOf("Valley", 4, 5280.0f);
        tally.raceMode = 1;
        ASSERT_TRUE(countRace(stats, results, tally));
        const online::Career& c = stats.career();
        EXPECT_EQ(c.racesCompleted, 0);
        EXPECT_EQ(c.racesWon, 0);
        EXPECT_EQ(c.totalLaps, 4 * n);
        EXPECT_EQ(c.nationalLaps, 4 * n);
        EXPECT_FLOAT_EQ(c.racingSeconds, 200.0f * float(n));
        EXPECT_FLOAT_EQ(c.distanceMiles, float(n));
        const online::ActivityRecord* r = stats.record("Valley", 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->slots[0][0].value, run.record);
        EXPECT_EQ(r->slots[0][1].value, run.second);
        EXPECT_EQ(r->slots[0][0].initials, "ANN");
    }
}

TEST(GameStatistics, FiguresThatAreNoNumbersCountAsNothingAndTheRestStillCounts) {
    for (const float bad : {NaN, Inf, -Inf, -5.0f}) {
        QvResultsActivity results = raceOf(ActivitySupercross, bad, bad);
        results.racers[0].score = bad;
        QvRaceTally tally = tallyOf("Arena", 3, bad);
        tally.racers[0].longestJump = tally.racers[0].longestHangtime = bad;
        online::GameStats stats;
        ASSERT_TRUE(countRace(stats, results, tally)) << bad;
        const online::Career& c = stats.career();
        EXPECT_EQ(c.racesCompleted, 1) << bad;
        EXPECT_EQ(c.supercrossLaps, 3) << bad;
        EXPECT_EQ(c.gameplaySeconds, 0.0f) << bad;
        EXPECT_EQ(c.distanceMiles, 0.0f) << bad;
        EXPECT_EQ(c.longestJump, 0.0f) << bad;
        EXPECT_EQ(c.longestHangtime, 0.0f) << bad;
        const online::ActivityRecord* r = stats.record("Arena", 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->slots[0][0].value, 0.0f) << "no lap, no record";
        EXPECT_EQ(r->slots[0][0].initials, "WWW");
    }
}

// The block the profile saves holds what was counted, the records by the stock track's
// place; a track not in the list keeps nothing there.
TEST(GameStatistics, TheProfilesBlockKeepsTheCareerAndTheRecordsOfTheListsTracks) {
    online::GameStats stats;
    ASSERT_TRUE(countRace(stats, raceOf(ActivitySupercross, 40.0f, 125.0f), tallyOf("Arena", 3, 5280.0f)));
    ASSERT_TRUE(countRace(stats, raceOf(ActivityNational, 70.0f, 215.0f), tallyOf("Valley", 3, 5280.0f)));
    QvProfile profile;
    writeStatistics(stats, profile, {"Valley", "Arena"});
    ASSERT_EQ(profile.statistics.tracks.size(), 2u);
    const online::GameStats back = readStatistics(profile, {"Valley", "Arena"});
    EXPECT_EQ(back.career().racesCompleted, 2);
    EXPECT_EQ(back.career().racesWon, 2);
    EXPECT_FLOAT_EQ(back.career().distanceMiles, 2.0f);
    online::GameStats again = back;
    ASSERT_NE(again.record("Valley", 0), nullptr);
    EXPECT_EQ(again.record("Valley", 0)->slots[0][0].value, 70.0f);
    EXPECT_EQ(again.record("Valley", 0)->slots[0][0].initials, "ANN") << "the name's initials";
    ASSERT_NE(again.record("Arena", 0), nullptr);
    EXPECT_EQ(again.record("Arena", 0)->slots[0][0].value, 40.0f);
    // The list without Arena: its record is not saved.
    writeStatistics(stats, profile, {"Valley"});
    online::GameStats onlyValley = readStatistics(profile, {"Valley", "Arena"});
    EXPECT_EQ(onlyValley.record("Arena", 0), nullptr);
    EXPECT_EQ(onlyValley.career().racesCompleted, 2);
    // Names give their initials, or "WWW" without a letter.
    EXPECT_EQ(initialsOf("j. doe"), "JDO");
    EXPECT_EQ(initialsOf("--"), "WWW");
}

// Every activity our two tracks have, raced to its end headless by the computer: the player's
// race is counted by its activity's kind, its laps by the activity's class, its distance and
// time into the career, and its best lap into the hall of fame when the activity keeps one.
class RacedStatistics : public test::RaceWorldFixture {
protected:
    // One race of the activity on the track, the computer driving the player.
    static RaceSetup raceOn(const char* track, const char* activity, const char* vehicle, int laps,
                            int opponents) {
        RaceSetup setup;
        setup.track = track;
        setup.activity = activity;
        setup.vehicle = vehicle;
        setup.laps = laps;
        setup.races = 1;
        setup.opponents = opponents;
        setup.computerDrivesPlayer = true;
        return setup;
    }
};

TEST_F(RacedStatistics, EveryActivityOfBothTracksCountsItsRaceByItsKind) {
    struct Case {
        const char* track;
        const char* activity;
        int type;
        std::int32_t online::Career::*laps; // null: no class of its own
        bool counted;
        const char* vehicle = "buggy";
    };
    const Case cases[] = {
        {"Arena", "LapRace", ActivitySupercross, &online::Career::supercrossLaps, true},
        {"Valley", "LapRace", ActivityNational, &online::Career::nationalLaps, true},
        {"Valley", "WaypointRace", ActivityOpenClassWaypoint, nullptr, true},
        {"Valley", "AirRace", ActivityOpenClassWaypoint, nullptr, true, "biplane"},
        {"Arena", "FreeRide", ActivityFreeRide, nullptr, false},
        {"Valley", "FreeRide", ActivityFreeRide, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.track) + " " + c.activity);
        const RaceSetup setup = raceOn(c.track, c.activity, c.vehicle, 1, 1);
        std::string why;
        ASSERT_TRUE(loadWorld(setup, why)) << why;
        ASSERT_NE(world->activity(), nullptr);
        ASSERT_NE(world->activity()->info, nullptr);
        EXPECT_EQ(world->activity()->info->type, c.type);
        const engine::RacerRecord* mine = world->playerVehicle() ? world->playerVehicle()->racer() : nullptr;
        ASSERT_NE(mine, nullptr);
        const float limit = c.counted ? 900.0f : 20.0f;
        const bool done = runUntil([&] { return world->finished(); }, limit);
        EXPECT_EQ(done, c.counted) << mine->laps << " laps, " << mine->raceTime << " s, place "
                                   << mine->position;
        const QvHudRaceLink link = hudLinkOfWorld(*world, nullptr);
        const QvResultsActivity results = resultsActivityOfRace(link);
        QvRaceTally tally = tallyOfWorld(*world);
        tally.activityKind = resultsRecordOfRace(link).activityKind;
        tally.playerName = "Ann";
        EXPECT_EQ(tally.trackId, c.track);
        online::GameStats stats;
        EXPECT_EQ(countRace(stats, results, tally), c.counted);
        const online::Career& career = stats.career();
        if (!c.counted) {
            EXPECT_EQ(career.gameplaySeconds, 0.0f);
            releaseWorld();
            continue;
        }
        EXPECT_EQ(career.racesCompleted, 1);
        EXPECT_GT(career.racingSeconds, 0.0f);
        EXPECT_EQ(career.gameplaySeconds, career.racingSeconds);
        EXPECT_GT(career.distanceMiles, 0.0f);
        EXPECT_EQ(career.totalLaps, mine->laps);
        if (c.laps) {
            EXPECT_EQ(career.*c.laps, mine->laps);
        }
        EXPECT_EQ(career.racesWon, mine->position == 1 ? 1 : 0);
        const online::ActivityRecord* r = stats.record(c.track, world->activity()->info->index);
        ASSERT_NE(r, nullptr);
        if (mine->bestLapTime > 0) {
            EXPECT_EQ(r->slots[0][0].value, mine->bestLapTime);
            EXPECT_EQ(r->slots[0][0].initials, "ANN");
        }
        releaseWorld();
    }
}

// The ghost race of either track, its session of two laps over: counted as a race not
// finished, its laps and their time into the career and its best lap into the hall of fame.
TEST_F(RacedStatistics, AGhostRaceOfEitherTrackCountsItsLapsAndTheirTime) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        RaceSetup setup;
        setup.track = track;
        setup.activity = "GhostRace";
        setup.vehicle = "buggy";
        setup.races = 1;
        setup.laps = 2;
        setup.computerDrivesPlayer = true;
        std::string why;
        ASSERT_TRUE(loadWorld(setup, why)) << why;
        ASSERT_NE(world->activity(), nullptr);
        ASSERT_EQ(world->activity()->getRaceMode(), 1);
        const engine::RacerRecord* mine = world->playerVehicle() ? world->playerVehicle()->racer() : nullptr;
        ASSERT_NE(mine, nullptr);
        ASSERT_TRUE(runUntil([&] { return world->finished(); }, 900.0f)) << mine->runs << " runs";
        const QvHudRaceLink link = hudLinkOfWorld(*world, nullptr);
        QvRaceTally tally = tallyOfWorld(*world);
        tally.activityKind = resultsRecordOfRace(link).activityKind;
        tally.playerName = "Ann";
        EXPECT_EQ(tally.raceMode, 1);
        online::GameStats stats;
        ASSERT_TRUE(countRace(stats, resultsActivityOfRace(link), tally));
        EXPECT_EQ(stats.career().racesCompleted, 0);
        EXPECT_EQ(stats.career().totalLaps, 2) << "its runs";
        // The time of its laps, not of the one begun at the last crossing.
        const auto* ghost = dynamic_cast<const QvActivityGhostRace*>(world->activity());
        ASSERT_NE(ghost, nullptr);
        ASSERT_EQ(ghost->laps().size(), 3u) << "two laps and the one begun";
        EXPECT_EQ(ghost->laps()[2].time, 0.0f);
        EXPECT_FLOAT_EQ(stats.career().racingSeconds, ghost->laps()[0].time + ghost->laps()[1].time);
        const online::ActivityRecord* r = stats.record(track, world->activity()->info->index);
        ASSERT_NE(r, nullptr);
        ASSERT_GT(mine->bestLapTime, 0.0f);
        EXPECT_EQ(r->slots[0][0].value, mine->bestLapTime);
        releaseWorld();
    }
}

// A lap race of either track left part-way (the pause menu's Quit, the quit question, the game
// closed: each leaves the world the same way): a race started and not finished, its laps done
// and their time into the career and its class's laps, no race completed or won, its best
// lap into the hall of fame.
TEST_F(RacedStatistics, ALapRaceOfEitherTrackLeftPartWayCountsItsLapsAndTheirTime) {
    struct Case {
        const char* track;
        std::int32_t online::Career::*laps;
    } cases[] = {{"Arena", &online::Career::supercrossLaps}, {"Valley", &online::Career::nationalLaps}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        const RaceSetup setup = raceOn(c.track, "LapRace", "buggy", 5, 1);
        std::string why;
        ASSERT_TRUE(loadWorld(setup, why)) << why;
        const engine::RacerRecord* mine = world->playerVehicle() ? world->playerVehicle()->racer() : nullptr;
        ASSERT_NE(mine, nullptr);
        ASSERT_TRUE(runUntil([&] { return mine->laps >= 1; }, 600.0f)) << mine->raceTime << " s";
        ASSERT_FALSE(world->finished());
        const QvHudRaceLink link = hudLinkOfWorld(*world, nullptr);
        QvRaceTally tally = tallyOfWorld(*world);
        tally.activityKind = resultsRecordOfRace(link).activityKind;
        tally.playerName = "Ann";
        online::GameStats stats;
        ASSERT_TRUE(countRace(stats, resultsActivityOfRace(link), tally));
        const online::Career& career = stats.career();
        EXPECT_EQ(career.racesCompleted, 0);
        EXPECT_EQ(career.racesWon, 0);
        EXPECT_EQ(career.totalLaps, mine->laps);
        EXPECT_EQ(career.*c.laps, mine->laps);
        EXPECT_FLOAT_EQ(career.racingSeconds, mine->raceTime);
        EXPECT_GT(career.distanceMiles, 0.0f);
        const online::ActivityRecord* r = stats.record(c.track, world->activity()->info->index);
        ASSERT_NE(r, nullptr);
        ASSERT_GT(mine->bestLapTime, 0.0f);
        EXPECT_EQ(r->slots[0][0].value, mine->bestLapTime);
        releaseWorld();
    }
}

} // namespace
} // namespace game
