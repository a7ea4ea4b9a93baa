// The one rule for names that become save folders (profiles, ghosts): only letters, digits,
// blanks, '-' and '_' reach a path, so that a typed name never names another folder, a
// device or a pattern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

bool isSaveNameCharacter(std::int32_t c);
// The name with every character outside the rule left out.
std::string saveNameOf(std::string_view typed);

} // namespace game
