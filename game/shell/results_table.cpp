#include "game/shell/results_table.h"

#include <algorithm>

namespace game {

namespace {

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The name cut to at most `width` characters, never inside a UTF-8 sequence.
std::string fitName(std::string_view name, std::size_t width) {
    if (textWidth(name) <= width) return std::string(name);
    const std::string_view mark = "..";
    std::size_t keep = width > mark.size() ? width - mark.size() : 0;
    std::size_t end = 0;
    for (; end < name.size(); ++end) {
        if (continuation(static_cast<unsigned char>(name[end]))) continue;
        if (keep == 0) break;
        --keep;
    }
    // Blanks before the mark read as a gap between columns.
    std::string cut(name.substr(0, end));
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut + std::string(mark.substr(0, std::min(mark.size(), width)));
}

void pad(std::string& line, std::string_view text, std::size_t width, bool right) {
    const std::size_t n = textWidth(text);
    const std::string blanks(width > n ? width - n : 0, ' ');
    if (right) line += blanks;
    line += text;
    if (!right) line += blanks;
}

} // namespace

std::size_t textWidth(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if (!continuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

std::string resultsTable(const std::vector<ResultsRow>& rows) {
    struct Cells {
        std::string place, name, laps, total, best;
    };
    std::vector<Cells> cells;
    cells.reserve(rows.size());
    Cells header{"place", "racer", "laps", "total", "best lap"};
    std::size_t place = textWidth(header.place), name = textWidth(header.name), laps = textWidth(header.laps),
                total = textWidth(header.total);
    for (const ResultsRow& r : rows) {
        Cells c{std::to_string(r.place), fitName(r.name, ResultsNameWidth), std::to_string(r.laps), r.total,
                r.bestLap};
        place = std::max(place, textWidth(c.place));
        name = std::max(name, textWidth(c.name));
        laps = std::max(laps, textWidth(c.laps));
        total = std::max(total, textWidth(c.total));
        cells.push_back(std::move(c));
    }
    std::string text;
    const auto line = [&](const Cells& c) {
        text += "  ";
        pad(text, c.place, place, true);
        text += "  ";
        pad(text, c.name, name, false);
        text += "  ";
        pad(text, c.laps, laps, true);
        text += "  ";
        pad(text, c.total, total, false);
        text += "  ";
        text += c.best;
        text += '\n';
    };
    line(header);
    for (const Cells& c : cells)
        line(c);
    return text;
}

} // namespace game
