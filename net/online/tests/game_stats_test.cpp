#include "net/online/game_stats.h"

#include "game/shell/network/qv_network.h"

#include <gtest/gtest.h>

#include <map>

#include <cmath>
#include <cstring>
#include <limits>

namespace online {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

ParticipantRecord candidate(std::int32_t laps, float bestLap, float raceTime) {
    ParticipantRecord p;
    p.laps = laps;
    p.bestLap = bestLap;
    p.raceTime = raceTime;
    p.fiveLap = laps == 5 ? raceTime : NoTime;
    p.tenLap = laps == 10 ? raceTime : NoTime;
    return p;
}

std::vector<RecordCategory> categories(const EnteredRecords& e) {
    return {e.categories.begin(), e.categories.begin() + e.count};
}

TEST(GameStatsRecords, EachActivityTypeEntersItsOwnCategories) {
    ParticipantRecord stunts;
    stunts.bestCombo = 900;
    stunts.bestComboStunts = 7;
    stunts.bestStunt = 300;
    stunts.totalPoints = 5000;
    stunts.raceTime = 80;
    ParticipantRecord distance;
    distance.distance = 1200;
    struct Case {
        std::int32_t type;
        ParticipantRecord candidate;
        std::vector<RecordCategory> entered;
    };
    const Case cases[] = {
        // A 5-lap race: best lap and 5-lap time, never the 10-lap time.
        {0, candidate(5, 40, 210), {BestLap, FiveLapTime}},
        {11, candidate(10, 40, 420), {BestLap, TenLapTime}},
        {3, candidate(3, 40, 130), {BestLap}},
        // No lap set: nothing, however the race time reads.
        {1, candidate(5, NoTime, 210), {FiveLapTime}},
        {2, candidate(5, NoTime, NoTime), {}},
        {0, candidate(5, NaN, Inf), {}},
        {0, candidate(5, 0, -3), {}},
        {5, candidate(2, 55, 110), {TimeOrDistance}},
        {6, distance, {TimeOrDistance}},
        {5, ParticipantRecord{}, {}},
        {13, stunts, {ComboScore, StuntsInCombo, StuntScore}},
        {15, stunts, {ComboScore, StuntsInCombo, StuntScore}},
        {14, stunts, {ComboScore, StuntsInCombo}},
        {16, stunts, {BestTime, TotalStuntPoints}},
        {13, ParticipantRecord{}, {}},
        {7, stunts, {}},
        {12, candidate(5, 40, 210), {}},
        {17, candidate(5, 40, 210), {}},
    };
    for (const Case& c : cases) {
        ActivityRecord r;
        r.activityType = c.type;
        EXPECT_EQ(categories(checkRecord(r, c.candidate)), c.entered) << "type " << c.type;
    }
}

TEST(GameStatsRecords, EntriesKeepTheBestThreeInOrderWithTheirInitials) {
    ActivityRecord r;
    r.activityType = 0;
    auto enter = [&](float lap, const std::string& initials) {
        const ParticipantRecord p = candidate(3, lap, 3 * lap);
        const EnteredRecords e = checkRecord(r, p);
        commitRecord(r, p, e, initials);
        return e.count ? e.positions[0] : -1;
    };
    EXPECT_EQ(enter(50, "AAA"), 0);
    EXPECT_EQ(enter(40, "BBBB"), 0);
    EXPECT_EQ(enter(45, "CC"), 1);
    EXPECT_EQ(enter(60, "DDD"), -1); // slower than all three
    EXPECT_EQ(enter(30, "EEE"), 0);  // the slowest (50) is lost
    const auto& laps = r.slots[static_cast<std::size_t>(recordSlot(BestLap))];
    EXPECT_EQ(laps[0].value, 30);
    EXPECT_EQ(laps[1].value, 40);
    EXPECT_EQ(laps[1].initials, "BBB");
    EXPECT_EQ(laps[2].value, 45);
    EXPECT_EQ(laps[2].initials, "CC");
    // An equal time takes the place above the one it equals.
    EXPECT_EQ(enter(40, "FFF"), 1);
    EXPECT_EQ(laps[1].initials, "FFF");
    EXPECT_EQ(laps[2].initials, "BBB");

    // Scores: the higher first; a zero never enters.
    ActivityRecord s;
    s.activityType = 13;
    ParticipantRecord p;
    for (std::int32_t combo : {100, 300, 200, 0}) {
        p.bestCombo = combo;
        commitRecord(s, p, checkRecord(s, p), "SSS");
    }
    const auto& combos = s.slots[static_cast<std::size_t>(recordSlot(ComboScore))];
    EXPECT_EQ(combos[0].value, 300);
    EXPECT_EQ(combos[1].value, 200);
    EXPECT_EQ(combos[2].value, 100);
}

TEST(GameStatsRecords, TheBlockReadsBackAndRefusesDamagedRecords) {
    GameStats stats;
    stats.career().racesCompleted = 12;
    stats.career().racesWon = 5;
    stats.career().longestHangtime = 3.5f;
    stats.career().name = "Rider";
    ActivityRecord& r = stats.addActivity("valley", 2, 0);
    r.slots[0][0] = {41.5f, 0, {3, 1, 2}, "ABC"};
    stats.addActivity("arena", 0, 13);
    game::QvGameStats block;
    stats.writeTo(block, {"arena", "valley"});
    std::vector<std::uint8_t> bytes(block.saveSize());
    ASSERT_EQ(block.save(bytes.data(), bytes.size()), bytes.size());

    game::QvGameStats loaded;
    loaded.setTrackCount(2);
    ASSERT_EQ(loaded.load(bytes.data(), bytes.size()), bytes.size());
    GameStats back;
    back.readFrom(loaded, {"arena", "valley"});
    EXPECT_EQ(back.career().racesCompleted, 12);
    EXPECT_EQ(back.career().racesWon, 5);
    EXPECT_EQ(back.career().longestHangtime, 3.5f);
    EXPECT_EQ(back.career().name, "Rider");
    const ActivityRecord* valley = back.record("valley", 2);
    ASSERT_NE(valley, nullptr);
    EXPECT_EQ(valley->slots[0][0].value, 41.5f);
    EXPECT_EQ(valley->slots[0][0].initials, "ABC");
    EXPECT_EQ(valley->slots[0][0].vehicle.type, 3u);
    EXPECT_EQ(valley->slots[0][0].vehicle.vehicleClass, 1u);
    EXPECT_EQ(valley->slots[0][0].vehicle.physics, 2u);
    EXPECT_EQ(valley->slots[0][1].initials, "WWW");
    EXPECT_NE(back.record("arena", 0), nullptr);

    // A record with a value that is no time is left out; counts read in range.
    const float bad = NaN;
    std::memcpy(loaded.records(1)[0].data() + 4, &bad, sizeof bad);
    const std::int32_t negative = -7, more = 99;
    std::memcpy(loaded.header + 84, &negative, sizeof negative); // races completed
    std::memcpy(loaded.header + 88, &more, sizeof more);         // races won
    std::memcpy(loaded.header + 72, &bad, sizeof bad);           // longest hangtime
    GameStats damaged;
    damaged.readFrom(loaded, {"arena", "valley"});
    EXPECT_EQ(damaged.record("valley", 2), nullptr);
    EXPECT_EQ(damaged.career().racesCompleted, 0);
    EXPECT_EQ(damaged.career().racesWon, 0);
    EXPECT_EQ(damaged.career().longestHangtime, 0.0f);
}

TEST(GameStatsLines, TimesAndLinesReadAsThePagesShowThem) {
    const std::pair<float, const char*> times[] = {
        {0, "--:--:--.--"},       {NaN, "--:--:--.--"},    {Inf, "--:--:--.--"},  {59.999f, "0:01:00.00"},
        {3661.25f, "1:01:01.25"}, {-75.5f, "-0:01:15.50"}, {0.01f, "0:00:00.01"}, {360000.0f, "100:00:00.00"},
    };
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(formatTime(seconds), text) << seconds;

    GameStats stats;
    std::string caption, value;
    // No races: the shares read 0%.
    ASSERT_TRUE(stats.careerLine(15, caption, value));
    EXPECT_EQ(caption, "STR_STAT_LIFETIME_WIN_PERCENT");
    EXPECT_EQ(value, "0%");
    ASSERT_TRUE(stats.careerLine(17, caption, value));
    EXPECT_EQ(value, "0%");
    stats.career().racesCompleted = 8;
    stats.career().racesWon = 3;
    stats.career().supercrossRaces = 4;
    stats.career().holeShotWins = 1;
    stats.career().distanceMiles = 12.5f;
    stats.career().racingSeconds = 0;
    const std::pair<int, std::string> lines[] = {
        {14, "3 of 8"}, {15, "37.5%"}, {17, "25.0%"}, {1, "25.00km"}, {12, "--:--:--.--"}, {29, "0"},
    };
    for (const auto& [index, text] : lines) {
        ASSERT_TRUE(stats.careerLine(index, caption, value, 2.0f, "km")) << index;
        EXPECT_EQ(value, text) << index;
        EXPECT_EQ(caption.rfind("STR_STAT_", 0), 0u);
    }
    EXPECT_FALSE(stats.careerLine(-1, caption, value));
    EXPECT_FALSE(stats.careerLine(GameStats::CareerLineCount, caption, value));

    EXPECT_EQ(recordCategoryCount(0), 3);
    EXPECT_EQ(recordCategoryCount(9), 1);
    EXPECT_EQ(recordCategoryCount(12), 0);
    EXPECT_STREQ(recordCaption(0, 1), "BEST 5-LAP RACE TIME");
    EXPECT_STREQ(recordCaption(14, 1), "MAX STUNTS IN COMBO");
    EXPECT_STREQ(recordCaption(16, 1), "TOTAL STUNT POINTS");
    EXPECT_EQ(recordCaption(7, 0), nullptr);
    EXPECT_EQ(recordCaption(14, 2), nullptr);
}

// Every activity type's record kinds name the categories their captions say, and none past
// the type's count; an entry reads as its category's kind of value.
TEST(GameStatsLines, EachRecordKindIsTheCategoryItsCaptionNames) {
    const std::map<std::string, RecordCategory> byCaption = {{"BEST STUNT SCORE", StuntScore},
                                                             {"BEST COMBO SCORE", ComboScore},
                                                             {"TOTAL STUNT POINTS", TotalStuntPoints},
                                                             {"MAX STUNTS IN COMBO", StuntsInCombo},
                                                             {"BEST LAP TIME", BestLap},
                                                             {"BEST 5-LAP RACE TIME", FiveLapTime},
                                                             {"BEST 10-LAP RACE TIME", TenLapTime},
                                                             {"BEST TIME", BestTime},
                                                             {"BEST TIME/DISTANCE", TimeOrDistance}};
    for (int type = -1; type <= 18; ++type)
        for (int kind = -1; kind <= 3; ++kind) {
            const char* caption = type >= 0 && type <= 17 ? recordCaption(type, kind) : nullptr;
            if (type < 0 || type > 17) continue;
            if (!caption) {
                EXPECT_EQ(recordCategoryOf(type, kind), -1) << type << " " << kind;
                continue;
            }
            EXPECT_EQ(recordCategoryOf(type, kind), int(byCaption.at(caption))) << type << " " << kind;
        }
    RecordEntry e;
    EXPECT_EQ(recordEntryText(BestLap, e, "ft"), "--:--:--.--");
    e.value = 71.25f;
    EXPECT_EQ(recordEntryText(BestLap, e, "ft"), "0:01:11.25");
    EXPECT_EQ(recordEntryText(TimeOrDistance, e, "ft"), "0:01:11.25");
    e.value = 0;
    e.second = 812.5f;
    EXPECT_EQ(recordEntryText(TimeOrDistance, e, "ft"), "812.50ft");
    for (const float v :
         {1200.0f, std::numeric_limits<float>::quiet_NaN(), -3.0f, std::numeric_limits<float>::infinity()}) {
        e.value = v;
        EXPECT_EQ(recordEntryText(ComboScore, e, "ft"), v == 1200.0f ? "1200" : "0") << v;
    }
}

class GameStatsRace : public ::testing::Test {
protected:
    void start(std::int32_t type, ActivityKind kind = ActivityKind::Race, std::int32_t network = 0) {
        RaceStart race;
        race.trackId = "valley";
        race.activityIndex = 1;
        race.activityType = type;
        race.kind = kind;
        race.networkMode = network;
        stats.raceStarted(race);
        stats.registerParticipant(0, "Rival", false, {});
        stats.registerParticipant(1, "Me", true, {2, 1, 0});
    }
    static ParticipantResult result(std::int32_t slot, std::int32_t place, float time, std::int32_t laps) {
        ParticipantResult r;
        r.slot = slot;
        r.place = place;
        r.raceTime = time;
        r.bestLap = time / static_cast<float>(std::max(laps, 1));
        r.laps = laps;
        r.distanceFeet = 5280;
        return r;
    }
    GameStats stats;
};

TEST_F(GameStatsRace, AFinishedRaceGrowsTheCareerOnceAndOffersItsRecord) {
    stats.addActivity("valley", 1, 0);
    stats.addActivity("arena", 1, 0);
    start(0);
    stats.holeShot(1, 1);
    stats.wrecked(1);
    stats.preloaded(1);
    stats.preloaded(0); // not the local player's
    const std::vector<ParticipantResult> results{result(0, 2, 215, 5), result(1, 1, 200, 5)};
    stats.accumulateRace(results, true);
    stats.accumulateRace(results, true); // the race's end told twice counts once
    const Career& c = stats.career();
    EXPECT_EQ(c.racesCompleted, 1);
    EXPECT_EQ(c.racesWon, 1);
    EXPECT_EQ(c.supercrossRaces, 1);
    EXPECT_EQ(c.holeShotWins, 1);
    EXPECT_EQ(c.supercrossLaps, 5);
    EXPECT_EQ(c.totalLaps, 5);
    EXPECT_EQ(c.preloads, 1);
    EXPECT_EQ(c.wrecks, 1);
    EXPECT_FLOAT_EQ(c.racingSeconds, 200);
    EXPECT_FLOAT_EQ(c.distanceMiles, 1);
    EXPECT_EQ(stats.participant(1)->fiveLap, 200);
    EXPECT_EQ(stats.participant(1)->tenLap, NoTime);

    ASSERT_TRUE(stats.hasPending());
    EXPECT_EQ(categories(stats.pending()), (std::vector<RecordCategory>{BestLap, FiveLapTime}));
    ASSERT_TRUE(stats.commitPending("KES"));
    EXPECT_FALSE(stats.commitPending("KES"));
    EXPECT_EQ(stats.record("valley", 1)->slots[1][0].value, 200);
    EXPECT_EQ(stats.record("valley", 1)->slots[1][0].initials, "KES");
    EXPECT_EQ(stats.record("valley", 1)->slots[1][0].vehicle.type, 2u);
    // The same activity of another track is another record.
    EXPECT_EQ(stats.record("arena", 1)->slots[1][0].value, 0);
}

TEST_F(GameStatsRace, RacesThatCountNothingLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        RaceStart race;
    };
    RaceStart practice{"valley", 1, 0, 2, ActivityKind::Race, 0, false, false};
    RaceStart freeRide{"valley", 1, 17, 0, ActivityKind::Other, 0, false, false};
    RaceStart lan{"valley", 1, 0, 0, ActivityKind::Race, 2, false, false};
    RaceStart off{"valley", 1, 0, 0, ActivityKind::Race, 0, false, true};
    for (const Case& c :
         {Case{"practice", practice}, Case{"free ride", freeRide}, Case{"LAN", lan}, Case{"kept out", off}}) {
        GameStats s;
        s.addActivity("valley", 1, 0);
        s.raceStarted(c.race);
        EXPECT_FALSE(s.registerParticipant(0, "Me", true, {})) << c.what;
        s.accumulateRace({result(0, 1, 100, 5)}, true);
        EXPECT_EQ(s.career().racesCompleted, 0) << c.what;
        EXPECT_FALSE(s.hasPending()) << c.what;
        EXPECT_FALSE(s.raceLeft({result(0, 1, 100, 5)}, 1)) << c.what;
    }
    // Slots out of range, a seventh participant and a name twice are not registered.
    GameStats s;
    s.raceStarted({"valley", 1, 0, 0, ActivityKind::Race, 0, false, false});
    EXPECT_FALSE(s.registerParticipant(-1, "A", false, {}));
    EXPECT_FALSE(s.registerParticipant(MaxParticipants, "A", false, {}));
    for (int i = 0; i < MaxParticipants; ++i)
        EXPECT_TRUE(s.registerParticipant(i, "P" + std::to_string(i), false, {}));
    EXPECT_FALSE(s.registerParticipant(0, "P6", false, {}));
    s.raceStarted({"valley", 1, 0, 0, ActivityKind::Race, 0, false, false});
    EXPECT_TRUE(s.registerParticipant(0, "Same", false, {}));
    EXPECT_FALSE(s.registerParticipant(1, "Same", false, {}));
}

