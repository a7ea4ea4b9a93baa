// The shared vocabularies: event types and their activity types, ghost racing, vehicle
// groups and codes, gear slots and place suffixes.
#include "game/shell/activities/activity_types.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace game {
namespace {

TEST(EventTypes, EachEventGivesItsActivityTypes) {
    struct Case {
        int event;
        int count;
        int first, second;
    };
    const Case cases[] = {
        {EventSupercross, 1, ActivitySupercross, -1},
        {EventWaypoint, 2, ActivityOpenClassWaypoint, ActivityMachineChallengeWaypoint},
        {EventHillClimb, 2, ActivityHillClimb, ActivityHillClimbWaypoint},
        {EventOpenClassRacing, 2, ActivityMachineChallenge, ActivityMachineChallengeAB},
        {EventBigAir, 1, ActivityBigAirChallenge, -1},
        {EventFreeRide, 1, ActivityFreeRide, -1},
        {EventNone, 0, -1, -1},
        {-1, 0, -1, -1},
        {13, 0, -1, -1},
        {INT_MAX, 0, -1, -1},
    };
    for (const Case& c : cases) {
        int out[2] = {-1, -1};
        int count = -1;
        getActivityTypesOfEvent(c.event, out, &count);
        EXPECT_EQ(count, c.count) << c.event;
        EXPECT_EQ(out[0], c.first) << c.event;
        EXPECT_EQ(out[1], c.second) << c.event;
    }
}

TEST(EventTypes, EveryActivityTypeBelongsToTheEventThatListsIt) {
    for (int type = 0; type < ActivityTypeCount; ++type) {
        const int event = getEventTypeOfActivity(type);
        if (event == EventNone) continue;
        int out[2] = {-1, -1};
        int count = 0;
        getActivityTypesOfEvent(event, out, &count);
        EXPECT_TRUE((count > 0 && out[0] == type) || (count > 1 && out[1] == type)) << type;
    }
    EXPECT_EQ(getEventTypeOfActivity(ActivityOpenClass), EventNone);
    EXPECT_EQ(getEventTypeOfActivity(ActivityNone), EventNone);
}

TEST(EventTypes, NamesComeFromTheTextTableAndSomeEventsHaveNone) {
    std::string asked;
    const TextLookup lookup = [&](const char* id) {
        asked = id;
        return std::string("Waypoint Races");
    };
    std::string name;
    getEventName(name, EventWaypoint, lookup);
    EXPECT_EQ(asked, "STR_EVENT_WAYPOINT");
    EXPECT_EQ(name, "Waypoint Races");
    for (int event : {int(EventBigAir), int(EventFreeRide), int(EventNone), 99}) {
        asked.clear();
        name = "stale";
        getEventName(name, event, lookup);
        EXPECT_TRUE(name.empty()) << event;
        EXPECT_TRUE(asked.empty()) << event;
    }
}

TEST(EventTypes, EventNamesGiveTheirTypes) {
    struct Case {
        const char* name;
        int count;
        int first, second;
    };
    const Case cases[] = {
        {"WAYPOINT", 2, ActivityOpenClassWaypoint, ActivityMachineChallengeWaypoint},
        {"Open Class", 2, ActivityMachineChallenge, ActivityMachineChallengeAB},
        {"hill climb", 2, ActivityHillClimb, ActivityHillClimbWaypoint},
        {"Supermoto", 1, ActivitySupermoto, -1},
        {"hillclimb", 0, -1, -1},
        {"", 0, -1, -1},
    };
    for (const Case& c : cases) {
        int out[2] = {-1, -1};
        int count = -1;
        activityTypesOfEventName(c.name, out, &count);
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(out[0], c.first) << c.name;
        EXPECT_EQ(out[1], c.second) << c.name;
    }
}

TEST(ActivityTypes, GhostRacingAndRaceModes) {
    for (int type : {ActivitySupercross, ActivityNational, ActivityShortTrack, ActivityOpenClass,
                     ActivityMachineChallenge, ActivitySupermoto})
        EXPECT_TRUE(activityTypeAllowsGhost(type)) << type;
    for (int type : {ActivityOpenClassWaypoint, ActivityHillClimb, ActivityDashForCash,
                     ActivityMachineChallengeAB, ActivityFreeRide, ActivityNone, ActivityType(-5)})
        EXPECT_FALSE(activityTypeAllowsGhost(type)) << type;
    EXPECT_STREQ(raceModeName(0), "competition");
    EXPECT_STREQ(raceModeName(1), "ghost");
    EXPECT_STREQ(raceModeName(2), "practice");
    EXPECT_EQ(raceModeName(3), nullptr);
}

TEST(VehicleGroups, GroupsIncludeTheirTypes) {
    // Rows: group; columns: the nine vehicle types.
    const char* table[15] = {
        "100000000", "010000000", "110000000", "000001000", "000000100",
        "000010000", "000000001", "001000000", "000100000", "000000010",
        "001100000", "000011111", "001111111", "110011111", "111111111",
    };
    for (int group = 0; group < 15; ++group)
        for (int type = 0; type < VehicleTypeCount; ++type)
            EXPECT_EQ(vehicleGroupIncludes(group, type), table[group][type] == '1') << group << " " << type;
    EXPECT_TRUE(vehicleGroupIncludes(14, 9)) << "the group of every type includes none too";
    EXPECT_FALSE(vehicleGroupIncludes(13, 2));
    EXPECT_FALSE(vehicleGroupIncludes(15, 0));
    EXPECT_FALSE(vehicleGroupIncludes(-1, 0));
    EXPECT_FALSE(vehicleGroupIncludes(11, 9));
}

TEST(VehicleCodes, OneCharacterByTypeAndClass) {
    struct Case {
        int type, bikeClass;
        const char* code;
    };
    const Case cases[] = {{0, 0, "2"}, {0, 1, "9"}, {0, 2, "3"}, {0, 3, "0"}, {0, 4, ""},  {0, -1, ""},
                          {1, 2, "1"}, {2, 2, ""},  {3, 2, ""},  {4, 2, "4"}, {8, 2, "8"}, {9, 2, ""}};
    for (const Case& c : cases) {
        char out[4] = "xx";
        formatVehicleCode(c.type, c.bikeClass, out, sizeof out);
        EXPECT_STREQ(out, c.code) << c.type << " " << c.bikeClass;
    }
    char one[1] = {'x'};
    EXPECT_EQ(formatVehicleCode(4, 2, one, sizeof one), 0) << "no room for the code and its end";
    EXPECT_EQ(one[0], 0);
}

TEST(GearSlots, NamesWithoutRegardToCase) {
    EXPECT_EQ(gearSlotFromName("helmet"), 0);
    EXPECT_EQ(gearSlotFromName("JERSEY"), 1);
    EXPECT_EQ(gearSlotFromName("Boots"), 2);
    EXPECT_EQ(gearSlotFromName("goggles"), 3);
    EXPECT_EQ(gearSlotFromName("Gloves"), 4);
}

TEST(Ordinals, SuffixFollowsThePlaceClampedToThree) {
    struct Case {
        int place;
        bool upper;
        const char* text;
    };
    const Case cases[] = {{0, false, "1st"},   {1, false, "2nd"},
                          {2, false, "3rd"},   {3, false, "4th"},
                          {10, false, "11th"}, {20, false, "21th"},
                          {0, true, "1ST"},    {2, true, "3RD"},
                          {-1, false, "0st"},  {INT_MAX, false, "2147483648th"}};
    for (const Case& c : cases) {
        char out[24];
        formatOrdinal(out, sizeof out, c.place, c.upper);
        EXPECT_STREQ(out, c.text) << c.place;
    }
    char small[3];
    formatOrdinal(small, sizeof small, 10, false);
    EXPECT_STREQ(small, "11") << "cut to the buffer, terminated";
}

} // namespace
} // namespace game
