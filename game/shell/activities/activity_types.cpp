#include "game/shell/activities/activity_types.h"

#include "engine/core/data/host_path.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace game {
namespace {

struct ActivityTypeRow {
    const char* name;
    const char* keyForm;
    int kind;
    int event;
    bool ghost;
};

constexpr std::array<ActivityTypeRow, ActivityTypeCount> ActivityTypes = {{
    {"supercross", "supercross", ActivityKindRace, 0, true},
    {"national", "national", ActivityKindRace, 1, true},
    {"short track", "shorttrack", ActivityKindRace, 2, true},
    {"open class", "openclass", ActivityKindRace, 12, true},
    {"open class waypoint", "openclasswaypoint", ActivityKindRace, 3, false},
    {"hill climb", "hillclimb", ActivityKindRace, 4, false},
    {"hill climb waypoint", "hillclimbwaypoint", ActivityKindRace, 4, false},
    {"dash for cash", "dashforcash", ActivityKindRace, 12, false},
    {"machine challenge", "machinechallenge", ActivityKindRace, 5, true},
    // This type's file word keeps its blanks.
    {"machine challenge ab", "machine challenge ab", ActivityKindRace, 5, false},
    {"machine challenge waypoint", "machinechallengewaypoint", ActivityKindRace, 3, false},
    {"supermoto", "supermoto", ActivityKindRace, 6, true},
    {"gaps", "gaps", ActivityKindScore, 12, false},
    {"high score challenge", "highscorechallenge", ActivityKindScore, 7, false},
    {"combo challenge", "combochallenge", ActivityKindScore, 8, false},
    {"big air challenge", "bigairchallenge", ActivityKindScore, 10, false},
    {"follow the leader", "followtheleader", ActivityKindScore, 9, false},
    {"free ride", "freeride", ActivityKindFreeRide, 11, false},
}};

constexpr std::array<const char*, VehicleTypeCount> VehicleTypeNames = {
    "Bike", "ATV", "BiPlane", "Helicopter", "Buggy", "MonsterTruck", "BajaTruck", "GolfCart", "SandRail"};

bool validType(int type) {
    return type >= 0 && type < ActivityTypeCount;
}

struct EventRow {
    int types[2];
    int count;
    const char* textId;
};

constexpr std::array<EventRow, EventNone + 1> Events = {{
    {{ActivitySupercross, 0}, 1, "STR_EVENT_SUPERCROSS"},
    {{ActivityNational, 0}, 1, "STR_EVENT_NATIONALS"},
    {{ActivityShortTrack, 0}, 1, "STR_EVENT_SHORT_TRACK"},
    {{ActivityOpenClassWaypoint, ActivityMachineChallengeWaypoint}, 2, "STR_EVENT_WAYPOINT"},
    {{ActivityHillClimb, ActivityHillClimbWaypoint}, 2, "STR_EVENT_HILL_CLIMB"},
    {{ActivityMachineChallenge, ActivityMachineChallengeAB}, 2, "STR_EVENT_OPEN_CLASS_RACING"},
    {{ActivitySupermoto, 0}, 1, "STR_EVENT_SUPERMOTO"},
    {{ActivityHighScoreChallenge, 0}, 1, "STR_EVENT_HIGH_SCORE_CHALLENGE"},
    {{ActivityComboChallenge, 0}, 1, "STR_EVENT_COMBO_CHALLENGE"},
    {{ActivityFollowTheLeader, 0}, 1, "STR_EVENT_FOLLOW_THE_LEADER"},
    {{ActivityBigAirChallenge, 0}, 1, nullptr},
    {{ActivityFreeRide, 0}, 1, nullptr},
    {{0, 0}, 0, nullptr},
}};

constexpr std::array<const char*, 3> RaceModeNames = {"competition", "ghost", "practice"};

// The vehicle types of each group, as bits.
constexpr unsigned bit(int type) {
    return 1u << type;
}
constexpr unsigned Machines = bit(4) | bit(5) | bit(6) | bit(7) | bit(8);
constexpr std::array<unsigned, 15> VehicleGroups = {
    bit(0),
    bit(1),
    bit(0) | bit(1),
    bit(5),
    bit(6),
    bit(4),
    bit(8),
    bit(2),
    bit(3),
    bit(7),
    bit(2) | bit(3),
    Machines,
    bit(2) | bit(3) | Machines,
    bit(0) | bit(1) | Machines,
    ~0u,
};

constexpr std::array<const char*, GearSlotCount> GearSlotNames = {"Helmet", "Jersey", "Boots", "Goggles"};

} // namespace

const char* getActivityTypeName(int type) {
    return validType(type) ? ActivityTypes[static_cast<std::size_t>(type)].name : nullptr;
}

