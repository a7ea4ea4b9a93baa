// The statistics page's figures from what the profile keeps: the rider, the game completed,
// the store's points and the lap records (general); the best lap of each track and activity
// raced (races); the six fastest laps (records).
#pragma once

#include "game/shell/activities/activity_types.h"
#include "game/ui/pages/qv_pages_statistics.h"

#include <functional>

namespace game {

class QvProfile;
class QvProfileRecords;

class QvRecordStatistics : public QvStatisticsSource {
public:
    // Each asked for when a figure is read: the current profile and its records may change
    // (a profile loaded), or be none.
    QvRecordStatistics(std::function<QvProfile*()> profile, std::function<const QvProfileRecords*()> records,
                       TextLookup lookup)
        : profile_(std::move(profile)), records_(std::move(records)), lookup_(std::move(lookup)) {}

    // Empty texts for a statistic there is nothing to say of.
    void statistic(int index, std::string& text, std::string& value) const override;

private:
    std::function<QvProfile*()> profile_;
    std::function<const QvProfileRecords*()> records_;
    TextLookup lookup_;
};

} // namespace game
