// Masks text typed by players when it holds a listed word, two adjacent words that
// together form one, or a disallowed substring.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class WordFilter {
public:
    WordFilter() = default;

    // A parameter file with keys "Word" in section "Words" and keys "Substring" in
    // section "Disallowed Substrings". A missing file leaves the filter empty and is no
    // fault; a damaged one leaves it empty too, false with the reason in error.
    bool load(const char* fileName, std::string* error = nullptr);
    // The same from the file's text.
    bool read(std::string_view text, std::string* error = nullptr);
    // Replaces every character by "A" when the text is offensive.
    void filter(char* text) const;

    int isListedWord(const char* text) const;
    int hasDisallowedSubstring(const char* text) const;

    int wordCount() const { return int(words_.size()); }

    static constexpr int MaxText = 256;

private:
    std::vector<std::string> words_; // lower-cased, ascending byte order
    std::vector<std::string> substrings_;
};

} // namespace engine
