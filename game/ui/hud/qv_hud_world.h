// What the HUD reads of the race world: the player's racer, the racers in race order with
// their names, the player's speed, the activity's type, mode, laps and gates.
#pragma once

#include "game/ui/hud/qv_page_activity.h"

namespace game {

class QvSettings;
class QvWorld;

// The link of the world's player; racer and activity null when the world has none. units:
// the player's units (none: miles per hour and feet).
QvHudRaceLink hudLinkOfWorld(QvWorld& world, const QvSettings* units);
// Names what the link was made from, so that a page sees when the race took new racers.
std::uintptr_t hudRaceIdentity(const QvWorld& world);

} // namespace game
