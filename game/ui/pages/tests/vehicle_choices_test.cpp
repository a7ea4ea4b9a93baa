#include "game/ui/pages/qv_pages_player_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

// A make's models in two engines and two colours, and another make's.
std::vector<QvVehicleRow> catalogue() {
    return {
        {"QV_S_250_250TXZUV1", 0},  {"QV_S_250_250TXZUV2", 0},  {"QV_S_450F_450TXZUV1", 0},
        {"QV_S_450F_450TXZUV2", 0}, {"QV_S_125_125TXZUV1", 0},  {"QV_S_250F_250FZUV1", 0},
        {"QV_H_250_CR250ZUV1", 1},  {"QV_H_450F_CR450ZUV1", 1}, {"QV_H_450F_CR450ZUV3", 1, false},
    };
}

TEST(VehicleChoices, TheEngineFollowsTheModelName) {
    struct Case {
        const char* name;
        const char* text;
        const char* counterpart;
    };
    for (const Case c :
         {Case{"QV_S_250_X1", "STR_TWO_STROKE", "_450F_"}, Case{"QV_S_125_X1", "STR_TWO_STROKE", "_250F_"},
          Case{"QV_S_450F_X1", "STR_FOUR_STROKE", "_250_"}, Case{"QV_S_250F_X1", "STR_FOUR_STROKE", "_125_"},
          Case{"ATV_R_450F_250QZUV1", "STR_FOUR_STROKE", "_250_"}, Case{"PLANE1", "STR_TWO_STROKE", ""},
          Case{"", "STR_TWO_STROKE", ""}}) {
        EXPECT_STREQ(qvEngineText(c.name), c.text) << c.name;
        EXPECT_EQ(qvEngineCounterpart(c.name), c.counterpart) << c.name;
    }
}

TEST(VehicleChoices, TheEngineSwitchKeepsMakeAndColourAndComesBack) {
    const auto rows = catalogue();
    // The 250 two-stroke in colour 2 and its 450 four-stroke in colour 2, both ways.
    EXPECT_EQ(qvFindEngineCounterpart(rows, 1), 3);
    EXPECT_EQ(qvFindEngineCounterpart(rows, 3), 1);
    EXPECT_EQ(qvFindEngineCounterpart(rows, 0), 2);
    EXPECT_EQ(qvFindEngineCounterpart(rows, 4), 5);
    EXPECT_EQ(qvFindEngineCounterpart(rows, 5), 4);
    // The other make's: wrapping past the end stays within its group.
    EXPECT_EQ(qvFindEngineCounterpart(rows, 7), 6);
    EXPECT_EQ(qvFindEngineCounterpart(rows, 8), -1);
    for (const int bad : {-1, 9, 100})
        EXPECT_EQ(qvFindEngineCounterpart(rows, bad), -1);
    EXPECT_EQ(qvFindEngineCounterpart({}, 0), -1);
}

TEST(VehicleChoices, ColourVariantsKeepGroupAndStroke) {
    const auto rows = catalogue();
    EXPECT_EQ(qvNextColourVariant(rows, 0), 1);
    EXPECT_EQ(qvNextColourVariant(rows, 1), 4); // the 125 is a two-stroke of colour 1
    EXPECT_EQ(qvNextColourVariant(rows, 2), 3);
    EXPECT_EQ(qvNextColourVariant(rows, 3), 5);
    EXPECT_EQ(qvNextColourVariant(rows, 7), 8);
    EXPECT_EQ(qvNextColourVariant(rows, 6), -1);
    EXPECT_FALSE(qvHasColourVariant(rows, 6));
}

TEST(VehicleChoices, ModelsStepByGroupAndOtherTypesByUnlock) {
    const auto rows = catalogue();
    EXPECT_EQ(qvStepModel(rows, 2, 1), 6);
    EXPECT_EQ(qvStepModel(rows, 6, 1), 0);
    // Back lands on the previous group's first entry.
    EXPECT_EQ(qvStepModel(rows, 6, -1), 0);
    EXPECT_EQ(qvStepModel(rows, 0, -1), 6);
    EXPECT_EQ(qvStepModel({{"A1", 0}, {"A2", 0}}, 0, 1), -1);
    EXPECT_EQ(qvStepUnlocked(rows, 7, 1), 0); // the locked one is passed over
    EXPECT_EQ(qvStepUnlocked(rows, 0, -1), 7);
    EXPECT_EQ(qvStepUnlocked({{"A1", 0}, {"A2", 0, false}}, 0, 1), -1);
    EXPECT_EQ(qvStepUnlocked(rows, -3, 1), -1);
}

} // namespace
} // namespace game
