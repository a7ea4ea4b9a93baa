// The quick race: its 32-byte selection record read back with every field checked, the
// opponents and race settings a selection gives, and the start that waits for a silent
// sign-in before it asks.
#include "game/shell/activities/qv_activity_info.h"
#include "game/ui/pages/qv_pages_quick_race.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

TEST(QuickRace, TheSelectionRecordRoundTripsAndRefusesBadFields) {
    QvQuickRaceSelection s;
    s.event = EventSupercross;
    s.activity = 2;
    s.track = 7;
    s.vehicle1 = 0;
    s.vehicle2 = 1;
    s.bikeClass = 3;
    s.physicsModel = 1;
    s.vehicleGroup = 2;
    const auto bytes = s.encode();
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[8], 7);
    QvQuickRaceSelection back;
    std::string error;
    ASSERT_TRUE(QvQuickRaceSelection::decode(bytes.data(), bytes.size(), back, &error, 8, 3)) << error;
    EXPECT_EQ(back, s);
    // The defaults are a valid record too.
    const auto none = QvQuickRaceSelection{}.encode();
    ASSERT_TRUE(QvQuickRaceSelection::decode(none.data(), none.size(), back, &error));
    EXPECT_EQ(back, QvQuickRaceSelection{});

    const struct {
        int field;
        std::int32_t value;
    } bad[] = {{0, -1}, {0, 13}, {1, -2}, {1, 3}, {2, 8},  {2, INT32_MIN},
               {3, 10}, {4, -1}, {5, 5},  {6, 3}, {7, 16}, {7, -1}};
    for (const auto& b : bad) {
        auto damaged = bytes;
        for (int i = 0; i < 4; ++i)
            damaged[std::size_t(4 * b.field + i)] = std::uint8_t(std::uint32_t(b.value) >> (8 * i));
        QvQuickRaceSelection kept = s;
        error.clear();
        EXPECT_FALSE(QvQuickRaceSelection::decode(damaged.data(), damaged.size(), kept, &error, 8, 3))
            << b.field << " " << b.value;
        EXPECT_EQ(kept, s);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(QvQuickRaceSelection::decode(bytes.data(), 31, back, &error));
    EXPECT_FALSE(QvQuickRaceSelection::decode(nullptr, 32, back, &error));
}

TEST(QuickRace, OpponentsFollowPlayersVehiclesGroupAndTrack) {
    const struct {
        const char* what;
        int event, v1, v2, group;
        const char* track;
        int opponents;
    } cases[] = {
        {"one bike, bikes", EventSupercross, 0, 9, 2, "Valley", 5},
        {"two bikes, bikes", EventSupercross, 0, 0, 2, "Valley", 4},
        {"two bikes, cars", EventSupercross, 0, 0, 11, "Valley", 2},
        {"one buggy", EventOpenClassRacing, 4, 9, 5, "Valley", 3},
        {"one buggy, its own type", EventOpenClassRacing, 4, 9, 15, "Valley", 5},
        {"free ride, own type", EventFreeRide, 4, 9, 15, "Valley", 0},
        {"free ride on bikes", EventFreeRide, 0, 9, 0, "Valley", 0},
        {"free ride in a car group", EventFreeRide, 0, 9, 11, "Valley", 3},
        {"solo track in capitals", EventSupercross, 0, 9, 2, "FS12", 0},
    };
    for (const auto& c : cases) {
        QvQuickRaceSelection s;
        s.event = c.event;
        s.vehicle1 = c.v1;
        s.vehicle2 = c.v2;
        s.vehicleGroup = c.group;
        EXPECT_EQ(quickRaceOpponents(s, c.track), c.opponents) << c.what;
    }
}

TEST(QuickRace, RaceSettingsByEventAndActivity) {
    const struct {
        int event, activity;
        int laps;
        float duration;
    } cases[] = {
        {EventHighScoreChallenge, ActivityHighScoreChallenge, 0, 180.0f},
        {EventBigAir, ActivityBigAirChallenge, 0, 180.0f},
        {EventSupercross, ActivitySupercross, 5, 0.0f},
        {EventHillClimb, ActivityHillClimb, 1, 0.0f},
        {EventWaypoint, ActivityHillClimbWaypoint, 1, 0.0f},
        {EventOpenClassRacing, ActivityMachineChallengeAB, 1, 0.0f},
    };
    for (const auto& c : cases) {
        QvQuickRaceSelection s;
        s.event = c.event;
        QvActivitySettings out;
        out.raceMode = QvActivitySettings::RaceGhost;
        applyQuickRaceSettings(s, c.activity, 3, out);
        EXPECT_EQ(out.laps, c.laps) << c.event;
        EXPECT_EQ(out.duration, c.duration) << c.event;
        EXPECT_EQ(out.difficulty, 80);
        EXPECT_EQ(out.opponentCount, 3);
        EXPECT_EQ(out.raceMode, QvActivitySettings::RaceCompetition);
    }
}

TEST(QuickRace, StartWaitsForTheSilentSignInThenAsks) {
    QvQuickRaceStart start;
    EXPECT_EQ(start.accept(true), QvQuickRaceStart::ShowSignInWait);
    EXPECT_TRUE(start.waiting());
    // A second press while waiting does nothing.
    EXPECT_EQ(start.accept(true), QvQuickRaceStart::Nothing);
    EXPECT_EQ(start.update(true), QvQuickRaceStart::Nothing);
    EXPECT_EQ(start.update(false), QvQuickRaceStart::AskConfirmation);
    EXPECT_FALSE(start.waiting());
    EXPECT_TRUE(start.asking());
    EXPECT_EQ(start.answer(QvQuickRaceStart::Yes, false), QvQuickRaceStart::StartRace);

    QvQuickRaceStart no;
    EXPECT_EQ(no.accept(false), QvQuickRaceStart::AskConfirmation);
    EXPECT_EQ(no.answer(10, false), QvQuickRaceStart::Cancel);
    EXPECT_EQ(no.answer(QvQuickRaceStart::Yes, false), QvQuickRaceStart::Nothing);
    EXPECT_EQ(no.accept(false), QvQuickRaceStart::AskConfirmation);
}

TEST(QuickRace, InARaceAYesRestartsThreeUpdatesLater) {
    QvQuickRaceStart start;
    ASSERT_EQ(start.accept(false), QvQuickRaceStart::AskConfirmation);
    EXPECT_EQ(start.answer(QvQuickRaceStart::Yes, true), QvQuickRaceStart::Nothing);
    EXPECT_EQ(start.countdown(), 3);
    EXPECT_EQ(start.accept(false), QvQuickRaceStart::Nothing);
    EXPECT_EQ(start.update(false), QvQuickRaceStart::Nothing);
    EXPECT_EQ(start.update(false), QvQuickRaceStart::Nothing);
    EXPECT_EQ(start.update(false), QvQuickRaceStart::StartRace);
    EXPECT_EQ(start.update(false), QvQuickRaceStart::Nothing);
}

} // namespace
} // namespace game
