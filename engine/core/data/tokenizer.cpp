#include "engine/core/data/tokenizer.h"

#include <cstring>

namespace engine {

Tokenizer::Tokenizer(char* text, bool skipEmpty)
    : skipEmpty_(skipEmpty), rest_(text && *text ? text : nullptr) {}

char* Tokenizer::next(const char* delimiters) {
    token_ = nullptr;
    if (!rest_) return nullptr;
    if (skipEmpty_) {
        rest_ += std::strspn(rest_, delimiters);
        if (!*rest_) {
            rest_ = nullptr;
            return nullptr;
        }
    }
    token_ = rest_;
    char* end = rest_ + std::strcspn(rest_, delimiters);
    if (*end) {
        *end = 0;
        rest_ = end[1] ? end + 1 : nullptr;
    } else {
        rest_ = nullptr;
    }
    return token_;
}

} // namespace engine
