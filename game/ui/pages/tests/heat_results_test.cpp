// The championship's results pages: the page after each race, the heats' split into finals,
// qualifier and out, the nationals' totals, the player's week and the final standings.
#include "game/ui/pages/qv_pages_heat_results.h"

#include "game/ui/pages/tests/season_fixture.h"

#include <gtest/gtest.h>

namespace game {
namespace {

const TextLookup ids = [](const char* id) { return std::string(id); };

// A supercross week whose heats are in: the player in the given place of the first heat.
void heatsRun(QvChampionship& c, int playerPlace) {
    c.startSeason();
    c.startRound();
    int others = 0;
    for (int i = 0; i < c.riderCount(); ++i) {
        QvChampionshipRound& r = c.rider(i).rounds[std::size_t(c.week - 1)];
        int slot;
        if (c.rider(i).isPlayer()) {
            slot = playerPlace;
        } else {
            slot = others < playerPlace ? others : others + 1;
            ++others;
        }
        r.heat1 = slot < 6 ? 1 : 0;
        r.heatPosition = std::uint8_t(slot % 6);
        r.heatTime = 60.0f + float(slot % 6);
    }
}

TEST(ChampResults, TheResultsPageOfEachRace) {
    EXPECT_EQ(champResultsPage(false, 0), "Race Results Champ");
    EXPECT_EQ(champResultsPage(false, 2), "Race Results National Heat");
    EXPECT_EQ(champResultsPage(true, 3), "Race Results SX Heat");
    EXPECT_EQ(champResultsPage(true, 4), "Race Results Champ");
    struct Next {
        bool sx;
        int stage, row;
        const char* page;
    };
    const Next cases[] = {{true, 0, 0, "SX Heat Display"},
                          {true, 2, 5, "SX Heat Display"},
                          {true, 4, 1, "Gate Selection"},
                          {true, 4, 2, "Champ Failed"},
                          {true, 4, QvResultsTable::NoHighlight, "Champ Failed"},
                          {true, 5, 3, "Player Results Champ"},
                          {false, 0, 3, "Gate Selection"},
                          {false, 3, 0, "Player Results Champ"},
                          {false, 2, 0, ""}};
    for (const Next& n : cases) {
        SCOPED_TRACE(std::to_string(n.sx) + " " + std::to_string(n.stage) + " " + std::to_string(n.row));
        EXPECT_EQ(champResultsNextPage(n.sx, n.stage, n.row), n.page);
    }
    EXPECT_EQ(nationalHeatNextPage(2), "Gate Selection");
    EXPECT_EQ(nationalHeatNextPage(3), "Race Results Nationals Total");
    ASSERT_TRUE(champColumns(false, 0));
    EXPECT_EQ(champColumns(false, 0)->riderSortKey, 17);
    EXPECT_EQ(champColumns(false, 0)->set.kinds[2], 9);
    EXPECT_EQ(nationalHeatColumns(3)->set.kinds[2], 6);
    EXPECT_EQ(nationalHeatColumns(2)->riderSortKey, 3);
}

TEST(ChampResults, TheQualifierAdvancesOnlyTheFirstTwoAndHeatsSplitThreeWays) {
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(champDescription(4, row)->text, row <= 1 ? "STR_CHAMP_FINALS_ADVANCE" : "STR_CHAMP_FAILED")
            << row;
    const char* heat[] = {"STR_CHAMP_FINALS_ADVANCE", "STR_CHAMP_FINALS_ADVANCE", "STR_CHAMP_TRY_LCQ",
                          "STR_CHAMP_TRY_LCQ",        "STR_CHAMP_TRY_LCQ",        "STR_CHAMP_FAILED"};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(champDescription(2, row)->text, heat[row]) << row;
    EXPECT_EQ(champDescription(5, 0)->title, "STR_FINALS_RESULTS_TITLE");
    EXPECT_FALSE(champDescription(0, 0));
}

TEST(ChampResults, SupercrossHeatRowsWhereEachGoesAndThePageAfter) {
    struct Case {
        int place;
        const char* description;
        const char* next;
    };
    const Case cases[] = {{0, "STR_CHAMP_ADVANCE_FINALS", "Gate Selection"},
                          {1, "STR_CHAMP_ADVANCE_FINALS", "Gate Selection"},
                          {2, "STR_CHAMP_ADVANCE_LCQ", "Gate Selection"},
                          {4, "STR_CHAMP_ADVANCE_LCQ", "Gate Selection"},
                          {5, "STR_CHAMP_ADVANCE_FAIL", "Champ Failed"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.place);
        QvSeasons seasons;
        QvChampionship& c = seasons.supercrossMx;
        heatsRun(c, k.place);
        const QvHeatView v = sxHeatResults(c, true, ids);
        ASSERT_EQ(v.lines.size(), 6u);
        EXPECT_EQ(v.highlighted, k.place);
        EXPECT_TRUE(v.lines[std::size_t(k.place)].human);
        EXPECT_EQ(v.description, k.description);
        EXPECT_EQ(sxHeatNextPage(v.highlighted), k.next);
        EXPECT_EQ(v.lines[0].pos, "1ST");
        EXPECT_EQ(v.lines[0].stat2, "--:--.--") << "the winner is no time behind";
        EXPECT_EQ(v.lines[2].stat2, "00:02.00");
        EXPECT_EQ(v.lines[1].stat3, "STR_FINALS");
        EXPECT_EQ(v.lines[3].stat3, "STR_LCQ");
        EXPECT_EQ(v.lines[5].stat3, "STR_FAIL");
    }
    QvSeasons seasons;
    heatsRun(seasons.supercrossMx, 0);
    const QvHeatView other = sxHeatResults(seasons.supercrossMx, false, ids);
    EXPECT_EQ(other.highlighted, QvResultsTable::NoHighlight) << "the player raced the other heat";
    EXPECT_EQ(other.title, "STR_HEAT2_RESULTS");
    EXPECT_STREQ(other.bar[1].text, "STR_HEAT1_RESULTS") << "the toggle names the other heat";
    EXPECT_EQ(sxHeatNextPage(QvResultsTable::NoHighlight), "Champ Failed");
    const QvHeatView split = heatBreakdown(seasons.supercrossMx, true, ids);
    EXPECT_EQ(split.description, "STR_CHAMP_HEAT_SELECT_DESC 1");
    EXPECT_STREQ(split.bar[2].text, "STR_HEAT2");
}

TEST(ChampResults, TheNationalsTotalSortsByWeekPointsHighestFirst) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    test::startFirstRound(c, [](int i, QvChampionshipRound& r) {
        r.moto1Points = std::uint8_t(i);
        r.moto2Points = std::uint8_t(i * 2);
        r.roundPoints = std::uint8_t(i * 3);
    });
    QvResultsTable table;
    fillFromChampionship(table, c, 5, 6, 7, 2, 1);
    ASSERT_NO_FATAL_FAILURE(test::expectTotalSortedWithThePlayerLit(table, c));
}

TEST(ChampResults, FourthAdvancesExceptInTheLastWeekAndFifthFails) {
    struct Case {
        int place, week;
        const char* line;
        bool present;
        const char* next;
    };
    const Case cases[] = {{3, 5, "STR_PLAYER_RESULTS_ADVANCED", true, "Champ Next Week"},
                          {3, 16, "STR_PLAYER_RESULTS_ADVANCED", false, "Final Champ Week"},
                          {4, 5, "STR_PLAYER_RESULTS_FAILED", true, "Champ Failed"},
                          {0, 4, "STR_PLAYER_RESULTS_UNLOCKED", true, "Champ Next Week"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.place) + " week " + std::to_string(k.week));
        QvSeasons seasons;
        QvChampionship& c = seasons.nationalMx;
        c.startSeason();
        c.startRound();
        c.week = k.week;
        int others = 0;
        for (int i = 0; i < c.riderCount(); ++i) {
            QvChampionshipRider& r = c.rider(i);
            int slot = k.place;
            if (!r.isPlayer()) slot = others < k.place ? others++ : ++others;
            r.rounds[std::size_t(k.week - 1)].roundPoints = std::uint8_t(50 - slot * 5);
        }
        const QvPlayerWeek week = playerWeekResults(c, true, ids, "\nSEASON");
        EXPECT_EQ(week.place, k.place);
        EXPECT_EQ(week.text.find(k.line) != std::string::npos, k.present) << week.text;
        EXPECT_EQ(week.text.find("SEASON") != std::string::npos, k.week == 16);
        EXPECT_EQ(week.unlockTrack, k.place <= 2);
        EXPECT_EQ(playerWeekNextPage(c, week.place, false), k.next);
    }
    QvSeasons seasons;
    seasons.nationalMx.week = 3;
    EXPECT_EQ(playerWeekNextPage(seasons.nationalMx, 0, true), "Champ Challenge") << "after an odd week";
    seasons.nationalMx.week = 4;
    EXPECT_EQ(playerWeekNextPage(seasons.nationalMx, 0, true), "Champ Next Week") << "not after an even one";
}

