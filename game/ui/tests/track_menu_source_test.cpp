// The main menu's offer from the game's own lists: the built-in tracks of the data folder with
// the activities of their activity lists, and the vehicles, aircraft alone.
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/race_setup.h"
#include "game/ui/qv_track_menu_source.h"
#include "game/ui/tests/menu_source_fixture.h"
#include "game/ui/tests/track_list_fixture.h"

#include <gtest/gtest.h>

#include "engine/core/data/pak_writer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace game {
namespace {

class TrackMenu : public test::TrackListFixture {};

TEST_F(TrackMenu, EachBuiltInTrackOffersItsActivitiesAndTheAircraftRaceAlone) {
    QvTrackMenuSource source(tracks, nullptr, {{"Buggy", "", false, "Buggy"}, {"Biplane", "", true, ""}});
    ASSERT_EQ(source.trackCount(), 2);
    for (int t = 0; t < source.trackCount(); ++t) {
        SCOPED_TRACE(source.trackName(t));
        EXPECT_NE(source.trackName(t), "-");
        ASSERT_GT(source.activityCount(t), 0);
        bool freeRide = false, race = false;
        for (int a = 0; a < source.activityCount(t); ++a) {
            const QvActivityInfo* info = source.activity(t, a);
            ASSERT_NE(info, nullptr);
            EXPECT_NE(source.activityName(t, a), "-");
            const bool alone = info->type == ActivityFreeRide;
            freeRide = freeRide || alone;
            race = race || !alone;
            EXPECT_EQ(source.maxOpponents({t, a, 0, 0}), alone ? 0 : QvTrackMenuSource::MaxOpponents);
            EXPECT_EQ(source.maxOpponents({t, a, 1, 0}), 0) << "the biplane flies alone";
        }
        EXPECT_TRUE(freeRide);
        EXPECT_TRUE(race);
    }
    EXPECT_EQ(source.trackName(2), "-");
    EXPECT_EQ(source.activityCount(-1), 0);
    EXPECT_EQ(source.activityName(0, 99), "-");
    EXPECT_EQ(source.vehicleName(7), "-");
    EXPECT_EQ(source.vehicleModel(0), "Buggy");
    for (int v : {1, 7, -1})
        EXPECT_EQ(source.vehicleModel(v), "") << "no model to show for " << v;
    EXPECT_EQ(source.maxOpponents({5, 0, 0, 0}), 0);
}

// The user tracks of "Data\UserTracks\" follow the stock ones under their archives' names,
// with their own activities, though one made of a stock track carries that track's names.
TEST_F(TrackMenu, UserTracksFollowTheStockOnesByTheirArchivesNames) {
    engine::test::ScratchFolder scratch;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch.path());
    std::filesystem::create_directories("Data/UserTracks");
    const std::string list = "[General]\nDisplayName = Valley\nActivity = Race\n"
                             "[Race]\nType = \"open class\"\nDisplayName = Valley National\n";
    for (const char* name : {"My Valley", "Dunes"}) {
        engine::PakWriter pak;
        const std::string track = name == std::string("Dunes") ? "Dunes" : "My_Valley";
        pak.add("data\\UserTracks\\" + track + "\\" + track + ".atyList",
                std::vector<std::uint8_t>(list.begin(), list.end()));
        ASSERT_TRUE(pak.write(std::string("Data/UserTracks/") + name + ".pak"));
    }
    QvTrackList users(false, &library);
    ASSERT_TRUE(users.scanUserTracks());
    std::filesystem::current_path(previous);
    QvTrackMenuSource source(tracks, &users, {{"Buggy", "", false, "Buggy"}});
    ASSERT_EQ(source.trackCount(), tracks.trackCount() + 2);
    const int first = tracks.trackCount();
    EXPECT_EQ(source.trackName(first), "Dunes");
    EXPECT_EQ(source.trackName(first + 1), "My Valley");
    for (int t = 0; t < first; ++t)
        EXPECT_NE(source.trackName(t), source.trackName(first + 1));
    ASSERT_EQ(source.activityCount(first + 1), 1);
    EXPECT_EQ(source.maxOpponents({first + 1, 0, 0, 0}), QvTrackMenuSource::MaxOpponents);
}

// The seven vehicles as the game names them.
std::vector<QvMenuVehicle> allVehicles() {
    std::vector<QvMenuVehicle> v;
    for (const QvVehicleKind& kind : QvVehicleKinds)
        v.push_back({kind.model, kind.name, kind.flies, ""});
    return v;
}

