// The stunt mapping's working copy: assigning a stunt moves combinations, a displaced one
// goes to the next free stunt of its row where the player goes on choosing, back and the
// defaults, and the button texts of the list.
#include "game/ui/pages/qv_pages_stunt_mapping.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using Model = QvStuntMappingModel;

// Stunt s holds row s's combination for the first rows; the rest have none.
std::array<std::uint8_t, Model::Stunts> firstRows(int rows) {
    std::array<std::uint8_t, Model::Stunts> keys{};
    for (int s = 0; s < rows; ++s)
        keys[std::size_t(s)] = Model::ComboBytes[std::size_t(s)];
    return keys;
}

TEST(StuntMapping, RowsFindTheStuntOfTheirCombination) {
    Model m;
    m.setKeys(firstRows(3));
    EXPECT_EQ(m.stuntOfRow(0), 0);
    EXPECT_EQ(m.stuntOfRow(2), 2);
    EXPECT_EQ(m.stuntOfRow(3), -1);
    EXPECT_EQ(m.stuntOfRow(-1), -1);
    EXPECT_EQ(m.stuntOfRow(Model::Combos), -1);
    for (int r = 0; r < Model::Combos; ++r)
        EXPECT_EQ(Model::rowOfCombo(Model::ComboBytes[std::size_t(r)]), r);
    EXPECT_EQ(Model::rowOfCombo(0), -1);
}

TEST(StuntMapping, AFreeStuntTakesTheCombinationFromTheOneItReplaces) {
    Model m;
    m.setKeys(firstRows(3));
    m.beginChoosing(1, m.stuntOfRow(1));
    EXPECT_FALSE(m.confirm(10));
    EXPECT_FALSE(m.choosing());
    EXPECT_TRUE(m.changed());
    EXPECT_EQ(m.stuntOfRow(1), 10);
    EXPECT_EQ(m.keys()[1], 0) << "the replaced stunt lost its key";
    // The same stunt again changes nothing.
    Model same;
    same.setKeys(firstRows(3));
    same.beginChoosing(1, 1);
    EXPECT_FALSE(same.confirm(1));
    EXPECT_FALSE(same.changed());
    EXPECT_EQ(same.keys(), firstRows(3));
}

TEST(StuntMapping, ADisplacedCombinationGoesToTheNextFreeStuntOfItsRowAndTheChoiceGoesOn) {
    Model m;
    m.setKeys(firstRows(3));
    // Row 0 (stunt 0) takes stunt 2, which held row 2's combination.
    m.beginChoosing(0, 0);
    EXPECT_TRUE(m.confirm(2));
    EXPECT_EQ(m.stuntOfRow(0), 2);
    EXPECT_TRUE(m.choosing());
    EXPECT_EQ(m.row(), 2) << "the player chooses on the displaced row";
    EXPECT_EQ(m.stuntOfRow(2), 3) << "the next stunt after 2 without a key";
    EXPECT_EQ(m.remembered(), 3);
    EXPECT_EQ(m.keys()[0], 0);
    // Every combination is still held once.
    for (int r = 0; r < 3; ++r) {
        int holders = 0;
        for (std::uint8_t k : m.keys())
            holders += k == Model::ComboBytes[std::size_t(r)];
        EXPECT_EQ(holders, 1) << r;
    }
}

TEST(StuntMapping, TheSearchWrapsAroundTheStunts) {
    // Only the last two stunts hold combinations.
    auto keys = firstRows(0);
    keys[39] = Model::ComboBytes[0];
    keys[40] = Model::ComboBytes[1];
    Model m;
    m.setKeys(keys);
    m.beginChoosing(0, 39);
    EXPECT_TRUE(m.confirm(40));
    EXPECT_EQ(m.row(), 1);
    EXPECT_EQ(m.stuntOfRow(1), 0) << "around the end to the first free stunt";
    EXPECT_EQ(m.stuntOfRow(0), 40);
}

TEST(StuntMapping, BackRestoresTheRowAndTheDefaultsAreOnlyTheWorkingCopy) {
    Model m;
    m.setKeys(firstRows(3));
    m.beginChoosing(2, 2);
    EXPECT_EQ(m.cancel(), 2);
    EXPECT_FALSE(m.choosing());
    EXPECT_FALSE(m.changed());
    EXPECT_EQ(m.keys(), firstRows(3));
    m.useDefaults(firstRows(5));
    EXPECT_TRUE(m.changed());
    EXPECT_EQ(m.stuntOfRow(4), 4);
    m.setKeys(firstRows(3));
    EXPECT_FALSE(m.changed()) << "loading the saved keys again drops the defaults";
}

TEST(StuntMapping, ButtonTextsAndTheirScale) {
    const struct {
        std::uint8_t combo;
        const char* text;
    } cases[] = {{0x41, "+B"},   {0x82, "+S"},     {0x13, "+B+S"}, {0x25, "+M+B"},
                 {0x46, "+M+S"}, {0x87, "+B+S+M"}, {0x40, ""},     {0x44, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(qvStuntButtonText(c.combo, "B", "S", "M"), c.text) << int(c.combo);
    EXPECT_EQ(qvStuntButtonTextScale(17), 1.0f);
    EXPECT_EQ(qvStuntButtonTextScale(0), 1.0f);
    EXPECT_FLOAT_EQ(qvStuntButtonTextScale(18), 17.0f / 18.0f);
    EXPECT_FLOAT_EQ(qvStuntButtonTextScale(34), 0.5f);
}

} // namespace
} // namespace game
