#include "engine/core/data/byte_writer.h"

#include <fstream>

namespace engine {

bool writeTextToFile(const std::string& path, std::string_view text) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream) return false;
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(stream);
}

bool writeBytesToFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return writeTextToFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace engine
