#include "engine/core/data/string_table.h"

#include "engine/core/tests/data_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::bytesOf;

std::vector<std::string> names(const StringTable& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.rowCount(); ++i)
        out.emplace_back(t.name(i));
    return out;
}

class StringTableFiles : public ::testing::Test {
protected:
    test::FileSystemFixture fx;
    void SetUp() override {
        PakWriter pak;
        pak.add(
            "data\\list.txt",
            bytesOf("Foo Bar\r\n;comment\r\n\r\nFirst\n#include \"Sub.txt\"\n#define x\nLast\rTab\tbed\n"));
        pak.add("data\\sub.txt", bytesOf("Inc One\nINC TWO"));
        pak.add("data\\self.txt", bytesOf("a\n#include \"self.txt\"\nb\n"));
        pak.add("data\\loop1.txt", bytesOf("one\n#include \"loop2.txt\"\n"));
        pak.add("data\\loop2.txt", bytesOf("two\n#include \"LOOP1.txt\"\n"));
        pak.add("data\\missing_include.txt", bytesOf("x\n#include \"nowhere.txt\"\ny"));
        std::string big;
        for (int i = 0; i < 900; ++i)
            big += "name" + std::to_string(i) + "\r\n";
        big += std::string(400, 'L') + "\n";
        pak.add("data\\big.txt", bytesOf(big));
        for (int i = 0; i < 12; ++i)
            pak.add(
                "data\\chain" + std::to_string(i) + ".txt",
                bytesOf("c" + std::to_string(i) + "\n#include \"chain" + std::to_string(i + 1) + ".txt\"\n"));
        fx.addPak(pak);
    }
};

TEST_F(StringTableFiles, LoadsNamesCommentsAndIncludesInOrder) {
    for (bool hashed : {false, true}) {
        StringTable t(2, hashed, 16, 16, 64, 64);
        EXPECT_EQ(t.load("LIST.TXT"), 6);
        EXPECT_EQ(names(t),
                  (std::vector<std::string>{"foobar", "first", "incone", "inctwo", "last", "tab\tbed"}));
        EXPECT_EQ(t.find("FOOBAR"), 0);
        EXPECT_EQ(t.find("IncTwo"), 3);
        EXPECT_EQ(t.find("nothing"), -1);
        EXPECT_EQ(t.column(0, 0), nullptr);
        EXPECT_EQ(t.useCount(0), 0);
    }
}

TEST_F(StringTableFiles, IncludeCyclesAndMissingFilesAreSkipped) {
    StringTable t(1, false, 4, 4, 16, 16);
    EXPECT_EQ(t.load("self.txt"), 2);
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.load("loop1.txt"), 2);
    EXPECT_EQ(names(t), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(t.load("missing_include.txt"), 2);
    EXPECT_EQ(t.load("missing.txt"), 0);
    EXPECT_EQ(t.rowCount(), 0);
}

TEST_F(StringTableFiles, IncludeChainsStopAtTheDepthLimit) {
    StringTable t(1, false, 4, 4, 16, 16);
    EXPECT_EQ(t.load("chain0.txt"), StringTable::MaxIncludeDepth);
    EXPECT_STREQ(t.name(StringTable::MaxIncludeDepth - 1),
                 ("c" + std::to_string(StringTable::MaxIncludeDepth - 1)).c_str());
}

TEST_F(StringTableFiles, LargeListsAndLongNames) {
    StringTable t(1, true, 8, 8, 100, 100);
    EXPECT_EQ(t.load("big.txt"), 901);
    EXPECT_EQ(t.find("name899"), 899);
    EXPECT_EQ(std::string(t.name(900)).size(), std::size_t(StringTable::MaxName));
}

TEST(StringTable, AddUsesAndUsers) {
    StringTable t(2, false, 2, 2, 16, 16);
    char a[] = "Alpha";
    char b[] = "BETA";
    int factory = 0, user = 0;
    EXPECT_EQ(t.add(a, &factory), 0);
    EXPECT_EQ(t.add(b, nullptr), 1);
    EXPECT_STREQ(a, "alpha"); // lower-cased in place, not copied
    EXPECT_EQ(t.name(0), a);
    EXPECT_EQ(t.column(0, 0), &factory);
    t.addUse(0);
    t.setUser(0, &user);
    EXPECT_EQ(t.useCount(0), 2);
    EXPECT_EQ(t.column(0, 1), &user);
    t.releaseUse(0);
    EXPECT_EQ(t.useCount(0), 1);
    EXPECT_EQ(t.find("ALPHA"), 0);
    t.addUse(7); // out of range: nothing happens
    t.clear();
    EXPECT_EQ(t.rowCount(), 0);
}

TEST(DynamicStringTable, CopiesNamesAndKeepsExistingFactories) {
    for (bool pool : {false, true}) {
        for (bool hashed : {false, true}) {
            DynamicStringTable t(2, hashed, pool, 4, 256, 256);
            int f1 = 0, f2 = 0;
            char name[] = "Texture";
            const int row = t.add(name, nullptr);
            name[0] = 'X';
            EXPECT_STREQ(t.name(row), "texture");
            EXPECT_EQ(t.add("TEXTURE", &f1), row);
            EXPECT_EQ(t.column(row, 0), &f1);
            EXPECT_EQ(t.add("texture", &f2), row);
            EXPECT_EQ(t.column(row, 0), &f1);
            for (int i = 0; i < 40; ++i)
                t.add(("n" + std::to_string(i)).c_str(), nullptr);
            EXPECT_EQ(t.find("n39"), 40);
            EXPECT_EQ(t.rowCount(), 41);
            t.clear();
            EXPECT_EQ(t.find("texture"), -1);
            EXPECT_EQ(t.add("again", nullptr), 0);
        }
    }
}

} // namespace
} // namespace engine
