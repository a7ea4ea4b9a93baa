// Reading a whole named file of the data folder into memory, for the binary loaders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Through the current file system; false when there is none, the name does not open or
// the file cannot be read whole.
bool readDataFile(std::string_view name, std::vector<std::uint8_t>& out);

} // namespace engine
