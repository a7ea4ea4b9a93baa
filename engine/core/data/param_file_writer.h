// Writes parameter files from sections held in memory, for the tools that make content
// and for tests that need fixtures: bracketed sections of key = value lines in order.
#pragma once

#include "engine/core/math/vec3.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One section's keys in order; values are written as given.
struct ParamSectionSource {
    std::vector<std::pair<std::string, std::string>> keys;

    ParamSectionSource& set(const std::string& key, const std::string& value);
    ParamSectionSource& set(const std::string& key, const char* value);
    ParamSectionSource& set(const std::string& key, float value);
    ParamSectionSource& set(const std::string& key, int value);
    // x, y and z, comma-separated.
    ParamSectionSource& set(const std::string& key, const Vec3& value);
};

// A float as "%.9g": nine significant digits, which read back to the same value.
std::string paramNumber(float value);
// "[name]", the keys, then an empty line.
void writeParamSection(std::string& out, const std::string& name, const ParamSectionSource& keys);
// The sections as "<prefix>1", "<prefix>2"...
void writeNumberedParamSections(std::string& out, const std::string& prefix,
                                const std::vector<ParamSectionSource>& sections);

// The value as it must be written to be read back unchanged: in double quotes when it is
// empty or holds blanks. False for a value no parameter file can hold: one with a double
// quote, a line feed or a zero byte.
bool paramTextValue(std::string_view text, std::string& out);

} // namespace engine