// Every week of a nationals season and every place of the player's week, the player tied on
// points with the rider beside: the second moto's place breaks the tie, and the place decides
// what the week says and where it leads.
TEST(ChampResults, TheWeeksOutcomeByWeekAndPlaceWithTiesBrokenByTheSecondMoto) {
    for (int week = 1; week <= QvChampionship::Weeks; ++week)
        for (int pair = 0; pair + 1 < QvChampionship::Seats; ++pair)
            for (const bool playerFirst : {true, false})
                for (const bool offered : {false, true}) {
                    const int place = playerFirst ? pair : pair + 1;
                    SCOPED_TRACE("week " + std::to_string(week) + ", tie at " + std::to_string(pair) +
                                 (playerFirst ? ", the player ahead" : ", the player behind") +
                                 (offered ? ", a challenge offered" : ""));
                    QvSeasons seasons;
                    QvChampionship& c = seasons.nationalMx;
                    c.startSeason();
                    c.startRound();
                    c.week = week;
                    int others = 0;
                    for (int i = 0; i < c.riderCount(); ++i) {
                        QvChampionshipRider& r = c.rider(i);
                        int slot = place;
                        if (!r.isPlayer()) slot = others < place ? others++ : ++others;
                        QvChampionshipRound& round = r.rounds[std::size_t(week - 1)];
                        // The pair share their points; the one ahead was ahead in the second moto.
                        round.roundPoints = std::uint8_t(50 - 5 * (slot == pair + 1 ? pair : slot));
                        round.moto2Position = std::uint8_t(slot);
                    }
                    const QvPlayerWeek shown = playerWeekResults(c, true, ids);
                    EXPECT_EQ(shown.place, place);
                    EXPECT_EQ(shown.text.find("STR_PLAYER_RESULTS_ADVANCED") != std::string::npos,
                              place == 3 && week != QvChampionship::Weeks)
                        << shown.text;
                    EXPECT_EQ(shown.text.find("STR_PLAYER_RESULTS_FAILED") != std::string::npos, place >= 4);
                    EXPECT_EQ(shown.unlockTrack, place <= 2);
                    const std::string next = place >= 4                      ? "Champ Failed"
                                             : week == QvChampionship::Weeks ? "Final Champ Week"
                                             : week % 2 == 1 && offered      ? "Champ Challenge"
                                                                             : "Champ Next Week";
                    EXPECT_EQ(playerWeekNextPage(c, shown.place, offered), next);
                }
}

TEST(ChampResults, TheFinalStandingsCloseTheSeasonOnceByTotalPoints) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    for (int w = 0; w < 15; ++w)
        test::raceRound(c, 1);
    ASSERT_EQ(c.week, 16);
    c.phase = QvChampionship::Start;
    QvResultsTable table;
    finalStandings(c, table);
    EXPECT_EQ(c.week, 17);
    finalStandings(c, table);
    EXPECT_EQ(c.week, 17) << "a second show does not close it again";
    EXPECT_EQ(table.kinds[0], 10);
    EXPECT_EQ(table.mode, 4);
    for (int i = 1; i < 6; ++i)
        EXPECT_GE(table.rows[std::size_t(i - 1)].stat[0], table.rows[std::size_t(i)].stat[0]);
    EXPECT_GE(table.highlighted, 0);
}

} // namespace
} // namespace game
