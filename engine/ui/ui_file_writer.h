// Writers of the interface's text files: page lists (".pag"), resource groups (".lod"),
// layer and layout files (".lyr", ".lyt") and style sheets (".sty") are parameter files,
// written so that the interface's readers give back every value; text-table lists are
// string-table lists of one table name a line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

struct UIFileSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys; // in order; keys may repeat

    UIFileSection& add(std::string key, std::string value) {
        keys.emplace_back(std::move(key), std::move(value));
        return *this;
    }
};

// False, with the reason, for what no parameter file can hold: a section name with "]" or a
// line break, a key that is empty or holds "=", blanks or a quote, a value with a quote or
// a line break.
bool writeUIFile(const std::vector<UIFileSection>& sections, std::string& out, std::string* error = nullptr);
// False for a name that is empty, holds a line break or starts like a directive ("#").
bool writeTextTableList(const std::vector<std::string>& tableNames, std::string& out,
                        std::string* error = nullptr);

} // namespace engine
