// Splits a text in place into tokens at any of a set of delimiter characters.
#pragma once

namespace engine {

class Tokenizer {
public:
    // With skipEmpty, runs of delimiters count as one and leading ones are skipped;
    // without it two delimiters in a row give an empty token.
    Tokenizer(char* text, bool skipEmpty);

    // The next token (its delimiter overwritten with a zero), or null when exhausted.
    char* next(const char* delimiters);

    char* current() const { return token_; }

private:
    bool skipEmpty_;
    char* token_ = nullptr;
    char* rest_ = nullptr;
};

} // namespace engine
