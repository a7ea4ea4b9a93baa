#include "net/online/game_stats.h"

#include "game/shell/network/qv_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace online {

namespace {

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr float FloatMax = std::numeric_limits<float>::max();

// Counts stop at the largest value instead of wrapping.
void add(std::int32_t& total, std::int64_t amount) {
    if (amount <= 0) return;
    total = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{total} + amount, Int32Max));
}
void add(float& total, float amount) {
    if (!std::isfinite(amount) || amount <= 0) return;
    total = std::min(total + amount, FloatMax);
}
bool usable(float v) {
    return std::isfinite(v) && v >= 0;
}
void raise(float& best, float v) {
    if (usable(v) && v > best) best = v;
}
void raise(std::int32_t& best, std::int32_t v) {
    best = std::max(best, v);
}
// A time the participant really set.
bool setTime(float t) {
    return std::isfinite(t) && t > 0 && t < NoTime;
}

std::string printf1(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}
std::string count(std::int32_t v) {
    return std::to_string(v);
}

bool isTime(RecordCategory c) {
    return c == BestLap || c == FiveLapTime || c == TenLapTime || c == BestTime;
}

// The candidate's value in a category.
float candidateValue(const ParticipantRecord& p, RecordCategory c) {
    switch (c) {
    case StuntScore:
        return static_cast<float>(p.bestStunt);
    case ComboScore:
        return static_cast<float>(p.bestCombo);
    case TotalStuntPoints:
        return static_cast<float>(p.totalPoints);
    case StuntsInCombo:
        return static_cast<float>(p.bestComboStunts);
    case BestLap:
        return p.bestLap;
    case FiveLapTime:
        return p.fiveLap;
    case TenLapTime:
        return p.tenLap;
    case BestTime:
        return p.raceTime;
    case TimeOrDistance:
        return p.laps > 0 ? p.bestLap : static_cast<float>(p.distance);
    }
    return 0;
}

// Whether the candidate takes the place of the stored entry.
bool enters(const RecordEntry& stored, const ParticipantRecord& p, RecordCategory c) {
    const float v = candidateValue(p, c);
    if (isTime(c) || (c == TimeOrDistance && p.laps > 0)) {
        if (!setTime(v)) return false;
        return stored.value == 0 || v <= stored.value;
    }
    if (c == TimeOrDistance) return p.distance > 0 && stored.value == 0 && stored.second <= v;
    return v > 0 && v >= stored.value;
}

int firstEntered(const ActivityRecord& r, const ParticipantRecord& p, RecordCategory c) {
    const auto& slot = r.slots[static_cast<std::size_t>(recordSlot(c))];
    for (int i = 0; i < 3; ++i)
        if (enters(slot[static_cast<std::size_t>(i)], p, c)) return i;
    return -1;
}

// The categories an activity type keeps.
std::vector<RecordCategory> categoriesOf(std::int32_t type, const ParticipantRecord& p) {
    if ((type >= 0 && type <= 4) || (type >= 8 && type <= 11)) {
        std::vector<RecordCategory> c{BestLap};
        if (p.laps == 5) c.push_back(FiveLapTime);
        if (p.laps == 10) c.push_back(TenLapTime);
        return c;
    }
    if (type == 5 || type == 6) return {TimeOrDistance};
    if (type == 13 || type == 15) return {ComboScore, StuntsInCombo, StuntScore};
    if (type == 14) return {ComboScore, StuntsInCombo};
    if (type == 16) return {BestTime, TotalStuntPoints};
    return {};
}

template <class T> void put(std::uint8_t* out, std::size_t at, T v) {
    std::memcpy(out + at, &v, sizeof v);
}
template <class T> T get(const std::uint8_t* in, std::size_t at) {
    T v;
    std::memcpy(&v, in + at, sizeof v);
    return v;
}

