// The game's statistics: the records of a race's participants as the race's events build
// them, the career figures the local player's races add to, the best records of every
// activity of every track with their holders' initials, and the lines the statistics pages
// show. The career and the records are kept in the profile's statistics block
// (game::QvGameStats), whose layout writeCareer/readCareer and writeRecords/readRecords
// follow.
//
// Every figure is bounded: counts stop at their type's largest value, times and distances
// that are not finite or are negative are not taken. Records are kept by track id, never by
// the track's place in the list, which user tracks shift.
#pragma once

#include "net/online/online_service.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {
class QvGameStats;
}

namespace online {

inline constexpr int MaxParticipants = 6;
// A time the participant did not set.
inline constexpr float NoTime = 10000.0f;

// What a race counts as in the career.
enum class ActivityKind { Race, Score, Other };

struct VehicleWord {
    std::uint32_t type = 0, vehicleClass = 2, physics = 0;
};

// One participant's race.
struct ParticipantRecord {
    std::string name;
    bool local = false, accumulated = false, valid = false;
    VehicleWord vehicle;
    std::int32_t laps = 0, holeShots = 0;
    std::int32_t bestComboStunts = 0, mostBackflips = 0, most360s = 0;
    std::int32_t bestStunt = 0, bestCombo = 0, totalPoints = 0, distance = 0;
    float raceTime = NoTime, bestLap = NoTime, fiveLap = NoTime, tenLap = NoTime;
    float longestJump = 0, longestWheelie = 0, longestStoppie = 0;
    // The race's running counts.
    std::int32_t comboStartPoints = 0, comboCount = 0, preloads = 0, clutches = 0, wrecks = 0;
    float wheelieStart = -1, stoppieStart = -1;
};

// A participant's result at the race's end.
struct ParticipantResult {
    std::int32_t slot = 0;
    std::int32_t place = 0; // 1 = first; 0 when not placed
    std::int32_t points = 0, laps = 0;
    float raceTime = NoTime, bestLap = 0, distanceFeet = 0, longestJump = 0;
    float longestHangtime = 0, totalHangtime = 0;
};

// The career: the player's figures over the profile's life.
struct Career {
    std::int32_t flags = 0;
    std::string name = "Player01";
    std::int32_t highestStunt = 0, highestCombo = 0;
    std::int32_t bestComboStunts = 0, mostBackflips = 0, most360s = 0;
    float longestJump = 0, longestWheelie = 0, longestStoppie = 0;
    float gameplaySeconds = 0, distanceMiles = 0;
    std::int32_t preloads = 0, wrecks = 0, clutches = 0;
    float longestHangtime = 0, totalHangtime = 0, racingSeconds = 0;
    std::int32_t racesCompleted = 0, racesWon = 0, holeShotWins = 0, totalLaps = 0;
    std::int32_t nationalLaps = 0, supercrossLaps = 0, shortTrackLaps = 0, supermotoLaps = 0,
                 openClassLaps = 0;
    std::int32_t supercrossRaces = 0;
    float freestyleSeconds = 0, freestylePoints = 0;
    std::int32_t combos = 0;
};

// The nine record categories, each kept in one of an activity's three slots.
enum RecordCategory : std::int32_t {
    StuntScore = 0,
    ComboScore = 1,
    TotalStuntPoints = 2,
    StuntsInCombo = 3,
    BestLap = 4,
    FiveLapTime = 5,
    TenLapTime = 6,
    BestTime = 7,
    TimeOrDistance = 8,
};
int recordSlot(RecordCategory c);

struct RecordEntry {
    float value = 0, second = 0;
    VehicleWord vehicle;
    std::string initials = "WWW";
};

// An activity's best records: three slots of three entries, the best first.
struct ActivityRecord {
    std::int32_t activityIndex = 0, activityType = 0, activityKind = 0;
    std::array<std::array<RecordEntry, 3>, 3> slots;
};

struct EnteredRecords {
    std::int32_t count = 0;
    std::array<RecordCategory, 3> categories{};
    std::array<std::int32_t, 3> positions{}; // 0 = best
};

// The categories the candidate enters in the activity's record (none for an activity type
// that keeps no records).
EnteredRecords checkRecord(const ActivityRecord& record, const ParticipantRecord& candidate);
// Enters the candidate with the initials in each category, the entries below it moving down
// one and the last lost.
void commitRecord(ActivityRecord& record, const ParticipantRecord& candidate, const EnteredRecords& entered,
                  const std::string& initials);

// The record captions and the number of categories of an activity type.
int recordCategoryCount(std::int32_t activityType);
const char* recordCaption(std::int32_t activityType, int category);
// The category of an activity type's record kind k (0 .. its count less one); -1 past them.
int recordCategoryOf(std::int32_t activityType, int kind);
// An entry's value as the hall of fame shows it: a time, a score, or a distance with unit.
std::string recordEntryText(RecordCategory category, const RecordEntry& entry, const std::string& unit);

// "--:--:--.--" for 0, hours, minutes, seconds and hundredths otherwise ("-" before a
// negative time); "--:--:--.--" also for a time that is not finite.
std::string formatTime(float seconds);

// What a race is, told at its start.
struct RaceStart {
    std::string trackId;
    std::int32_t activityIndex = 0, activityType = 0, raceMode = 0;
    ActivityKind kind = ActivityKind::Race;
    std::int32_t networkMode = 0; // 0 offline, 1 online, 2 LAN
    bool userTrack = false;
    bool statisticsOff = false; // the local participant's activity settings keep it out
};

class GameStats {
public:
    static constexpr int CareerLineCount = 30;

