// The pages after the results: who signs a broken record and in which order, the challenge's
// way on, the next week's question, the hill climb's texts, the results' buttons and the
// awards and jerseys.
#include "game/ui/pages/qv_pages_announcements.h"
#include "game/ui/pages/qv_pages_awards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace game {
namespace {

TEST(Announcements, BothPlayersSignTheFirstFirstThenTheSecond) {
    QvRecordSigning s;
    s.report(1, {1, {2, 5, 7}});
    s.report(0, {2, {1, 3, 4}});
    EXPECT_TRUE(s.hasRecordsToSign());
    EXPECT_EQ(s.player(), 0);
    EXPECT_STREQ(s.heading(2), "STR_CONGRATS_PLAYER1_RECORD_BROKEN");
    EXPECT_EQ(s.reports[0].ids[2], QvRecordSigning::NoRecord) << "ids beyond the count are none";
    EXPECT_EQ(s.reports[1].ids[1], QvRecordSigning::NoRecord);
    EXPECT_FALSE(s.accept("")) << "no initials: accept is ignored";
    EXPECT_FALSE(s.accept(" AB"));
    EXPECT_TRUE(s.accept("ABC"));
    EXPECT_TRUE(s.signAgain()) << "the page again for the second player";
    EXPECT_EQ(s.player(), 1);
    EXPECT_STREQ(s.heading(2), "STR_CONGRATS_PLAYER2_RECORD_BROKEN");
    EXPECT_TRUE(s.accept("XYZ"));
    EXPECT_FALSE(s.signAgain());
    EXPECT_FALSE(s.hasRecordsToSign());
}

TEST(Announcements, OnlyTheSecondPlayerSignsOnceAndACountdownClearsAll) {
    QvRecordSigning s;
    s.report(1, {1, {0, 9, 9}});
    EXPECT_EQ(s.player(), 1);
    EXPECT_STREQ(s.heading(1), "STR_CONGRATS_RECORD_BROKEN");
    EXPECT_TRUE(s.accept("QQ"));
    EXPECT_FALSE(s.hasRecordsToSign());
    s.report(0, {1, {0, 9, 9}});
    s.report(0, {0, {}});
    EXPECT_TRUE(s.hasRecordsToSign()) << "a report of no records changes nothing";
    s.clear();
    EXPECT_FALSE(s.hasRecordsToSign());
    s.report(2, {1, {}});
    EXPECT_FALSE(s.hasRecordsToSign()) << "no third player";
}

TEST(Announcements, TheChallengesWayOn) {
    struct Case {
        bool champ, won, reward;
        const char* next;
        bool leadsOn, backQuits;
        std::size_t buttons;
    };
    const Case cases[] = {{false, true, true, "Challenge Reward", true, false, 1},
                          {false, true, false, "", false, true, 2},
                          {true, false, false, "Champ Next Week", true, false, 1},
                          {true, true, true, "Challenge Reward", true, false, 1},
                          {false, false, true, "", false, true, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.champ) + std::to_string(k.won) + std::to_string(k.reward));
        const QvChallengeResults r{k.champ, k.won, k.reward, false};
        EXPECT_EQ(r.nextPage(), k.next);
        EXPECT_EQ(r.acceptLeadsOn(), k.leadsOn);
        EXPECT_EQ(r.backAsksQuit(), k.backQuits);
        EXPECT_EQ(r.navigationBar(false).size(), k.buttons);
    }
    EXPECT_FALSE((QvChallengeResults{false, false, false, true}).backAsksQuit()) << "not in a network game";
    const TextLookup ids = [](const char* id) { return std::string(id); };
    EXPECT_EQ(challengeRewardText(ids, "A new jersey", true, true, true),
              "STR_CHALLENGE_WON\nA new jersey\nSTR_UNLOCKED_50CC\nSTR_PLAYER_RESULTS_UNLOCKED");
    EXPECT_EQ(challengeRewardText(ids, "A new jersey", false, false, false), "STR_CHALLENGE_WON")
        << "a reward already unlocked is not announced again";
}

TEST(Announcements, NextWeekQuestionHillClimbAndTheResultsButtons) {
    EXPECT_FALSE(nextWeekQuestion("Advance").quit);
    EXPECT_STREQ(nextWeekQuestion("Advance").text, "STR_CONFIRM_NEXT_WEEK");
    EXPECT_TRUE(nextWeekQuestion("Quit").quit);
    EXPECT_STREQ(hillClimbTexts(0).line, "Restart") << "after a failed climb";
    EXPECT_STREQ(hillClimbTexts(1).line, "Continue");
    EXPECT_STREQ(hillClimbTexts(2).title, "STR_HILL_CLIMB_WIN_TITLE");
    EXPECT_STREQ(hillClimbTexts(7).description, "STR_HILL_CLIMB_FINISH") << "an unknown outcome is a finish";

    const std::vector<QvNavButton> offline = {{1, "STR_EXIT", 58}, {0, "STR_RESULTS_RESTART", 58}};
    EXPECT_EQ(resultsNavigationBar(false, false, false), offline);
    EXPECT_STREQ(resultsNavigationBar(false, false, true)[1].text, "STR_PROCEED");
    EXPECT_EQ(resultsNavigationBar(true, true, false).size(), 2u);
    EXPECT_EQ(resultsNavigationBar(true, false, false).size(), 1u);
    EXPECT_EQ(resultsNextPage(true, true, true, false), "Custom Tracks Host");
    EXPECT_EQ(resultsNextPage(true, true, false, false), "Quick Race Host");
    EXPECT_EQ(resultsNextPage(false, false, false, true), "Hill Climb Restart");
    EXPECT_EQ(resultsNextPage(false, false, false, false), "");
    EXPECT_EQ(resultsNextPage(true, false, false, true), "") << "a client has no next page";
}

