// The process-wide table of collision type names: each name gets one bit, given in the
// order names are first asked for and kept for the life of the process.
#pragma once

#include <cstdint>

namespace engine {

class CollisionTypeRegistry {
public:
    static constexpr int MaxTypes = 32;
    static constexpr int MaxNameLength = 31;

    // The bit of name (compared without case), registering it when new. A name that does
    // not fit (empty, too long, or a 33rd distinct name) is refused with 0, which matches
    // no mask.
    std::uint32_t getTypeBit(const char* name);

    int count() const { return count_; }
    const char* name(int index) const;

private:
    std::uint32_t count_ = 0;
    char names_[MaxTypes][MaxNameLength + 1] = {};
};

// The one registry of the process.
CollisionTypeRegistry& collisionTypeRegistry();

} // namespace engine
