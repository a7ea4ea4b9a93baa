// Maps the game's backslash paths below the program folder onto host paths: "\" becomes
// "/" and each folder and file name is matched without case when no exact match exists.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The host path of a game path. Components that exist with other case are resolved to
// their real spelling; the first component that cannot be found is kept as written.
std::string hostPath(std::string_view gamePath);

// ASCII lower-casing and case-insensitive comparison as the file system uses them.
char toLowerAscii(char c);
std::string lowerAscii(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace engine