std::uint32_t packEntryVehicle(VehicleWord v) {
    return (v.type & 15u) | ((v.vehicleClass & 7u) << 11) | ((v.physics & 3u) << 22);
}
VehicleWord unpackEntryVehicle(std::uint32_t w) {
    return {w & 15u, (w >> 11) & 7u, (w >> 22) & 3u};
}

} // namespace

int recordSlot(RecordCategory c) {
    switch (c) {
    case ComboScore:
    case BestLap:
    case BestTime:
    case TimeOrDistance:
        return 0;
    case TotalStuntPoints:
    case StuntsInCombo:
    case FiveLapTime:
        return 1;
    case StuntScore:
    case TenLapTime:
        return 2;
    }
    return 0;
}

EnteredRecords checkRecord(const ActivityRecord& record, const ParticipantRecord& candidate) {
    EnteredRecords e;
    for (RecordCategory c : categoriesOf(record.activityType, candidate)) {
        const int at = firstEntered(record, candidate, c);
        if (at < 0) continue;
        e.categories[static_cast<std::size_t>(e.count)] = c;
        e.positions[static_cast<std::size_t>(e.count)] = at;
        ++e.count;
    }
    return e;
}

void commitRecord(ActivityRecord& record, const ParticipantRecord& candidate, const EnteredRecords& entered,
                  const std::string& initials) {
    for (int i = 0; i < entered.count && i < 3; ++i) {
        const RecordCategory c = entered.categories[static_cast<std::size_t>(i)];
        // The table may have changed since the check (another participant's commit).
        const int at = firstEntered(record, candidate, c);
        if (at < 0) continue;
        auto& slot = record.slots[static_cast<std::size_t>(recordSlot(c))];
        for (int j = 2; j > at; --j)
            slot[static_cast<std::size_t>(j)] = slot[static_cast<std::size_t>(j - 1)];
        RecordEntry& e = slot[static_cast<std::size_t>(at)];
        e.value = candidateValue(candidate, c);
        e.second = c == TimeOrDistance ? static_cast<float>(candidate.distance) : 0.0f;
        e.vehicle = candidate.vehicle;
        e.initials = initials.substr(0, 3);
        if (e.initials.empty()) e.initials = "WWW";
    }
}

int recordCategoryCount(std::int32_t type) {
    if (type == 5 || type == 6 || type == 9) return 1;
    if (type == 7 || type == 12) return 0;
    if (type == 14 || type == 16) return 2;
    return 3;
}

const char* recordCaption(std::int32_t type, int category) {
    if (category < 0 || category >= recordCategoryCount(type)) return nullptr;
    static const char* const Race[] = {"BEST LAP TIME", "BEST 5-LAP RACE TIME", "BEST 10-LAP RACE TIME"};
    static const char* const Stunt[] = {"BEST COMBO SCORE", "MAX STUNTS IN COMBO", "BEST STUNT SCORE"};
    if (type == 5 || type == 6) return "BEST TIME/DISTANCE";
    if (type == 9) return "BEST LAP TIME";
    if (type >= 13 && type <= 15) return Stunt[category];
    if (type == 16) return category == 0 ? "BEST TIME" : "TOTAL STUNT POINTS";
    return Race[category];
}

int recordCategoryOf(std::int32_t type, int kind) {
    if (kind < 0 || kind >= recordCategoryCount(type)) return -1;
    if (type == 5 || type == 6) return TimeOrDistance;
    if (type == 9) return BestLap;
    static constexpr RecordCategory Stunt[] = {ComboScore, StuntsInCombo, StuntScore};
    if (type >= 13 && type <= 15) return Stunt[kind];
    if (type == 16) return kind == 0 ? BestTime : TotalStuntPoints;
    static constexpr RecordCategory Race[] = {BestLap, FiveLapTime, TenLapTime};
    return Race[kind];
}

std::string recordEntryText(RecordCategory category, const RecordEntry& e, const std::string& unit) {
    if (isTime(category)) return formatTime(e.value);
    if (category == TimeOrDistance)
        return e.value > 0 || e.second <= 0 ? formatTime(e.value) : printf1("%.2f", double(e.second)) + unit;
    return count(usable(e.value) ? static_cast<std::int32_t>(std::min(e.value, 2.0e9f)) : 0);
}

