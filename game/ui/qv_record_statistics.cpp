#include "game/ui/qv_record_statistics.h"

#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/profile/qv_profile_records.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace game {

namespace {

std::string lapText(float seconds) {
    char out[16] = {};
    formatRaceTime(out, sizeof out, std::isfinite(seconds) ? seconds : 0.0f, true);
    return out;
}

} // namespace

void QvRecordStatistics::statistic(int index, std::string& text, std::string& value) const {
    text.clear();
    value.clear();
    const auto said = [this](const char* id) { return lookup_ ? lookup_(id) : std::string(); };
    QvProfile* profile = profile_ ? profile_() : nullptr;
    const QvProfileRecords* records = records_ ? records_() : nullptr;
    const std::vector<QvLapRecord> none;
    const std::vector<QvLapRecord>& laps = records ? records->records() : none;
    const auto& general = QvPageGameStats::Categories[0];
    const auto& races = QvPageGameStats::Categories[1];
    const auto& fastest = QvPageGameStats::Categories[2];
    if (index >= general.first && index < general.first + general.count) {
        switch (index - general.first) {
        case 0:
            if (!profile) return;
            text = said("STR_STAT_RIDER");
            value = profile->displayName();
            return;
        case 1:
            if (!profile) return;
            text = said("STR_STAT_COMPLETION");
            value = std::to_string(int(std::lround(std::clamp(profile->completion(), 0.0f, 100.0f)))) + "%";
            return;
        case 2:
            if (!profile) return;
            text = said("STR_STAT_POINTS");
            value = std::to_string(profile->storePoints);
            return;
        case 3:
            text = said("STR_STAT_LAP_RECORDS");
            value = std::to_string(laps.size());
            return;
        default:
            return;
        }
    }
    if (index >= races.first && index < races.first + races.count) {
        // The best lap of each track and activity, in the order they were first raced.
        std::vector<std::pair<std::string, float>> best;
        for (const QvLapRecord& lap : laps) {
            const std::string name = lap.track + ", " + lap.activity;
            auto it = std::find_if(best.begin(), best.end(), [&](const auto& b) { return b.first == name; });
            if (it == best.end())
                best.emplace_back(name, lap.bestLap);
            else
                it->second = std::min(it->second, lap.bestLap);
        }
        const std::size_t at = std::size_t(index - races.first);
        if (at >= best.size()) return;
        text = best[at].first;
        value = lapText(best[at].second);
        return;
    }
    if (index >= fastest.first && index < fastest.first + fastest.count) {
        std::vector<const QvLapRecord*> sorted;
        for (const QvLapRecord& lap : laps)
            if (std::isfinite(lap.bestLap) && lap.bestLap > 0) sorted.push_back(&lap);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QvLapRecord* a, const QvLapRecord* b) { return a->bestLap < b->bestLap; });
        const std::size_t at = std::size_t(index - fastest.first);
        if (at >= sorted.size()) return;
        text = sorted[at]->track + ", " + sorted[at]->vehicle;
        value = lapText(sorted[at]->bestLap);
    }
}

} // namespace game
