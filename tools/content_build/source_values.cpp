#include "tools/content_build/source_values.h"

#include <algorithm>

namespace content {

bool sourceNumbers(std::string_view word, std::size_t n, float* out) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t comma = word.find(',', at);
        const bool last = i + 1 == n;
        if (last != (comma == std::string_view::npos)) return false;
        const std::string_view part = word.substr(at, last ? std::string_view::npos : comma - at);
        if (!engine::sourceFloat(part, out[i])) return false;
        at = comma + 1;
    }
    return true;
}

bool sourceColour(std::string_view word, std::array<float, 4>& out) {
    float c[4] = {0, 0, 0, 255};
    const bool three = sourceNumbers(word, 3, c);
    if (!three && !sourceNumbers(word, 4, c)) return false;
    for (float v : c)
        if (v < 0 || v > 255) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool StatementOptions::read(const engine::SourceLine& line, const std::vector<std::string>& words,
                            std::size_t first, std::initializer_list<std::string_view> allowed,
                            std::string* error) {
    line_ = line;
    return engine::sourceOptions(line, words, first, allowed, values_, error);
}

bool StatementOptions::bad(const char* name, const char* what, std::string* error) const {
    return engine::sourceError(line_, std::string("option \"") + name + "\" " + what, error);
}

bool StatementOptions::require(const char* name, std::string* error) const {
    if (has(name)) return true;
    return engine::sourceError(line_, std::string("option \"") + name + "\" is missing", error);
}

bool StatementOptions::number(const char* name, float& out, std::string* error) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return true;
    return engine::sourceFloat(it->second, out) || bad(name, "is not a number", error);
}

bool StatementOptions::numberIn(const char* name, float low, float high, float& out,
                                std::string* error) const {
    if (!has(name)) return true;
    float v = out;
    if (!number(name, v, error)) return false;
    if (v < low || v > high)
        return bad(name, ("is outside " + std::to_string(low) + " to " + std::to_string(high)).c_str(),
                   error);
    out = v;
    return true;
}

bool StatementOptions::integer(const char* name, std::int64_t low, std::int64_t high, int& out,
                               std::string* error) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return true;
    std::int64_t v = 0;
    if (!engine::sourceInteger(it->second, low, high, v))
        return bad(
            name,
            ("is not a whole number from " + std::to_string(low) + " to " + std::to_string(high)).c_str(),
            error);
    out = static_cast<int>(v);
    return true;
}

bool StatementOptions::numbers(const char* name, std::size_t n, float* out, std::string* error) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return true;
    if (sourceNumbers(it->second, n, out)) return true;
    return bad(name, ("is not " + std::to_string(n) + " numbers joined by commas").c_str(), error);
}

bool StatementOptions::numberList(const char* name, std::vector<float>& out, std::string* error) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return true;
    const std::size_t n = static_cast<std::size_t>(std::count(it->second.begin(), it->second.end(), ',')) + 1;
    std::vector<float> values(n);
    if (!sourceNumbers(it->second, n, values.data()))
        return bad(name, "is not numbers joined by commas", error);
    out = std::move(values);
    return true;
}

bool StatementOptions::colour(const char* name, std::array<float, 4>& out, std::string* error) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return true;
    return sourceColour(it->second, out) || bad(name, "is not a colour r,g,b or r,g,b,a of 0 to 255", error);
}

bool StatementOptions::yesNo(const char* name, bool& out, std::string* error) const {
    int v = out ? 0 : 1;
    if (!choice(name, {"yes", "no"}, v, error)) return false;
    out = v == 0;
    return true;
}

bool StatementOptions::choice(const char* name, std::initializer_list<std::string_view> choices, int& out,
                              std::string* error) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return true;
    int i = 0;
    std::string list;
    for (std::string_view c : choices) {
        if (it->second == c) {
            out = i;
            return true;
        }
        list += (i++ ? ", " : "") + std::string(c);
    }
    return bad(name, ("is not one of " + list).c_str(), error);
}

bool StatementOptions::text(const char* name, std::string& out) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return false;
    out = it->second;
    return true;
}

bool readNoiseOptions(const StatementOptions& o, NoiseSettings& noise, std::string* error) {
    int seed = static_cast<int>(noise.seed);
    if (!o.integer("octaves", 1, 8, noise.octaves, error) ||
        !o.numberIn("persistence", 0, 1, noise.persistence, error) ||
        !o.integer("seed", 0, 0x7FFFFFFF, seed, error))
        return false;
    noise.seed = static_cast<std::uint32_t>(seed);
    return true;
}

} // namespace content
