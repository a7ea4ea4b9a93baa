#include "game/ui/pages/qv_pages_race_results.h"

#include "game/shell/profile/qv_championship.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

std::string textOf(const TextLookup& lookup, const char* id) {
    return lookup ? lookup(id) : std::string(id);
}

std::string ordinal(int place, bool upper) {
    char out[8];
    formatOrdinal(out, sizeof out, place, upper);
    return out;
}

std::string lineId(int line, const char* field) {
    char id[48];
    std::snprintf(id, sizeof id, "STR_DYN_STANDINGS_LINE_%d_%s", line, field);
    return id;
}

std::string printed(const char* format, double value) {
    char out[80];
    std::snprintf(out, sizeof out, format, value);
    return out;
}

std::string pointsText(const char* format, double value, const TextLookup& lookup) {
    return printed(format, value) + " " + textOf(lookup, "STR_PTS");
}

int weekIndex(const QvChampionship* season) {
    return season ? std::clamp(season->week - 1, 0, QvChampionship::Weeks - 1) : 0;
}

} // namespace

std::string QvResultsTable::raceTimeText(float seconds) {
    char out[32];
    formatRaceTime(out, sizeof out, std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f, true);
    return out;
}

std::optional<QvResultsTable::ColumnSet> QvResultsTable::columnSetFor(int type) {
    switch (type) {
    case QvResultsActivity::HillClimb:
        return ColumnSet{{1, 4, 0}, 1, 0};
    case QvResultsActivity::DashForCash:
    case QvResultsActivity::Gaps:
        return std::nullopt;
    case QvResultsActivity::HighScore:
    case QvResultsActivity::BigAir:
        return ColumnSet{{13, 14, 0}, 0, 3};
    case QvResultsActivity::Combo:
        return ColumnSet{{13, 15, 16}, NoSort, 2};
    case QvResultsActivity::FollowTheLeader:
        return ColumnSet{{14, 12, 17}, NoSort, 2};
    default:
        return ColumnSet{{1, 2, 3}, 0, 1};
    }
}

const char* QvResultsTable::headerId(int kind) {
    static const char* const ids[Kinds] = {
        "STR_BLANK", "STR_TRT",    "STR_TBL",    "STR_BEST",   "STR_DIST",      "STR_MOTO1",
        "STR_MOTO2", "STR_POINTS", "STR_POINTS", "STR_GATE",   "STR_POINTS",    "STR_SCORE",
        "STR_SCORE", "STR_SCORE",  "STR_STUNTS", "STR_COMBOS", "STR_MAX_COMBO", "STR_TIME"};
    return kind >= 0 && kind < Kinds ? ids[kind] : "STR_BLANK";
}

float QvResultsTable::championshipValue(int kind, const QvChampionshipRider& rider, int row) const {
    const QvChampionshipRound& round = rider.rounds[std::size_t(weekIndex(championship))];
    switch (kind) {
    case 5:
        return round.moto1Points;
    case 6:
        return round.moto2Points;
    case 7:
        return round.roundPoints;
    case 9:
        return round.qualifyingTime;
    case 10:
        return float(std::max(rider.totalPoints, 0));
    case 8:
        return row >= 0 && row < int(QvChampionship::PointsTable.size())
                   ? QvChampionship::PointsTable[std::size_t(row)]
                   : 0.0f;
    default:
        return 0.0f;
    }
}

float QvResultsTable::cellValue(int kind, const QvResultsRacer& r, int row) {
    const bool ftl = activity && activity->type == QvResultsActivity::FollowTheLeader;
    const float followed = r.firstCount - r.secondCount;
    switch (kind) {
    case 0:
        return 0.0f;
    case 1:
        if (r.totalTime > 0.0f) bestTotalTime = std::min(bestTotalTime, r.totalTime);
        return r.totalTime;
    case 2:
        return r.totalTime;
    case 3:
        return r.bestLap == 0.0f || std::fabs(r.bestLap - r.behindLeader) <= 1e-6f ? r.totalTime : r.bestLap;
    case 4:
        if (r.didNotFinish) return -r.progress;
        bestDistance = std::max(bestDistance, r.progress);
        return r.finished ? -1.0f : r.progress;
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
        return r.rider ? championshipValue(kind, *r.rider, row) : 0.0f;
    case 8:
        return row >= 0 && row < int(QvChampionship::PointsTable.size())
                   ? QvChampionship::PointsTable[std::size_t(row)]
                   : 0.0f;
    case 11:
        return r.raceScore;
    case 12:
        return r.score;
    case 13:
        return r.challengeScore;
    case 14:
        return ftl ? followed : r.stunts;
    case 15:
        return ftl ? followed : r.combos;
    case 16:
        return r.maxCombo;
    case 17:
        return followed >= 1.0f ? r.timer : 0.0f;
    default:
        return 0.0f;
    }
}

