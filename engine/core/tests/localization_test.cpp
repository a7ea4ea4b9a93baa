#include "engine/core/data/localization.h"

#include "engine/core/tests/data_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::bytesOf;

struct TextEntry {
    std::string text;
    std::uint8_t flags = 0;
    std::vector<std::uint32_t> refs;
    std::vector<std::uint16_t> positions;
    std::string templ;
    std::vector<std::uint32_t> dependents;
};

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

std::vector<std::uint8_t> keyFile(const std::vector<std::string>& ids) {
    std::vector<std::uint8_t> b;
    std::string block;
    for (const auto& id : ids)
        block += id + '\0';
    put32(b, std::uint32_t(ids.size()));
    put32(b, std::uint32_t(block.size()));
    b.insert(b.end(), block.begin(), block.end());
    for (std::size_t i = 0; i < ids.size(); ++i)
        put16(b, std::uint16_t(100 + i));
    return b;
}

std::vector<std::uint8_t> textFile(const std::vector<TextEntry>& entries) {
    std::string block;
    for (const auto& e : entries) {
        block += e.text + '\0';
        if (!e.refs.empty()) block += e.templ + '\0';
    }
    std::vector<std::uint8_t> b;
    put32(b, std::uint32_t(block.size()));
    b.insert(b.end(), block.begin(), block.end());
    for (const auto& e : entries) {
        b.push_back(e.flags);
        b.push_back(std::uint8_t(e.refs.size()));
        for (auto r : e.refs)
            put32(b, r);
        for (auto p : e.positions)
            put16(b, p);
        b.push_back(std::uint8_t(e.dependents.size()));
        for (auto d : e.dependents)
            put32(b, d);
    }
    return b;
}

class LocalizationTest : public ::testing::Test {
protected:
    test::FileSystemFixture fx;
    std::vector<std::string> ids = {"STR_NONE", "STR_LAP", "STR_DYN_LAPNUM", "STR_DYN_PLAYER", "STR_NEXT"};
    std::vector<TextEntry> texts() const {
        return {
            {"none", 0, {}, {}, "", {}},       {"Lap 3", 0, {2}, {4}, "Lap ", {}}, {"3", 0, {}, {}, "", {1}},
            {"Player1", 0x01, {}, {}, "", {}}, {"next", 0, {}, {}, "", {}},
        };
    }
    void addSet(PakWriter& pak, const std::string& name, const std::vector<TextEntry>& eng) {
        pak.add("data\\Loc\\" + name + ".loc", keyFile(ids));
        pak.add("data\\Loc\\L_" + name + "_ENG.bin", textFile(eng));
    }
};

TEST_F(LocalizationTest, CompositeTextsFollowTheirReferences) {
    PakWriter pak;
    addSet(pak, "Race", texts());
    auto french = texts();
    french[0].text = "aucun";
    pak.add("data\\Loc\\L_Race_FRE.bin", textFile(french));
    fx.addPak(pak);

    Localization loc;
    ASSERT_EQ(loc.loadKeys("Race"), 1);
    EXPECT_EQ(loc.entryCount(), 5);
    EXPECT_EQ(loc.entry(2)->value, 102);
    loc.loadTexts(0);
    EXPECT_STREQ(loc.getText("STR_LAP"), "Lap 3");
    EXPECT_STREQ(loc.getText("STR_UNKNOWN"), "none");
    EXPECT_FALSE(loc.entry(3)->refresh);
    EXPECT_TRUE(loc.entry(0)->refresh);

    EXPECT_EQ(loc.setText(2, "3"), nullptr);
    EXPECT_EQ(loc.entry(1)->flags & Localization::NeedsRebuild, 0);
    ASSERT_NE(loc.setText(2, "4"), nullptr);
    EXPECT_EQ(loc.entry(1)->flags & (Localization::Changed | Localization::NeedsRebuild), 0x06);
    EXPECT_STREQ(loc.getText("STR_LAP"), "Lap 4");
    EXPECT_EQ(loc.entry(1)->flags & Localization::NeedsRebuild, 0);
    EXPECT_TRUE(loc.entry(1)->refresh);

    loc.loadTexts(1);
    EXPECT_STREQ(loc.getText("STR_NONE"), "aucun");
    loc.loadTexts(2); // no German file: texts stay
    EXPECT_STREQ(loc.getText("STR_NONE"), "aucun");
    loc.loadTexts(9);
    EXPECT_EQ(loc.loadKeys("Missing"), 0);
}

TEST_F(LocalizationTest, RunTimeTextsStayInsideTheirPlace) {
    PakWriter pak;
    addSet(pak, "Race", texts());
    fx.addPak(pak);
    Localization loc;
    ASSERT_EQ(loc.loadKeys("Race"), 1);
    loc.loadTexts(0);
    ASSERT_NE(loc.setText(3, "A much longer player name"), nullptr);
    EXPECT_STREQ(loc.text(3), "A much ");
    EXPECT_STREQ(loc.text(4), "next");
    // A rebuilt composite is cut to its place too.
    loc.setText(2, "123456");
    EXPECT_STREQ(loc.text(2), "1");
    EXPECT_STREQ(loc.getText("STR_LAP"), "Lap 1");
    EXPECT_EQ(loc.setText(99, "x"), nullptr);
    EXPECT_EQ(loc.setText(-1, "x"), nullptr);
}

TEST_F(LocalizationTest, DamagedFilesAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> keys;
        std::vector<std::uint8_t> text;
        bool keysLoad;
    };
    auto bad = texts();
    std::vector<Case> cases;
    auto k = keyFile(ids);
    auto shortIds = k;
    shortIds[4] = 3; // id block ends before the fifth id
    cases.push_back({"id block too short", shortIds, textFile(texts()), false});
    auto hugeCount = k;
    hugeCount[3] = 0x7F;
    cases.push_back({"count past the file", hugeCount, textFile(texts()), false});
    cases.push_back(
        {"keys cut", std::vector<std::uint8_t>(k.begin(), k.begin() + 6), textFile(texts()), false});
    bad[1].refs = {77};
    cases.push_back({"reference to no entry", k, textFile(bad), true});
    bad = texts();
    bad[1].positions = {9};
    cases.push_back({"position past the template", k, textFile(bad), true});
    bad = texts();
    bad[2].dependents = {5};
    cases.push_back({"dependent to no entry", k, textFile(bad), true});
    auto cut = textFile(texts());
    cut.resize(cut.size() - 3);
    cases.push_back({"records cut", k, cut, true});
    auto sizeLie = textFile(texts());
    sizeLie[2] = 0x10;
    cases.push_back({"text size past the file", k, sizeLie, true});
    for (const Case& c : cases) {
        test::FileSystemFixture local;
        PakWriter pak;
        pak.add("data\\Loc\\Bad.loc", c.keys);
        pak.add("data\\Loc\\L_Bad_ENG.bin", c.text);
        local.addPak(pak);
        Localization loc;
        EXPECT_EQ(loc.loadKeys("Bad"), c.keysLoad ? 1 : 0) << c.what;
        loc.loadTexts(0);
        EXPECT_STREQ(loc.getText("STR_LAP"), "") << c.what;
    }
}

} // namespace
} // namespace engine
