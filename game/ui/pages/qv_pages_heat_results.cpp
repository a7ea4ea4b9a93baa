#include "game/ui/pages/qv_pages_heat_results.h"

#include "game/shell/profile/qv_championship.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace game {

namespace {

std::string roundTime(float value, const TextLookup& lookup) {
    char out[32];
    formatRoundTime(out, sizeof out, value, lookup);
    return out;
}

int weekIndex(const QvChampionship& s) {
    return std::clamp(s.week - 1, 0, QvChampionship::Weeks - 1);
}

} // namespace

std::string champResultsPage(bool supercross, int stage) {
    if (!supercross) return stage == 0 ? "Race Results Champ" : "Race Results National Heat";
    return stage == 2 || stage == 3 ? "Race Results SX Heat" : "Race Results Champ";
}

std::string champResultsNextPage(bool supercross, int stage, int highlighted) {
    if (supercross) {
        switch (stage) {
        case 0:
        case 2:
        case 3:
            return "SX Heat Display";
        case 4:
            return highlighted > 1 || highlighted < 0 ? "Champ Failed" : "Gate Selection";
        case 5:
            return "Player Results Champ";
        default:
            return {};
        }
    }
    if (stage == 0) return "Gate Selection";
    if (stage == 3) return "Player Results Champ";
    return {};
}

std::string nationalHeatNextPage(int stage) {
    return stage == 2 ? "Gate Selection" : stage == 3 ? "Race Results Nationals Total" : std::string();
}

std::optional<QvChampColumns> champColumns(bool supercross, int stage) {
    if (!supercross) {
        if (stage == 0) return QvChampColumns{{{1, 3, 9}, 2, 1}, 17};
        return std::nullopt;
    }
    if (stage == 0) return QvChampColumns{{{1, 2, 3}, 2, 1}, -1};
    if (stage == 4 || stage == 5) return QvChampColumns{{{1, 2, 3}, 0, 1}, -1};
    return std::nullopt;
}

std::optional<QvChampColumns> nationalHeatColumns(int stage) {
    if (stage == 2) return QvChampColumns{{{1, 2, 5}, 0, 1}, 3};
    if (stage == 3) return QvChampColumns{{{1, 2, 6}, 0, 1}, 4};
    return std::nullopt;
}

std::optional<QvChampDescription> champDescription(int stage, int row) {
    // No local rider in the table counts as out.
    const int place = row < 0 ? 99 : row;
    switch (stage) {
    case 4:
        return QvChampDescription{"STR_LCQ_RESULTS_TITLE",
                                  place > 1 ? "STR_CHAMP_FAILED" : "STR_CHAMP_FINALS_ADVANCE"};
    case 5:
        return QvChampDescription{"STR_FINALS_RESULTS_TITLE", "STR_CHAMP_FINISHED_WEEK"};
    case 2:
    case 3:
        return QvChampDescription{{},
                                  place <= 1   ? "STR_CHAMP_FINALS_ADVANCE"
                                  : place <= 4 ? "STR_CHAMP_TRY_LCQ"
                                               : "STR_CHAMP_FAILED"};
    default:
        return std::nullopt;
    }
}

void fillFromChampionship(QvResultsTable& table, const QvChampionship& season, int k1, int k2, int k3,
                          int sort, int mode) {
    table.setColumns(nullptr, k1, k2, k3, sort, mode);
    table.championship = &season;
    const int n = std::min(season.riderCount(), QvChampionship::Seats);
    for (int i = 0; i < n; ++i) {
        const QvChampionshipRider& r = season.rider(i);
        QvResultsTable::Row& row = table.rows[std::size_t(i)];
        row.filled = true;
        row.name = season.displayName(r);
        row.player = i;
        for (int c = 0; c < 3; ++c)
            row.stat[std::size_t(c)] = table.championshipValue(table.kinds[std::size_t(c)], r, i);
        if (r.isPlayer()) table.highlighted = i;
    }
    table.sortRows();
}