std::string QvResultsTable::formatStat(int kind, float value, int row, const TextLookup& lookup) const {
    switch (kind) {
    case 1:
    case 3:
    case 17:
        return raceTimeText(value);
    case 2:
        return raceTimeText(value - bestTotalTime);
    case 4: {
        const std::string unit = activity ? activity->distanceSuffix : std::string();
        const float factor = activity ? activity->distanceFactor : 1.0f;
        char out[80];
        if (value < 0.0f)
            std::snprintf(out, sizeof out, "D%.1f%s", double(std::fabs(value) * factor), unit.c_str());
        else
            std::snprintf(out, sizeof out, "%.1f%s", double(value * factor), unit.c_str());
        return out;
    }
    case 5:
    case 6:
    case 7:
    case 8:
        return pointsText("+%.0f", value, lookup);
    case 9:
        return value < 3.0f ? textOf(lookup, "STR_PRESEED") : ordinal(row, true);
    case 10:
        return pointsText("%.0f", value, lookup);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
        return printed("%.0f", value);
    default:
        return {};
    }
}

void QvResultsTable::setColumns(const QvResultsActivity* source, int k1, int k2, int k3, int sort,
                                int newMode) {
    kinds = {k1, k2, k3};
    sortColumn = sort;
    mode = newMode;
    highlighted = NoHighlight;
    activity = source;
    rows = {};
    if (source) {
        std::vector<const QvResultsRacer*> order;
        std::vector<bool> slotFilled;
        const int type = source->type;
        if (type == QvResultsActivity::HighScore || type == QvResultsActivity::Combo ||
            type == QvResultsActivity::FollowTheLeader) {
            for (const auto& slot : source->slots)
                order.push_back(slot ? &*slot : nullptr);
        } else {
            for (const QvResultsRacer& r : source->racers)
                order.push_back(&r);
        }
        for (std::size_t i = 0; i < order.size() && i < Rows; ++i) {
            const QvResultsRacer* r = order[i];
            if (!r) continue;
            Row& row = rows[i];
            row.filled = true;
            row.name = r->name;
            row.player = r->player;
            for (int c = 0; c < 3; ++c)
                row.stat[std::size_t(c)] = cellValue(kinds[std::size_t(c)], *r, int(i));
            if (highlighted == NoHighlight && r->localHuman) highlighted = int(i);
        }
    }
    sortRows();
}

bool QvResultsTable::mustSwapRows(const Row& lower, const Row& upper) const {
    if (!lower.filled) return false;
    if (!upper.filled) return true;
    const std::size_t c = std::size_t(sortColumn);
    const float lo = lower.stat[c], up = upper.stat[c];
    switch (kinds[c]) {
    case 7:
    case 10:
    case 11:
    case 12:
    case 13:
        return up < lo;
    case 4: {
        const float l = lo == -1.0f ? bestDistance : lo;
        const float u = up == -1.0f ? bestDistance : up;
        if (std::fabs(l) != std::fabs(u)) return std::fabs(u) < std::fabs(l);
        return lower.stat[0] < upper.stat[0];
    }
    case 1:
    case 2:
    case 3:
    case 17: {
        // A racer without a time (not started, or out before the line) follows the timed ones.
        const auto key = [](float v) { return v > 0.0f ? v : 3.4028235e38f; };
        return key(lo) < key(up);
    }
    default:
        return lo < up;
    }
}

void QvResultsTable::sortRows() {
    if (sortColumn < 0 || sortColumn > 2) return;
    for (int pass = 0; pass < Rows - 1; ++pass)
        for (int j = 0; j + 1 < Rows - pass; ++j)
            if (mustSwapRows(rows[std::size_t(j + 1)], rows[std::size_t(j)])) {
                std::swap(rows[std::size_t(j)], rows[std::size_t(j + 1)]);
                if (highlighted == j)
                    highlighted = j + 1;
                else if (highlighted == j + 1)
                    highlighted = j;
            }
}

std::string QvResultsTable::cutToWidth(const std::string& name, float width, const QvTextWidth& measure) {
    if (!measure || measure(name) <= width) return name;
    std::string cut = name;
    while (!cut.empty() && measure(cut) > width) {
        cut.pop_back();
        // Never leave half a UTF-8 sequence.
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
            cut.pop_back();
        if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0) cut.pop_back();
    }
    return cut;
}

void QvResultsTable::writeHeaders(const Output& out) const {
    if (!out.text) return;
    for (int c = 0; c < 3; ++c) {
        char id[48];
        std::snprintf(id, sizeof id, "STR_DYN_STANDINGS_HEADER_STAT_%d", c + 1);
        out.text(id, textOf(out.lookup, headerId(kinds[std::size_t(c)])));
    }
}

