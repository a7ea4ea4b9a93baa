// Turns names into single-bit masks, in the order the names are first seen, so that
// actors, interfaces and activities can be selected by kind with one AND.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BitFieldRegistry {
public:
    // What getBit answers for a name it does not hold when asked not to create it.
    static constexpr std::uint32_t NotFound = 0xFFFFFFFFu;
    // What getBit answers when it refuses a new name: no bit at all.
    static constexpr std::uint32_t Refused = 0;
    static constexpr std::size_t MaxNameLength = 128;
    static constexpr std::size_t MaxNames = 32;

    BitFieldRegistry() = default;
    BitFieldRegistry(const BitFieldRegistry&) = delete;
    BitFieldRegistry& operator=(const BitFieldRegistry&) = delete;

    // The bit of name (compared with case). An unknown name is added when create is
    // set, unless it is longer than MaxNameLength or all 32 bits are taken: then it
    // is refused with a warning and Refused returned, so no two names share a bit.
    std::uint32_t getBit(std::string_view name, bool create);
    void clear() { names_.clear(); }
    std::size_t size() const { return names_.size(); }

private:
    std::vector<std::string> names_;
};

// The three process-wide registries.
BitFieldRegistry& activityRegistry();
BitFieldRegistry& actorRegistry();
BitFieldRegistry& interfaceRegistry();

} // namespace engine
