// The event setup's rules: the opponents an event allows, the opponents' vehicles drawn
// over the enabled types, and the participants written for the race with their start slots.
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_random.h"
#include "game/ui/pages/qv_pages_event_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace game {
namespace {

TEST(EventSetup, OpponentLimitsFollowModeTrackGroupAndPlayers) {
    const struct {
        const char* what;
        int raceMode, group, locals, p1, p2, count;
        const char* track;
        int max, shown;
    } cases[] = {
        {"one bike, bikes and ATVs", 0, 2, 1, 0, 9, 9, "Valley", 5, 5},
        {"one bike, a car group", 0, 11, 1, 0, 9, 9, "Valley", 3, 3},
        {"one buggy, bike group", 0, 0, 1, 4, 9, 2, "Valley", 3, 2},
        {"two on bikes", 0, 0, 2, 0, 1, 9, "Valley", 4, 4},
        {"two, the second in a buggy", 0, 0, 2, 0, 4, 9, "Valley", 2, 2},
        {"ghost racing", 1, 2, 1, 0, 9, 3, "Valley", 0, 0},
        {"solo track", 0, 2, 1, 0, 9, 3, "fs11", 0, 0},
        {"solo track in capitals", 0, 14, 1, 5, 9, 3, "FS09", 0, 0},
        {"fs08 is no solo track", 0, 14, 1, 5, 9, 3, "fs08", 3, 3},
        {"negative count", 0, 2, 1, 0, 9, -4, "Valley", 5, 0},
    };
    for (const auto& c : cases) {
        QvEventOpponents o;
        o.raceMode = c.raceMode;
        o.group = c.group;
        o.localPlayers = c.locals;
        o.playerOneType = c.p1;
        o.playerTwoType = c.p2;
        o.opponentCount = c.count;
        EXPECT_EQ(maxOpponents(o, c.track), c.max) << c.what;
        EXPECT_EQ(shownOpponents(o, c.track), c.shown) << c.what;
    }
    for (const char* solo : {"fs09", "Fs10", "fS12", "fs13"})
        EXPECT_TRUE(isSoloTrack(solo)) << solo;
    for (const char* other : {"fs1", "fs14", "fs091", "xs10", ""})
        EXPECT_FALSE(isSoloTrack(other)) << other;
}

TEST(EventSetup, GroupsSplitScreenAndGhosts) {
    const int groups[] = {0, 1, 7, 8, 5, 3, 4, 9, 6};
    for (int t = 0; t < VehicleTypeCount; ++t) {
        EXPECT_EQ(vehicleGroupOfType(t), groups[t]) << t;
        EXPECT_TRUE(vehicleGroupIncludes(vehicleGroupOfType(t), t)) << t;
    }
    EXPECT_EQ(vehicleGroupOfType(9), 14);
    EXPECT_EQ(vehicleGroupOfType(-1), 14);
    EXPECT_EQ(splitScreenModeFor(1, 1), 0);
    EXPECT_EQ(splitScreenModeFor(2, 1), 1);
    EXPECT_EQ(splitScreenModeFor(2, 0), 2);
    EXPECT_TRUE(ghostRacingOffered(1, ActivitySupercross));
    EXPECT_FALSE(ghostRacingOffered(2, ActivitySupercross));
    EXPECT_FALSE(ghostRacingOffered(1, ActivityFreeRide));
}

TEST(EventSetup, OpponentVehiclesAreDrawnOverTheEnabledTypesOnly) {
    QvUIRandom random(77);
    for (int round = 0; round < 50; ++round) {
        QvEventOpponents o;
        o.opponentCount = 3;
        o.opponentTypes = {0, 0, 0, 0, 0};
        // Only the cars of group 11.
        randomizeOpponentTypes(
            o, [](int t) { return vehicleGroupIncludes(11, t); }, random);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(vehicleGroupIncludes(11, o.opponentTypes[std::size_t(i)])) << i;
        // Lines at and beyond the count keep their type.
        EXPECT_EQ(o.opponentTypes[3], 0);
        EXPECT_EQ(o.opponentTypes[4], 0);
    }
    // Line 0 is drawn even without opponents; nothing enabled leaves the lines alone.
    QvEventOpponents none;
    none.opponentTypes = {2, 2, 2, 2, 2};
    randomizeOpponentTypes(
        none, [](int t) { return t == 7; }, random);
    EXPECT_EQ(none.opponentTypes[0], 7);
    EXPECT_EQ(none.opponentTypes[1], 2);
    randomizeOpponentTypes(
        none, [](int) { return false; }, random);
    EXPECT_EQ(none.opponentTypes[0], 7);
}

struct Participants {
    QvSettings settings;
    QvActivityInfo activity;
    QvEventOpponents o;
    QvUIRandom random{12345};

