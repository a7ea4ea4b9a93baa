// The standings of the current championship season, week by week, sorted by one of five
// columns: the national season's motos and overall, the supercross season's heat, qualifier
// and main event; in a race the week just raced, its podium beside the names.
#pragma once

#include "game/ui/pages/qv_pages_race_results.h"

namespace game {

class QvChampionship;

struct QvNavButton {
    int icon;
    const char* text;
    int code;
    bool operator==(const QvNavButton& o) const {
        return icon == o.icon && std::string_view(text) == o.text && code == o.code;
    }
};

class QvStandingsTable {
public:
    static constexpr int Columns = 5;
    static constexpr int VisibleRows = 6;
    static constexpr int MaxWeek = 16;

    explicit QvStandingsTable(bool supercross) : supercross(supercross) {}

    struct Output {
        QvTextSink text;
        TextLookup lookup;
        // The display name of a week's track (0-based week).
        std::function<std::string(int week)> trackName;
        std::function<void(int row, bool human)> highlightRow;
        std::function<void(int block, bool on)> highlightHeader;
    };

    // The season's standings computed, the sort reset; in a race on the week just raced, in
    // the front end on the first week.
    void beginShow(QvChampionship& season, bool race, const Output& out);
    void refresh(QvChampionship& season, const Output& out);
    void onSort(QvChampionship& season, const Output& out);
    void setWeek(QvChampionship& season, int spinnerValue, const Output& out);
    // Supercross: one row up or down, within the riders beyond the six shown.
    void scroll(QvChampionship& season, bool up, const Output& out);
    // The season sort key and the week it applies to (-1 the default) of a column.
    std::pair<int, int> sortKey(int column) const;
    std::vector<QvNavButton> navigationBar() const;

    bool supercross;
    bool inRace = false;
    bool latestWeek = false;
    bool notRaced = false;
    int spinner = 1;
    int sortColumn = 0;
    int scrollOffset = 0;

private:
    void fillRow(QvChampionship& season, int row, const Output& out);
};

} // namespace game
