#include "engine/ui/ui_file_writer.h"

#include "engine/core/data/param_file_writer.h"

namespace engine {

namespace {

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

} // namespace

bool writeUIFile(const std::vector<UIFileSection>& sections, std::string& out, std::string* error) {
    std::string text;
    for (const UIFileSection& section : sections) {
        if (section.name.empty() || section.name.find_first_of("]\r\n") != std::string::npos)
            return fail(error, "section \"" + section.name + "\" cannot be written");
        text += "[" + section.name + "]\n";
        for (const auto& [key, value] : section.keys) {
            if (key.empty() || key.find_first_of("= \t\r\n\";[") != std::string::npos)
                return fail(error, "key \"" + key + "\" of section " + section.name + " cannot be written");
            std::string written;
            if (!paramTextValue(value, written))
                return fail(error,
                            "the value of " + key + " in section " + section.name + " cannot be written");
            text += key + " = " + written + "\n";
        }
        text += "\n";
    }
    out = std::move(text);
    return true;
}

bool writeTextTableList(const std::vector<std::string>& tableNames, std::string& out, std::string* error) {
    std::string text;
    for (const std::string& name : tableNames) {
        if (name.empty() || name[0] == '#' || name.find_first_of("\r\n") != std::string::npos)
            return fail(error, "text table \"" + name + "\" cannot be listed");
        text += name + "\n";
    }
    out = std::move(text);
    return true;
}

} // namespace engine