TEST_F(GameStatsRace, StuntsCombosAndHangtimeRiseOnlyToBetterFigures) {
    start(13, ActivityKind::Score);
    stats.comboStarted(1, 0);
    stats.comboCounted(1);
    stats.comboEnded(1, 500, true, 200, 4, 1, 2);
    // The same score again: the stored stunt count stays.
    stats.comboStarted(1, 500);
    stats.comboCounted(1);
    stats.comboEnded(1, 1000, true, 150, 9, 3, 0);
    // A crashed combo counts for nothing.
    stats.comboStarted(1, 1000);
    stats.comboEnded(1, 9000, false, 5000, 20, 9, 9);
    stats.wheelieStarted(1, 10.0f);
    stats.landed(1, 12.5f, true);
    stats.stoppieStarted(1, 20.0f);
    stats.landed(1, 21.0f, false); // a failed landing keeps no stoppie
    stats.landed(1, NaN, true);
    const ParticipantRecord& me = *stats.participant(1);
    EXPECT_EQ(me.bestCombo, 500);
    EXPECT_EQ(me.bestComboStunts, 4);
    EXPECT_EQ(me.bestStunt, 200);
    EXPECT_EQ(me.mostBackflips, 3);
    EXPECT_EQ(me.most360s, 2);
    EXPECT_FLOAT_EQ(me.longestWheelie, 2.5f);
    EXPECT_EQ(me.longestStoppie, 0);

    ParticipantResult r = result(1, 1, 120, 0);
    r.points = 1000;
    r.longestHangtime = 4.0f;
    r.totalHangtime = 9.0f;
    stats.career().longestHangtime = 3.0f;
    stats.accumulateRace({r}, true);
    const Career& c = stats.career();
    EXPECT_EQ(c.longestHangtime, 4.0f); // the race's longer hangtime replaces the stored one
    EXPECT_EQ(c.totalHangtime, 9.0f);
    EXPECT_EQ(c.highestCombo, 500);
    EXPECT_EQ(c.bestComboStunts, 4);
    EXPECT_EQ(c.combos, 2);
    EXPECT_FLOAT_EQ(c.freestylePoints, 1000);
    EXPECT_FLOAT_EQ(c.freestyleSeconds, 120);
    EXPECT_EQ(c.racesCompleted, 0); // a score activity is no race
}

