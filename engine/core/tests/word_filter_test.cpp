#include "engine/core/data/word_filter.h"

#include "engine/core/tests/data_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::bytesOf;

std::string filtered(const WordFilter& f, std::string text) {
    f.filter(text.data());
    return text;
}

TEST(WordFilter, MasksListedWordsPairsAndSubstrings) {
    test::FileSystemFixture fx;
    PakWriter pak;
    pak.add("data\\UI\\DirtyWords.txt", bytesOf("[Words]\nWord = bad\nWord = BigWord\nWord = ad\nWord = "
                                                "zed\n[Disallowed Substrings]\nSubstring = XyZ\n"));
    fx.addPak(pak);
    WordFilter f;
    f.load("UI\\DirtyWords.txt");
    EXPECT_EQ(f.wordCount(), 4);
    struct Case {
        const char* text;
        bool masked;
    } cases[] = {
        {"Bad", true},    {"a bad day", true}, {"badge", false},   {"big word", true},    {"b.a.d", true},
        {"b.x.d", false}, {"a d", true},       {"hello", false},   {"oxyzo", true},       {"OXYZO", true},
        {"", false},      {"zed", true},       {"bigword!", true}, {"good, fine", false},
    };
    for (const Case& c : cases) {
        const std::string out = filtered(f, c.text);
        if (c.masked)
            EXPECT_EQ(out, std::string(std::string(c.text).size(), 'A')) << c.text;
        else
            EXPECT_EQ(out, c.text) << c.text;
    }
    EXPECT_EQ(f.isListedWord("ZED"), 1);
    EXPECT_EQ(f.isListedWord("zeds"), 0);
    EXPECT_EQ(f.hasDisallowedSubstring("axyzb"), 1);
}

TEST(WordFilter, MissingListMasksNothing) {
    test::FileSystemFixture fx;
    WordFilter f;
    f.load("UI\\none.txt");
    EXPECT_EQ(filtered(f, "bad"), "bad");
    EXPECT_EQ(f.isListedWord("bad"), 0);
}

} // namespace
} // namespace engine