std::string formatTime(float seconds) {
    if (!std::isfinite(seconds) || seconds == 0) return "--:--:--.--";
    const bool negative = seconds < 0;
    // Whole hundredths, so that 59.999 s reads 1:00.00 and never 0:60.00.
    const double hundredths = std::min(std::round(std::fabs(static_cast<double>(seconds)) * 100.0), 1e12);
    const auto h = static_cast<std::int64_t>(hundredths);
    char b[48];
    std::snprintf(b, sizeof b, "%s%lld:%.2d:%.2d.%.2d", negative ? "-" : "",
                  static_cast<long long>(h / 360000), static_cast<int>(h / 6000 % 60),
                  static_cast<int>(h / 100 % 60), static_cast<int>(h % 100));
    return b;
}

float GameStats::holeShotPercent() const {
    if (career_.supercrossRaces <= 0) return 0;
    return std::min(100.0f, 100.0f * static_cast<float>(career_.holeShotWins) /
                                static_cast<float>(career_.supercrossRaces));
}

float GameStats::winPercent() const {
    if (career_.racesCompleted <= 0) return 0;
    return std::min(100.0f, 100.0f * static_cast<float>(career_.racesWon) /
                                static_cast<float>(career_.racesCompleted));
}

bool GameStats::careerLine(int index, std::string& caption, std::string& value, float distanceFactor,
                           const std::string& unit) const {
    static const char* const Captions[CareerLineCount] = {
        "STR_STAT_TOTAL_GAMEPLAY_HOURS",
        "STR_STAT_TOTAL_DISTANCE_DRIVEN",
        "STR_STAT_TOTAL_PRELOADS",
        "STR_STAT_TOTAL_CLUTCHES",
        "STR_STAT_TOTAL_WRECKS",
        "STR_STAT_LONGEST_SINGLE_JUMP",
        "STR_STAT_LONGEST_HANGTIME",
        "STR_STAT_TOTAL_HOURS_HANGTIME",
        "STR_STAT_MOST_BACKFLIPS_LANDED",
        "STR_STAT_MOST_360_LANDED",
        "STR_STAT_LONGEST_WHEELIE",
        "STR_STAT_LONGEST_STOPPIE",
        "STR_STAT_TOTAL_HOURS_RACING",
        "STR_STAT_TOTAL_RACES_COMPLETED",
        "STR_STAT_TOTAL_RACES_WON",
        "STR_STAT_LIFETIME_WIN_PERCENT",
        "STR_STAT_TOTAL_HOLE_SHOT_WINS",
        "STR_STAT_HOLE_SHOT_WIN_PERCENT",
        "STR_STAT_TOTAL_LAPS",
        "STR_STAT_TOTAL_NATIONAL_LAPS",
        "STR_STAT_TOTAL_SUPERCROSS_LAPS",
        "STR_STAT_TOTAL_SUPERMOTO_LAPS",
        "STR_STAT_TOTAL_SHORT_TRACK_LAPS",
        "STR_STAT_TOTAL_OPEN_CLASS_LAPS",
        "STR_STAT_TOTAL_HOURS_PLAYING_FREESTYLE",
        "STR_STAT_TOTAL_FREESTYLE_POINTS",
        "STR_STAT_HIGHEST_SINGLE_STUNT_SCORE",
        "STR_STAT_HIGHEST_STUNT_COMBO_SCORE",
        "STR_STAT_HIGHEST_STUNT_COMBO",
        "STR_STAT_TOTAL_NUMBER_OF_COMBOS",
    };
    if (index < 0 || index >= CareerLineCount) return false;
    caption = Captions[index];
    const Career& c = career_;
    const float factor = std::isfinite(distanceFactor) ? distanceFactor : 1.0f;
    auto distance = [&](float v) {
        const double d = static_cast<double>(v) * static_cast<double>(factor);
        return printf1("%.2f", std::isfinite(d) ? std::clamp(d, -1e9, 1e9) : 0.0) + unit;
    };
    auto percent = [](float share, std::int32_t of) {
        return of <= 0 ? std::string("0%") : printf1("%.1f%%", static_cast<double>(share));
    };
    switch (index) {
    case 0:
        value = formatTime(c.gameplaySeconds);
        break;
    case 1:
        value = distance(c.distanceMiles);
        break;
    case 2:
        value = count(c.preloads);
        break;
    case 3:
        value = count(c.clutches);
        break;
    case 4:
        value = count(c.wrecks);
        break;
    case 5:
        value = distance(c.longestJump);
        break;
    case 6:
        value = formatTime(c.longestHangtime);
        break;
    case 7:
        value = formatTime(c.totalHangtime);
        break;
    case 8:
        value = count(c.mostBackflips);
        break;
    case 9:
        value = count(c.most360s);
        break;
    case 10:
        value = formatTime(c.longestWheelie);
        break;
    case 11:
        value = formatTime(c.longestStoppie);
        break;
    case 12:
        value = formatTime(c.racingSeconds);
        break;
    case 13:
        value = count(c.racesCompleted);
        break;
    case 14:
        value = count(c.racesWon) + " of " + count(c.racesCompleted);
        break;
    case 15:
        value = percent(winPercent(), c.racesCompleted);
        break;
    case 16:
        value = count(c.holeShotWins);
        break;
    case 17:
        value = percent(holeShotPercent(), c.supercrossRaces);
        break;
    case 18:
        value = count(c.totalLaps);
        break;
    case 19:
        value = count(c.nationalLaps);
        break;
    case 20:
        value = count(c.supercrossLaps);
        break;
    case 21:
        value = count(c.supermotoLaps);
        break;
    case 22:
        value = count(c.shortTrackLaps);
        break;
    case 23:
        value = count(c.openClassLaps);
        break;
    case 24:
        value = formatTime(c.freestyleSeconds);
        break;
    case 25:
        value = count(static_cast<std::int32_t>(std::min(c.freestylePoints, 2147483520.0f)));
        break;
    case 26:
        value = count(c.highestStunt);
        break;
    case 27:
        value = count(c.highestCombo);
        break;
    case 28:
        value = count(c.bestComboStunts);
        break;
    default:
        value = count(c.combos);
        break;
    }
    return true;
}