TEST(Awards, EveryPlaceShowsItsMedalGlyphNeverADigitOfItsOwn) {
    // place -> the glyph of the trophy; the medal rows always show gold, silver, bronze.
    const std::pair<int, const char*> places[] = {{0, "1"}, {1, "2"},  {2, "3"},  {3, "4"},
                                                  {5, "4"}, {11, "4"}, {-1, "4"}, {QvAwards::Unfinished, ""}};
    for (const auto& [place, glyph] : places) {
        SCOPED_TRACE(place);
        EXPECT_STREQ(QvAwards::medalGlyph(place), glyph);
        QvAwards awards;
        awards.seasons[4] = {place, {7, 0, 12}, false};
        const QvAwards::View view = awards.show(4);
        EXPECT_EQ(view.trophyGlyph, glyph);
        EXPECT_EQ(view.medalGlyphs, (std::array<std::string, 3>{"1", "2", "3"}));
        EXPECT_EQ(view.medals, (std::array<std::string, 3>{"7", "0", "12"})) << "the counts stay numbers";
        EXPECT_EQ(view.model.empty(), place < 0 || place > 2);
    }
}

TEST(Awards, AFreshTrophyPopsUpOnceAndFourthShowsNone) {
    QvAwards awards;
    awards.seasons[2] = {1, {3, 5, 2}, true};
    awards.seasons[1] = {3, {0, 1, 1}, true};
    EXPECT_TRUE(awards.beginShow(2));
    EXPECT_TRUE(awards.popupUp);
    EXPECT_EQ(awards.navigationBar(), (std::vector<QvNavButton>{{0, "STR_SELECT", 58}}));
    EXPECT_FALSE(awards.beginShow(2)) << "a second visit does not announce it again";
    EXPECT_EQ(awards.navigationBar(), (std::vector<QvNavButton>{{1, "STR_BACK", 58}}));
    const QvAwards::View silver = awards.show(2);
    EXPECT_EQ(silver.model, "aw_qv_trophy_s");
    EXPECT_TRUE(silver.backgroundFadesOut);
    EXPECT_EQ(silver.medals, (std::array<std::string, 3>{"3", "5", "2"}));
    EXPECT_FALSE(awards.beginShow(1)) << "fourth: no trophy to announce";
    EXPECT_FALSE(awards.seasons[1].trophyJustWon);
    const QvAwards::View none = awards.show(1);
    EXPECT_EQ(none.model, "");
    EXPECT_FALSE(none.backgroundFadesOut) << "the background fades back in";
    EXPECT_EQ(QvAwards::trophyModel(3, 0), "aw_atv_trophy_g");
    EXPECT_EQ(QvAwards::trophyModel(0, QvAwards::Unfinished), "");
    EXPECT_EQ(awards.show(4).model, "");
    EXPECT_FALSE(awards.beginShow(-1));
    EXPECT_STREQ(QvAwards::colourText(2), "STR_BRONZE");
    EXPECT_STREQ(QvAwards::seasonText(1), "STR_ATV_NATIONALS");
}

TEST(Awards, JerseysWrapGroupsShowLockedRidersPlainAndTheGearGrows) {
    QvJerseys j;
    j.groups[0] = {{"Ann", "Ash", false}, {"Ben", "Birch", true}};
    j.groups[2] = {{"Cal", "Cole", false}};
    j.beginShow();
    EXPECT_EQ(j.jerseyTexture("UI\\Tex\\"), "UI\\Tex\\JF125_01");
    j.selected = 1;
    EXPECT_EQ(j.jerseyTexture("UI\\Tex\\"), "UI\\Tex\\JF00") << "a locked rider";
    EXPECT_EQ(j.rowText(1), "Ben Birch");
    j.onLeftRight(true);
    EXPECT_EQ(j.group, 2) << "left on the first group: the ATV riders";
    EXPECT_STREQ(QvJerseys::groupText(j.group), "STR_PRO_ATV_RIDERS");
    EXPECT_EQ(j.jerseyTexture(""), "JFATV_01");
    j.onLeftRight(false);
    EXPECT_EQ(j.group, 0);
    j.onLeftRight(false);
    EXPECT_EQ(j.jerseyTexture(""), "JF00") << "a group without riders";
    EXPECT_EQ(j.rowText(0), "");
    EXPECT_FLOAT_EQ(j.scale, 0.0f);
    for (int i = 0; i < 3; ++i)
        j.update(1.0f / 30);
    EXPECT_GT(j.scale, 0.6f);
    EXPECT_LT(j.scale, 1.0f);
    for (int i = 0; i < 30; ++i)
        j.update(1.0f / 30);
    EXPECT_NEAR(j.scale, 1.0f, 1e-3f) << "full size within a few tenths of a second";
    j.update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(j.rotationDegrees()));
    EXPECT_GE(j.rotationDegrees(), 145.0f);
    EXPECT_LE(j.rotationDegrees(), 215.0f);
}

} // namespace
} // namespace game
