// Writes PAK archives: entries sorted by name, their bytes in table order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PakWriter {
public:
    // false when the name does not fit an entry (99 characters) or is already present.
    // Forward slashes are stored as backslashes.
    bool add(std::string_view name, std::vector<std::uint8_t> bytes);
    bool addFile(std::string_view name, const std::string& hostFile);

    // The archive image; the writer keeps its entries.
    std::vector<std::uint8_t> build() const;
    bool write(const std::string& hostFile) const;

    std::size_t count() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Entry> entries_;
};

// Reads a whole host file; false when it cannot be read.
bool readHostFile(const std::string& path, std::vector<std::uint8_t>& out);
bool writeHostFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace engine
