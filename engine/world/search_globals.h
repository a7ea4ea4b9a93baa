// The process-wide search state: the stamps by which searches and the drawing passes
// tell what they have already returned, visited or drawn this time.
#pragma once

#include <cstdint>

namespace engine {

struct SearchGlobals {
    // Advanced by every quad-tree search and visibility computation. Wider than any stored
    // field needs, so it never wraps in practice: a stale stamp can never pass for a fresh
    // one, and 0 (the stamp of a new entry) is never the current value.
    std::uint64_t searchStamp = 0;
    std::uint64_t visibilitySearchStamp = 0;
    std::uint16_t visibleStamp = 0;
    std::uint16_t renderStamp = 0;
    std::int32_t renderDepth = 0;
};

SearchGlobals& searchGlobals();

// Starts a new search; returns the new stamp.
inline std::uint64_t advanceSearchStamp() {
    return ++searchGlobals().searchStamp;
}

} // namespace engine
