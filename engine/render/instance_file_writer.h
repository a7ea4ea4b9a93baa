// Writes ".dgm" instance files: the placed instances of a scene's instance master, each a
// byte block and a block of words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct InstanceSource {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> words;
};

std::vector<std::uint8_t> writeInstanceFile(const std::vector<InstanceSource>& instances);
// Returns whether the file was written.
bool writeInstanceFile(const std::string& path, const std::vector<InstanceSource>& instances);

} // namespace engine