TEST_F(GameStatsRace, CountsStopAtTheirLimitAndFiguresThatAreNoNumbersAreNotTaken) {
    stats.career().preloads = std::numeric_limits<std::int32_t>::max() - 1;
    stats.career().racesCompleted = std::numeric_limits<std::int32_t>::max();
    stats.career().racesWon = std::numeric_limits<std::int32_t>::max();
    stats.career().gameplaySeconds = std::numeric_limits<float>::max();
    start(1);
    for (int i = 0; i < 3; ++i)
        stats.preloaded(1);
    ParticipantResult r = result(1, 1, 100, 3);
    r.longestHangtime = NaN;
    r.totalHangtime = -Inf;
    r.distanceFeet = Inf;
    r.longestJump = NaN;
    stats.accumulateRace({r}, true);
    const Career& c = stats.career();
    EXPECT_EQ(c.preloads, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(c.racesCompleted, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(std::isfinite(c.gameplaySeconds));
    EXPECT_EQ(c.longestHangtime, 0);
    EXPECT_EQ(c.totalHangtime, 0);
    EXPECT_EQ(c.distanceMiles, 0);
    EXPECT_EQ(c.longestJump, 0);
    std::string caption, value;
    ASSERT_TRUE(stats.careerLine(15, caption, value));
    EXPECT_EQ(value, "100.0%");
}

TEST_F(GameStatsRace, AnOnlineRaceIsReportedOnceAndKeepsNoLocalRecord) {
    stats.addActivity("valley", 1, 0);
    start(0, ActivityKind::Race, 1);
    stats.holeShot(1, 1);
    const std::vector<ParticipantResult> results{result(0, 1, 190, 5), result(1, 2, 201.25f, 5)};
    stats.accumulateRace(results, true);
    EXPECT_FALSE(stats.hasPending());
    const std::optional<RaceReport> report = stats.raceLeft(results, 77);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->reportId, 77u);
    EXPECT_EQ(report->trackId, "valley");
    EXPECT_EQ(report->timeMs, 201250);
    EXPECT_EQ(report->position, 2);
    EXPECT_TRUE(report->holeShot);
    EXPECT_EQ(stats.career().racesCompleted, 1);
    EXPECT_EQ(stats.participant(1), nullptr); // cleared with the race

    // Left before the end: the race counts as not completed and is no report.
    start(0, ActivityKind::Race, 1);
    EXPECT_FALSE(stats.raceLeft({result(1, 0, NoTime, 2)}, 78));
    EXPECT_EQ(stats.career().racesCompleted, 1);
    EXPECT_EQ(stats.career().totalLaps, 7);
}

} // namespace
} // namespace online
