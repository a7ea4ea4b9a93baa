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

TEST(WordFilter, MissingOrEmptyListMasksNothingAndIsNoFault) {
    test::FileSystemFixture fx;
    PakWriter pak;
    pak.add("data\\UI\\empty.txt", bytesOf("[Words]\n"));
    fx.addPak(pak);
    for (const char* name : {"UI\\none.txt", "UI\\empty.txt"}) {
        WordFilter f;
        std::string error;
        EXPECT_TRUE(f.load(name, &error)) << name << ": " << error;
        EXPECT_EQ(f.wordCount(), 0) << name;
        EXPECT_EQ(filtered(f, "bad"), "bad") << name;
    }
}

TEST(WordFilter, DamagedListIsRefusedWithItsReasonAndMasksNothing) {
    const std::string tooLong(WordFilter::MaxText, 'x');
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"Word = bad\n", "no [Words] section"},
        {"[Disallowed Substrings]\nSubstring = bad\n", "no [Words] section"},
        {std::string("[Words]\nWord = b\0ad\n", 20), "a zero byte at offset 16"},
        {"[Words]\nWord = bad\nWord = \"\"\n", "Word 2 of [Words] is empty"},
        {"[Words]\nWord = " + tooLong + "\n", "Word 1 of [Words] is longer than 255 characters"},
        {"[Words]\nWord = bad\n[Disallowed Substrings]\nSubstring = " + tooLong + "\n",
         "Substring 1 of [Disallowed Substrings] is longer than 255 characters"},
        {"[Words]\n[Disallowed Substrings]\nSubstring = bad\n",
         "disallowed substrings without any word are never looked for"},
    };
    for (const Case& c : cases) {
        test::FileSystemFixture fx;
        PakWriter pak;
        pak.add("data\\UI\\DirtyWords.txt", bytesOf(c.text));
        fx.addPak(pak);
        WordFilter f;
        std::string error;
        EXPECT_FALSE(f.load("UI\\DirtyWords.txt", &error)) << c.reason;
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(f.wordCount(), 0) << c.reason;
        EXPECT_EQ(filtered(f, "bad"), "bad") << c.reason;
    }
}

} // namespace
} // namespace engine