    // The career lines: the caption's id in the "FRONTEND" table and the value's text;
    // false for an index outside 0..29. Distances are shown times distanceFactor, with unit.
    bool careerLine(int index, std::string& caption, std::string& value, float distanceFactor = 1.0f,
                    const std::string& unit = "mi") const;
    // The hole-shot wins as a share of the supercross races they were won in, 0..100.
    float holeShotPercent() const;
    float winPercent() const;

    // The race's events.
    void raceStarted(const RaceStart& race);
    bool enabled() const { return enabled_; }
    // False for a slot outside 0..5, a seventh participant or a name registered already.
    bool registerParticipant(std::int32_t slot, const std::string& name, bool local, VehicleWord vehicle);
    void holeShot(std::int32_t slot, std::int32_t count);
    void comboStarted(std::int32_t slot, std::int32_t points);
    void comboCounted(std::int32_t slot);
    void wheelieStarted(std::int32_t slot, float time);
    void stoppieStarted(std::int32_t slot, float time);
    void landed(std::int32_t slot, float time, bool success);
    // A combo's end: the participant's points now, the highest single stunt of the combo and
    // its counts of stunts, backflips and 360s.
    void comboEnded(std::int32_t slot, std::int32_t points, bool landed, std::int32_t highestStunt,
                    std::int32_t stunts, std::int32_t backflips, std::int32_t spins);
    void wrecked(std::int32_t slot);
    void preloaded(std::int32_t slot);
    void clutched(std::int32_t slot);
    // The race's results: each participant's record filled, the local player's added to the
    // career, and the records checked. The second call for one race does nothing.
    void accumulateRace(const std::vector<ParticipantResult>& results, bool finished);
    // The race left: the results added unless they were; the online report when the race was
    // online (reportId chosen by the caller); the participants cleared.
    std::optional<RaceReport> raceLeft(const std::vector<ParticipantResult>& results, std::uint64_t reportId);

    // The pending new record of the last race, with the categories it entered.
    const EnteredRecords& pending() const { return pending_; }
    bool hasPending() const { return pendingSet_ && pending_.count > 0; }
    // Enters the pending record with the initials; false when there is none.
    bool commitPending(const std::string& initials);

    const ParticipantRecord* participant(std::int32_t slot) const;
    Career& career() { return career_; }
    const Career& career() const { return career_; }
    // The records of a track's activities, by track id.
    std::map<std::string, std::vector<ActivityRecord>>& records() { return records_; }
    ActivityRecord* record(const std::string& trackId, std::int32_t activityIndex);
    // The activity's record, made empty when the track has none for it yet.
    ActivityRecord& addActivity(const std::string& trackId, std::int32_t activityIndex,
                                std::int32_t activityType, std::int32_t activityKind = 0);
    void clearCareer();

    // The profile's block: the career in its header, and per track of the list (by id, in
    // the list's order) its activities' records. A record whose track is not in the list is
    // kept in memory only.
    void writeTo(game::QvGameStats& block, const std::vector<std::string>& trackIds) const;
    void readFrom(game::QvGameStats& block, const std::vector<std::string>& trackIds);

private:
    ParticipantRecord* at(std::int32_t slot);
    void checkRecords();
    Career career_;
    std::array<std::optional<ParticipantRecord>, MaxParticipants> participants_;
    RaceStart race_;
    bool enabled_ = false, accumulated_ = false;
    std::map<std::string, std::vector<ActivityRecord>> records_;
    ParticipantRecord candidate_;
    EnteredRecords pending_;
    bool pendingSet_ = false;
};

// The career block's 136 bytes and an activity record's 148.
void writeCareer(const Career& c, std::uint8_t* out);
Career readCareer(const std::uint8_t* in);
void writeActivityRecord(const ActivityRecord& r, std::int32_t trackIndex, std::uint8_t* out);
// False for bytes that are not a record: values that are not finite or negative.
bool readActivityRecord(const std::uint8_t* in, ActivityRecord& out);

} // namespace online
