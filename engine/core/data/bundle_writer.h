// Writes resource bundles. Version 3 bundles may be cut into 0x6000-byte blocks, each
// zlib-compressed when that makes it smaller. Names and blocks are written unscrambled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::uint32_t BundleBlockSize = 0x6000;

// Bundle flags as stored in the file.
inline constexpr std::uint32_t BundleHasBlockTable = 0x40;
inline constexpr std::uint32_t BundleScrambledBlocks = 0x80;
inline constexpr std::uint32_t BundleBlocked = 0x100;
inline constexpr std::uint32_t BundleBlockExtraByte = 0x200;
inline constexpr std::uint32_t BundleScrambledNames = 0x400;

struct BundleOptions {
    int version = 3;         // 2 or 3
    bool blocked = false;    // 0x100
    bool blockTable = false; // 0x40: per-block stored sizes, required for compression
    bool compress = false;   // zlib blocks where smaller (needs blockTable)
    bool extraByte = false;  // 0x200: one byte after every stored block
    std::vector<std::uint8_t> callerHeader;
};

class BundleWriter {
public:
    // false for a name of 0 or more than 255 characters.
    bool add(std::string_view name, std::vector<std::uint8_t> bytes);
    std::vector<std::uint8_t> build(const BundleOptions& options) const;
    bool write(const std::string& hostFile, const BundleOptions& options) const;

private:
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Entry> entries_;
};

} // namespace engine
