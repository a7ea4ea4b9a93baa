// The results table: its rows in place order and as sorted, times, distances, ties and the
// riders that did not finish, the highlight that follows the local rider, the store points
// and the hill climb's outcome and next climb.
#include "game/ui/pages/qv_pages_race_results.h"

#include "game/shell/profile/qv_championship.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace game {
namespace {

struct Written {
    std::map<std::string, std::string> texts;
    std::vector<int> highlighted;
    std::string description;
    QvResultsTable::Output output(float charWidth = 10.0f) {
        QvResultsTable::Output out;
        out.text = [this](const char* id, const std::string& t) { texts[id] = t; };
        out.lookup = [](const char* id) { return std::string("<") + id + ">"; };
        out.width = [charWidth](std::string_view s) { return float(s.size()) * charWidth; };
        out.highlight = [this](int row, bool on) {
            if (on) highlighted.push_back(row);
        };
        out.description = [this](const std::string& t) { description = t; };
        return out;
    }
    std::string line(int n, const char* field) const {
        const auto it = texts.find("STR_DYN_STANDINGS_LINE_" + std::to_string(n) + "_" + field);
        return it == texts.end() ? "(unset)" : it->second;
    }
};

QvResultsRacer racer(const char* name, float total, float best = 0.0f, bool human = false) {
    QvResultsRacer r;
    r.name = name;
    r.totalTime = total;
    r.bestLap = best;
    r.behindLeader = 0.5f;
    r.localHuman = human;
    r.finished = true;
    return r;
}

TEST(RaceResults, ColumnSetsFollowTheActivityType) {
    struct Case {
        int type;
        std::array<int, 3> kinds;
        int sort, mode;
    };
    const Case cases[] = {{5, {1, 4, 0}, 1, 0},      {13, {13, 14, 0}, 0, 3},   {15, {13, 14, 0}, 0, 3},
                          {14, {13, 15, 16}, -2, 2}, {16, {14, 12, 17}, -2, 2}, {0, {1, 2, 3}, 0, 1},
                          {11, {1, 2, 3}, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto set = QvResultsTable::columnSetFor(c.type);
        ASSERT_TRUE(set);
        EXPECT_EQ((std::array<int, 3>{set->kinds[0], set->kinds[1], set->kinds[2]}), c.kinds);
        EXPECT_EQ(set->sort, c.sort);
        EXPECT_EQ(set->mode, c.mode);
    }
    EXPECT_FALSE(QvResultsTable::columnSetFor(7)) << "dash for cash keeps the table";
    EXPECT_FALSE(QvResultsTable::columnSetFor(12)) << "gaps keep the table";
}

TEST(RaceResults, ARaceShowsPlacesTimesGapsAndBestLapsInPlaceOrder) {
    QvResultsActivity race;
    race.type = 3;
    race.racers = {racer("Ana", 100.0f, 30.0f), racer("Bo", 101.5f, 0.0f, true), racer("Cy", -4.0f, 31.0f)};
    race.racers[2].didNotFinish = true;
    QvResultsTable table;
    table.beginShow();
    table.setColumns(&race, *QvResultsTable::columnSetFor(3));
    Written w;
    table.writeTable(w.output());
    EXPECT_EQ(w.texts["STR_DYN_STANDINGS_HEADER_STAT_1"], "<STR_TRT>");
    EXPECT_EQ(w.texts["STR_DYN_STANDINGS_HEADER_STAT_2"], "<STR_TBL>");
    EXPECT_EQ(w.texts["STR_DYN_STANDINGS_HEADER_STAT_3"], "<STR_BEST>");
    EXPECT_EQ(w.line(1, "NAME"), "Ana");
    EXPECT_EQ(w.line(1, "POS"), "1st");
    EXPECT_EQ(w.line(1, "STAT_1"), "01:40.00");
    EXPECT_EQ(w.line(1, "STAT_2"), "--:--.--") << "the leader is no time behind";
    EXPECT_EQ(w.line(1, "STAT_3"), "00:30.00");
    EXPECT_EQ(w.line(2, "NAME"), "Bo");
    EXPECT_EQ(w.line(2, "STAT_2"), "00:01.50");
    EXPECT_EQ(w.line(2, "STAT_3"), "01:41.50") << "no best lap: the total time";
    EXPECT_EQ(w.line(3, "NAME"), "Cy") << "a racer without a time follows the timed ones";
    EXPECT_EQ(w.line(3, "POS"), "3rd");
    EXPECT_EQ(w.line(3, "STAT_1"), "--:--.--") << "a negative race time shows as time 0";
    EXPECT_EQ(w.line(4, "NAME"), "") << "rows after the racers are cleared";
    EXPECT_EQ(w.highlighted, std::vector<int>{1}) << "the local rider's row is lit";
}

TEST(RaceResults, TheLeadersGapIsZeroAndNoLocalRiderHighlightsNothing) {
    QvResultsActivity race;
    race.racers = {racer("A", 90.0f), racer("B", 95.25f), racer("C", 99.0f)};
    QvResultsTable table;
    table.beginShow();
    table.setColumns(&race, *QvResultsTable::columnSetFor(3));
    EXPECT_EQ(table.highlighted, QvResultsTable::NoHighlight);
    Written w;
    table.writeTable(w.output());
    EXPECT_EQ(w.line(1, "STAT_2"), "--:--.--");
    EXPECT_EQ(w.line(2, "STAT_2"), "00:05.25");
    EXPECT_TRUE(w.highlighted.empty()) << "no row is lit when no local human raced";
}

TEST(RaceResults, EveryFilledRowIsSortedAndTheHighlightFollowsEvenBeyondTheSixth) {
    QvResultsActivity race;
    for (int i = 0; i < 8; ++i)
        race.racers.push_back(racer(("R" + std::to_string(i)).c_str(), 200.0f - float(i), 0.0f, i == 7));
    QvResultsTable table;
    table.beginShow();
    table.setColumns(&race, *QvResultsTable::columnSetFor(3));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(table.rows[std::size_t(i)].name, "R" + std::to_string(7 - i)) << i;
    EXPECT_EQ(table.highlighted, 0) << "the local rider in the eighth row was fastest";
}

TEST(RaceResults, HillClimbDistancesTiesByTimeAndTheRidersThatFailed) {
    QvResultsActivity climb;
    climb.type = QvResultsActivity::HillClimb;
    climb.distanceSuffix = "m";
    auto a = racer("Top", 80.0f);   // finished: the best distance
    auto b = racer("Fast", 60.0f);  // finished faster
    auto c = racer("Short", 50.0f); // failed at 40
    c.finished = false;
    c.didNotFinish = true;
    c.progress = 40.0f;
    auto d = racer("Far", 70.0f, 0.0f, true); // failed at 90
    d.finished = false;
    d.didNotFinish = true;
    d.progress = 90.0f;
    a.progress = b.progress = 120.0f;
    climb.racers = {c, a, d, b};
    QvResultsTable table;
    table.beginShow();
    table.setColumns(&climb, *QvResultsTable::columnSetFor(5));
    applyHillClimbColumns(table, &climb);
    ASSERT_EQ(table.rows[0].name, "Fast") << "equal distances: the shorter time first";
    EXPECT_EQ(table.rows[1].name, "Top");
    EXPECT_EQ(table.rows[2].name, "Far");
    EXPECT_EQ(table.rows[3].name, "Short");
    Written w;
    table.writeTable(w.output());
    EXPECT_EQ(w.line(1, "STAT_2"), "120.0m") << "a finisher shows the best distance of the climb";
    EXPECT_EQ(w.line(3, "STAT_2"), "D90.0m") << "a rider that failed shows D before its distance";
    EXPECT_EQ(hillClimbOutcome(table, climb), 1) << "failed beyond 15: finished";
    climb.racers[2].progress = 10.0f;
    EXPECT_EQ(hillClimbOutcome(table, climb), 0) << "failed short of 15";
    table.highlighted = 0;
    climb.racers[2].didNotFinish = false;
    EXPECT_EQ(hillClimbOutcome(table, climb), 2) << "the local rider first: won";
}

TEST(RaceResults, ScoreChallengesKeepTheirSlotsAndSortScoresDescending) {
    QvResultsActivity ftl;
    ftl.type = QvResultsActivity::FollowTheLeader;
    QvResultsRacer x = racer("X", 0), y = racer("Y", 0, 0, true);
    x.score = 10;
    x.firstCount = 5;
    x.secondCount = 1;
    x.timer = 33.0f;
    y.score = 99;
    y.firstCount = y.secondCount = 2;
    y.timer = 44.0f;
    ftl.slots[1] = x;
    ftl.slots[3] = y;
    QvResultsTable table;
    table.setColumns(&ftl, *QvResultsTable::columnSetFor(16));
    EXPECT_FALSE(table.rows[0].filled) << "an empty slot gives an empty row";
    EXPECT_EQ(table.rows[1].name, "X") << "follow the leader stays in slot order";
    EXPECT_EQ(table.rows[3].name, "Y");
    EXPECT_EQ(table.highlighted, 3);
    EXPECT_FLOAT_EQ(table.rows[1].stat[0], 4.0f) << "followed: first count minus second";
    EXPECT_FLOAT_EQ(table.rows[1].stat[2], 33.0f);
    EXPECT_FLOAT_EQ(table.rows[3].stat[2], 0.0f) << "the timer only once something was followed";

    QvResultsActivity score;
    score.type = QvResultsActivity::HighScore;
    x.challengeScore = 300;
    y.challengeScore = 900;
    score.slots[0] = x;
    score.slots[1] = y;
    table.setColumns(&score, *QvResultsTable::columnSetFor(13));
    EXPECT_EQ(table.rows[0].name, "Y") << "the higher score first";
    EXPECT_EQ(table.highlighted, 0);
}

TEST(RaceResults, ChampionshipCellsReadTheWeekAndPreseedsShowTheirText) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    c.week = 3;
    QvChampionshipRider& r = c.rider(0);
    r.rounds[2].moto1Points = 10;
    r.rounds[2].roundPoints = 18;
    r.rounds[2].qualifyingTime = 1.0f;
    r.totalPoints = 44;
    QvResultsTable table;
    table.championship = &c;
    EXPECT_FLOAT_EQ(table.championshipValue(5, r, 0), 10.0f);
    EXPECT_FLOAT_EQ(table.championshipValue(7, r, 0), 18.0f);
    EXPECT_FLOAT_EQ(table.championshipValue(10, r, 0), 44.0f);
    const TextLookup lookup = [](const char* id) { return std::string(id); };
    EXPECT_EQ(table.formatStat(5, 10.0f, 0, lookup), "+10 STR_PTS");
    EXPECT_EQ(table.formatStat(10, 44.0f, 0, lookup), "44 STR_PTS");
    EXPECT_EQ(table.formatStat(9, 1.0f, 2, lookup), "STR_PRESEED");
    EXPECT_EQ(table.formatStat(9, 62.0f, 2, lookup), "3RD") << "a lap time shows the row's place";
    EXPECT_EQ(table.formatStat(8, 8.0f, 1, lookup), "+8 STR_PTS");
    EXPECT_EQ(table.formatStat(99, 1.0f, 0, lookup), "") << "an unknown kind shows nothing";
    EXPECT_EQ(table.formatStat(0, 1.0f, 0, lookup), "");
}

TEST(RaceResults, NamesAreCutToTheirColumnAndNeverHalfACharacter) {
    const QvTextWidth tenEach = [](std::string_view s) { return float(s.size()) * 10.0f; };
    EXPECT_EQ(QvResultsTable::cutToWidth("Short", 240.0f, tenEach), "Short");
    const std::string longName(40, 'x');
    EXPECT_EQ(QvResultsTable::cutToWidth(longName, 240.0f, tenEach).size(), 24u);
    // Two-byte characters: a cut never leaves a lead byte alone.
    std::string accents;
    for (int i = 0; i < 20; ++i)
        accents += "\xC3\xA9";
    const std::string cut = QvResultsTable::cutToWidth(accents, 250.0f, tenEach);
    EXPECT_EQ(cut.size() % 2, 0u);
    EXPECT_LE(cut.size(), 25u);
}

TEST(RaceResults, StorePointsAreHalvedAndNoneOnUserTracks) {
    QvResultsActivity race;
    race.racers = {racer("A", 90.0f, 0, true)};
    QvResultsTable table;
    std::int64_t profile = 100;
    table.recordStorePoints(race, 901.0f, profile);
    EXPECT_EQ(profile, 550);
    table.recordStorePoints(race, 901.0f, profile);
    EXPECT_EQ(profile, 550) << "recorded once a race";
    table.setColumns(&race, *QvResultsTable::columnSetFor(3));
    Written w;
    table.writeTable(w.output());
    EXPECT_EQ(w.texts["STR_DYN_STORE_POINTS"], "450");
    EXPECT_EQ(w.description, "<STR_STORE_POINTS>");

    QvResultsActivity user = race;
    user.userTrackChecksum = 0xBEEF;
    QvResultsTable userTable;
    std::int64_t kept = 7;
    userTable.recordStorePoints(user, 5000.0f, kept);
    EXPECT_EQ(kept, 7) << "no store points on a user track";
    userTable.setColumns(&user, *QvResultsTable::columnSetFor(3));
    Written u;
    userTable.writeTable(u.output(), 2);
    EXPECT_EQ(u.texts["STR_DYN_STORE_POINTS"], "<str_no>");
    EXPECT_EQ(u.description, "<STR_NETWORK_WAITING_FOR_HOST>");

    std::int64_t full = 999999990;
    QvResultsTable bounded;
    bounded.recordStorePoints(race, 1000.0f, full);
    EXPECT_EQ(full, 999999999) << "the profile's points stay within their bound";
    QvResultsTable bad;
    std::int64_t same = 3;
    bad.recordStorePoints(race, std::numeric_limits<float>::quiet_NaN(), same);
    EXPECT_EQ(same, 3);
}

TEST(RaceResults, WithoutAnActivityTheRowsStayEmpty) {
    QvResultsTable table;
    table.setColumns(nullptr, 1, 2, 3, 0, 1);
    Written w;
    table.writeTable(w.output());
    EXPECT_EQ(w.line(1, "NAME"), "");
    EXPECT_TRUE(w.highlighted.empty());
}

TEST(RaceResults, TitlesQuestionsAndTheNextHillClimb) {
    const TextLookup lookup = [](const char* id) { return std::string(id); };
    QvResultsActivity a;
    a.type = 5;
    EXPECT_EQ(resultsTitle(a, lookup), "STR_HILL_CLIMB STR_RESULTS");
    a.practice = true;
    EXPECT_EQ(resultsTitle(a, lookup), "STR_PRACTICE STR_RESULTS");
    a.practice = false;
    a.type = 7;
    EXPECT_EQ(resultsTitle(a, lookup), " STR_RESULTS");
    EXPECT_EQ(resultsQuestion(true).yesCode, QvResultsQuitCode);
    EXPECT_STREQ(resultsQuestion(false).message, "STR_RESTART_QUESTION_NO_WARNING");

    const std::vector<QvTrackActivity> track = {{3}, {5}, {0}, {6, true}, {5}};
    bool wrapped = true;
    EXPECT_EQ(nextHillClimb(track, 1, &wrapped), 3) << "locked climbs count";
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(nextHillClimb(track, 4, &wrapped), 1);
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(nextHillClimb({{3}, {0}}, 0, &wrapped), -1) << "no climbs: the activity restarts";
}

} // namespace
} // namespace game
