#include "engine/core/data/word_filter_writer.h"

#include "engine/core/data/word_filter.h"
#include "engine/core/tests/data_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::bytesOf;

void loadList(const std::string& text, WordFilter& filter) {
    test::FileSystemFixture fx;
    PakWriter pak;
    pak.add("data\\UI\\DirtyWords.txt", bytesOf(text));
    fx.addPak(pak);
    filter.load("UI\\DirtyWords.txt");
}

std::string lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What the writer makes, the filter reads back: every word listed, every substring found.
TEST(WordFilterWriter, WrittenListsReadBackWordForWord) {
    std::vector<std::string> many;
    for (int i = 0; i < 500; ++i)
        many.push_back("w" + std::to_string((i * 7919) % 200));
    struct Case {
        const char* what;
        WordFilterSource list;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one word", {{"bad"}, {}}},
        {"words and substrings", {{"Bad", "BigWord", "zed"}, {"XyZ", "q r"}}},
        {"many, out of order, with repeats", {many, many}},
        {"longest", {{std::string(255, 'w'), std::string(254, 'v') + "X"}, {std::string(255, 's')}}},
        {"awkward characters",
         {{"two words", " lead", "tail\t", "a=b", ";semi", "[br", "x]y z", "back\\slash", "#hash"},
          {"a b", "\r"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::string text = writeWordFilterList(c.list, &error);
        ASSERT_FALSE(text.empty()) << error;
        WordFilter filter;
        loadList(text, filter);
        EXPECT_EQ(filter.wordCount(), int(c.list.words.size()));
        for (const std::string& w : c.list.words) {
            EXPECT_EQ(filter.isListedWord(w.c_str()), 1) << w;
            EXPECT_EQ(filter.isListedWord((w + "~").c_str()), 0) << w;
        }
        for (const std::string& s : c.list.substrings)
            EXPECT_EQ(filter.hasDisallowedSubstring(("<" + lower(s) + ">").c_str()), 1) << s;
        EXPECT_EQ(filter.hasDisallowedSubstring("~"), 0);
    }
}

TEST(WordFilterWriter, ListsTheFilterWouldNotReadAsGivenAreRefused) {
    struct Case {
        const char* what;
        WordFilterSource list;
        const char* error;
    };
    const Case cases[] = {
        {"substrings without words", {{}, {"xyz"}}, "at least one listed word"},
        {"an empty word", {{""}, {}}, "Word \"\""},
        {"an empty substring", {{"bad"}, {""}}, "Substring \"\""},
        {"a word the reader would cut", {{std::string(256, 'w')}, {}}, "1 to 255 characters"},
        {"a quote", {{"say\"so"}, {}}, "double quote"},
        {"a line feed", {{"two\nlines"}, {}}, "line feed"},
        {"a zero byte", {{"bad"}, {std::string("x\0y", 3)}}, "zero byte"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(writeWordFilterList(c.list, &error), "") << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WordFilterSource, OneWordOrSubstringALine) {
    WordFilterSource list;
    std::string error;
    ASSERT_TRUE(parseWordFilterSource("# listed words\nword bad\n  word \"big word\"\n\nsubstring xyz\n",
                                      list, &error))
        << error;
    EXPECT_EQ(list.words, (std::vector<std::string>{"bad", "big word"}));
    EXPECT_EQ(list.substrings, (std::vector<std::string>{"xyz"}));

    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"word bad\nphrase bad\n", "line 2: a line is"},
        {"word big word\n", "line 1: one text a line"},
        {"word\n", "line 1: one text a line"},
        {"\n\nword \"open\n", "line 3: a quote is not closed"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parseWordFilterSource(c.source, list, &error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << ": " << error;
    }
}

} // namespace
} // namespace engine
