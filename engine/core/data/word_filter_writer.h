// Writes the word-filter list, the parameter file WordFilter::load reads, from words in
// memory or from a source text, for the content tools and the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WordFilterSource {
    std::vector<std::string> words;      // listed words, in any order and case
    std::vector<std::string> substrings; // disallowed substrings
};

// The file's text; empty, with the reason in error, for a list the filter would not read
// back as given.
std::string writeWordFilterList(const WordFilterSource& list, std::string* error = nullptr);

// The list a source text describes: one "word <text>" or "substring <text>" a line.
bool parseWordFilterSource(std::string_view text, WordFilterSource& list, std::string* error = nullptr);

} // namespace engine
