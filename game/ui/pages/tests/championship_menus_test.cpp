// The championship menus: each season's line, week and picture on the continue page, the
// week's options only before the first race and put back by Back, the new-season question.
#include "game/shell/profile/qv_championship.h"
#include "game/ui/pages/qv_pages_championship_menus.h"

#include <gtest/gtest.h>

namespace game {
namespace {

const TextLookup Ids = [](const char* id) { return std::string(id); };

TEST(ChampMenus, SeasonLinesByWeek) {
    const struct {
        int week;
        bool atv;
        int type;
        const char* weekNumber;
        const char* weekName;
        const char* line;
        const char* picture;
    } cases[] = {
        {0, false, QvChampionship::National, "Valley One", "STR_CHAMP_WEEK 1",
         "STR_CHAMP_BEGIN STR_CHAMP_OPTIONS_VALUE_QV", "UI\\Tex\\champ_qv_nat_One"},
        {1, true, QvChampionship::SuperCross, "Valley One", "STR_CHAMP_WEEK 1",
         "STR_CHAMP_BEGIN STR_CHAMP_OPTIONS_VALUE_ATV", "UI\\Tex\\champ_atv_sx_tOne"},
        {5, false, QvChampionship::SuperCross, "Valley One", "STR_CHAMP_WEEK 5",
         "STR_CHAMP_CONTINUE STR_CHAMP_OPTIONS_VALUE_QV", "UI\\Tex\\champ_qv_sx_tOne"},
        {17, false, QvChampionship::National, "STR_COMPLETED", "", "STR_CHAMP_OPTIONS_VALUE_QV STR_SUMMARY",
         "UI\\Tex\\champ_qv_nat_17"},
    };
    for (const auto& c : cases) {
        QvChampionship season;
        season.week = c.week;
        season.type = c.type;
        const QvChampSeasonTexts t = champSeasonTexts(season, c.atv, "Valley One", "NatOne", Ids);
        EXPECT_EQ(t.weekNumber, c.weekNumber) << c.week;
        EXPECT_EQ(t.weekName, c.weekName) << c.week;
        EXPECT_EQ(t.line, c.line) << c.week;
        if (c.type == QvChampionship::National)
            EXPECT_EQ(t.picture, c.picture) << c.week;
        else
            EXPECT_EQ(champWeekPicture(c.atv, true, c.week, "SXtOne"), c.picture) << c.week;
    }
    // A track name shorter than what is cut leaves the suffix empty.
    EXPECT_EQ(champWeekPicture(false, false, 3, "Na"), "UI\\Tex\\champ_qv_nat_");
}

TEST(ChampMenus, OptionsChangeOnlyInWeekOneAndBackPutsThemBack) {
    QvChampionship season;
    season.week = 1;
    season.vehicleType = 0;
    EXPECT_TRUE(champOptionSelectable(season, ChampLineDifficulty, 1));
    EXPECT_TRUE(champOptionSelectable(season, ChampLineBikeClass, 2));
    EXPECT_FALSE(champOptionSelectable(season, ChampLineBikeClass, 1));
    EXPECT_TRUE(champOptionSelectable(season, ChampLinePhysics, 2));
    EXPECT_FALSE(champOptionSelectable(season, ChampLinePhysics, 1));
    season.vehicleType = 1;
    EXPECT_FALSE(champOptionSelectable(season, ChampLineBikeClass, 4));
    season.week = 2;
    for (QvChampOptionLine line : {ChampLineDifficulty, ChampLineBikeClass, ChampLinePhysics})
        EXPECT_FALSE(champOptionSelectable(season, line, 4)) << line;

    season.physicsMode = 1;
    season.difficulty = 0;
    season.bikeClass = 2;
    const QvChampOptionsSnapshot opened = QvChampOptionsSnapshot::take(season);
    season.physicsMode = 0;
    season.difficulty = 2;
    season.bikeClass = 3;
    opened.restore(season);
    EXPECT_EQ(season.physicsMode, 1);
    EXPECT_EQ(season.difficulty, 0);
    EXPECT_EQ(season.bikeClass, 2);
    // Pro physics goes back as 0 or 1.
    QvChampOptionsSnapshot odd{7, 1, 2};
    odd.restore(season);
    EXPECT_EQ(season.physicsMode, 1);
}

TEST(ChampMenus, NewSeasonQuestionAndTitle) {
    QvChampionship season;
    season.type = QvChampionship::SuperCross;
    season.vehicleType = 0;
    season.week = 1;
    EXPECT_STREQ(champNewSeasonPopup(season).title, "STR_CHAMP_NEW_TITLE_SX");
    EXPECT_STREQ(champNewSeasonPopup(season).message, "STR_CHAMP_CHOOSE_BIKE");
    season.type = QvChampionship::National;
    season.vehicleType = 1;
    EXPECT_STREQ(champNewSeasonPopup(season).title, "STR_CHAMP_NEW_TITLE_NATIONALS");
    EXPECT_STREQ(champNewSeasonPopup(season).message, "STR_CHAMP_CHOOSE");
    season.vehicleType = QvSeasons::DefaultCarType;
    EXPECT_STREQ(champNewSeasonPopup(season).message, "STR_CHAMP_CHOOSE") << "a car has no bike class";
    season.vehicleType = 1;
    EXPECT_EQ(champWeekTitle(season, Ids), "STR_CHAMP_WEEK 1");
}

// A week's race: the season's laps and its difficulty's opponents, one difficulty out of range
// either way taken as its nearest.
TEST(ChampMenus, AWeeksRaceTakesTheSeasonsLapsAndItsDifficultysOpponents) {
    const struct {
        int type, difficulty, laps, skill;
    } cases[] = {
        {QvChampionship::National, 0, 3, 80},    {QvChampionship::National, 1, 3, 90},
        {QvChampionship::National, 2, 3, 100},   {QvChampionship::SuperCross, 0, 5, 80},
        {QvChampionship::SuperCross, 2, 5, 100}, {QvChampionship::National, -4, 3, 80},
        {QvChampionship::SuperCross, 9, 5, 100},
    };
    for (const auto& c : cases) {
        QvChampionship season;
        season.type = c.type;
        season.difficulty = c.difficulty;
        const QvSeasonRaceSettings race = seasonRaceSettings(season);
        EXPECT_EQ(race.laps, c.laps) << c.type << " " << c.difficulty;
        EXPECT_EQ(race.computerSkill, c.skill) << c.type << " " << c.difficulty;
    }
}

} // namespace
} // namespace game
