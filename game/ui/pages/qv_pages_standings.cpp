#include "game/ui/pages/qv_pages_standings.h"

#include "game/shell/profile/qv_championship.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

std::string textOf(const TextLookup& lookup, const char* id) {
    return lookup ? lookup(id) : std::string(id);
}

std::string ordinal(int place) {
    char out[8];
    formatOrdinal(out, sizeof out, place, false);
    return out;
}

std::string lineId(int line, const char* field) {
    char id[48];
    std::snprintf(id, sizeof id, "STR_DYN_STANDINGS_LINE_%d_%s", line, field);
    return id;
}

} // namespace

std::pair<int, int> QvStandingsTable::sortKey(int column) const {
    static const int nationals[Columns] = {0, 2, 3, 4, 7};
    static const int sx[Columns] = {0, 2, 11, 13, 15};
    const int c = std::clamp(column, 0, Columns - 1);
    return {supercross ? sx[c] : nationals[c], c < 2 ? -1 : spinner - 1};
}

std::vector<QvNavButton> QvStandingsTable::navigationBar() const {
    if (inRace) return {{1, "STR_BACK", 58}, {0, "STR_CONTINUE", 58}, {3, "STR_SORT", 58}};
    return {{1, "STR_BACK", 58}, {3, "STR_SORT", 58}};
}

void QvStandingsTable::beginShow(QvChampionship& season, bool race, const Output& out) {
    latestWeek = false;
    inRace = race;
    spinner = race && season.week > 1 ? std::min(season.week - 1, MaxWeek) : 1;
    season.finishRound();
    sortColumn = 0;
    scrollOffset = 0;
    refresh(season, out);
}

void QvStandingsTable::refresh(QvChampionship& season, const Output& out) {
    spinner = std::clamp(spinner, 1, MaxWeek);
    const int shown = spinner - 1;
    latestWeek = inRace && season.week > 1 && season.week == spinner + 1;
    const auto [key, week] = sortKey(sortColumn);
    season.sortRiders(key, week);
    notRaced = shown + 1 >= season.week;
    if (out.text) {
        out.text("STR_DYN_STANDINGS_TITLE",
                 textOf(out.lookup, supercross ? "STR_STANDINGS_TITLE_SX" : "STR_STANDINGS_TITLE_NAT"));
        const char* const nat[3] = {"STR_STANDINGS_M1", "STR_STANDINGS_M2", "STR_STANDINGS_OA"};
        const char* const sx[3] = {"STR_STANDINGS_HEAT", "STR_STANDINGS_LCQ", "STR_STANDINGS_FINALS"};
        for (int c = 0; c < 3; ++c) {
            char id[48];
            std::snprintf(id, sizeof id, "STR_DYN_STANDINGS_HEADER_STAT_%d", c + 1);
            out.text(id, textOf(out.lookup, supercross ? sx[c] : nat[c]));
        }
    }
    if (out.highlightHeader)
        for (int block = 0; block < 6; ++block)
            out.highlightHeader(block, false);
    if (out.text)
        for (int line = 7; line <= 8; ++line)
            for (const char* field : {"POS", "PTS", "NAME", "STAT_1", "STAT_2", "STAT_3"})
                out.text(lineId(line, field).c_str(), std::string());
    for (int r = 0; r < VisibleRows; ++r)
        fillRow(season, r, out);
    if (out.highlightHeader) out.highlightHeader(sortColumn + 1, true);
}

void QvStandingsTable::fillRow(QvChampionship& season, int r, const Output& out) {
    const int shown = spinner - 1;
    const int line = r + 1;
    if (r == 0 && out.text)
        out.text("STR_DYN_STANDINGS_TRACK",
                 notRaced || !out.trackName ? textOf(out.lookup, "STR_NOT_YET_RACED") : out.trackName(shown));
    const int index = r + (supercross ? scrollOffset : 0);
    if (index >= season.riderCount()) {
        if (out.text)
            for (const char* field : {"POS", "PTS", "NAME", "STAT_1", "STAT_2", "STAT_3"})
                out.text(lineId(line, field).c_str(), std::string());
        return;
    }
    const QvChampionshipRider& rider = season.rider(index);
    const QvChampionshipRound& round = rider.rounds[std::size_t(shown)];
    if (out.text) {
        out.text(lineId(line, "POS").c_str(),
                 ordinal(rider.standing < season.riderCount() ? rider.standing : index));
        out.text(lineId(line, "PTS").c_str(), std::to_string(std::max(rider.totalPoints, 0)));
        std::string name = season.displayName(rider);
        if (latestWeek && round.finalPosition >= 0 && round.finalPosition <= 2)
            name += " (" + std::to_string(round.finalPosition + 1) + ")";
        out.text(lineId(line, "NAME").c_str(), name);
        std::string stats[3];
        char cell[64];
        if (notRaced) {
            stats[0] = stats[1] = stats[2] = "-";
        } else if (!supercross) {
            std::snprintf(cell, sizeof cell, "%d(%d)", round.moto1Points, round.moto1Position + 1);
            stats[0] = cell;
            std::snprintf(cell, sizeof cell, "%d(%d)", round.moto2Points, round.moto2Position + 1);
            stats[1] = cell;
            std::snprintf(cell, sizeof cell, "%d(%d)", round.roundPoints, round.finalPosition + 1);
            stats[2] = cell;
        } else {
            std::snprintf(cell, sizeof cell, "H%d(%s)", round.heat1 ? 1 : 2,
                          ordinal(round.heatPosition).c_str());
            stats[0] = cell;
            std::snprintf(cell, sizeof cell, "(%s)", round.inLcq ? ordinal(round.lcqPosition).c_str() : "-");
            stats[1] = cell;
            if (round.inMain && round.finalPosition >= 0) {
                std::snprintf(cell, sizeof cell, "%d(%s)", round.awardedPoints,
                              ordinal(round.finalPosition).c_str());
                stats[2] = cell;
            } else {
                stats[2] = "-";
            }
        }
        for (int c = 0; c < 3; ++c)
            out.text(lineId(line, ("STAT_" + std::to_string(c + 1)).c_str()).c_str(), stats[c]);
    }
    if (out.highlightRow) out.highlightRow(r, rider.isPlayer());
}

void QvStandingsTable::onSort(QvChampionship& season, const Output& out) {
    sortColumn = (sortColumn + 1) % Columns;
    refresh(season, out);
}

void QvStandingsTable::setWeek(QvChampionship& season, int value, const Output& out) {
    spinner = std::clamp(value, 1, MaxWeek);
    refresh(season, out);
}

void QvStandingsTable::scroll(QvChampionship& season, bool up, const Output& out) {
    if (!supercross) return;
    const int most = std::clamp(season.riderCount() - VisibleRows, 0, 6);
    const int next = std::clamp(scrollOffset + (up ? -1 : 1), 0, most);
    if (next == scrollOffset) return;
    scrollOffset = next;
    refresh(season, out);
}

} // namespace game
