#include "game/shell/activity_types.h"

#include "engine/core/data/host_path.h"

#include <array>

namespace game {
namespace {

struct ActivityTypeRow {
    const char* name;
    const char* keyForm;
    int kind;
};

constexpr std::array<ActivityTypeRow, ActivityTypeCount> ActivityTypes = {{
    {"supercross", "supercross", ActivityKindRace},
    {"national", "national", ActivityKindRace},
    {"short track", "shorttrack", ActivityKindRace},
    {"open class", "openclass", ActivityKindRace},
    {"open class waypoint", "openclasswaypoint", ActivityKindRace},
    {"hill climb", "hillclimb", ActivityKindRace},
    {"hill climb waypoint", "hillclimbwaypoint", ActivityKindRace},
    {"dash for cash", "dashforcash", ActivityKindRace},
    {"machine challenge", "machinechallenge", ActivityKindRace},
    // This type's file word keeps its blanks.
    {"machine challenge ab", "machine challenge ab", ActivityKindRace},
    {"machine challenge waypoint", "machinechallengewaypoint", ActivityKindRace},
    {"supermoto", "supermoto", ActivityKindRace},
    {"gaps", "gaps", ActivityKindScore},
    {"high score challenge", "highscorechallenge", ActivityKindScore},
    {"combo challenge", "combochallenge", ActivityKindScore},
    {"big air challenge", "bigairchallenge", ActivityKindScore},
    {"follow the leader", "followtheleader", ActivityKindScore},
    {"free ride", "freeride", ActivityKindFreeRide},
}};

constexpr std::array<const char*, VehicleTypeCount> VehicleTypeNames = {
    "Bike", "ATV", "BiPlane", "Helicopter", "Buggy", "MonsterTruck", "BajaTruck", "GolfCart", "SandRail"};

bool validType(int type) {
    return type >= 0 && type < ActivityTypeCount;
}

} // namespace

const char* activityTypeName(int type) {
    return validType(type) ? ActivityTypes[static_cast<std::size_t>(type)].name : nullptr;
}

const char* activityTypeKeyForm(int type) {
    return validType(type) ? ActivityTypes[static_cast<std::size_t>(type)].keyForm : nullptr;
}

int findActivityType(std::string_view name) {
    for (int t = 0; t < ActivityTypeCount; ++t)
        if (engine::equalsNoCase(name, ActivityTypes[static_cast<std::size_t>(t)].name)) return t;
    return ActivityNone;
}

int activityKindOf(int type) {
    return validType(type) ? ActivityTypes[static_cast<std::size_t>(type)].kind : -1;
}

const char* vehicleTypeName(int type) {
    return type >= 0 && type < VehicleTypeCount ? VehicleTypeNames[static_cast<std::size_t>(type)] : nullptr;
}

int findVehicleTypeName(std::string_view name) {
    for (int t = 0; t < VehicleTypeCount; ++t)
        if (engine::equalsNoCase(name, VehicleTypeNames[static_cast<std::size_t>(t)])) return t;
    return -1;
}

} // namespace game
