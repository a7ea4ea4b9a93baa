// The race week's gates: drawn from the championship's seed for the riders ahead of the
// player, the player's choice over the free gates around the eight, random free gates for
// the riders after, and the page's description.
#include "game/ui/pages/qv_pages_race_week.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

std::vector<int> startAndFinish(std::uint32_t seed, int human, int riders, int moves = 0) {
    QvGateChoice choice;
    std::vector<int> gates;
    choice.begin(seed, human, riders, gates);
    for (int m = 0; m < moves; ++m)
        choice.move(1);
    choice.finish(gates);
    return gates;
}

TEST(GateChoice, TheSameSeedGivesTheSameGatesAndEveryGateIsDistinct) {
    bool anyDiffers = false;
    for (int human = 0; human < 6; ++human)
        for (std::uint32_t seed : {1u, 7u, 12345u, 0xFFFFFFFFu}) {
            const std::vector<int> a = startAndFinish(seed, human, 6, human);
            EXPECT_EQ(a, startAndFinish(seed, human, 6, human)) << seed << " " << human;
            EXPECT_TRUE(std::none_of(a.begin(), a.end(), [](int g) { return g < 0 || g >= 8; }));
            EXPECT_EQ(std::set<int>(a.begin(), a.end()).size(), a.size()) << seed << " " << human;
            anyDiffers = anyDiffers || a != startAndFinish(seed + 1, human, 6, human);
        }
    EXPECT_TRUE(anyDiffers);
}

TEST(GateChoice, RidersAheadTakeGatesBeforeThePlayerChoosesAndRidersAfterOnlyAfter) {
    for (int human : {0, 3, 5}) {
        QvGateChoice choice;
        std::vector<int> gates;
        choice.begin(99, human, 8, gates);
        ASSERT_EQ(gates.size(), 8u);
        int taken = 0;
        for (int g = 0; g < QvGateChoice::Gates; ++g)
            taken += !choice.isFree(g);
        EXPECT_EQ(taken, human);
        for (int r = 0; r < 8; ++r) {
            if (r < human) {
                EXPECT_GE(gates[std::size_t(r)], 0);
                EXPECT_LT(gates[std::size_t(r)], QvGateChoice::Numbers);
            } else {
                EXPECT_EQ(gates[std::size_t(r)], -1) << human << " " << r;
            }
        }
        // The first free gate is selected.
        int firstFree = 0;
        while (!choice.isFree(firstFree))
            ++firstFree;
        EXPECT_EQ(choice.selected(), firstFree);
        choice.finish(gates);
        EXPECT_EQ(gates[std::size_t(human)], firstFree);
        // Up to the sixth rider only.
        for (int r = human + 1; r < 8; ++r)
            EXPECT_EQ(gates[std::size_t(r)] >= 0, r < QvGateChoice::Seats) << human << " " << r;
    }
}

TEST(GateChoice, MovesSkipTakenGatesAndWrapBothWays) {
    QvGateChoice choice;
    std::vector<int> gates;
    // Five riders ahead: three gates stay free, the highest two among them.
    choice.begin(4242, 5, 6, gates);
    std::vector<int> freeGates;
    for (int g = 0; g < QvGateChoice::Gates; ++g)
        if (choice.isFree(g)) freeGates.push_back(g);
    ASSERT_EQ(freeGates.size(), 3u);
    ASSERT_EQ(freeGates.back(), 7);
    EXPECT_EQ(choice.selected(), freeGates[0]);
    std::vector<int> seen;
    for (int m = 0; m < 3; ++m) {
        choice.move(1);
        seen.push_back(choice.selected());
    }
    // From 7 right wraps to the lowest free gate.
    EXPECT_EQ(seen, (std::vector<int>{freeGates[1], 7, freeGates[0]}));
    choice.move(-1);
    EXPECT_EQ(choice.selected(), 7);
    choice.move(-1);
    choice.move(-1);
    EXPECT_EQ(choice.selected(), freeGates[0]);
    choice.move(-1);
    EXPECT_EQ(choice.selected(), 7);
}

TEST(GateChoice, OutOfRangeStartsStayInsideTheGates) {
    QvGateChoice choice;
    std::vector<int> gates;
    choice.begin(5, -1, 10, gates);
    // Without a player the six numbers go to the first six riders, nothing more.
    EXPECT_EQ(std::count_if(gates.begin(), gates.end(), [](int g) { return g >= 0; }), 6);
    EXPECT_EQ(choice.humanPlace(), 7);
    choice.move(1);
    EXPECT_TRUE(choice.isFree(choice.selected()));
    choice.finish(gates);
    choice.begin(5, 3, 0, gates);
    EXPECT_TRUE(gates.empty());
    choice.finish(gates);
    EXPECT_TRUE(gates.empty());
}

TEST(GateChoice, HumanPlaceAndDescription) {
    const struct { int index, place; } places[] = {{0, 0}, {5, 5}, {8, 8}, {9, 1}, {11, 3}};
    for (const auto& p : places) {
        QvGateChoice choice;
        std::vector<int> gates;
        choice.begin(1, p.index, 12, gates);
        EXPECT_EQ(choice.humanPlace(), p.place) << p.index;
    }
    const TextLookup ids = [](const char* id) { return std::string(id); };
    EXPECT_EQ(gateDescription(0, false, ids),
              "STR_CHAMP_GATE_SELECT_DESC 1st STR_CHAMP_GATE_SELECT_DESC_QUAL  ");
    EXPECT_EQ(gateDescription(2, false, ids),
              "STR_CHAMP_GATE_SELECT_DESC 3rd STR_CHAMP_GATE_SELECT_DESC_QUAL  "
              "STR_CHAMP_GATE_SELECT_DESC_QUAL_GATE");
    EXPECT_EQ(gateDescription(2, true, ids), "STR_CHAMP_LCQ_GATE_SELECT");
}

TEST(TrackCard, RaceTypeTakesItsWordsFromTheTextTable) {
    const TextLookup ids = [](const char* id) { return std::string(id); };
    const std::string challenge = "Dust devil";
    EXPECT_EQ(trackCardRaceType("Valley", 3, nullptr, ids), "Valley STR_CHAMP_RACE_WEEK 3");
    EXPECT_EQ(trackCardRaceType("Valley", 3, &challenge, ids), "Dust devil");
    EXPECT_EQ(trackCardRaceType("Valley", 0, nullptr, ids), "Valley");
    EXPECT_STREQ(firstWeekTexts(true).description, "STR_CHAMP_FIRST_WEEK_SX");
    EXPECT_STREQ(firstWeekTexts(false).description, "STR_CHAMP_FIRST_WEEK_NATL");
    EXPECT_STREQ(firstWeekTexts(false).title, "STR_CHAMP_WELCOME");
}

} // namespace
} // namespace game
