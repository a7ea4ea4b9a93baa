// The results table every results page shares: eight rows of place, name and three statistic
// cells whose kinds follow the activity, sorted by one column, written into the "INGAME"
// table's dynamic entries; the store points earned, the restart and quit questions, and the
// hill climb's outcome and next climb.
#pragma once

#include "game/shell/activities/activity_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class QvChampionship;
class QvChampionshipRider;

// A dynamic entry written: its id and its text.
using QvTextSink = std::function<void(const char* id, const std::string& text)>;
// The pixels a name takes in the name font.
using QvTextWidth = std::function<float(std::string_view text)>;

// One racer of a finished activity as the results read it: its race status record, its
// participant's score record and, in a championship, its rider.
struct QvResultsRacer {
    std::string name;
    int player = -1;
    bool localHuman = false;
    bool computer = false;
    float totalTime = 0.0f;
    float bestLap = 0.0f;
    float behindLeader = 0.0f;
    float progress = 0.0f;
    bool didNotFinish = false;
    bool finished = false;
    float raceScore = 0.0f;
    // The participant's score record.
    float score = 0.0f;
    float challengeScore = 0.0f;
    float firstCount = 0.0f;
    float secondCount = 0.0f;
    float stunts = 0.0f;
    float combos = 0.0f;
    float maxCombo = 0.0f;
    float timer = 0.0f;
    const QvChampionshipRider* rider = nullptr;
};

struct QvResultsActivity {
    enum Type : int {
        Supercross = 0,
        Nationals = 1,
        ShortTrack = 2,
        HillClimb = 5,
        HillClimbTimed = 6,
        DashForCash = 7,
        Supermoto = 11,
        Gaps = 12,
        HighScore = 13,
        Combo = 14,
        BigAir = 15,
        FollowTheLeader = 16,
    };
    int type = 3;
    bool practice = false;
    // The user-track checksum of the track's activity list; 0 for a stock track.
    std::uint32_t userTrackChecksum = 0;
    // The race status's racers in place order.
    std::vector<QvResultsRacer> racers;
    // The activity's six participant slots (the score challenges and follow the leader).
    std::array<std::optional<QvResultsRacer>, 6> slots{};
    float distanceFactor = 1.0f;
    std::string distanceSuffix = "m";
};

class QvResultsTable {
public:
    static constexpr int Rows = 8;
    // No row is the local rider's (a row index could not say it: every index is a row).
    static constexpr int NoHighlight = -1;
    static constexpr int NoSort = -2;
    static constexpr float NameWidth = 240.0f;
    static constexpr int Kinds = 18;

    struct Row {
        bool filled = false;
        std::string name;
        int player = -1;
        std::array<float, 3> stat{};
    };

    // The column kinds and mode a page's activity type asks for; false for the types that keep
    // the table as it is (dash for cash, gaps).
    struct ColumnSet {
        int kinds[3];
        int sort;
        int mode;
    };
    static std::optional<ColumnSet> columnSetFor(int activityType);

    // Rows from the activity (none without one), cells by kind, sorted, headers written.
    void setColumns(const QvResultsActivity* activity, int k1, int k2, int k3, int sort, int mode);
    void setColumns(const QvResultsActivity* activity, const ColumnSet& set) {
        setColumns(activity, set.kinds[0], set.kinds[1], set.kinds[2], set.sort, set.mode);
    }
    // Every filled row by the sort column; the highlighted row follows its rider.
    void sortRows();
    // Whether upper (row j) and lower (row j + 1) trade places.
    bool mustSwapRows(const Row& lower, const Row& upper) const;
    // A cell's value of a racer; the championship kinds read its rider in the season's week.
    float cellValue(int kind, const QvResultsRacer& racer, int row);
    float championshipValue(int kind, const QvChampionshipRider& rider, int row) const;
    // The cell's text; empty for an unknown kind.
    std::string formatStat(int kind, float value, int row, const TextLookup& lookup) const;
    static const char* headerId(int kind);

    // Headers, places, names cut to the name width, cells, store points and description.
    struct Output {
        QvTextSink text;
        TextLookup lookup;
        QvTextWidth width;
        // Which rows show in the highlight style.
        std::function<void(int row, bool on)> highlight;
        // The "Description" component's text.
        std::function<void(const std::string& text)> description;
    };
    void writeHeaders(const Output& out) const;
    void writeTable(const Output& out, int networkRole = 0) const;
    static std::string cutToWidth(const std::string& name, float width, const QvTextWidth& measure);

    // The local rider's race score, set when the activity reports its end; half of it goes
    // to the profile's store points, none on a user track.
    void recordStorePoints(const QvResultsActivity& activity, float raceScore, std::int64_t& profilePoints);
    void clearStorePoints() {
        storePoints = 0;
        pointsRecorded = false;
    }

    std::array<Row, Rows> rows{};
    std::array<int, 3> kinds{0, 0, 0};
    int sortColumn = NoSort;
    int mode = 1;
    int highlighted = NoHighlight;
    float bestTotalTime = 3.4028235e38f;
    float bestDistance = -1.0f;
    std::int64_t storePoints = 0;
    bool pointsRecorded = false;
    bool userTrack = false;
    const QvResultsActivity* activity = nullptr;
    const QvChampionship* championship = nullptr;
    // The text of a race time (the shared formatter's).
    static std::string raceTimeText(float seconds);

    // Resets what each show starts again from.
    void beginShow() {
        bestTotalTime = 3.4028235e38f;
        bestDistance = -1.0f;
    }
};

// The results title: the event by activity type ("STR_PRACTICE" in practice) and "STR_RESULTS".
std::string resultsTitle(const QvResultsActivity& activity, const TextLookup& lookup);

// A hill climb's outcome for the local riders: 2 won (first row), 1 finished, 0 a local rider
// that did not finish short of 15.
int hillClimbOutcome(const QvResultsTable& table, const QvResultsActivity& activity);
// The hill climb's column set applied again and the finished racers' distances made the best.
void applyHillClimbColumns(QvResultsTable& table, const QvResultsActivity* activity);

// The restart and quit questions of the results page, and their answers.
struct QvResultsQuestion {
    const char* message;
    int yesCode;
};
inline constexpr int QvResultsRestartCode = 1;
inline constexpr int QvResultsQuitCode = 3;
QvResultsQuestion resultsQuestion(bool quit);

// The activities of a track as the hill climbs' order sees them.
struct QvTrackActivity {
    int type = 0;
    bool locked = false;
};
// The hill climb after `current` among the track's climbs (types 5 and 6), wrapping; -1 when
// the track has none. wrapped says whether it went back to the first.
int nextHillClimb(const std::vector<QvTrackActivity>& activities, int current, bool* wrapped);

} // namespace game