ParticipantRecord* GameStats::at(std::int32_t slot) {
    if (!enabled_ || slot < 0 || slot >= MaxParticipants || !participants_[static_cast<std::size_t>(slot)])
        return nullptr;
    return &*participants_[static_cast<std::size_t>(slot)];
}

const ParticipantRecord* GameStats::participant(std::int32_t slot) const {
    if (slot < 0 || slot >= MaxParticipants || !participants_[static_cast<std::size_t>(slot)]) return nullptr;
    return &*participants_[static_cast<std::size_t>(slot)];
}

void GameStats::raceStarted(const RaceStart& race) {
    for (auto& p : participants_)
        p.reset();
    race_ = race;
    accumulated_ = false;
    pendingSet_ = false;
    pending_ = {};
    // Practice, free ride, a LAN race and an activity kept out count nothing.
    enabled_ = race.raceMode != 2 && race.activityType != 17 && !race.statisticsOff && race.networkMode != 2;
}

bool GameStats::registerParticipant(std::int32_t slot, const std::string& name, bool local,
                                    VehicleWord vehicle) {
    if (!enabled_ || slot < 0 || slot >= MaxParticipants || participants_[static_cast<std::size_t>(slot)])
        return false;
    for (const auto& p : participants_)
        if (p && p->name == name) return false;
    ParticipantRecord r;
    r.name = name.substr(0, 20);
    r.local = local;
    r.vehicle = vehicle;
    r.valid = true;
    participants_[static_cast<std::size_t>(slot)] = r;
    return true;
}

