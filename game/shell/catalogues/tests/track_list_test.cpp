// The track list: the stock tracks of Tracks.dat with their activities and lock state, the
// user tracks of the archives in Data\UserTracks, the queries of the menus, and the bits
// of the profile.
#include "engine/core/data/bit_stream.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "game/shell/catalogues/qv_track_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::test::bytesOf;

constexpr const char* TracksDat = R"([Tracks]
track = Valley
track = Arena
track = Gone
[Arena]
Locked = F
Rank = 3
)";

constexpr const char* ValleyList = R"([General]
DisplayName = "The Valley"
Activity = LapRace
Activity = Climb
Activity = Roam
[LapRace]
Type = "open class"
RACE_MAP = valleymap
RACE_MAP_COORDS = 10, 20, 30, 40
BarVehicleType = BiPlane
[Climb]
Type = "hill climb"
[Roam]
Type = "free ride"
Locked = T
)";

constexpr const char* ArenaList = R"([General]
DisplayName = Arena
Activity = LapRace
Activity = Short
[LapRace]
Type = supercross
[Short]
Type = "short track"
Locked = F
)";

struct StockTracks {
    engine::test::FileSystemFixture files;
    QvSettings settings;
    QvAssetLibrary library{&settings};
    QvTrackList list{true, &library};
    StockTracks() {
        engine::PakWriter pak;
        pak.add("data\\UI\\Tracks.dat", bytesOf(TracksDat));
        pak.add("data\\Env\\Valley\\Valley.atyList", bytesOf(ValleyList));
        pak.add("data\\Env\\Arena\\Arena.atyList", bytesOf(ArenaList));
        files.addPak(pak);
        EXPECT_TRUE(list.loadTracks());
    }
};

TEST(TrackList, StockTracksComeWithTheirActivitiesAndLocks) {
    StockTracks s;
    QvTrackList& list = s.list;
    EXPECT_EQ(QvTrackList::active(), &list);
    EXPECT_EQ(QvTrackList::stock(), &list);
    ASSERT_EQ(list.trackCount(), 3);
    QvTrackInfo* valley = list.getTrack(0);
    EXPECT_EQ(valley->displayName, "The Valley");
    EXPECT_EQ(valley->trackId, 0);
    EXPECT_TRUE(valley->isLocked()) << "a track without a section of its own starts locked";
    QvTrackInfo* arena = list.findTrackByName("ARENA");
    ASSERT_NE(arena, nullptr);
    EXPECT_FALSE(arena->isLocked());
    EXPECT_EQ(arena->getEntry()->rewardGroup(), 3);
    EXPECT_EQ(list.findTrackIndex("arena"), 1);
    QvTrackInfo* gone = list.getTrack(2);
    EXPECT_EQ(gone->getActivityCount(), 0) << "a track without an activity list has no activities";
    EXPECT_EQ(gone->displayName, "*NONE*");

    ASSERT_EQ(valley->getActivityCount(), 3);
    QvActivityInfo* lap = valley->getActivityInfo(0);
    EXPECT_EQ(lap->type, ActivityOpenClass);
    EXPECT_EQ(lap->raceMap, "valleymap");
    EXPECT_EQ(lap->raceMapCoords, (std::array<float, 4>{10, 30, 20, 40}));
    EXPECT_FALSE(lap->allowsVehicleType(2));
    EXPECT_EQ(valley->getActivityInfo(1)->index, 1);
    EXPECT_TRUE(valley->getActivityInfo(1)->isLocked()) << "a hill climb stays locked by default";
    EXPECT_FALSE(valley->getActivityInfo(2)->isLocked()) << "a free ride is never locked";
    EXPECT_FALSE(valley->getActivityInfo(2)->getEntry()->flags & QvAssetEntry::Lockable);
    EXPECT_FALSE(arena->getActivityInfo(1)->isLocked()) << "a short track with Locked = F";
    EXPECT_EQ(arena->getActivityInfo(0)->allowedVehicleTypes[3], 0) << "a supercross bars the aircraft";
    EXPECT_EQ(arena->findActivityByName("shor"), arena->getActivityInfo(1));
    EXPECT_EQ(list.findActivity(0, ActivityFreeRide), valley->getActivityInfo(2));
    EXPECT_EQ(list.getActivity(1, 5), nullptr);
    EXPECT_EQ(list.getActivity(-1, 0), nullptr);
    EXPECT_EQ(s.library.findEntry("LapRace")->getAsset(), lap)
        << "the first track's LapRace is the registered one";
}

