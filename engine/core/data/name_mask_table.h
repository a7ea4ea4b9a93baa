// Gives each kind name its own bit, in order of first request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class NameMaskTable {
public:
    // 1 shifted by the name's place (compared without case); a new name is appended.
    // Names past the 32 bits of a mask get 0, and no more than 40 names are kept.
    std::uint32_t getMask(const char* name);
    int count() const { return int(names_.size()); }

    static constexpr int MaxNames = 40;
    static constexpr int MaxName = 31;

private:
    std::vector<std::string> names_;
};

} // namespace engine