QvHeatView sxHeatResults(QvChampionship& season, bool heat1, const TextLookup& lookup) {
    QvHeatView view;
    view.heat1 = heat1;
    view.title = heat1 ? "STR_HEAT1_RESULTS" : "STR_HEAT2_RESULTS";
    season.sortRiders(11);
    const int round = weekIndex(season);
    const int first = heat1 ? 0 : 6;
    float winner = 0.0f;
    for (int j = 0; j < 6 && first + j < season.riderCount(); ++j) {
        const QvChampionshipRider& r = season.rider(first + j);
        const float time = r.rounds[std::size_t(round)].heatTime;
        if (j == 0) winner = time;
        QvHeatView::Line line;
        line.human = r.isPlayer();
        line.pos = ordinalText(j, true);
        line.name = season.displayName(r);
        line.stat1 = roundTime(time, lookup);
        line.stat2 = QvResultsTable::raceTimeText(time - winner);
        const char* goes = j <= 1 ? "STR_FINALS" : j <= 4 ? "STR_LCQ" : "STR_FAIL";
        line.stat3 = lookupText(lookup, goes).substr(0, 11);
        if (line.human) {
            view.highlighted = j;
            view.description = j <= 1   ? "STR_CHAMP_ADVANCE_FINALS"
                               : j <= 4 ? "STR_CHAMP_ADVANCE_LCQ"
                                        : "STR_CHAMP_ADVANCE_FAIL";
        }
        view.lines.push_back(line);
    }
    view.bar = {{0, "STR_PROCEED", 56}, {2, heat1 ? "STR_HEAT2_RESULTS" : "STR_HEAT1_RESULTS", 58}};
    return view;
}

QvHeatView heatBreakdown(QvChampionship& season, bool heat1, const TextLookup& lookup) {
    QvHeatView view;
    view.heat1 = heat1;
    view.title = heat1 ? "STR_HEAT1" : "STR_HEAT2";
    season.sortRiders(8);
    const int round = weekIndex(season);
    char text[128];
    std::snprintf(text, sizeof text, "%s %d", lookupText(lookup, "STR_CHAMP_HEAT_SELECT_DESC").c_str(),
                  season.playerInHeat1() ? 1 : 2);
    view.description = text;
    const int first = heat1 ? 0 : 6;
    for (int f = 1; f <= 6 && first + f - 1 < season.riderCount(); ++f) {
        const QvChampionshipRider& r = season.rider(first + f - 1);
        QvHeatView::Line line;
        line.pos = ordinalText(f - 1, false);
        line.name = season.displayName(r);
        line.human = r.isPlayer();
        if (line.human) view.highlighted = f - 1;
        line.stat2 = roundTime(r.rounds[std::size_t(round)].qualifyingTime, lookup);
        line.stat1 = roundTime(r.lapTime, lookup);
        view.lines.push_back(line);
    }
    view.bar = {{1, "STR_BACK", 56}, {0, "STR_PROCEED", 58}, {2, heat1 ? "STR_HEAT2" : "STR_HEAT1", 58}};
    return view;
}

std::string sxHeatNextPage(int highlighted) {
    return highlighted > 4 || highlighted < 0 ? "Champ Failed" : "Gate Selection";
}

