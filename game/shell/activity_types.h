// The fixed vocabularies the track list, the activities and the race setup share: the
// activity types with their names, the word that names their files and their kind, and the
// vehicle types as activity lists name them.
#pragma once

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
const char* activityTypeName(int type);
// The type's word in file names: the stock default activity file is "Env\<word>.aty".
const char* activityTypeKeyForm(int type);
// The type whose display name the text is, ActivityNone when none.
int findActivityType(std::string_view name);
// 0 race (types 0 to 11), 1 score (12 to 16), 2 free ride (17); -1 for none.
int activityKindOf(int type);

// The vehicle types (game::VehicleType) as activity lists name them: "Bike", "ATV",
// "BiPlane", "Helicopter", "Buggy", "MonsterTruck", "BajaTruck", "GolfCart", "SandRail".
inline constexpr int VehicleTypeCount = 9;
const char* vehicleTypeName(int type);
// The type of the name (without regard to case), -1 when none.
int findVehicleTypeName(std::string_view name);

} // namespace game
