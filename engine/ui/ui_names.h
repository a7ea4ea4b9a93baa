// Name comparison of the interface: every name of a page, layer, layout, component, font,
// text table or style is compared without regard to ASCII case.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

inline char lowerNameChar(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline bool sameUIName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerNameChar(a[i]) != lowerNameChar(b[i])) return false;
    return true;
}

// The text that means "not set" in interface files.
inline constexpr const char* UINone = "*none*";

inline bool isUINone(std::string_view text) {
    return text.empty() || sameUIName(text, UINone);
}

} // namespace engine