TEST_F(TrackMenu, TheVehicleRowOffersOnlyWhatTheActivityTakes) {
    QvTrackMenuSource source(tracks, nullptr, allVehicles());
    bool someBarred = false;
    for (int t = 0; t < source.trackCount(); ++t)
        for (int a = 0; a < source.activityCount(t); ++a) {
            SCOPED_TRACE(source.trackName(t) + " " + source.activityName(t, a));
            const QvActivityInfo* info = source.activity(t, a);
            std::vector<int> allowed;
            for (int v = 0; v < source.vehicleCount(); ++v)
                if (info->allowsVehicleType(QvVehicleKinds[v].type)) allowed.push_back(v);
            ASSERT_FALSE(allowed.empty());
            someBarred = someBarred || int(allowed.size()) < source.vehicleCount();
            // The quick race groups the activities by their menu category.
            EXPECT_EQ(source.activityEvent(t, a), getEventTypeOfActivity(info->type));
            EXPECT_NE(source.activityEvent(t, a), EventNone);
            for (int v = 0; v < source.vehicleCount(); ++v) {
                const QvMenuChoice fitted = fitMenuChoice(source, {t, a, v, 0});
                EXPECT_TRUE(source.vehicleAllowed(fitted)) << "vehicle " << v;
                if (source.vehicleAllowed({t, a, v, 0})) {
                    EXPECT_EQ(fitted.vehicle, v);
                }
            }
            // Stepping either way round the row visits each vehicle the activity takes once.
            for (int delta : {1, -1}) {
                QvMenuChoice c = fitMenuChoice(source, {t, a, 0, 0});
                std::vector<int> seen;
                for (std::size_t i = 0; i < allowed.size(); ++i) {
                    c.vehicle = stepMenuVehicle(source, c, delta);
                    seen.push_back(c.vehicle);
                }
                std::sort(seen.begin(), seen.end());
                EXPECT_EQ(seen, allowed) << "delta " << delta;
            }
        }
    EXPECT_TRUE(someBarred) << "the stadium's supercross bars the aircraft";
    for (int v = 0; v < source.vehicleCount(); ++v)
        EXPECT_EQ(source.vehicleType(v), QvVehicleKinds[v].type) << v;
    for (int v : {-1, source.vehicleCount()})
        EXPECT_EQ(source.vehicleType(v), -1);
    EXPECT_EQ(source.activityEvent(0, 99), EventNone);
}

// A source whose activity takes no vehicle at all: the row stays where it is.
struct NothingAllowed : test::ListMenuSource {
    NothingAllowed() {
        tracks = {"T"};
        activities = {{"A"}};
        vehicles = {"V", "V", "V"};
        allowed = false;
        opponents = 0;
    }
};

TEST(MenuVehicleRow, AnActivityThatTakesNoVehicleLeavesTheChoiceWhereItWas) {
    NothingAllowed source;
    for (int delta : {0, 1, -1, 5})
        EXPECT_EQ(stepMenuVehicle(source, {0, 0, 2, 0}, delta), 2) << "delta " << delta;
    EXPECT_EQ(fitMenuChoice(source, {0, 0, 4, 0}).vehicle, 1);
}

TEST_F(TrackMenu, StartRemembersTheChoiceWithinTheListsAndHandsItOn) {
    QvTrackMenuSource source(tracks, &tracks, {{"Buggy", "", false, ""}});
    EXPECT_EQ(source.trackCount(), 2) << "the stock list is not counted twice";
    std::vector<QvMenuChoice> started;
    int quits = 0;
    source.onStart = [&](const QvMenuChoice& c) { started.push_back(c); };
    source.onQuit = [&] { ++quits; };
    source.startRace({3, 0, 4, 3}); // beyond the lists: brought within them
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].track, 1);
    EXPECT_EQ(started[0].vehicle, 0);
    EXPECT_EQ(source.lastChoice(), started[0]);
    source.quitGame();
    EXPECT_EQ(quits, 1);
}

TEST_F(TrackMenu, TheChoiceBecomesTheRaceSetupTheGameStarts) {
    QvTrackMenuSource source(tracks, nullptr,
                             {{"Buggy", "buggy", false, ""}, {"Biplane", "biplane", true, ""}});
    for (int t = 0; t < source.trackCount(); ++t)
        for (int a = 0; a < source.activityCount(t); ++a)
            for (int v = 0; v < source.vehicleCount(); ++v) {
                RaceSetup race;
                ASSERT_TRUE(applyMenuChoice(source, {t, a, v, 4}, race));
                EXPECT_EQ(race.track, source.track(t)->name);
                EXPECT_EQ(race.activity, source.activity(t, a)->name);
                EXPECT_EQ(race.vehicle, v ? "biplane" : "buggy");
                EXPECT_EQ(race.opponents, std::min(4, source.maxOpponents({t, a, v, 0})));
            }
    RaceSetup race;
    race.track = "Kept";
    for (const QvMenuChoice bad :
         {QvMenuChoice{2, 0, 0, 0}, QvMenuChoice{0, 50, 0, 0}, QvMenuChoice{0, 0, -1, 0}})
        EXPECT_FALSE(applyMenuChoice(source, bad, race));
    EXPECT_EQ(race.track, "Kept");
}

} // namespace
} // namespace game
