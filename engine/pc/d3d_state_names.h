// Direct3D state values as material files write them: by their Direct3D 9 names ("D3DBLEND_ONE"),
// as numbers, as booleans, or as flag names joined by blanks or "|". The readers turn a key of
// the selected section into the value; the writer's side turns a value back into its text.
#pragma once

#include "engine/render/material_keys.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class ParamFile;
}

namespace pc {

// The value of key for its kind. An absent key, the text "undefined", a name not in the
// kind's table and a boolean of another letter give the default.
std::uint32_t readStateValue(engine::ParamFile& file, std::string_view key, engine::StateValueKind kind,
                             std::uint32_t defaultValue);

// The Direct3D name of a value of a named kind, or null (unnamed kinds, unknown values).
const char* stateValueName(engine::StateValueKind kind, std::uint32_t value);
// The text a material file holds for a value: its name, its flag names joined by "|", a
// boolean as TRUE or FALSE, or a number (floats from their bits).
std::string stateValueText(engine::StateValueKind kind, std::uint32_t value);

} // namespace pc