    int fill(const char* track = "Valley") {
        return fillEventParticipants(settings, activity, o, track, random);
    }
    std::set<int> startSlots() {
        std::set<int> out;
        for (int n = 0; n < settings.participants.count(); ++n)
            out.insert(settings.participants.getAt(n)->startSlot);
        return out;
    }
};

TEST(EventSetup, FiveStandByOpponentsTwoJoinTheActivity) {
    Participants p;
    p.o.group = 2;
    p.o.opponentCount = 2;
    EXPECT_EQ(p.fill(), 6);
    EXPECT_EQ(p.settings.participants.countOfKind(QvPlayerInfo::Computer), 5);
    EXPECT_EQ(p.settings.participants.countOfKind(QvPlayerInfo::Local), 1);
    EXPECT_EQ(p.activity.settings.countParticipants(), 3);
    EXPECT_EQ(p.activity.settings.countOfKind(QvPlayerInfo::Computer), 2);
    EXPECT_EQ(p.startSlots(), (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(p.settings.raceSetup.numRiders, 6);
    EXPECT_EQ(p.settings.raceSetup.numLocalPlayers, 1);
    EXPECT_EQ(p.settings.raceSetup.opponentGroup, 2);
    EXPECT_EQ(p.settings.raceSetup.numComputerRiders, 2);
}

TEST(EventSetup, TwoLocalPlayersLeaveFourOpponentsAndSixDistinctSlots) {
    Participants p;
    p.o.localPlayers = 2;
    p.o.playerTwoType = 1;
    p.o.group = 0;
    p.o.opponentCount = 9;
    EXPECT_EQ(p.fill(), 6);
    EXPECT_EQ(p.settings.participants.countOfKind(QvPlayerInfo::Local), 2);
    EXPECT_EQ(p.settings.participants.countOfKind(QvPlayerInfo::Computer), 4);
    EXPECT_EQ(p.activity.settings.opponentCount, 4);
    EXPECT_EQ(p.activity.settings.countParticipants(), 6);
    EXPECT_EQ(p.startSlots().size(), 6u);
    EXPECT_EQ(p.settings.raceSetup.numLocalPlayers, 2);
}

TEST(EventSetup, GhostRacingSeatsAGhostOnTheSecondSlot) {
    Participants p;
    p.o.raceMode = 1;
    p.o.opponentCount = 3;
    EXPECT_EQ(p.fill(), 2);
    QvPlayerInfo* local = p.settings.participants.findLocal(0);
    QvPlayerInfo* ghost = p.settings.participants.find(QvPlayerInfo::Ghost, 0);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(ghost, nullptr);
    EXPECT_NE(local->startSlot, ghost->startSlot);
    EXPECT_EQ(p.activity.settings.countParticipants(), 2);
    EXPECT_EQ(p.activity.settings.opponentCount, 0);
}

TEST(EventSetup, ASecondFillLeavesNoParticipantInTheFirstActivity) {
    // The second activity outlives the participants that join it, as the catalogue's do.
    QvActivityInfo other;
    Participants p;
    p.o.group = 2;
    p.o.opponentCount = 5;
    p.fill();
    EXPECT_EQ(p.activity.settings.countParticipants(), 6);
    EXPECT_EQ(fillEventParticipants(p.settings, other, p.o, "fs10", p.random), 1);
    EXPECT_EQ(p.activity.settings.countParticipants(), 0);
    EXPECT_EQ(other.settings.countParticipants(), 1);
    EXPECT_EQ(p.settings.raceSetup.numComputerRiders, 0);
}

// The player's place among the racers from six distinct start slots: within the grid for every
// number of racers (counts beyond one to six taken within them), every place drawn, and the
// same draws from the same seed.
TEST(EventSetup, ThePlayersGridPlaceIsWithinTheRacersAndEveryPlaceComesUp) {
    for (const int racers : {1, 2, 4, 6, 0, -3, 9}) {
        SCOPED_TRACE(racers);
        const int n = std::clamp(racers, 1, 6);
        QvUIRandom random(11), again(11);
        std::set<int> places;
        for (int i = 0; i < 600; ++i) {
            const int place = drawPlayerGridPlace(racers, random);
            ASSERT_GE(place, 0);
            ASSERT_LT(place, n);
            EXPECT_EQ(drawPlayerGridPlace(racers, again), place);
            places.insert(place);
        }
        EXPECT_EQ(int(places.size()), n);
    }
}

} // namespace
} // namespace game