QvPlayerWeek playerWeekResults(QvChampionship& season, bool trackLocked, const TextLookup& lookup,
                               const std::string& seasonUnlocks) {
    QvPlayerWeek week;
    const int round = weekIndex(season);
    char line[256];
    std::string text;
    const auto add = [&text](const std::string& l) {
        if (!text.empty()) text += "\n";
        text += l;
    };
    const bool sx = season.type == QvChampionship::SuperCross;
    if (sx) {
        season.sortRiders(1);
        const QvChampionshipRider* p = season.player();
        week.place = p ? std::max<int>(p->rounds[std::size_t(round)].finalPosition, 0) : 0;
        if (p && p->rounds[std::size_t(round)].finalPosition < 0) week.place = QvChampionship::Seats;
        const float first = season.riderCount() ? season.rider(0).lapTime : 0.0f;
        std::snprintf(
            line, sizeof line, "%s %s %s %s", lookupText(lookup, "STR_PLAYER_RESULTS_YOU_PLACED").c_str(),
            ordinalText(week.place, false).c_str(), lookupText(lookup, "STR_PLAYER_RESULTS_SX_TIME").c_str(),
            roundTime(first, lookup).c_str());
    } else {
        season.sortRiders(7);
        week.place = 0;
        for (int i = 0; i < std::min(season.riderCount(), QvChampionship::Seats); ++i)
            if (season.rider(i).isPlayer()) week.place = i;
        season.sortRiders(1);
        // The winning times are this week's: each moto's winner's time in it (the week
        // before's record holds another week, and nothing at all in the first).
        float moto1 = 0.0f, moto2 = 0.0f;
        for (int i = 0; i < season.riderCount(); ++i) {
            const QvChampionshipRider& r = season.rider(i);
            if (r.participantId < 0) continue;
            const QvChampionshipRound& rr = r.rounds[std::size_t(round)];
            if (rr.moto1Position == 0) moto1 = rr.heatTime;
            if (rr.moto2Position == 0) moto2 = r.lapTime;
        }
        std::snprintf(line, sizeof line, "%s %s %s %s %s %s",
                      lookupText(lookup, "STR_PLAYER_RESULTS_YOU_PLACED").c_str(),
                      ordinalText(week.place, false).c_str(),
                      lookupText(lookup, "STR_PLAYER_RESULTS_NAT_TIME").c_str(),
                      roundTime(moto1, lookup).c_str(), lookupText(lookup, "STR_AND").c_str(),
                      roundTime(moto2, lookup).c_str());
    }
    add(line);
    const char* race = "STR_CHAMP_QUALIFIERS";
    switch (season.bestPhase) {
    case 2:
        race = sx ? "STR_CHAMP_PLAYER_RESULTS_HEAT_1" : "STR_CHAMP_PLAYER_RESULTS_MOTO_1";
        break;
    case 3:
        race = sx ? "STR_CHAMP_PLAYER_RESULTS_HEAT_2" : "STR_CHAMP_PLAYER_RESULTS_MOTO_2";
        break;
    case 4:
        race = "STR_CHAMP_PLAYER_RESULTS_THE_LCQ";
        break;
    case 5:
        race = "STR_CHAMP_PLAYER_RESULTS_THE_FINALS";
        break;
    default:
        break;
    }
    std::snprintf(line, sizeof line, "%s %d %s %s - %s",
                  lookupText(lookup, "STR_PLAYER_RESULTS_BEST_LAP").c_str(), season.bestValue + 1,
                  lookupText(lookup, "STR_IN").c_str(), lookupText(lookup, race).c_str(),
                  roundTime(season.bestTime, lookup).c_str());
    add(line);
    std::snprintf(line, sizeof line, "%s %.0f", lookupText(lookup, "STR_PLAYER_RESULTS_STUNT_POINTS").c_str(),
                  double(season.stuntScore));
    add(line);
    if (sx) {
        std::snprintf(line, sizeof line, "%s %d", lookupText(lookup, "STR_PLAYER_RESULTS_HOLESHOT").c_str(),
                      (season.flags & 8) ? 5000 : 0);
        add(line);
    }
    if (week.place <= 2) {
        if (trackLocked) {
            add(lookupText(lookup, "STR_PLAYER_RESULTS_UNLOCKED"));
            week.unlockTrack = true;
        }
    } else if (week.place == 3) {
        if (season.week != QvChampionship::Weeks) add(lookupText(lookup, "STR_PLAYER_RESULTS_ADVANCED"));
    } else {
        add(lookupText(lookup, "STR_PLAYER_RESULTS_FAILED"));
    }
    if (season.week == QvChampionship::Weeks) text += seasonUnlocks;
    week.text = text.substr(0, 519);
    return week;
}

std::string playerWeekNextPage(const QvChampionship& season, int place, bool challengeOffered) {
    if (place >= 4) return "Champ Failed";
    if (season.week >= QvChampionship::Weeks) return "Final Champ Week";
    if (season.week % 2 == 1 && challengeOffered) return "Champ Challenge";
    return "Champ Next Week";
}

void finalStandings(QvChampionship& season, QvResultsTable& table) {
    // A week collected for its pages closes once, as a week raced in full does.
    if (season.weekCollected())
        season.closeRacedWeek();
    else if (season.week == QvChampionship::Weeks)
        season.nextWeek();
    season.finishRound();
    season.sortRiders(0);
    fillFromChampionship(table, season, 10, 0, 0, 0, 4);
}

} // namespace game