void GameStats::holeShot(std::int32_t slot, std::int32_t n) {
    if (ParticipantRecord* p = at(slot)) p->holeShots = std::max(0, n);
}

void GameStats::comboStarted(std::int32_t slot, std::int32_t points) {
    if (ParticipantRecord* p = at(slot)) p->comboStartPoints = points;
}

void GameStats::comboCounted(std::int32_t slot) {
    if (ParticipantRecord* p = at(slot)) add(p->comboCount, 1);
}

void GameStats::wheelieStarted(std::int32_t slot, float time) {
    if (ParticipantRecord* p = at(slot); p && usable(time)) p->wheelieStart = time;
}

void GameStats::stoppieStarted(std::int32_t slot, float time) {
    if (ParticipantRecord* p = at(slot); p && usable(time)) p->stoppieStart = time;
}

void GameStats::landed(std::int32_t slot, float time, bool success) {
    ParticipantRecord* p = at(slot);
    if (!p) return;
    if (success && usable(time)) {
        if (p->wheelieStart >= 0 && time >= p->wheelieStart) raise(p->longestWheelie, time - p->wheelieStart);
        if (p->stoppieStart >= 0 && time >= p->stoppieStart) raise(p->longestStoppie, time - p->stoppieStart);
    }
    p->wheelieStart = p->stoppieStart = -1;
}

void GameStats::comboEnded(std::int32_t slot, std::int32_t points, bool landedCombo,
                           std::int32_t highestStunt, std::int32_t stunts, std::int32_t backflips,
                           std::int32_t spins) {
    ParticipantRecord* p = at(slot);
    if (!p) return;
    const std::int64_t combo = std::int64_t{points} - p->comboStartPoints;
    p->comboStartPoints = 0;
    if (!landedCombo || combo <= 0) return;
    const auto score = static_cast<std::int32_t>(std::min<std::int64_t>(combo, Int32Max));
    // The stunt count follows only a new best combo: an equal score keeps the stored one.
    if (score > p->bestCombo) {
        p->bestCombo = score;
        raise(p->bestComboStunts, std::clamp(stunts, 0, 4095));
    }
    raise(p->bestStunt, highestStunt);
    raise(p->mostBackflips, std::clamp(backflips, 0, 1023));
    raise(p->most360s, std::clamp(spins, 0, 1023));
}

void GameStats::wrecked(std::int32_t slot) {
    if (ParticipantRecord* p = at(slot)) add(p->wrecks, 1);
}
void GameStats::preloaded(std::int32_t slot) {
    if (ParticipantRecord* p = at(slot)) add(p->preloads, 1);
}
void GameStats::clutched(std::int32_t slot) {
    if (ParticipantRecord* p = at(slot)) add(p->clutches, 1);
}

