// The championship's results pages between the races of a week: which page follows each
// race, the columns of qualifying, heats, motos, the qualifier and the main event, the heat
// lists with who goes to the finals, the qualifier or out, the nationals' week totals, the
// player's summary of the week and the season's final standings.
#pragma once

#include "game/ui/pages/qv_pages_race_results.h"
#include "game/ui/pages/qv_pages_standings.h"

namespace game {

class QvChampionship;

// The results page the UI manager pushes after a championship race.
std::string champResultsPage(bool supercross, int stage);
// The page after "Race Results Champ" and its subclasses; empty keeps the page's own.
std::string champResultsNextPage(bool supercross, int stage, int highlighted);
std::string nationalHeatNextPage(int stage);
// The "Race Results Champ" columns and the season sort before them (-1 none).
struct QvChampColumns {
    QvResultsTable::ColumnSet set;
    int riderSortKey = -1;
};
std::optional<QvChampColumns> champColumns(bool supercross, int stage);
std::optional<QvChampColumns> nationalHeatColumns(int stage);
// The description of supercross stages 2-5: its title (empty for none) and text.
struct QvChampDescription {
    std::string title;
    std::string text;
};
std::optional<QvChampDescription> champDescription(int stage, int highlighted);

// The six season riders in the table, the human's row highlighted; the cells from the season.
void fillFromChampionship(QvResultsTable& table, const QvChampionship& season, int k1, int k2, int k3,
                          int sort, int mode);

// A heat's rows: place, name, heat time, time behind the heat's winner and where the rider
// goes on; the human's "Description".
struct QvHeatView {
    bool heat1 = true;
    int highlighted = QvResultsTable::NoHighlight;
    std::string title;
    std::string description;
    struct Line {
        std::string pos, name, stat1, stat2, stat3;
        bool human = false;
    };
    std::vector<Line> lines;
    std::vector<QvNavButton> bar;
};
// The supercross heat results ("Race Results SX Heat").
QvHeatView sxHeatResults(QvChampionship& season, bool heat1, const TextLookup& lookup);
// The heat split before the heats ("SX Heat Display").
QvHeatView heatBreakdown(QvChampionship& season, bool heat1, const TextLookup& lookup);
std::string sxHeatNextPage(int highlighted);

// The player's week ("Player Results Champ"): its text and the page after it.
struct QvPlayerWeek {
    int place = 0;
    std::string text;
    bool unlockTrack = false;
};
QvPlayerWeek playerWeekResults(QvChampionship& season, bool trackLocked, const TextLookup& lookup,
                               const std::string& seasonUnlocks = {});
// challengeOffered: the season picked a challenge for this week that the library holds.
std::string playerWeekNextPage(const QvChampionship& season, int place, bool challengeOffered);

// "Final Champ Week": the season closed when its last week is in, the total points table.
void finalStandings(QvChampionship& season, QvResultsTable& table);

} // namespace game
