// The finished race as the results page reads it, taken from what the race's HUD reads of
// it: the racers in place order with their names, times and progress, the player's own row,
// and which results the manager shows for it (free ride and the ghost and practice modes get
// none).
#pragma once

#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_page_activity.h"
#include "game/ui/pages/qv_pages_race_results.h"

namespace game {

QvResultsActivity resultsActivityOfRace(const QvHudRaceLink& link);
// The record the manager's race-over message carries: the activity's kind and mode.
QvUIActivityRecord resultsRecordOfRace(const QvHudRaceLink& link);

} // namespace game
