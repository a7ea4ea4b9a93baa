// The season's standings: the week shown in the front end and in a race, the podium beside
// the names, the five sort columns, the supercross scroll and the rows of a week not raced.
#include "game/ui/pages/qv_pages_standings.h"

#include "game/ui/pages/tests/season_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace game {
namespace {

struct Shown {
    std::map<std::string, std::string> texts;
    std::vector<int> humanRows;
    int lit = -1;
    QvStandingsTable::Output output() {
        QvStandingsTable::Output out;
        out.text = [this](const char* id, const std::string& t) { texts[id] = t; };
        out.lookup = [](const char* id) { return std::string(id); };
        out.trackName = [](int week) { return "Track " + std::to_string(week + 1); };
        out.highlightRow = [this](int row, bool human) {
            if (human) humanRows.push_back(row);
        };
        out.highlightHeader = [this](int block, bool on) {
            if (on) lit = block;
        };
        return out;
    }
    std::string line(int n, const char* field) {
        return texts["STR_DYN_STANDINGS_LINE_" + std::to_string(n) + "_" + field];
    }
};

TEST(Standings, TheFrontEndOpensOnTheFirstWeekAndAWeekNotRacedShowsDashes) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    for (int w = 0; w < 4; ++w)
        test::raceRound(c, 0);
    ASSERT_EQ(c.week, 5);
    QvStandingsTable table(false);
    Shown s;
    table.beginShow(c, false, s.output());
    EXPECT_EQ(table.spinner, 1);
    EXPECT_EQ(s.texts["STR_DYN_STANDINGS_TITLE"], "STR_STANDINGS_TITLE_NAT");
    EXPECT_EQ(s.texts["STR_DYN_STANDINGS_HEADER_STAT_3"], "STR_STANDINGS_OA");
    EXPECT_EQ(s.texts["STR_DYN_STANDINGS_TRACK"], "Track 1");
    EXPECT_EQ(s.line(1, "POS"), "1st");
    EXPECT_EQ(s.line(1, "PTS"), "80") << "four won weeks";
    EXPECT_EQ(s.line(1, "STAT_1"), "10(1)");
    EXPECT_EQ(s.line(1, "STAT_3"), "20(1)");
    EXPECT_EQ(s.humanRows, std::vector<int>{0});
    EXPECT_EQ(s.line(7, "NAME"), "") << "lines 7 and 8 stay empty";
    EXPECT_EQ(s.lit, 1) << "the block after the sort column";
    table.setWeek(c, 5, s.output());
    EXPECT_TRUE(table.notRaced);
    EXPECT_EQ(s.texts["STR_DYN_STANDINGS_TRACK"], "STR_NOT_YET_RACED");
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(s.line(n, "STAT_2"), "-") << n;
    const std::vector<QvNavButton> front = {{1, "STR_BACK", 58}, {3, "STR_SORT", 58}};
    EXPECT_EQ(table.navigationBar(), front);
}

TEST(Standings, InARaceTheWeekJustRacedWithItsPodiumBesideTheNames) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    for (int w = 0; w < 3; ++w)
        test::raceRound(c, 1);
    ASSERT_EQ(c.week, 4);
    QvStandingsTable table(false);
    Shown s;
    table.beginShow(c, true, s.output());
    EXPECT_EQ(table.spinner, 3);
    EXPECT_TRUE(table.latestWeek);
    int podium = 0;
    for (int n = 1; n <= 6; ++n) {
        const std::string name = s.line(n, "NAME");
        podium += name.find(" (") != std::string::npos;
    }
    EXPECT_EQ(podium, 3) << "the week's first three carry their place";
    EXPECT_EQ(table.navigationBar().size(), 3u);
}

TEST(Standings, FiveSortPressesComeBackAndEachColumnOrdersTheRows) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    test::raceRound(c, 2);
    test::raceRound(c, 2);
    QvStandingsTable table(false);
    Shown s;
    table.beginShow(c, false, s.output());
    for (int press = 1; press <= 5; ++press) {
        table.onSort(c, s.output());
        EXPECT_EQ(table.sortColumn, press % 5);
        EXPECT_EQ(s.lit, press % 5 + 1);
    }
    // Column 0: by points, highest first.
    int last = 1 << 30;
    for (int i = 0; i < c.riderCount(); ++i) {
        EXPECT_LE(c.rider(i).totalPoints, last);
        last = c.rider(i).totalPoints;
    }
    // Column 2: by the first moto's place of the shown week.
    table.onSort(c, s.output());
    table.onSort(c, s.output());
    for (int i = 1; i < c.riderCount(); ++i)
        EXPECT_LE(c.rider(i - 1).rounds[0].moto1Position, c.rider(i).rounds[0].moto1Position);
    EXPECT_EQ(table.sortKey(4), std::make_pair(7, 0));
    EXPECT_EQ(QvStandingsTable(true).sortKey(3), std::make_pair(13, 0));
}

TEST(Standings, SupercrossScrollsSixRowsOfTwelveAndStopsAtTheEnd) {
    QvSeasons seasons;
    QvChampionship& c = seasons.supercrossMx;
    c.startSeason();
    c.startRound();
    test::raceRound(c, 0);
    ASSERT_EQ(c.riderCount(), 12);
    QvStandingsTable table(true);
    Shown s;
    table.beginShow(c, false, s.output());
    EXPECT_EQ(s.line(1, "STAT_1").substr(0, 2), "H" + std::string(c.rider(0).rounds[0].heat1 ? "1" : "2"));
    for (int i = 0; i < 6; ++i)
        table.scroll(c, false, s.output());
    EXPECT_EQ(table.scrollOffset, 6);
    EXPECT_EQ(s.line(1, "POS"), "7th");
    EXPECT_EQ(s.line(6, "POS"), "12th");
    table.scroll(c, false, s.output());
    EXPECT_EQ(table.scrollOffset, 6) << "a seventh press does nothing";
    table.scroll(c, true, s.output());
    EXPECT_EQ(table.scrollOffset, 5);
    QvStandingsTable nat(false);
    nat.scroll(c, false, s.output());
    EXPECT_EQ(nat.scrollOffset, 0) << "the national page does not scroll";
}

} // namespace
} // namespace game