TEST(TrackList, QueriesOverTracksAndActivities) {
    StockTracks s;
    QvTrackList& list = s.list;
    EXPECT_EQ(list.countActivities(nullptr, 0, false, false), 5);
    EXPECT_EQ(list.countActivities(nullptr, 0, true, false), 2)
        << "the valley is locked; the arena's two are open";
    const int climb = ActivityHillClimb;
    EXPECT_EQ(list.countActivities(&climb, 1, false, false), 1);
    s.list.getTrack(1)->getActivityInfo(0)->result = 1;
    EXPECT_EQ(list.countActivities(nullptr, 0, false, true), 1);
    std::vector<QvTrackInfo*> tracks;
    list.collectTracksOfEventName(tracks, "hill climb");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->name, "Valley");
    std::vector<QvActivityInfo*> activities;
    list.collectActivities(activities, nullptr, 0, "arena");
    EXPECT_EQ(activities.size(), 2u);
    EXPECT_EQ(list.getTrackId("a", 1), 1) << "the second track whose name holds an a";
    EXPECT_EQ(list.getTrackId(nullptr, 9), -1);
    std::int32_t buggy[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    std::int32_t plane[9] = {0, 0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(list.anyRaceActivityAllows(buggy));
    EXPECT_FALSE(list.anyScoreActivityAllows(buggy));
    list.collectActivitiesAllowing(activities, ActivityOpenClass, plane);
    EXPECT_TRUE(activities.empty()) << "the open class bars the biplane";
    list.collectActivitiesAllowing(activities, ActivityHillClimb, buggy);
    EXPECT_EQ(activities.size(), 1u);
    std::int32_t types[18] = {};
    list.typesAllowing(types, plane);
    EXPECT_EQ(types[ActivityFreeRide], 1);
    EXPECT_EQ(types[ActivitySupercross], 0);
    list.unlockTracks("vall");
    EXPECT_FALSE(list.getTrack(0)->isLocked());
    EXPECT_FALSE(list.getTrack(0)->getActivityInfo(1)->isLocked());
    list.clearResults();
    EXPECT_EQ(list.countActivities(nullptr, 0, false, true), 0);
}

TEST(TrackList, ActivityGroupsAskForEveryTypeOfTheGroup) {
    QvActivityInfo a;
    a.allowedVehicleTypes = {1, 1, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_TRUE(a.allowsVehicleGroup(10, false, nullptr));
    EXPECT_FALSE(a.allowsVehicleGroup(12, false, nullptr)) << "both air types and a land machine";
    a.allowedVehicleTypes[7] = 1;
    EXPECT_TRUE(a.allowsVehicleGroup(12, false, nullptr));
    EXPECT_TRUE(a.allowsVehicleGroup(9, false, nullptr));
    EXPECT_FALSE(a.allowsVehicleGroup(5, false, nullptr));
    EXPECT_TRUE(a.allowsVehicleGroup(2, false, nullptr));
    EXPECT_FALSE(a.allowsVehicleGroup(15, false, nullptr));
    EXPECT_FALSE(a.allowsVehicleType(9, false, nullptr));
    EXPECT_FALSE(a.allowsVehicleType(7, true, nullptr)) << "no library: no unlocked golf cart";
}

TEST(TrackList, ProfileBitsRoundTrip) {
    StockTracks a;
    a.list.getTrack(0)->getActivityInfo(1)->setLocked(false);
    a.list.getTrack(1)->getActivityInfo(0)->result = 3;
    std::vector<std::uint8_t> buffer(64);
    engine::BitStream out(buffer.data(), 64);
    a.list.serialize(out);
    buffer.resize(out.finish());
    {
        StockTracks b;
        engine::BitStream in;
        in.openRead(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        b.list.deserialize(in);
        EXPECT_FALSE(b.list.getTrack(0)->getActivityInfo(1)->isLocked());
        EXPECT_EQ(b.list.getTrack(1)->getActivityInfo(0)->result, 3);
        EXPECT_EQ(b.list.getTrack(0)->getActivityInfo(0)->result, 0);
    }
}

TEST(UserTracks, ArchiveNamesThatCanBeTracks) {
    struct Case {
        const char* file;
        bool ok;
        const char* name;
    };
    const std::string longest = std::string(63, 'x') + ".pak";
    const std::string tooLong = std::string(64, 'x') + ".pak";
    const Case cases[] = {
        {"Big Jump.pak", true, "Big_Jump"},  {"a-b_(2).pak", true, "a-b_(2)"},
        {longest.c_str(), true, nullptr},    {tooLong.c_str(), false, nullptr},
        {"..pak", false, nullptr},           {"a..b.pak", false, nullptr},
        {"x\\y.pak", false, nullptr},        {"x/y.pak", false, nullptr},
        {"c:x.pak", false, nullptr},         {".pak", false, nullptr},
        {"x.PAK", false, nullptr},           {"x.pak.bak", false, nullptr},
        {"caf\xc3\xa9.pak", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string name, reason;
        EXPECT_EQ(userTrackNameFromArchive(c.file, name, &reason), c.ok) << c.file;
        if (c.ok && c.name) {
            EXPECT_EQ(name, c.name);
        }
        if (!c.ok) {
            EXPECT_FALSE(reason.empty()) << c.file;
        }
    }
}

class UserTrackFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(scratch_.path());
        fs::create_directories("Data/UserTracks");
    }
    void TearDown() override { fs::current_path(previous_); }

    void writePak(const std::string& file, const std::string& track, const char* list) {
        engine::PakWriter pak;
        if (list) pak.add("data\\UserTracks\\" + track + "\\" + track + ".atyList", bytesOf(list));
        ASSERT_TRUE(pak.write("Data/UserTracks/" + file));
    }

    engine::test::ScratchFolder scratch_;
    fs::path previous_;
};

TEST_F(UserTrackFolder, ArchivesBecomeTransientTracksAndDamagedOnesAreLeftOut) {
    engine::PakFileSystem paks;
    engine::DataAccess data;
    QvSettings settings;
    QvAssetLibrary library(&settings);
    QvTrackList stockList(true, &library);
    writePak("Big Jump.pak", "Big_Jump",
             "[General]\nDisplayName = Jump\nCRC = 0x1234\nActivity = Race\n"
             "[Race]\nType = \"open class\"\nATYFile = race.aty\n");
    writePak("Empty.pak", "Empty", nullptr);
    writePak("Solo.pak", "Solo", "[General]\nActivity = Roam\n[Roam]\nType = \"free ride\"\n");
    writePak("semi;colon.pak", "x", ValleyList);
    writePak(std::string(70, 'L') + ".pak", "y", ValleyList);
    std::ofstream("Data/UserTracks/Broken.pak") << "not an archive";
    std::ofstream("Data/UserTracks/Short.pak") << "";
    fs::create_directories("Data/UserTracks/Folder.pak");

    QvTrackList users(false, &library);
    EXPECT_EQ(QvTrackList::secondary(), &users);
    ASSERT_TRUE(users.scanUserTracks());
    ASSERT_EQ(users.trackCount(), 2);
    QvTrackInfo* jump = users.getTrack(0);
    EXPECT_EQ(jump->name, "Big_Jump");
    EXPECT_EQ(jump->crc, 0x1234);
    EXPECT_EQ(jump->transient, 1);
    EXPECT_EQ(users.findTrackByCrc(0x1234), jump);
    ASSERT_EQ(jump->getActivityCount(), 1);
    EXPECT_EQ(jump->getActivityInfo(0)->activityFile, "UserTracks\\Big_Jump\\race.aty");
    EXPECT_EQ(jump->getActivityInfo(0)->defaultActivityFile, "Env\\openclass.aty");
    EXPECT_EQ(users.refused().size(), 5u) << "empty, two bad names, broken, short";
    for (const std::string& r : users.refused())
        EXPECT_NE(r.find(": "), std::string::npos) << r;
    EXPECT_EQ(stockList.trackCount(), 0) << "the stock list is untouched";

    QvTrackList::enterUserTrackMode(&users);
    EXPECT_TRUE(QvTrackList::userTrackMode());
    EXPECT_EQ(QvTrackList::active(), &users);
    QvTrackList::enterUserTrackMode(nullptr);
    EXPECT_EQ(QvTrackList::active(), &stockList);
    EXPECT_FALSE(QvTrackList::userTrackMode());

    QvTrackList one(false, &library);
    EXPECT_TRUE(one.addUserTrack("Solo"));
    EXPECT_EQ(one.getTrack(0)->trackId, 0);
    EXPECT_EQ(one.getTrack(0)->getActivityCount(), 1);
    // The archive is "Big Jump.pak": its track's name is no archive's.
    for (const char* bad : {"Big_Jump", "../Solo", "/etc/passwd", "Big Jump", "Nowhere", ""}) {
        QvTrackList none(false, &library);
        EXPECT_FALSE(none.addUserTrack(bad)) << bad;
        EXPECT_EQ(none.trackCount(), 0) << bad;
    }
}

TEST_F(UserTrackFolder, NoArchivesScanFalse) {
    engine::PakFileSystem paks;
    engine::DataAccess data;
    QvTrackList users(false, nullptr);
    EXPECT_FALSE(users.scanUserTracks());
    fs::remove_all("Data");
    EXPECT_FALSE(users.scanUserTracks());
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST(Challenges, StartSetsUpTheOnePlayerRace) {
    StockTracks s;
    engine::ParamFile vehicles, riders, challenges;
    vehicles.loadText("[Buggy]\nnumSkins = 2\n[Buggy Skin 1]\nLocked = F\n[BajaTruck]\nnumSkins = 1\n");
    riders.loadText("[Computer Riders]\nRider = Tom\n[Tom]\nNumber = 9\nUniform = ZUV1\n");
    challenges.loadText(
        "[Challenges]\nChallenge = One\nChallenge = Nowhere\n[One]\nEnv = arena\nActivity = lap\n"
        "PlayerVehicle = \"Buggy Skin 2\"\nVehicle = \"BajaTruck Skin 1\"\nRider = Tom\nNumLaps = 3\n"
        "AIDifficulty = 80\n[Nowhere]\nEnv = Moon\nActivity = x\nPlayerVehicle = \"Buggy Skin 1\"\n"
        "Rider = Tom\n");
    s.library.loadCatalogues(&vehicles, nullptr, &riders, &challenges);
    auto* one = dynamic_cast<QvAssetChallenge*>(s.library.challenges().getAsset(0));
    ASSERT_NE(one, nullptr);
    s.settings.participants.add(QvPlayerInfo::Computer, 3);
    ASSERT_TRUE(one->start());
    QvActivityInfo* activity = QvTrackList::currentActivity();
    ASSERT_EQ(activity, s.list.getTrack(1)->getActivityInfo(0));
    EXPECT_EQ(activity->settings.raceMode, QvActivitySettings::RaceCompetition);
    EXPECT_EQ(activity->settings.laps, 3);
    EXPECT_EQ(activity->settings.computerSkill, 80);
    EXPECT_EQ(activity->settings.opponentCount, 1);
    EXPECT_EQ(activity->settings.countParticipants(), 2);
    EXPECT_EQ(s.settings.participants.count(), 2) << "the table holds the player and the rival only";
    EXPECT_EQ(s.settings.raceSetup.trackIndex, 1);
    EXPECT_STREQ(s.settings.raceSetup.trackName, "Arena");
    EXPECT_EQ(s.settings.raceSetup.numRiders, 6);
    EXPECT_EQ(s.settings.raceSetup.physicsMode, 1);
    QvPlayerInfo* player = s.settings.participants.findLocal(0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->vehicleSetup->choice.vehicleType, 4);
    EXPECT_EQ(player->vehicleSetup->choice.variant, 2);
    QvPlayerInfo* rival = s.settings.participants.findComputer(0);
    ASSERT_NE(rival, nullptr);
    EXPECT_EQ(rival->vehicleSetup->choice.vehicleType, 6);
    EXPECT_STREQ(rival->rider.look.riderName, "TOM");
    auto* nowhere = dynamic_cast<QvAssetChallenge*>(s.library.challenges().getAsset(1));
    EXPECT_FALSE(nowhere->start()) << "a track the list does not hold";
    QvTrackList::setCurrentActivity(nullptr);
}

TEST(TrackList, ParticipantsLeaveTheActivitiesOfAListThatGoes) {
    QvSettings settings;
    QvAssetLibrary library(&settings);
    QvPlayerInfo* player = settings.participants.add(QvPlayerInfo::Computer, 0);
    {
        engine::test::FileSystemFixture files;
        engine::PakWriter pak;
        pak.add("data\\UI\\Tracks.dat", bytesOf(TracksDat));
        pak.add("data\\Env\\Valley\\Valley.atyList", bytesOf(ValleyList));
        files.addPak(pak);
        QvTrackList list(true, &library);
        ASSERT_TRUE(list.loadTracks());
        EXPECT_EQ(player->joinActivity(list.getActivity(0, 0)), 0);
        EXPECT_EQ(settings.raceSetup.numComputerRiders, 1);
    }
    EXPECT_EQ(player->activityInfo, nullptr);
    EXPECT_EQ(settings.raceSetup.numComputerRiders, 0);
    settings.participants.remove(player->index);
}

} // namespace
} // namespace game
