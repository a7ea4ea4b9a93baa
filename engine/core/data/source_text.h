// The small text sources that the content tools turn into game files: one statement a
// line, words split at blanks (a word in double quotes may hold blanks), "#" comment lines
// and blank lines skipped. Errors name the line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SourceLine {
    int number = 0;        // from 1
    std::string_view text; // without the blanks around it
};

std::vector<SourceLine> sourceLines(std::string_view text);

// False, with the reason in error, on a quote left open.
bool sourceWords(const SourceLine& line, std::vector<std::string>& words, std::string* error);
// The line's first word, which names its statement, and the rest of the line after it
// and the blanks that follow.
std::string_view sourceKeyword(const SourceLine& line);
std::string_view sourceRest(const SourceLine& line);
// Sets error (when given) to "line <n>: <what>"; returns false.
bool sourceError(const SourceLine& line, std::string_view what, std::string* error);

// "name value" pairs from words[first] on, each name at most once and one of allowed.
bool sourceOptions(const SourceLine& line, const std::vector<std::string>& words, std::size_t first,
                   std::initializer_list<std::string_view> allowed, std::map<std::string, std::string>& out,
                   std::string* error);

// Whole-word numbers: decimal integers within [low, high], finite floats.
bool sourceInteger(std::string_view word, std::int64_t low, std::int64_t high, std::int64_t& out);
bool sourceFloat(std::string_view word, float& out);

} // namespace engine
