// Writes the vegetation placement file (".esb") and the ground-cover file (".ess") from
// records held in memory, for the tools that make content and the tests' fixtures.
#pragma once

#include "engine/scene/vegetation_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Names are cut to 127 characters; every optional name is written absent.
std::vector<std::uint8_t> writeVegetationFile(const VegetationFileData& file);
// Nothing, with the reason in error, for more than 255 patterns.
std::vector<std::uint8_t> writeShrubberyFile(const ShrubberyFileData& file, std::string* error);

// A type with a sprite covering its whole texture and no collision parts.
VegetationTypeRecord plantType(const std::string& model, const std::string& sprite, float height,
                               float width);

} // namespace engine