void QvResultsTable::writeTable(const Output& out, int networkRole) const {
    if (out.highlight)
        for (int i = 0; i < Rows; ++i)
            out.highlight(i, false);
    writeHeaders(out);
    int i = 0;
    if (out.text)
        for (; i < Rows && rows[std::size_t(i)].filled; ++i) {
            const Row& row = rows[std::size_t(i)];
            out.text(lineId(i + 1, "POS").c_str(), ordinal(i, false));
            out.text(lineId(i + 1, "NAME").c_str(), cutToWidth(row.name, NameWidth, out.width));
            for (int c = 0; c < 3; ++c)
                out.text(lineId(i + 1, ("STAT_" + std::to_string(c + 1)).c_str()).c_str(),
                         formatStat(kinds[std::size_t(c)], row.stat[std::size_t(c)], i, out.lookup));
            if (out.highlight && i == highlighted) out.highlight(i, true);
        }
    if (out.text) {
        std::string points;
        if (storePoints <= 0 || userTrack || (activity && activity->userTrackChecksum != 0)) {
            points = textOf(out.lookup, "STR_NO");
            for (char& ch : points)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
        } else {
            points = printed("%.0f", double(storePoints / 2));
        }
        out.text("STR_DYN_STORE_POINTS", points);
        for (; i < Rows; ++i)
            for (const char* field : {"POS", "NAME", "STAT_1", "STAT_2", "STAT_3"})
                out.text(lineId(i + 1, field).c_str(), std::string());
    }
    if (out.description)
        out.description(textOf(out.lookup, networkRole == 0   ? "STR_STORE_POINTS"
                                           : networkRole == 1 ? "STR_NETWORK_HOST_RETURN"
                                                              : "STR_NETWORK_WAITING_FOR_HOST"));
}

void QvResultsTable::recordStorePoints(const QvResultsActivity& source, float raceScore,
                                       std::int64_t& profilePoints) {
    if (source.userTrackChecksum != 0 || pointsRecorded) return;
    if (!std::isfinite(raceScore) || raceScore < 0.0f) raceScore = 0.0f;
    storePoints = std::int64_t(std::min(raceScore, 2.0e9f));
    pointsRecorded = true;
    profilePoints = std::clamp<std::int64_t>(profilePoints + storePoints / 2, 0, 999999999);
}

std::string resultsTitle(const QvResultsActivity& activity, const TextLookup& lookup) {
    const char* event = nullptr;
    switch (activity.type) {
    case 0:
        event = "STR_SUPERCROSS";
        break;
    case 1:
        event = "STR_NATIONALS";
        break;
    case 2:
        event = "STR_SHORT_TRACK";
        break;
    case 5:
        event = "STR_HILL_CLIMB";
        break;
    case 11:
        event = "STR_SUPERMOTO";
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        event = "STR_EVENT_FREESTYLE";
        break;
    case 7:
    case 12:
        break;
    default:
        event = "STR_RACE";
        break;
    }
    if (activity.practice) event = "STR_PRACTICE";
    const std::string name = event ? textOf(lookup, event) : std::string();
    return name + " " + textOf(lookup, "STR_RESULTS");
}

int hillClimbOutcome(const QvResultsTable& table, const QvResultsActivity& activity) {
    int outcome = table.highlighted == 0 ? 2 : 1;
    for (const QvResultsRacer& r : activity.racers)
        if (r.localHuman && r.didNotFinish) outcome = r.progress < 15.0f ? 0 : 1;
    return outcome;
}

void applyHillClimbColumns(QvResultsTable& table, const QvResultsActivity* activity) {
    table.setColumns(activity, 1, 4, 0, 1, 0);
    for (auto& row : table.rows)
        if (row.filled && row.stat[1] == -1.0f) row.stat[1] = table.bestDistance;
}

QvResultsQuestion resultsQuestion(bool quit) {
    return quit ? QvResultsQuestion{"STR_QUIT_QUESTION_NO_WARNING", QvResultsQuitCode}
                : QvResultsQuestion{"STR_RESTART_QUESTION_NO_WARNING", QvResultsRestartCode};
}

int nextHillClimb(const std::vector<QvTrackActivity>& activities, int current, bool* wrapped) {
    std::vector<int> climbs;
    for (std::size_t i = 0; i < activities.size(); ++i)
        if (activities[i].type == QvResultsActivity::HillClimb ||
            activities[i].type == QvResultsActivity::HillClimbTimed)
            climbs.push_back(int(i));
    if (wrapped) *wrapped = false;
    if (climbs.empty()) return -1;
    for (std::size_t k = 0; k < climbs.size(); ++k)
        if (climbs[k] > current) return climbs[k];
    if (wrapped) *wrapped = true;
    return climbs.front();
}

} // namespace game
