// The activity lists of the tracks and the activities' parameter files as the race world
// reads them: the definitions in order with their files, types and vehicle bars, and the
// activity keys, with the values the reader refuses.
#include "engine/core/data/param_file.h"
#include "engine/race/race_status_class.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_free_ride.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_race.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace game {
namespace {

using engine::RaceStatusClass;

QvTrackInfo readList(const std::string& text, bool expectOk = true) {
    engine::ParamFile file;
    file.loadText(text);
    QvTrackInfo info;
    std::string error;
    EXPECT_EQ(readActivityList(file, "Dunes", "Env\\", info, &error), expectOk) << error;
    return info;
}

TEST(ActivityTypes, DisplayNamesFindTypesAndKeyFormsNameTheirFiles) {
    EXPECT_EQ(findActivityType("Hill Climb"), ActivityHillClimb);
    EXPECT_EQ(findActivityType("hillclimb"), ActivityNone) << "a key form is no display name";
    EXPECT_EQ(findActivityType("free ride"), ActivityFreeRide);
    EXPECT_STREQ(getActivityTypeKeyForm(ActivityShortTrack), "shorttrack");
    EXPECT_STREQ(getActivityTypeKeyForm(ActivityMachineChallengeAB), "machine challenge ab");
    EXPECT_EQ(getActivityTypeKeyForm(ActivityNone), nullptr);
    EXPECT_EQ(getActivityKind(ActivitySupermoto), ActivityKindRace);
    EXPECT_EQ(getActivityKind(ActivityGaps), ActivityKindScore);
    EXPECT_EQ(getActivityKind(ActivityFreeRide), ActivityKindFreeRide);
    EXPECT_EQ(getActivityKind(ActivityNone), -1);
    EXPECT_EQ(findVehicleTypeName("bajatruck"), 6);
    EXPECT_EQ(findVehicleTypeName("Tank"), -1);
}

TEST(ActivityLists, ActivitiesComeInFileOrderWithTheirFilesBelowTheTrack) {
    const QvTrackInfo info = readList("[General]\nDisplayName = \"Dune Country\"\nActivity = Race\n"
                                      "Activity = Roam\n"
                                      "[Race]\nType = National\nDisplayMenu = \"Dune National\"\n"
                                      "ATYFile = race.aty\nTDF = Race.tdf\nTDF_AI = RaceAI.tdf\n"
                                      "BestLapTime = 80\nStartPosition = 1, 2, 3\n"
                                      "BarVehicleType = Buggy\nBarVehicleType = golfcart\n"
                                      "BarVehicleType = Hovercraft\n"
                                      "[Roam]\nType = \"free ride\"\n");
    EXPECT_EQ(info.displayName, "Dune Country");
    ASSERT_EQ(info.activities.size(), 2u);
    const QvActivityInfo& race = info.activities[0];
    EXPECT_EQ(race.index, 0);
    EXPECT_EQ(race.type, ActivityNational);
    EXPECT_EQ(race.displayMenu, "Dune National");
    EXPECT_EQ(race.displayTrack, "*N0NE*");
    EXPECT_EQ(race.defaultActivityFile, "Env\\national.aty");
    EXPECT_EQ(race.activityFile, "Env\\Dunes\\race.aty");
    EXPECT_EQ(race.trackPathFile, "Env\\Dunes\\Race.tdf");
    EXPECT_EQ(race.aiPathFile, "Env\\Dunes\\RaceAI.tdf");
    EXPECT_TRUE(race.cutSceneCameraFile.empty());
    EXPECT_EQ(race.bestLapTime, 80.0f);
    EXPECT_EQ(race.bestTotalRaceTime, 360.0f);
    EXPECT_TRUE(race.hasStartPosition);
    EXPECT_EQ(race.startPosition.y, 2.0f);
    EXPECT_EQ(race.startPosition.w, 1.0f);
    EXPECT_FALSE(race.hasStartDirection);
    EXPECT_TRUE(race.useTerrainHeight);
    for (int type = 0; type < VehicleTypeCount; ++type)
        EXPECT_EQ(race.allowsVehicleType(type), type != 4 && type != 7) << vehicleTypeName(type);
    EXPECT_FALSE(race.allowsVehicleType(VehicleTypeCount));
    const QvActivityInfo& roam = info.activities[1];
    EXPECT_EQ(roam.index, 1);
    EXPECT_EQ(roam.type, ActivityFreeRide);
    EXPECT_EQ(roam.defaultActivityFile, "Env\\freeride.aty");
    EXPECT_TRUE(roam.activityFile.empty());
    EXPECT_EQ(info.findActivity(ActivityFreeRide), &roam);
    EXPECT_EQ(info.findActivity(ActivitySupercross), nullptr);
}

TEST(ActivityLists, MissingSectionsAndUnknownTypesReadAsDefaultsAndASupercrossBarsTheAircraft) {
    const QvTrackInfo info =
        readList("[General]\nActivity = Ghost\nActivity = Odd\nActivity = Stadium\n[Odd]\nType = jousting\n"
                 "[Stadium]\nType = supercross\nUseTerrainHeight = F\n");
    ASSERT_EQ(info.activities.size(), 3u);
    EXPECT_EQ(info.displayName, "*NONE*");
    for (const QvActivityInfo* a : {&info.activities[0], &info.activities[1]}) {
        EXPECT_EQ(a->type, ActivityNone);
        EXPECT_TRUE(a->defaultActivityFile.empty());
    }
    const QvActivityInfo& stadium = info.activities[2];
    EXPECT_FALSE(stadium.useTerrainHeight);
    EXPECT_FALSE(stadium.allowsVehicleType(2));
    EXPECT_FALSE(stadium.allowsVehicleType(3));
    EXPECT_TRUE(stadium.allowsVehicleType(4));
}

TEST(ActivityLists, AListWithoutActivitiesIsRefused) {
    for (const char* text : {"", "[General]\nDisplayName = Empty\n", "[Race]\nType = national\n"}) {
        engine::ParamFile file;
        file.loadText(text);
        QvTrackInfo info;
        std::string error;
        EXPECT_FALSE(readActivityList(file, "Dunes", "Env\\", info, &error)) << text;
        EXPECT_EQ(error, "the activity list of Dunes names no activity");
    }
}

// One key of an activity file, and what it does to a fresh lap race.
struct KeyCase {
    const char* text;
    bool accepted;
    std::function<bool(const QvActivityRace&)> holds;
};

TEST(ActivityFiles, KeysSetTheRaceAndRefusedValuesKeepTheirs) {
    const auto raceFlag = [](std::uint32_t bit, bool on) {
        return [bit, on](const QvActivityRace& a) { return ((a.race().flags & bit) != 0) == on; };
    };
    const KeyCase cases[] = {
        {"[RaceStatus]\nOffTrackReset = T\nShowWrongWay = F\n", true,
         [&](const QvActivityRace& a) {
             return raceFlag(RaceStatusClass::FlagOffTrackReset, true)(a) &&
                    raceFlag(RaceStatusClass::FlagShowWrongWay, false)(a);
         }},
        {"[RaceStatus]\nOffTrackResetDelay = 3.5\n", true,
         [](const QvActivityRace& a) { return a.race().offTrackResetDelay == 3.5f; }},
        {"[RaceStatus]\nDefaultLapCount = 7\nMaxLapRecords = 4\n", true,
         [](const QvActivityRace& a) { return a.settings.laps == 7 && a.race().maxLapRecords == 4; }},
        {"[RaceStatus]\nRaceTimeOutValue = 12  \n", true,
         [](const QvActivityRace& a) { return a.race().raceTimeOut == 12.0f; }},
        {"[StartLine]\nVehicleSpacing = 6\n[AI]\nDisableALOD = Y\n", true,
         [](const QvActivityRace& a) { return a.vehicleSpacing == 6.0f && a.disableRubberBand == 1; }},
        {"[Audio]\nWants321Audio = T\nWantsRaceOverAudio = ON\nWantsFTLAudio = F\n", true,
         [](const QvActivityRace& a) { return a.audioFlags == 0x12u; }},
        // Refused: the keys keep their values.
        {"[RaceStatus]\nOffTrackResetDelay = soon\n", false,
         [](const QvActivityRace& a) { return a.race().offTrackResetDelay == 5.0f; }},
        {"[RaceStatus]\nRaceTimeOutValue = nan\n", false,
         [](const QvActivityRace& a) { return a.race().raceTimeOut == 30.0f; }},
        {"[RaceStatus]\nMaxLapRecords = 1000000\n", false,
         [](const QvActivityRace& a) { return a.race().maxLapRecords == 10; }},
        {"[RaceStatus]\nDefaultLapCount = 2.5\n", false,
         [](const QvActivityRace& a) { return a.settings.laps == 5; }},
        {"[RaceStatus]\nRaceStartDelay = -1\n", false,
         [](const QvActivityRace& a) { return a.race().startDelay == 2.35f; }},
        {"[CrowdGroups]\nNumCrowdGroups = 500\n", false,
         [](const QvActivityRace& a) { return a.crowdGroupCount == 0; }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.text);
        engine::ParamFile file;
        file.loadText(c.text);
        QvActivityRace race;
        std::string reason;
        EXPECT_EQ(race.readParameters(file, &reason), c.accepted);
        EXPECT_EQ(reason.empty(), c.accepted) << reason;
        EXPECT_TRUE(c.holds(race));
    }
}

TEST(ActivityFiles, TheModesStartFromTheirOwnValues) {
    QvActivityRace race;
    EXPECT_EQ(race.race().flags & QvActivity::RaceFlags, QvActivity::RaceFlags);
    EXPECT_EQ(race.race().raceMode, RaceStatusClass::ModePathRace);
    EXPECT_EQ(race.race().startDelay, 2.35f);
    EXPECT_EQ(race.race().maxLapRecords, 10);
    EXPECT_EQ(race.race().wrongWayIndicatorDelay, 1.0f);
    QvActivityFreeRide ride;
    EXPECT_EQ(ride.race().raceMode, RaceStatusClass::ModeFreeRoam);
    EXPECT_EQ(ride.race().raceKind, RaceStatusClass::KindPractice);
    ride.settings.laps = 4;
    ride.applySettings();
    EXPECT_EQ(ride.race().lapCount, 0) << "a free ride has no laps";
    EXPECT_EQ(ride.state, QvActivity::StateSetUp);

    // The competition puts racers back on the track; practice does not.
    race.setRaceMode(QvActivitySettings::RaceCompetition);
    EXPECT_EQ(race.race().raceKind, RaceStatusClass::KindCompetition);
    EXPECT_EQ(race.racerFlagMask, 0x1C00000u);
    race.setRaceMode(QvActivitySettings::RacePractice);
    EXPECT_EQ(race.race().raceKind, RaceStatusClass::KindPractice);
    EXPECT_EQ(race.racerFlagMask & QvActivityRace::OffTrackResetRacerFlag, 0u);
}

// A grid row holds as many vehicles as the path's width at the start gate gives room for, and
// at least one, whatever the width: a damaged path's may be huge or not a number.
TEST(ActivityGrid, ARowHoldsWhatThePathsWidthGivesRoomFor) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float width, spacing;
        std::size_t vehicles;
    } cases[] = {{0, 4, 1},
                 {11, 4, 1},
                 {22, 4, 2},
                 {40, 4, 3},
                 {40, 0, 5},
                 {40, 100, 1},
                 {-30, 4, 1},
                 {nan, 4, 1},
                 {inf, 4, 1024},
                 {-inf, 4, 1},
                 {std::numeric_limits<float>::max(), 0, 1024},
                 {1e6f, 4, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(QvActivity::vehiclesPerGridRow(c.width, c.spacing), c.vehicles)
            << c.width << ", " << c.spacing;
}

} // namespace
} // namespace game
