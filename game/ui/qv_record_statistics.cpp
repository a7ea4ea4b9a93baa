#include "game/ui/qv_record_statistics.h"

#include "game/shell/profile/qv_profile.h"
#include "game/ui/qv_game_statistics.h"

namespace game {

void QvRecordStatistics::statistic(int index, std::string& text, std::string& value) const {
    text.clear();
    value.clear();
    const QvProfile* profile = profile_ ? profile_() : nullptr;
    if (!profile) return;
    const auto said = [this](const char* id) { return lookup_ ? lookup_(id) : std::string(); };
    // The career alone: the records are the hall of fame's.
    const online::GameStats stats = readStatistics(*profile, {});
    // The total distance is kept in miles, the longest jump in feet.
    const std::string unit = said(index == 1 ? "STR_STAT_UNIT_MILES" : "STR_STAT_UNIT_FEET");
    std::string caption;
    if (!stats.careerLine(index, caption, value, 1.0f, unit)) return;
    text = said(caption.c_str());
}

} // namespace game
