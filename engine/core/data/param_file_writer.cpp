#include "engine/core/data/param_file_writer.h"

#include <cstdio>

namespace engine {

std::string paramNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

ParamSectionSource& ParamSectionSource::set(const std::string& key, const std::string& value) {
    keys.emplace_back(key, value);
    return *this;
}

ParamSectionSource& ParamSectionSource::set(const std::string& key, const char* value) {
    return set(key, std::string(value ? value : ""));
}

ParamSectionSource& ParamSectionSource::set(const std::string& key, float value) {
    return set(key, paramNumber(value));
}

ParamSectionSource& ParamSectionSource::set(const std::string& key, int value) {
    return set(key, std::to_string(value));
}

ParamSectionSource& ParamSectionSource::set(const std::string& key, const Vec3& value) {
    return set(key, paramNumber(value.x) + ", " + paramNumber(value.y) + ", " + paramNumber(value.z));
}

void writeParamSection(std::string& out, const std::string& name, const ParamSectionSource& keys) {
    out += "[" + name + "]\n";
    for (const auto& [key, value] : keys.keys)
        out += key + " = " + value + "\n";
    out += "\n";
}

void writeNumberedParamSections(std::string& out, const std::string& prefix,
                                const std::vector<ParamSectionSource>& sections) {
    for (std::size_t i = 0; i < sections.size(); ++i)
        writeParamSection(out, prefix + std::to_string(i + 1), sections[i]);
}

bool paramTextValue(std::string_view text, std::string& out) {
    if (text.find_first_of(std::string_view("\"\n\0", 3)) != std::string_view::npos) return false;
    // The parser drops blanks outside quotes and skips a key whose value is empty unless
    // it was written as "".
    const bool quote = text.empty() || text.find_first_of(" \t\r") != std::string_view::npos;
    out.clear();
    if (quote) out += '"';
    out += text;
    if (quote) out += '"';
    return true;
}

} // namespace engine
