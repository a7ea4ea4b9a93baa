// The record through which the save engine names a save set before it looks for the
// set's folder or creates it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct SaveSetRecord {
    static constexpr std::size_t MaxNameLength = 60;

    std::string path; // the set's folder, ending in a separator, once found or created
    std::string name;
    std::int32_t number = 0;
    std::int32_t secondNumber = 0;
    std::array<std::string, 4> details;

    // Everything empty and both numbers 0.
    SaveSetRecord& clear();
    // The name up to a NUL, cut to MaxNameLength characters; the first number becomes
    // count x 2.
    void setName(std::string_view setName, std::int32_t count);
};

} // namespace pc
