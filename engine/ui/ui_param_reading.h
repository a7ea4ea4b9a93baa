// Reads of the interface's parameter files shared by pages, layers, components, layouts
// and style sheets: repeated keys in file order, two-part values and texts with defaults.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class ParamFile;

// Every value of key in the named section, in file order, each cut to capacity characters;
// none when the section is missing. The file's selected section becomes that section.
std::vector<std::string> readRepeatedValues(ParamFile& cfg, std::string_view section, std::string_view key,
                                            std::size_t capacity);
// A value "first, second" split at its first ", "; the parameter file drops blanks outside
// quotes, so a first "," serves when there is no ", ". No separator: an empty second part.
std::pair<std::string, std::string> splitUIPair(std::string_view value);
// The selected section's text of key cut to capacity characters, or the default.
std::string readUIText(ParamFile& cfg, std::string_view key, const char* defaultValue, std::size_t capacity);
// Whether the selected section has key.
bool hasUIKey(ParamFile& cfg, std::string_view key);

} // namespace engine
