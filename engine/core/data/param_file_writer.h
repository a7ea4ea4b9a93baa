// Writes parameter-file text from sections held in memory, for the tools that make
// content and for tests that need fixtures: one "[Name]" line, then "key = value" lines.
#pragma once

#include "engine/core/math/vec3.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {

// One section's keys in order; values are written as given.
struct ParamSectionSource {
    std::vector<std::pair<std::string, std::string>> keys;

    ParamSectionSource& set(const std::string& key, const std::string& value);
    ParamSectionSource& set(const std::string& key, const char* value) {
        return set(key, std::string(value));
    }
    ParamSectionSource& set(const std::string& key, float value);
    ParamSectionSource& set(const std::string& key, int value);
    // Three components.
    ParamSectionSource& set(const std::string& key, const Vec3& value);
};

// Shortest text that reads back as the same float.
std::string paramNumber(float value);
// Appends "[name]", the keys and an empty line.
void writeParamSection(std::string& out, const std::string& name, const ParamSectionSource& keys);
// Appends prefix1, prefix2, ... for the sections in order.
void writeNumberedParamSections(std::string& out, const char* prefix,
                                const std::vector<ParamSectionSource>& sections);

} // namespace engine
