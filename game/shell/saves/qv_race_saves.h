// What a race takes from the saves and gives back to them: a ghost race loads the saved ghost
// of its track and racer and races it from its first lap; after each race the player's best
// lap goes into the profile's lap records, and a ghost race's new best lap into its ghost
// set, both written on the save worker.
#pragma once

#include <string>

namespace game {

class QvGameRecords;
class QvWorld;

// The saved ghost into a ghost race just loaded (nothing for another activity); the line
// said of it, empty when there was none.
std::string loadRaceGhost(QvGameRecords& records, QvWorld& world);

// The race's lap record and ghost kept (the saves asked for); the lines the results end
// with.
std::string keepRaceRecords(QvGameRecords& records, QvWorld& world);

} // namespace game