void GameStats::accumulateRace(const std::vector<ParticipantResult>& results, bool finished) {
    if (!enabled_ || accumulated_) return;
    accumulated_ = true;
    const ParticipantResult* localResult = nullptr;
    ParticipantRecord* local = nullptr;
    for (const ParticipantResult& r : results) {
        ParticipantRecord* p = at(r.slot);
        if (!p || p->accumulated) continue;
        p->accumulated = true;
        p->laps = std::clamp(r.laps, 0, 1023);
        p->totalPoints = std::max(0, r.points);
        p->raceTime = setTime(r.raceTime) ? r.raceTime : NoTime;
        p->distance =
            usable(r.distanceFeet) ? static_cast<std::int32_t>(std::min(r.distanceFeet, 2.0e9f)) : 0;
        if (setTime(r.bestLap)) p->bestLap = r.bestLap;
        if (p->laps == 5) p->fiveLap = p->raceTime;
        if (p->laps == 10) p->tenLap = p->raceTime;
        raise(p->longestJump, r.longestJump);
        // A stunt-and-time race counts only for its winner.
        if (race_.activityType == 16 && r.place != 1) {
            p->totalPoints = 0;
            p->raceTime = NoTime;
        }
        if (p->local && !local) {
            local = p;
            localResult = &r;
        }
    }
    if (local) {
        Career& c = career_;
        const ParticipantResult& r = *localResult;
        const bool raceTime = setTime(r.raceTime);
        if (race_.kind == ActivityKind::Race) {
            if (raceTime) add(c.racingSeconds, r.raceTime);
            if (finished) add(c.racesCompleted, 1);
            if (finished && r.place == 1) add(c.racesWon, 1);
            add(c.totalLaps, local->laps);
            switch (race_.activityType) {
            case 0:
                add(c.supercrossLaps, local->laps);
                // The hole shots count only with the races that are their share's measure.
                if (finished) {
                    add(c.supercrossRaces, 1);
                    add(c.holeShotWins, std::min(local->holeShots, 1));
                }
                break;
            case 1:
                add(c.nationalLaps, local->laps);
                break;
            case 2:
                add(c.shortTrackLaps, local->laps);
                break;
            case 3:
            case 8:
                add(c.openClassLaps, local->laps);
                break;
            case 11:
                add(c.supermotoLaps, local->laps);
                break;
            default:
                break;
            }
        } else if (race_.kind == ActivityKind::Score) {
            if (raceTime) add(c.freestyleSeconds, r.raceTime);
            add(c.freestylePoints, static_cast<float>(local->totalPoints));
            add(c.combos, local->comboCount);
        }
        raise(c.longestHangtime, r.longestHangtime);
        add(c.totalHangtime, r.totalHangtime);
        if (raceTime) add(c.gameplaySeconds, r.raceTime);
        if (usable(r.distanceFeet)) add(c.distanceMiles, r.distanceFeet / 5280.0f);
        add(c.preloads, local->preloads);
        add(c.wrecks, local->wrecks);
        add(c.clutches, local->clutches);
    }
    checkRecords();
}

void GameStats::checkRecords() {
    for (auto& slot : participants_) {
        if (!slot || !slot->local) continue;
        ParticipantRecord& p = *slot;
        candidate_ = p;
        pendingSet_ = true;
        pending_ = {};
        if (p.accumulated) {
            Career& c = career_;
            raise(c.highestStunt, p.bestStunt);
            raise(c.highestCombo, p.bestCombo);
            raise(c.bestComboStunts, p.bestComboStunts);
            raise(c.mostBackflips, p.mostBackflips);
            raise(c.most360s, p.most360s);
            raise(c.longestJump, p.longestJump);
            raise(c.longestWheelie, p.longestWheelie);
            raise(c.longestStoppie, p.longestStoppie);
        }
        if (race_.networkMode == 1 || race_.userTrack) continue;
        if (const ActivityRecord* r = record(race_.trackId, race_.activityIndex))
            pending_ = checkRecord(*r, p);
        return;
    }
}

bool GameStats::commitPending(const std::string& initials) {
    if (!hasPending()) return false;
    if (ActivityRecord* r = record(race_.trackId, race_.activityIndex))
        commitRecord(*r, candidate_, pending_, initials);
    pending_ = {};
    pendingSet_ = false;
    return true;
}

std::optional<RaceReport> GameStats::raceLeft(const std::vector<ParticipantResult>& results,
                                              std::uint64_t reportId) {
    accumulateRace(results, false);
    std::optional<RaceReport> report;
    if (enabled_ && race_.networkMode == 1)
        for (std::int32_t slot = 0; slot < MaxParticipants; ++slot) {
            const ParticipantRecord* p = participant(slot);
            if (!p || !p->local) continue;
            RaceReport r;
            r.reportId = reportId;
            r.trackId = race_.trackId;
            if (setTime(p->raceTime))
                r.timeMs = static_cast<std::int64_t>(std::llround(p->raceTime * 1000.0));
            for (const ParticipantResult& res : results)
                if (res.slot == slot) r.position = std::max(0, res.place);
            r.holeShot = p->holeShots > 0;
            // A race not finished is no report.
            if (r.timeMs > 0 && r.position > 0) report = r;
            break;
        }
    for (auto& p : participants_)
        p.reset();
    return report;
}

