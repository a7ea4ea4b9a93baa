#include "engine/core/data/source_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

constexpr std::string_view Blanks = " \t\r";

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(Blanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(Blanks) - start + 1);
}

} // namespace

std::vector<SourceLine> sourceLines(std::string_view text) {
    std::vector<SourceLine> lines;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        const std::string_view line = trimmed(text.substr(start, end - start));
        if (!line.empty() && line[0] != '#') lines.push_back({number, line});
        start = end + 1;
    }
    return lines;
}

bool sourceWords(const SourceLine& line, std::vector<std::string>& words, std::string* error) {
    words.clear();
    const std::string_view text = line.text;
    std::size_t at = 0;
    while (true) {
        at = text.find_first_not_of(Blanks, at);
        if (at == std::string_view::npos) return true;
        if (text[at] == '"') {
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos) return sourceError(line, "a quote is not closed", error);
            if (close + 1 < text.size() && Blanks.find(text[close + 1]) == std::string_view::npos)
                return sourceError(line, "a quoted word runs on after its quote", error);
            words.emplace_back(text.substr(at + 1, close - at - 1));
            at = close + 1;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(Blanks, at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
}

std::string_view sourceKeyword(const SourceLine& line) {
    return line.text.substr(0, line.text.find_first_of(Blanks));
}

std::string_view sourceRest(const SourceLine& line) {
    const std::size_t end = line.text.find_first_of(Blanks);
    if (end == std::string_view::npos) return {};
    return trimmed(line.text.substr(end));
}

bool sourceError(const SourceLine& line, std::string_view what, std::string* error) {
    if (error) *error = "line " + std::to_string(line.number) + ": " + std::string(what);
    return false;
}

bool sourceOptions(const SourceLine& line, const std::vector<std::string>& words, std::size_t first,
                   std::initializer_list<std::string_view> allowed, std::map<std::string, std::string>& out,
                   std::string* error) {
    out.clear();
    for (std::size_t i = first; i < words.size(); i += 2) {
        const std::string& name = words[i];
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == name;
        if (!known) return sourceError(line, "unknown option \"" + name + "\"", error);
        if (i + 1 >= words.size()) return sourceError(line, "option \"" + name + "\" has no value", error);
        if (!out.emplace(name, words[i + 1]).second)
            return sourceError(line, "option \"" + name + "\" given twice", error);
    }
    return true;
}

bool sourceInteger(std::string_view word, std::int64_t low, std::int64_t high, std::int64_t& out) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

bool sourceFloat(std::string_view word, float& out) {
    const std::string text(word);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

} // namespace engine
