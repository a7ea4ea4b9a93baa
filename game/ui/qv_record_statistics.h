// The statistics page's figures: the career lines of the game statistics the profile keeps
// (general, racing and freestyle), their captions from the text table.
#pragma once

#include "game/shell/activities/activity_types.h"
#include "game/ui/pages/qv_pages_statistics.h"

#include <functional>

namespace game {

class QvProfile;

class QvRecordStatistics : public QvStatisticsSource {
public:
    // Asked for when a figure is read: the current profile may change (a profile loaded),
    // or be none.
    QvRecordStatistics(std::function<QvProfile*()> profile, TextLookup lookup)
        : profile_(std::move(profile)), lookup_(std::move(lookup)) {}

    // Empty texts without a profile or for an index past the career's lines.
    void statistic(int index, std::string& text, std::string& value) const override;

private:
    std::function<QvProfile*()> profile_;
    TextLookup lookup_;
};

} // namespace game
