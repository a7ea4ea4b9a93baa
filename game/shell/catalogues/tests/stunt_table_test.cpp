// Stunt tables: the file's stunts and key combinations, the depreciation of repeated
// stunts, and the key bytes kept in the settings and the profile.
#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"
#include "game/shell/catalogues/qv_stunt_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace game {
namespace {

QvStuntTable readTable(const std::string& text,
                       std::array<std::uint8_t, QvStuntTable::KeyedStunts>* keys = nullptr) {
    engine::ParamFile file;
    file.loadText(text);
    QvStuntTable table;
    table.read(file, keys);
    return table;
}

TEST(StuntKeys, LettersSetTheirBitsAndOthersAreIgnored) {
    EXPECT_EQ(parseStuntKeyFlags("T1L"), 0x16);
    EXPECT_EQ(parseStuntKeyFlags("CT12LRUD"), 0xFF);
    EXPECT_EQ(parseStuntKeyFlags("t1l x?"), 0x04) << "lower case letters are no keys";
    EXPECT_EQ(parseStuntKeyFlags(""), 0);
    EXPECT_EQ(parseStuntKeyFlags("xxxxxxxxxxxxxxxxD"), 0) << "only the first 16 characters count";
}

TEST(StuntTables, FileGivesStuntsDepreciationAndDefaultKeys) {
    std::string text;
    engine::writeParamSection(text, "Depreciation",
                              engine::ParamSectionSource{}
                                  .set("DepreciationPct", 0.5f)
                                  .set("NumStuntsToRestoreOne", 2)
                                  .set("NumStuntsToMaxDepletion", 3));
    engine::writeParamSection(text, "Stunt01",
                              engine::ParamSectionSource{}
                                  .set("Name", "Superman")
                                  .set("DisplayName", "\"Super Man\"")
                                  .set("PointValue", 250.0f)
                                  .set("HoldTime", 0.5f)
                                  .set("UsedForBike", "F")
                                  .set("DefaultKeyMapping", "UT"));
    engine::writeParamSection(
        text, "Stunt42",
        engine::ParamSectionSource{}.set("Name", "\"Heel Clicker\"").set("DefaultKeyMapping", "D"));
    std::array<std::uint8_t, QvStuntTable::KeyedStunts> keys{};
    keys.fill(0xAA);
    const QvStuntTable t = readTable(text, &keys);
    EXPECT_FLOAT_EQ(t.depreciationPct, 0.5f);
    EXPECT_FLOAT_EQ(t.restoreFactor, 1.0f - 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(t.minimumMultiplier, 0.125f);
    const QvStuntEntry* first = t.getStunt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->info->name, "Superman");
    EXPECT_STREQ(first->info->displayName, "Super Man");
    EXPECT_FLOAT_EQ(first->info->pointValue, 250.0f);
    EXPECT_FLOAT_EQ(first->info->holdTime, 0.5f);
    EXPECT_EQ(first->info->usedForBike, 0);
    EXPECT_EQ(first->info->hasAnimation, 1);
    EXPECT_EQ(first->keyFlags, StuntKeyU | StuntKeyT);
    EXPECT_EQ(keys[0], StuntKeyU | StuntKeyT);
    EXPECT_EQ(keys[1], 0) << "a missing section has no keys";
    EXPECT_EQ(t.getStunt(41)->keyFlags, StuntKeyD) << "stunts past 41 keep their file keys";
    EXPECT_FLOAT_EQ(t.getStunt(5)->info->pointValue, 1000.0f);
    EXPECT_EQ(t.getStunt(45)->info->index, 45);
    EXPECT_EQ(t.getStunt(46), nullptr);
    EXPECT_EQ(t.getStunt(-1), nullptr);
    int index = -1;
    EXPECT_EQ(t.findStunt("HEEL CLICKER", &index), 1);
    EXPECT_EQ(index, 41);
    EXPECT_EQ(t.findStunt("Heel", &index), 0);
    EXPECT_EQ(t.findByKeyFlags(StuntKeyD, &index), 1);
    EXPECT_EQ(index, 41);
}

TEST(StuntTables, LongNamesAreCutAndDamagedDepreciationStaysUsable) {
    const std::string longName(100, 'n');
    struct Case {
        const char* keys;
    };
    // A restore count of 0 would divide by zero; percentages outside 0..1 and non-finite ones
    // would make a repeated stunt worth more.
    const Case cases[] = {{"NumStuntsToRestoreOne = 0\n"},
                          {"NumStuntsToRestoreOne = -3\nDepreciationPct = 7\n"},
                          {"DepreciationPct = nan\n"},
                          {"DepreciationPct = -1\nNumStuntsToMaxDepletion = -2147483648\n"},
                          {"DepreciationPct = inf\nNumStuntsToMaxDepletion = 2147483647\n"}};
    for (const Case& c : cases) {
        const QvStuntTable t = readTable(std::string("[Depreciation]\n") + c.keys +
                                         "[Stunt01]\nName = " + longName + "\nPointValue = nan\n");
        EXPECT_TRUE(std::isfinite(t.restoreFactor) && t.restoreFactor > 0.0f && t.restoreFactor <= 1.0f)
            << c.keys;
        EXPECT_TRUE(t.depreciationPct >= 0.0f && t.depreciationPct <= 1.0f) << c.keys;
        EXPECT_TRUE(t.minimumMultiplier >= 0.0f && t.minimumMultiplier <= 1.0f) << c.keys;
        EXPECT_EQ(std::string(t.getStunt(0)->info->name), std::string(31, 'n'));
        EXPECT_FLOAT_EQ(t.getStunt(0)->info->pointValue, 1000.0f);
        QvStuntTable copy = t;
        copy.copyEntries(t);
        for (int i = 0; i < 10; ++i)
            copy.perform(0);
        EXPECT_TRUE(copy.getStunt(0)->multiplier >= 0.0f && copy.getStunt(0)->multiplier <= 1.0f) << c.keys;
    }
}

TEST(StuntDepreciation, RepeatsFallToTheMinimumAndFreshStuntsRestoreTheOthers) {
    QvStuntTable t;
    const float expected[] = {0.8f, 0.64f, 0.512f, 0.4096f, 0.4096f, 0.4096f};
    for (float e : expected) {
        t.perform(3);
        EXPECT_NEAR(t.getStunt(3)->multiplier, e, 1e-6f);
    }
    t.perform(7);
    EXPECT_NEAR(t.getStunt(3)->multiplier, 0.4096f / 0.95f, 1e-6f) << "a fresh stunt restores the depleted";
    EXPECT_NEAR(t.getStunt(7)->multiplier, 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(t.getStunt(0)->multiplier, 1.0f) << "restoring caps at full value";

    // A stunt below full value performed again does not restore the others.
    QvStuntTable u;
    u.getStunt(1)->multiplier = 0.9f;
    u.getStunt(2)->multiplier = 0.5f;
    u.perform(1);
    EXPECT_NEAR(u.getStunt(1)->multiplier, 0.72f, 1e-6f);
    EXPECT_FLOAT_EQ(u.getStunt(2)->multiplier, 0.5f);

    QvStuntTable off;
    off.enabled = 0;
    off.perform(1);
    EXPECT_FLOAT_EQ(off.getStunt(1)->multiplier, 1.0f);
    off.enabled = 1;
    off.perform(46);
    off.perform(-1);

    t.resetMultipliers();
    for (int i = 0; i < QvStuntTable::StuntCount; ++i)
        EXPECT_FLOAT_EQ(t.getStunt(i)->multiplier, 1.0f);
}

TEST(StuntTables, CopiesKeepTheirOwnDescriptionsAndTheWriterRoundTrips) {
    QvStuntTable a;
    engine::ParamFile file;
    file.loadText("[Stunt03]\nName = Whip\nDefaultKeyMapping = CRD\nPointValue = 333\n");
    a.read(file);
    QvStuntTable copy;
    {
        QvStuntTable temporary = a;
        copy = temporary;
    }
    EXPECT_STREQ(copy.getStunt(2)->info->name, "Whip") << "the copy does not point into the gone table";
    EXPECT_EQ(copy.getStunt(2)->info, &copy.info(2));
    QvStuntTable record;
    record.copyEntries(a);
    EXPECT_EQ(record.getStunt(2)->info, &a.info(2)) << "a depreciation record points at its table's stunts";

    engine::ParamFile again;
    again.loadText(writeStuntTableFile(a));
    QvStuntTable back;
    back.read(again);
    EXPECT_STREQ(back.getStunt(2)->info->name, "Whip");
    EXPECT_EQ(back.getStunt(2)->keyFlags, StuntKeyC | StuntKeyR | StuntKeyD);
    EXPECT_FLOAT_EQ(back.getStunt(2)->info->pointValue, 333.0f);
    EXPECT_FLOAT_EQ(back.restoreFactor, a.restoreFactor);
}

TEST(StuntKeys, ExportWritesUnsetKeysAs255AndImportTurnsThemBack) {
    QvStuntTable t;
    for (int i = 0; i < QvStuntTable::KeyedStunts; ++i)
        t.getStunt(i)->keyFlags = static_cast<std::uint8_t>(i + 1);
    t.getStunt(5)->keyFlags = 0;
    t.getStunt(41)->keyFlags = 0x33;
    std::uint8_t bytes[QvStuntTable::KeyedStunts];
    EXPECT_EQ(t.exportKeys(bytes), 41);
    EXPECT_EQ(bytes[5], 255);
    EXPECT_EQ(bytes[6], 7);
    QvStuntTable back;
    EXPECT_EQ(back.importKeys(bytes), 41);
    for (int i = 0; i < QvStuntTable::KeyedStunts; ++i)
        EXPECT_EQ(back.getStunt(i)->keyFlags, t.getStunt(i)->keyFlags) << i;
    EXPECT_EQ(back.getStunt(41)->keyFlags, 0) << "only the first 41 travel";
}

} // namespace
} // namespace game
