#pragma once
// The results printed at the end of a race: one line a racer under a header, every column
// as wide as its widest entry so that the columns line up whatever the riders are called.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct ResultsRow {
    int place = 0;
    std::string name;
    int laps = 0;
    std::string total;   // the race time as printed, "-" when none
    std::string bestLap; // likewise
};

// The racer column grows to the longest name up to this many characters; a longer name is cut
// to it, its end marked.
constexpr std::size_t ResultsNameWidth = 24;

// The characters a name takes on a terminal: UTF-8 sequences count once.
std::size_t textWidth(std::string_view text);

// The header and the rows, each line indented by two blanks and ending in a newline.
std::string resultsTable(const std::vector<ResultsRow>& rows);

} // namespace game