ActivityRecord& GameStats::addActivity(const std::string& trackId, std::int32_t activityIndex,
                                       std::int32_t activityType, std::int32_t activityKind) {
    if (ActivityRecord* r = record(trackId, activityIndex)) return *r;
    ActivityRecord r;
    r.activityIndex = activityIndex;
    r.activityType = activityType;
    r.activityKind = activityKind;
    return records_[trackId].emplace_back(r);
}

ActivityRecord* GameStats::record(const std::string& trackId, std::int32_t activityIndex) {
    auto it = records_.find(trackId);
    if (it == records_.end()) return nullptr;
    for (ActivityRecord& r : it->second)
        if (r.activityIndex == activityIndex) return &r;
    return nullptr;
}

void GameStats::clearCareer() {
    const std::string name = career_.name;
    const std::int32_t flags = career_.flags;
    career_ = Career{};
    career_.name = name;
    career_.flags = flags;
}

void writeCareer(const Career& c, std::uint8_t* out) {
    std::memset(out, 0, game::QvGameStats::HeaderSize);
    put(out, 0, c.flags);
    std::memcpy(out + 4, c.name.data(), std::min<std::size_t>(c.name.size(), 19));
    put(out, 28, c.highestStunt);
    put(out, 32, c.highestCombo);
    put(out, 36,
        static_cast<std::uint32_t>(std::clamp(c.bestComboStunts, 0, 4095)) |
            static_cast<std::uint32_t>(std::clamp(c.mostBackflips, 0, 1023)) << 12 |
            static_cast<std::uint32_t>(std::clamp(c.most360s, 0, 1023)) << 22);
    const float floats1[] = {c.longestJump, c.longestWheelie, c.longestStoppie, c.gameplaySeconds,
                             c.distanceMiles};
    for (std::size_t i = 0; i < 5; ++i)
        put(out, 40 + 4 * i, floats1[i]);
    put(out, 60, c.preloads);
    put(out, 64, c.wrecks);
    put(out, 68, c.clutches);
    put(out, 72, c.longestHangtime);
    put(out, 76, c.totalHangtime);
    put(out, 80, c.racingSeconds);
    const std::int32_t ints[] = {c.racesCompleted, c.racesWon,       c.holeShotWins,   c.totalLaps,
                                 c.nationalLaps,   c.supercrossLaps, c.shortTrackLaps, c.supermotoLaps,
                                 c.openClassLaps,  c.supercrossRaces};
    for (std::size_t i = 0; i < 10; ++i)
        put(out, 84 + 4 * i, ints[i]);
    put(out, 124, c.freestyleSeconds);
    put(out, 128, c.freestylePoints);
    put(out, 132, c.combos);
}

