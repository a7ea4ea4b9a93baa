// Writes the AI character file "AIChrctr.aip" and the vehicle's AI parameter bundle that
// carries it, for the content build and for tests: the rubber-band defaults and one section
// "AI_<n>" per character, as parameter text.
#pragma once

#include "engine/core/data/param_file_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct AICharacterFileSource {
    // "DefaultALODSettings", written when set.
    bool hasALODDefaults = false;
    ParamSectionSource alodDefaults;
    // Each character's index (1 to 10 are read) and keys, in the order written.
    std::vector<std::pair<int, ParamSectionSource>> characters;
};

std::string writeAICharacterFile(const AICharacterFileSource& source);

// The name the character file has under the game's data path prefix.
std::string aiCharacterFileName(const std::string& dataPathPrefix);

// The bundle "<vehicle folder>AIParams.res": the character file under the prefix, then any
// further items of the vehicle's AI parameters. Empty when a name cannot be stored.
std::vector<std::uint8_t>
writeAIParameterBundle(const std::string& characterText, const std::string& dataPathPrefix,
                       const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& extraItems = {});

} // namespace engine
