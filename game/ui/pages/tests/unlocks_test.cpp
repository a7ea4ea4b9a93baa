// What a race's end unlocks: podium gear once per better place, the freestyle track after
// three won challenges, a championship track's events, and the season-end rewards by tier.
#include "game/ui/pages/qv_pages_unlocks.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "game/shell/profile/qv_options.h"
#include "game/ui/pages/tests/season_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace game {
namespace {

struct Board {
    std::vector<QvUnlockTrack> tracks;
    std::map<std::string, std::string> texts;
    std::vector<int> picks;
    QvUnlockAnnouncement announcement;
    QvRaceUnlocks race;
    Board() {
        tracks = {{"Nat Hills", false, {{1}, {2, true}, {5, true}}},
                  {"FS Park", false, {{13}, {14}, {16}}},
                  {"FS Canyon", true, {{13, true}}},
                  {"SM Streets", true, {{11, true}}}};
        race.tracks = &tracks;
        race.currentTrack = 0;
        race.currentActivity = 0;
        race.activityType = 1;
        race.computerRiders = 5;
        race.pickGear = [this](int place) {
            picks.push_back(place);
            return place < 3 ? std::vector<std::string>{"Gear for " + std::to_string(place)}
                             : std::vector<std::string>{};
        };
    }
    QvTextSink sink() {
        return [this](const char* id, const std::string& t) { texts[id] = t; };
    }
    void podium(int row) { checkPodium(race, row, sink(), lookup, announcement); }
    int best() const { return tracks[0].activities[0].bestPodium; }
    TextLookup lookup = [](const char* id) { return std::string(id); };
};

TEST(Unlocks, ASecondThenAFirstPlaceEachUnlockOneGearItem) {
    Board b;
    b.podium(1);
    EXPECT_EQ(b.best(), 2);
    EXPECT_EQ(b.texts["STR_DYN_UNLOCKED_GEAR"], "STR_UNLOCKED_GEAR\nGear for 2");
    EXPECT_TRUE(b.announcement.popupPending);
    b.announcement = {};
    b.podium(1);
    EXPECT_EQ(b.texts["STR_DYN_UNLOCKED_GEAR"], "STR_UNLOCKED_GEAR") << "the same place again: nothing new";
    EXPECT_FALSE(b.announcement.popupPending);
    b.podium(0);
    EXPECT_EQ(b.best(), 1);
    EXPECT_EQ(b.texts["STR_DYN_UNLOCKED_GEAR"], "STR_UNLOCKED_GEAR\nGear for 1");
    b.podium(2);
    EXPECT_EQ(b.best(), 1) << "a worse place keeps the best";
}

TEST(Unlocks, AThirdPlaceRecordsThePodiumButUnlocksNoGear) {
    Board b;
    b.podium(2);
    EXPECT_EQ(b.best(), 3);
    EXPECT_FALSE(b.announcement.popupPending);
}

TEST(Unlocks, WhenThePodiumCounts) {
    struct Case {
        const char* name;
        bool champ, lastRace;
        int computers, row, best;
    };
    const Case cases[] = {
        {"two computer riders are no podium", false, false, 2, 0, 0},
        {"fourth place", false, false, 5, 3, 0},
        {"no local rider", false, false, 5, QvResultsTable::NoHighlight, 0},
        {"a championship's earlier race", true, false, 5, 0, 0},
        {"a championship's last race", true, true, 5, 0, 1},
        {"a championship's fourth place changes nothing", true, true, 5, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b;
        b.race.championshipRunning = c.champ;
        b.race.lastRaceOfWeek = c.lastRace;
        b.race.computerRiders = c.computers;
        b.podium(c.row);
        EXPECT_EQ(b.best(), c.best);
    }
}

TEST(Unlocks, AUserTrackRecordsThePodiumButUnlocksNothing) {
    Board b;
    b.race.userTrack = true;
    b.podium(0);
    EXPECT_EQ(b.best(), 1);
    EXPECT_TRUE(b.picks.empty());
    EXPECT_FALSE(b.announcement.popupPending);
    EXPECT_TRUE(b.texts.empty());
}

TEST(Unlocks, ThreeWonChallengesOfATrackUnlockTheNextFreestyleTrack) {
    Board b;
    b.race.currentTrack = 1;
    b.race.activityType = 14;
    for (QvUnlockActivity& a : b.tracks[1].activities)
        a.bestPodium = 1;
    b.race.currentActivity = 2;
    b.podium(0);
    EXPECT_FALSE(b.tracks[2].locked);
    EXPECT_FALSE(b.tracks[2].activities[0].locked);
    EXPECT_EQ(b.texts["STR_DYN_UNLOCKED_TRACK"], "FS Canyon");
    EXPECT_NE(b.texts["STR_DYN_UNLOCKED_GEAR"].find("STR_UNLOCKED_TRACK"), std::string::npos);
    EXPECT_TRUE(b.announcement.popupPending);

    Board two;
    two.race.currentTrack = 1;
    two.race.activityType = 13;
    two.tracks[1].activities[0].bestPodium = two.tracks[1].activities[1].bestPodium = 1;
    two.race.currentActivity = 2;
    two.podium(1);
    EXPECT_TRUE(two.tracks[2].locked) << "two wins and a second place are not three wins";
}

TEST(Unlocks, AChampionshipPodiumInBothSeasonsOpensTheTracksEvents) {
    Board b;
    b.race.championshipRunning = b.race.lastRaceOfWeek = b.race.podiumInBoth = true;
    b.podium(3);
    EXPECT_FALSE(b.tracks[0].activities[1].locked);
    EXPECT_FALSE(b.tracks[0].activities[2].locked) << "every activity of the track opens";
    EXPECT_NE(b.texts["STR_DYN_UNLOCKED_GEAR"].find("STR_UNLOCKED_SHORT_TRACK"), std::string::npos);
    b.texts.clear();
    b.podium(3);
    EXPECT_EQ(b.texts["STR_DYN_UNLOCKED_GEAR"], "STR_UNLOCKED_GEAR") << "announced once";
}

TEST(Unlocks, ThePopupShowsOnTheThirdUpdateOnce) {
    QvUnlockAnnouncement a;
    a.popupPending = true;
    EXPECT_FALSE(a.takePopup(1));
    EXPECT_FALSE(a.takePopup(2));
    EXPECT_TRUE(a.takePopup(3));
    EXPECT_FALSE(a.takePopup(4));
}

TEST(Unlocks, SeasonEndRewardsByTierFromTheTextTables) {
    const TextLookup lookup = [](const char* id) { return std::string(id); };
    std::vector<QvSeasonReward> given;
    const auto unlock = [&given](QvSeasonReward r) { given.push_back(r); };
    std::vector<QvSeasonProgress> seasons = {
        {0, true, 0, 0}, {1, true, 0, 0}, {0, false, 0, 0}, {1, false, 0, 0}};
    EXPECT_EQ(appendSeasonUnlocks(seasons, 0, nullptr, unlock, lookup), "") << "tier 0 unlocks nothing";
    EXPECT_EQ(seasons[0].completion, 1);

    std::vector<QvUnlockTrack> tracks = {{"SM Streets", true, {{11, true}}},
                                         {"Nat Hills", false, {{11, true}}}};
    seasons[0].tier = 1;
    std::string text = appendSeasonUnlocks(seasons, 0, &tracks, unlock, lookup);
    EXPECT_EQ(text, "\nSTR_YOU_UNLOCKED\nSTR_UNLOCKED_QV_PRO_CHAMPS\n");
    EXPECT_EQ(given, std::vector<QvSeasonReward>{QvSeasonReward::ProChampsMx});
    seasons[2].tier = 1;
    given.clear();
    text = appendSeasonUnlocks(seasons, 2, &tracks, unlock, lookup);
    EXPECT_EQ(text, "\nSTR_YOU_UNLOCKED\nSTR_UNLOCKED_QV_PRO_PHYSICS\nSTR_UNLOCKED_QV_PRO_CHAMPS\n");
    EXPECT_TRUE(tracks[0].locked) << "no ATV season done yet: no supermoto";
    seasons[3].tier = 2;
    given.clear();
    text = appendSeasonUnlocks(seasons, 3, &tracks, unlock, lookup);
    EXPECT_EQ(text, "\nSTR_YOU_UNLOCKED\nSTR_UNLOCKED_SUPERMOTO_EVENT\nSTR_UNLOCKED_ATV_PRO_RIDERS\n");
    EXPECT_EQ(seasons[3].completion, 7);
    EXPECT_EQ(given, (std::vector<QvSeasonReward>{QvSeasonReward::Supermoto, QvSeasonReward::ProRidersAtv}));
    EXPECT_FALSE(tracks[0].locked);
    EXPECT_FALSE(tracks[1].activities[0].locked) << "supermoto opens on every track";
    EXPECT_EQ(appendSeasonUnlocks(seasons, 9, &tracks, unlock, lookup), "");
}

// Our content's five seasons, each ended in turn on the built content's catalogue: the cars'
// unlocks its machines one season end at a time, the four theirs by tier.
TEST(Unlocks, EachSeasonOfOurContentEndsUnlockingWhatItsRulesGiveAndSaysSo) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak"), 0)
        << "build the content first";
    QvSettings settings;
    QvAssetLibrary library{&settings};
    library.load(false);
    QvSeasons seasons;
    ASSERT_NO_FATAL_FAILURE(test::readContentSeasons(seasons));
    const TextLookup lookup = [](const char* id) { return std::string(id); };
    const auto locked = [&library](const char* name) {
        const QvAssetEntry* e = library.findEntry(name);
        return e && e->isLocked();
    };

    // The cars': the monster truck, then the sand rail, then nothing is left to say.
    ASSERT_TRUE(locked("MonsterTruck Skin 1"));
    ASSERT_TRUE(locked("SandRail Skin 1"));
    ASSERT_TRUE(locked("SuperMoto"));
    QvChampionship& car = seasons.nationalCar;
    EXPECT_EQ(seasonEndUnlocks(seasons, car, &library, lookup), "\nSTR_YOU_UNLOCKED\nMonster Truck\n");
    EXPECT_FALSE(locked("MonsterTruck Skin 1"));
    EXPECT_TRUE(locked("SandRail Skin 1"));
    EXPECT_EQ(car.flags & 7, 1) << "finished at its tier";
    car.difficulty = 2;
    EXPECT_EQ(seasonEndUnlocks(seasons, car, &library, lookup), "\nSTR_YOU_UNLOCKED\nSand Rail\n");
    EXPECT_FALSE(locked("SandRail Skin 1"));
    EXPECT_EQ(car.flags & 7, 7);
    EXPECT_EQ(seasonEndUnlocks(seasons, car, &library, lookup), "");
    EXPECT_EQ(seasonEndUnlocks(seasons, car, nullptr, lookup), "") << "no library, nothing unlocked";

    // The four: nothing at tier 0, the harder championship at tier 1, each its own vehicle's.
    struct Case {
        QvChampionship* season;
        int tier;
        const char* entry; // unlocked, or null
        const char* says;
    } cases[] = {
        {&seasons.nationalMx, 0, nullptr, ""},
        {&seasons.supercrossAtv, 0, nullptr, ""},
        {&seasons.nationalMx, 1, "QV Champ Pro", "STR_UNLOCKED_QV_PRO_CHAMPS"},
        {&seasons.supercrossMx, 1, "QV Pro Physics", "STR_UNLOCKED_QV_PRO_PHYSICS"},
        {&seasons.nationalAtv, 1, "SuperMoto", "STR_UNLOCKED_SUPERMOTO_EVENT"},
        {&seasons.supercrossAtv, 1, "ATV Champ Pro", "STR_UNLOCKED_ATV_PRO_CHAMPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.season->type << " tier " << c.tier << " " << c.says);
        c.season->difficulty = c.tier;
        const std::string text = seasonEndUnlocks(seasons, *c.season, &library, lookup);
        if (c.tier == 0) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_EQ(text.rfind("\nSTR_YOU_UNLOCKED\n", 0), 0u) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
        }
        EXPECT_NE(c.season->flags & 1, 0) << "completed";
        if (c.entry) {
            EXPECT_FALSE(locked(c.entry)) << c.entry;
        }
    }
    EXPECT_FALSE(locked("SuperMoto")) << "a bike's and an ATV's season done at tier 1 open supermoto";
}

} // namespace
} // namespace game