Career readCareer(const std::uint8_t* in) {
    Career c;
    // A damaged block reads as figures in range: counts not below 0, times finite.
    auto i32 = [&](std::size_t at) { return std::max(0, get<std::int32_t>(in, at)); };
    auto f32 = [&](std::size_t at) {
        const float v = get<float>(in, at);
        return usable(v) ? v : 0.0f;
    };
    c.flags = get<std::int32_t>(in, 0);
    char name[20] = {};
    std::memcpy(name, in + 4, 19);
    c.name = name;
    c.highestStunt = i32(28);
    c.highestCombo = i32(32);
    const auto word = get<std::uint32_t>(in, 36);
    c.bestComboStunts = static_cast<std::int32_t>(word & 4095u);
    c.mostBackflips = static_cast<std::int32_t>((word >> 12) & 1023u);
    c.most360s = static_cast<std::int32_t>(word >> 22);
    c.longestJump = f32(40);
    c.longestWheelie = f32(44);
    c.longestStoppie = f32(48);
    c.gameplaySeconds = f32(52);
    c.distanceMiles = f32(56);
    c.preloads = i32(60);
    c.wrecks = i32(64);
    c.clutches = i32(68);
    c.longestHangtime = f32(72);
    c.totalHangtime = f32(76);
    c.racingSeconds = f32(80);
    std::int32_t* ints[] = {&c.racesCompleted, &c.racesWon,       &c.holeShotWins,   &c.totalLaps,
                            &c.nationalLaps,   &c.supercrossLaps, &c.shortTrackLaps, &c.supermotoLaps,
                            &c.openClassLaps,  &c.supercrossRaces};
    for (std::size_t i = 0; i < 10; ++i)
        *ints[i] = i32(84 + 4 * i);
    c.freestyleSeconds = f32(124);
    c.freestylePoints = f32(128);
    c.combos = i32(132);
    // Wins beyond the races they were won in are not believed.
    c.racesWon = std::min(c.racesWon, c.racesCompleted);
    c.holeShotWins = std::min(c.holeShotWins, c.supercrossRaces);
    return c;
}

void writeActivityRecord(const ActivityRecord& r, std::int32_t trackIndex, std::uint8_t* out) {
    std::memset(out, 0, game::QvGameStats::RecordSize);
    out[0] = static_cast<std::uint8_t>(trackIndex);
    out[1] = static_cast<std::uint8_t>(r.activityIndex);
    out[2] = static_cast<std::uint8_t>(r.activityType);
    out[3] = static_cast<std::uint8_t>(r.activityKind);
    std::size_t at = 4;
    for (const auto& slot : r.slots)
        for (const RecordEntry& e : slot) {
            put(out, at, e.value);
            put(out, at + 4, e.second);
            put(out, at + 8, packEntryVehicle(e.vehicle));
            std::memcpy(out + at + 12, e.initials.data(), std::min<std::size_t>(e.initials.size(), 3));
            at += 16;
        }
}

bool readActivityRecord(const std::uint8_t* in, ActivityRecord& out) {
    ActivityRecord r;
    r.activityIndex = in[1];
    r.activityType = in[2];
    r.activityKind = in[3];
    std::size_t at = 4;
    for (auto& slot : r.slots)
        for (RecordEntry& e : slot) {
            e.value = get<float>(in, at);
            e.second = get<float>(in, at + 4);
            if (!usable(e.value) || !usable(e.second)) return false;
            e.vehicle = unpackEntryVehicle(get<std::uint32_t>(in, at + 8));
            char initials[4] = {};
            std::memcpy(initials, in + at + 12, 3);
            e.initials = initials;
            for (char ch : e.initials)
                if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E)
                    return false;
            if (e.initials.empty()) e.initials = "WWW";
            at += 16;
        }
    out = r;
    return true;
}

void GameStats::writeTo(game::QvGameStats& block, const std::vector<std::string>& trackIds) const {
    writeCareer(career_, block.header);
    block.setTrackCount(trackIds.size());
    for (std::size_t t = 0; t < trackIds.size(); ++t) {
        auto& out = block.records(t);
        out.clear();
        auto it = records_.find(trackIds[t]);
        if (it == records_.end()) continue;
        for (const ActivityRecord& r : it->second) {
            out.emplace_back(game::QvGameStats::RecordSize);
            writeActivityRecord(r, static_cast<std::int32_t>(t), out.back().data());
        }
    }
}

void GameStats::readFrom(game::QvGameStats& block, const std::vector<std::string>& trackIds) {
    career_ = readCareer(block.header);
    for (std::size_t t = 0; t < trackIds.size() && t < block.trackCount(); ++t) {
        std::vector<ActivityRecord> list;
        for (const auto& bytes : block.records(t)) {
            ActivityRecord r;
            if (bytes.size() == game::QvGameStats::RecordSize && readActivityRecord(bytes.data(), r))
                list.push_back(r);
        }
        records_[trackIds[t]] = std::move(list);
    }
}

} // namespace online