const char* getActivityTypeKeyForm(int type) {
    return validType(type) ? ActivityTypes[static_cast<std::size_t>(type)].keyForm : nullptr;
}

int findActivityType(std::string_view name) {
    for (int t = 0; t < ActivityTypeCount; ++t)
        if (engine::equalsNoCase(name, ActivityTypes[static_cast<std::size_t>(t)].name)) return t;
    return ActivityNone;
}

int getActivityKind(int type) {
    return validType(type) ? ActivityTypes[static_cast<std::size_t>(type)].kind : -1;
}

bool activityTypeAllowsGhost(int type) {
    return validType(type) && ActivityTypes[static_cast<std::size_t>(type)].ghost;
}

int getEventTypeOfActivity(int type) {
    return validType(type) ? ActivityTypes[static_cast<std::size_t>(type)].event : EventNone;
}

const char* raceModeName(int mode) {
    return mode >= 0 && mode < int(RaceModeNames.size()) ? RaceModeNames[static_cast<std::size_t>(mode)]
                                                         : nullptr;
}

void getActivityTypesOfEvent(int event, int* out, int* count) {
    const int n = event >= 0 && event <= EventNone ? Events[static_cast<std::size_t>(event)].count : 0;
    for (int i = 0; i < n; ++i)
        out[i] = Events[static_cast<std::size_t>(event)].types[i];
    *count = n;
}

const char* eventTextId(int event) {
    return event >= 0 && event <= EventNone ? Events[static_cast<std::size_t>(event)].textId : nullptr;
}

void getEventName(std::string& out, int event, const TextLookup& lookup) {
    out.clear();
    const char* id = eventTextId(event);
    if (id && lookup) out = lookup(id);
}

void activityTypesOfEventName(std::string_view name, int* out, int* count) {
    if (engine::equalsNoCase(name, "Waypoint")) {
        out[0] = ActivityOpenClassWaypoint;
        out[1] = ActivityMachineChallengeWaypoint;
        *count = 2;
        return;
    }
    const int type = findActivityType(name);
    if (type == ActivityOpenClass) {
        out[0] = ActivityMachineChallenge;
        out[1] = ActivityMachineChallengeAB;
        *count = 2;
    } else if (type == ActivityHillClimb) {
        out[0] = ActivityHillClimb;
        out[1] = ActivityHillClimbWaypoint;
        *count = 2;
    } else if (type != ActivityNone) {
        out[0] = type;
        *count = 1;
    } else {
        *count = 0;
    }
}

const char* vehicleTypeName(int type) {
    return type >= 0 && type < VehicleTypeCount ? VehicleTypeNames[static_cast<std::size_t>(type)] : nullptr;
}

int findVehicleTypeName(std::string_view name) {
    for (int t = 0; t < VehicleTypeCount; ++t)
        if (engine::equalsNoCase(name, VehicleTypeNames[static_cast<std::size_t>(t)])) return t;
    return -1;
}

bool vehicleGroupIncludes(int group, int type) {
    if (group < 0 || group >= int(VehicleGroups.size())) return false;
    if (group == 14) return true;
    return type >= 0 && type < VehicleTypeCount &&
           (VehicleGroups[static_cast<std::size_t>(group)] & bit(type)) != 0;
}

int formatVehicleCode(int type, int bikeClass, char* out, std::size_t size) {
    if (!out || size == 0) return 0;
    char code = 0;
    if (type == 0) {
        constexpr char BikeCodes[4] = {'2', '9', '3', '0'};
        if (bikeClass >= 0 && bikeClass < 4) code = BikeCodes[bikeClass];
    } else if (type == 1) {
        code = '1';
    } else if (type >= 4 && type <= 8) {
        code = static_cast<char>('0' + type);
    }
    if (!code || size < 2) {
        out[0] = 0;
        return 0;
    }
    out[0] = code;
    out[1] = 0;
    return 1;
}

int gearSlotFromName(std::string_view name) {
    for (int s = 0; s < GearSlotCount; ++s)
        if (engine::equalsNoCase(name, GearSlotNames[static_cast<std::size_t>(s)])) return s;
    return GearSlotCount;
}

int formatOrdinal(char* out, std::size_t size, int place, bool upperCase) {
    static constexpr const char* Lower[4] = {"st", "nd", "rd", "th"};
    static constexpr const char* Upper[4] = {"ST", "ND", "RD", "TH"};
    if (!out || size == 0) return 0;
    const int suffix = std::clamp(place, 0, 3);
    // place + 1 in 64 bits: the highest place does not overflow.
    const int n = std::snprintf(out, size, "%lld%s", static_cast<long long>(place) + 1,
                                upperCase ? Upper[suffix] : Lower[suffix]);
    return n < 0 ? 0 : std::min<int>(n, int(size) - 1);
}

} // namespace game
