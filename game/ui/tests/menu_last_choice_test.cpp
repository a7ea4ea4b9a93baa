// The menu's last choice as the profile keeps it: by the names of what was chosen, read back
// into the same choice on the built-in tracks, for every track, activity and vehicle; a name
// the lists no longer hold falls back to the first of its list, and the opponents to what the
// choice takes.
#include "game/ui/qv_track_menu_source.h"
#include "game/ui/tests/track_list_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

class MenuLastChoice : public test::TrackListFixture {};

TEST_F(MenuLastChoice, EveryChoiceComesBackFromItsNames) {
    const QvTrackMenuSource source(
        tracks, nullptr,
        {{"Buggy", "buggy", false, ""}, {"Baja", "baja", false, ""}, {"Biplane", "biplane", true, ""}});
    ASSERT_EQ(source.trackCount(), 2);
    for (int t = 0; t < source.trackCount(); ++t)
        for (int a = 0; a < source.activityCount(t); ++a)
            for (int v = 0; v < source.vehicleCount(); ++v) {
                const QvMenuChoice choice = fitMenuChoice(source, {t, a, v, 3});
                const std::optional<QvLastChoice> names = menuChoiceNames(source, choice);
                ASSERT_TRUE(names) << t << a << v;
                EXPECT_EQ(names->track, source.track(t)->name);
                EXPECT_EQ(names->activity, source.activity(t, a)->name);
                EXPECT_EQ(names->opponents, choice.opponents);
                QvProfileRecords kept;
                ASSERT_TRUE(kept.setLastChoice(*names));
                EXPECT_EQ(menuChoiceOfNames(source, *kept.lastChoice()), choice) << t << a << v;
            }
    EXPECT_FALSE(menuChoiceNames(source, {2, 0, 0, 0})) << "no third track";
    EXPECT_FALSE(menuChoiceNames(source, {0, 0, 9, 0}));
}

TEST_F(MenuLastChoice, NamesTheListsNoLongerHoldFallBackToTheFirstOfTheirList) {
    const QvTrackMenuSource source(tracks, nullptr,
                                   {{"Buggy", "buggy", false, ""}, {"Biplane", "biplane", true, ""}});
    // A user track that went: the first track, its first activity.
    EXPECT_EQ(menuChoiceOfNames(source, {"GoneTrack", "LapRace", "buggy", 2}),
              fitMenuChoice(source, {0, 0, 0, 2}));
    // An activity the track does not have, a vehicle the game no longer names.
    const int arena = source.track(0)->name == "Arena" ? 0 : 1;
    const QvMenuChoice c = menuChoiceOfNames(source, {"Arena", "NoSuchMode", "hovercraft", 99});
    EXPECT_EQ(c.track, arena);
    EXPECT_EQ(c.activity, 0);
    EXPECT_EQ(c.vehicle, 0);
    EXPECT_EQ(c.opponents, source.maxOpponents(c)) << "opponents within what the race takes";
    // The biplane takes the track alone whatever the profile says; where the race bars the
    // aircraft (the stadium's supercross), the menu opens on a vehicle it takes.
    const int valley = 1 - arena;
    EXPECT_EQ(menuChoiceOfNames(source, {"Valley", source.activity(valley, 0)->name, "biplane", 4}).opponents,
              0);
    const QvMenuChoice barred =
        menuChoiceOfNames(source, {"Arena", source.activity(arena, 0)->name, "biplane", 4});
    EXPECT_EQ(barred.vehicle, 0) << "the buggy";
    EXPECT_EQ(barred.opponents, 4);
}

} // namespace
} // namespace game
