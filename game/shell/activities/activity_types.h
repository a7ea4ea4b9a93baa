// The fixed vocabularies the track list, the catalogues, the race setup and the menus share:
// the activity types with their names, file words, kinds and menu categories; the event
// types; the vehicle types, groups and codes; the gear slots; place suffixes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace game {

enum ActivityType : int {
    ActivitySupercross = 0,
    ActivityNational = 1,
    ActivityShortTrack = 2,
    ActivityOpenClass = 3,
    ActivityOpenClassWaypoint = 4,
    ActivityHillClimb = 5,
    ActivityHillClimbWaypoint = 6,
    ActivityDashForCash = 7,
    ActivityMachineChallenge = 8,
    ActivityMachineChallengeAB = 9,
    ActivityMachineChallengeWaypoint = 10,
    ActivitySupermoto = 11,
    ActivityGaps = 12,
    ActivityHighScoreChallenge = 13,
    ActivityComboChallenge = 14,
    ActivityBigAirChallenge = 15,
    ActivityFollowTheLeader = 16,
    ActivityFreeRide = 17,
    ActivityTypeCount = 17 + 1,
    ActivityNone = 18,
};

// Kinds of activity types.
enum ActivityKind : int { ActivityKindRace = 0, ActivityKindScore = 1, ActivityKindFreeRide = 2 };

// What an activity list writes after "Type" (compared without regard to case); null for
// ActivityNone and beyond.
const char* getActivityTypeName(int type);
// The type's word in file names: the stock default activity file is "Env\<word>.aty".
const char* getActivityTypeKeyForm(int type);
// The type whose display name the text is, ActivityNone when none.
int findActivityType(std::string_view name);
// 0 race (types 0 to 11), 1 score (12 to 16), 2 free ride (17); -1 for none.
int getActivityKind(int type);
// Whether the type's definitions offer the ghost race mode.
bool activityTypeAllowsGhost(int type);
// The menu category of the type; EventNone for none.
int getEventTypeOfActivity(int type);

// The menu categories of activities.
enum EventType : int {
    EventSupercross = 0,
    EventNationals = 1,
    EventShortTrack = 2,
    EventWaypoint = 3,
    EventHillClimb = 4,
    EventOpenClassRacing = 5,
    EventSupermoto = 6,
    EventHighScoreChallenge = 7,
    EventComboChallenge = 8,
    EventFollowTheLeader = 9,
    EventBigAir = 10,
    EventFreeRide = 11,
    EventNone = 12,
};

// The race modes of an activity's settings: "competition", "ghost", "practice".
const char* raceModeName(int mode);

// The one or two activity types of an event into out[0..1], their number into count (0 for
// EventNone and events outside the table).
void getActivityTypesOfEvent(int event, int* out, int* count);
// The text id of the event's name ("STR_EVENT_..."), null for events without one.
const char* eventTextId(int event);
// The event's name through the text look-up (the "INGAME" table during a race, else
// "FRONTEND"); empty for events without a name.
using TextLookup = std::function<std::string(const char* id)>;
void getEventName(std::string& out, int event, const TextLookup& lookup);
// "Waypoint" gives 4 and 10, "open class" 8 and 9, "hill climb" 5 and 6; any other name the
// type it displays (none: count 0).
void activityTypesOfEventName(std::string_view name, int* out, int* count);

// The vehicle types (game::VehicleType) as activity lists name them: "Bike", "ATV",
// "BiPlane", "Helicopter", "Buggy", "MonsterTruck", "BajaTruck", "GolfCart", "SandRail".
inline constexpr int VehicleTypeCount = 9;
const char* vehicleTypeName(int type);
// The type of the name (without regard to case), -1 when none.
int findVehicleTypeName(std::string_view name);

// Whether a vehicle group (0 to 14, as quick races and activity lists choose opponents)
// includes the type.
bool vehicleGroupIncludes(int group, int type);
// The one-character code of a vehicle (a bike's by its class, nothing for aircraft) into
// out; the length written.
int formatVehicleCode(int type, int bikeClass, char* out, std::size_t size);
// "Helmet", "Jersey", "Boots", "Goggles" (without regard to case) as 0 to 3; 4 for none.
int gearSlotFromName(std::string_view name);
inline constexpr int GearSlotCount = 4;
// place + 1 and its suffix ("1st", "2nd", "3rd", "4th"... "21th": the suffix follows the place
// clamped to 0..3); the length written.
int formatOrdinal(char* out, std::size_t size, int place, bool upperCase);

} // namespace game
