// The game list's filter language: clauses of a key, a comparison and a value, joined by
// "and" (any case), as in  maxplayers <= '6' and trackID = '12'. A value is a quoted text, a
// quote inside it doubled, or a whole number. The service parses a client's filter with this
// parser and evaluates it against each listed game's keys; it never becomes part of a query.
#pragma once

#include "net/online/wire.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace online {

inline constexpr std::size_t MaxFilterBytes = 512;
inline constexpr std::size_t MaxFilterClauses = 16;

struct FilterClause {
    enum Cmp { Eq, Ne, Lt, Le, Gt, Ge };
    std::string key;
    Cmp cmp = Eq;
    std::string value;
};

struct GameFilter {
    std::vector<FilterClause> clauses; // none: every game
    // True when every clause holds for the keys (compared without regard to case of the key
    // name; as numbers when both sides are whole numbers, else as texts).
    bool matches(const Fields& keys) const;
};

// False, with a reason, for text that is not a filter or breaks a bound; "" is no filter.
bool parseFilter(std::string_view text, GameFilter& out, std::string* error = nullptr);

// A filter's text from names and values as the game's search builds it: " <= " for
// "maxplayers", " = " otherwise, every value quoted (a quote in it doubled, so that a value
// such as a friend's host name cannot change the filter's meaning).
std::string buildFilter(const std::vector<std::pair<std::string, std::string>>& clauses);

} // namespace online
