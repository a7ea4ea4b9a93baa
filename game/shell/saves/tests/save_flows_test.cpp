#include "game/shell/tests/save_fixture.h"

#include "engine/race/vcr.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace game::test {
namespace {

namespace fs = std::filesystem;

class FakePages : public QvSavePages {
public:
    void showProfiles(const char* page, const QvProfileHeaderList& list, const char* heading) override {
        shown.push_back(std::string(page) + ":" + heading + ":" + std::to_string(list.size()));
    }
    void showGhosts(const char* page, const QvGhostHeaderList& list, const char* heading) override {
        shown.push_back(std::string(page) + ":" + heading + ":" + std::to_string(list.size()));
    }
    void popTopPage() override { ++pops; }
    std::vector<std::string> shown;
    int pops = 0;
};

class SaveFlowTest : public SaveTest {
protected:
    bool saveProfile() {
        QvSaveProfileElement write(&saves, &profile);
        write.setSuccess(&ok);
        write.setFailure(&failed);
        return runToEnd(&write, &ok, &failed) == &ok;
    }
    bool saveGhost(const std::string& name) {
        QvSaveGhostElement write(&saves, &ghost, name);
        write.setSuccess(&ok);
        write.setFailure(&failed);
        return runToEnd(&write, &ok, &failed) == &ok;
    }
    QvProfileHeaderList listProfiles() {
        QvProfileHeaderList list;
        TRCReadProfileHeadersElement read(&saves, &list, &profile);
        read.found = &ok;
        read.none = &failed;
        runToEnd(&read, &ok, &failed);
        return list;
    }
    QvGhostHeaderList listGhosts() {
        QvGhostHeaderList list;
        TRCReadGhostHeadersElement read(&saves, &list, &ghost);
        read.found = &ok;
        read.none = &failed;
        runToEnd(&read, &ok, &failed);
        return list;
    }
    // Loads the listed entry: the successor taken.
    engine::FlowElement* loadProfile(QvProfileHeaderList& list, std::int32_t index) {
        TRCLoadProfileElement load(&saves, &list, &index, &profile);
        load.setSuccess(&ok);
        load.setFailure(&failed);
        load.damagedNext = &damaged;
        return load.run();
    }

    FakeProfile profile;
    FakeGhost ghost;
    Stop ok, failed, damaged;
};

TEST_F(SaveFlowTest, AProfileIsSavedListedAndLoaded) {
    profile.generation = 4;
    ASSERT_TRUE(saveProfile());
    EXPECT_TRUE(fs::is_directory(root() + "PROFILE ALEX")) << "the set's name is in upper case";
    EXPECT_EQ(fs::file_size(root() + "PROFILE ALEX/Header.dat"), 108u);
    EXPECT_EQ(fs::file_size(root() + "PROFILE ALEX/Save.dat"), 64000u);
    QvProfileHeaderList list = listProfiles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->damaged, 0);
    EXPECT_EQ(list[0]->name, "alex");
    EXPECT_EQ(list[0]->folderName, "PROFILE ALEX");
    EXPECT_EQ(loadProfile(list, 0), &ok);
    EXPECT_EQ(profile.loaded, 4u);
    EXPECT_EQ(loadProfile(list, 1), &failed) << "an index past the list";
    EXPECT_EQ(loadProfile(list, -1), &failed);
}

TEST_F(SaveFlowTest, SetNamesAreUpperCaseAndBounded) {
    struct Case {
        const char* name;
        const char* profileSet;
        const char* ghostSet;
    };
    const Case cases[] = {{"alex", "PROFILE ALEX", "GHOST ALEX"},
                          {"ABCDEFGHIJKL", "PROFILE ABCDEFGH", "GHOST ABCDEFGH"},
                          {"", "PROFILE ", "GHOST "}};
    for (const Case& c : cases) {
        EXPECT_EQ(profileSetName(c.name), c.profileSet);
        EXPECT_EQ(ghostSetName(c.name), c.ghostSet);
    }
}

// Folders that are not a profile as the game writes it: listed as damaged under the
// folder's name, never loaded.
TEST_F(SaveFlowTest, DamagedProfilesAreListedByTheirFolderAndNeverLoaded) {
    struct Case {
        const char* folder;
        std::function<void(const std::string&)> spoil;
        const char* listedName;
    };
    const std::string save = "Save.dat", header = "Header.dat";
    const auto resize = [](const std::string& file, std::uintmax_t size) { fs::resize_file(file, size); };
    const Case cases[] = {
        {"PROFILE THIRD", [](const std::string& p) { std::ofstream(p + "Extra.dat") << "x"; }, "THIRD"},
        {"PROFILE SHORT", [&](const std::string& p) { resize(p + save, 63999); }, "SHORT"},
        {"PROFILE LONG", [&](const std::string& p) { resize(p + save, 64001); }, "LONG"},
        {"PROFILE HEAD", [&](const std::string& p) { resize(p + header, 107); }, "HEAD"},
        {"PROFILE NOSAVE", [&](const std::string& p) { fs::remove(p + save); }, "NOSAVE"},
        {"PROFILE SUB",
         [&](const std::string& p) {
             fs::remove(p + save);
             fs::create_directory(p + save);
         },
         "SUB"},
        {"PROFILE RENAMED", [&](const std::string& p) { fs::rename(p + header, p + "Heade.dat"); },
         "RENAMED"},
        // Names shorter than the prefix are shown whole, not read past their end.
        {"P", [](const std::string& p) { std::ofstream(p + "x") << "x"; }, "P"},
    };
    for (const Case& c : cases) {
        const std::string path = root() + c.folder + "/";
        fs::create_directories(path);
        std::vector<std::uint8_t> bytes(64000);
        FakeProfile::fill(bytes, 1);
        std::ofstream(path + save, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), 64000);
        std::ofstream(path + header, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), 108);
        c.spoil(path);
    }
    // A folder name of 127 characters is longer than any set's: none of ours, not listed.
    fs::create_directories(root() + "P" + std::string(126, 'Q'));
    QvProfileHeaderList list = listProfiles();
    ASSERT_EQ(list.size(), std::size(cases));
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->damaged, 1) << list[i]->folderName;
        EXPECT_LE(list[i]->name.size(), 127u);
        EXPECT_EQ(loadProfile(list, static_cast<std::int32_t>(i)), &damaged);
    }
    std::vector<std::string> names;
    for (const auto& header : list)
        names.push_back(header->name);
    for (const Case& c : cases)
        EXPECT_NE(std::find(names.begin(), names.end(), c.listedName), names.end()) << c.listedName;
    EXPECT_FALSE(profile.loaded);
}

TEST_F(SaveFlowTest, AProfileThatIsNotOursIsRefusedAndNothingIsApplied) {
    ASSERT_TRUE(saveProfile());
    // Right names and sizes, foreign bytes.
    std::vector<char> junk(64000, 'j');
    std::ofstream(root() + "PROFILE ALEX/Save.dat", std::ios::binary).write(junk.data(), 64000);
    QvProfileHeaderList list = listProfiles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(loadProfile(list, 0), &failed);
    EXPECT_FALSE(profile.loaded);
}

TEST_F(SaveFlowTest, AFailedProfileSaveKeepsTheOldOne) {
    profile.generation = 1;
    ASSERT_TRUE(saveProfile());
    profile.generation = 2;
    profile.saveable = false;
    EXPECT_FALSE(saveProfile());
    QvProfileHeaderList list = listProfiles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(loadProfile(list, 0), &ok);
    EXPECT_EQ(profile.loaded, 1u);
}

TEST_F(SaveFlowTest, AProfileWhoseNameSharesAnotherOnesFolderDoesNotOverwriteIt) {
    profile.name = "alexander1";
    profile.generation = 3;
    ASSERT_TRUE(saveProfile());
    ASSERT_TRUE(fs::is_directory(root() + "PROFILE ALEXANDE"));
    profile.generation = 4;
    EXPECT_TRUE(saveProfile()) << "the same profile saves again";
    profile.name = "Alexander2";
    profile.generation = 9;
    EXPECT_FALSE(saveProfile());
    QvProfileHeaderList list = listProfiles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "alexander1");
    EXPECT_EQ(loadProfile(list, 0), &ok);
    EXPECT_EQ(profile.loaded, 4u);
}

TEST_F(SaveFlowTest, GhostsListOnlyOnTheirTrackAndRacerAndLoadWhole) {
    // Longer than the old cut at 200000 bytes.
    ghost.recording.assign(GhostSaveSize, 0);
    for (std::size_t i = 0; i < ghost.recording.size(); ++i)
        ghost.recording[i] = static_cast<std::uint8_t>(i * 13 + 1);
    ASSERT_TRUE(saveGhost("speedy"));
    EXPECT_TRUE(fs::is_directory(root() + "GHOST SPEEDY"));
    QvGhostHeaderList list = listGhosts();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "speedy");
    EXPECT_EQ(list[0]->trackName, "Dustbowl");
    EXPECT_EQ(list[0]->activityType, ActivityHillClimb);
    std::int32_t index = 0;
    TRCLoadGhostElement load(&saves, &list, &index, &ghost);
    load.setSuccess(&ok);
    load.setFailure(&failed);
    load.damagedNext = &damaged;
    EXPECT_EQ(load.run(), &ok);
    EXPECT_EQ(ghost.imported, ghost.recording) << "every byte written is read back";
    EXPECT_EQ(ghost.importedValue, 77u);

    FakeGhost elsewhere = ghost;
    struct Case {
        std::function<void(FakeGhost&)> change;
        std::size_t listed;
    };
    const Case cases[] = {{[](FakeGhost& g) { g.track = "dustBOWL"; }, 1},
                          {[](FakeGhost& g) { g.track = "Quarry"; }, 0},
                          {[](FakeGhost& g) { g.key.vehicleType = 1; }, 0},
                          {[](FakeGhost& g) { g.key.bikeClass = 3; }, 0},
                          {[](FakeGhost& g) { g.key.choice = 0; }, 0}};
    for (const Case& c : cases) {
        ghost = elsewhere;
        c.change(ghost);
        EXPECT_EQ(listGhosts().size(), c.listed) << ghost.track;
    }
}

TEST_F(SaveFlowTest, LongTrackNamesSharingTheirFirst32CharactersAreToldApart) {
    const std::string base(32, 'T');
    ghost.track = base + "-north";
    ASSERT_TRUE(saveGhost("a"));
    for (const std::string& track : {base, base + "-south", base + "-nort", base + "-north!"}) {
        ghost.track = track;
        EXPECT_EQ(listGhosts().size(), 0u) << track;
    }
    ghost.track = base + "-NORTH";
    EXPECT_EQ(listGhosts().size(), 1u);
}

TEST_F(SaveFlowTest, DamagedGhostsShowOnEveryTrackAndAreNeverLoaded) {
    ASSERT_TRUE(saveGhost("good"));
    ASSERT_TRUE(saveGhost("cut"));
    fs::resize_file(root() + "GHOST CUT/Save.dat", 1000);
    ASSERT_TRUE(saveGhost("foreign"));
    std::vector<char> zeros(100, 0);
    std::ofstream(root() + "GHOST FOREIGN/Header.dat", std::ios::binary).write(zeros.data(), 100);
    fs::create_directories(root() + "G");
    ghost.track = "Somewhere else";
    QvGhostHeaderList list = listGhosts();
    ASSERT_EQ(list.size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[static_cast<std::size_t>(i)]->damaged, 1);
        EXPECT_EQ(list[static_cast<std::size_t>(i)]->name, "Damaged");
        EXPECT_EQ(list[static_cast<std::size_t>(i)]->vehicleType, 0xFF);
        TRCLoadGhostElement load(&saves, &list, &i, &ghost);
        load.damagedNext = &damaged;
        EXPECT_EQ(load.run(), &damaged);
    }
    EXPECT_TRUE(ghost.imported.empty());
}

// A ghost recorded by one recorder, saved, and raced by another that starts from nothing.
TEST_F(SaveFlowTest, AGhostRecordingIsSavedAndPlaysBackInAnotherRecorder) {
    engine::VCR racerRecorder, ghostRecorder;
    float value = 0.0f, played = -1.0f, unused = 0.0f;
    racerRecorder.setup(1, 200000, false);
    ghostRecorder.setup(1, 200000, false);
    ASSERT_EQ(racerRecorder.addFloatChannel(100.0f, &value, &unused, 0, 0, 0, 1), 0);
    ASSERT_EQ(ghostRecorder.addFloatChannel(100.0f, &unused, &played, 0, 0, 0, 1), 0);
    for (int frame = 0; frame < 50; ++frame) {
        value = static_cast<float>(frame) * 0.5f;
        ASSERT_EQ(racerRecorder.recordNow(0.1f, false), 1);
    }
    racerRecorder.finishRecording();
    QvVcrGhostAccess saving(&racerRecorder, nullptr, "Dustbowl", {0, 2, 1});
    saving.recordingValue = 31;
    {
        QvSaveGhostElement write(&saves, &saving, "lap");
        write.setSuccess(&ok);
        write.setFailure(&failed);
        ASSERT_EQ(runToEnd(&write, &ok, &failed), &ok);
    }
    // Another run of the program: a new engine on the same save root.
    XboxTRCEngine again;
    again.init(0);
    ASSERT_EQ(again.getDeviceState(), 1);
    QvVcrGhostAccess loading(nullptr, &ghostRecorder, "Dustbowl", {0, 2, 1});
    QvGhostHeaderList list;
    TRCReadGhostHeadersElement read(&again, &list, &loading);
    read.found = &ok;
    read.none = &failed;
    ASSERT_EQ(runToEnd(&read, &ok, &failed), &ok);
    ASSERT_EQ(list.size(), 1u);
    std::int32_t index = 0;
    TRCLoadGhostElement load(&again, &list, &index, &loading);
    load.setSuccess(&ok);
    load.setFailure(&failed);
    ASSERT_EQ(load.run(), &ok);
    EXPECT_EQ(loading.recordingValue, 31u);
    ghostRecorder.startPlayback(nullptr, false);
    ghostRecorder.tick(0.0f);
    EXPECT_LE(played, 0.5f);
    for (int i = 0; i < 30 && !ghostRecorder.endReached(); ++i)
        ghostRecorder.tick(0.1f);
    EXPECT_NEAR(played, 15.0f, 0.6f) << "the ghost plays the saved run";
    // A recorder with a smaller ring cannot hold the run: refused, never cut.
    engine::VCR small;
    small.setup(1, 100, false);
    ASSERT_EQ(small.addFloatChannel(100.0f, &unused, &played, 0, 0, 0, 1), 0);
    QvVcrGhostAccess tooSmall(nullptr, &small, "Dustbowl", {0, 2, 1});
    TRCLoadGhostElement refused(&again, &list, &index, &tooSmall);
    refused.setSuccess(&ok);
    refused.setFailure(&failed);
    EXPECT_EQ(refused.run(), &failed);
}

TEST(GhostHeader, ReadsWhatItWritesAndRefusesTheRest) {
    QvGhostHeader header;
    header.name = "abcdefg";
    header.trackName = std::string(32, 'k');
    header.trackNameLength = 40;
    header.trackNameHash = 99;
    header.choice = 1;
    header.recordingValue = 0xDEADBEEF;
    header.vehicleType = 8;
    header.bikeClass = 3;
    std::array<std::uint8_t, GhostHeaderSize> bytes = writeGhostHeader(header);
    std::optional<QvGhostHeader> read = readGhostHeader(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "abcdefg");
    EXPECT_EQ(read->trackName, header.trackName);
    EXPECT_EQ(read->recordingValue, 0xDEADBEEFu);
    EXPECT_EQ(read->vehicleType, 8);
    EXPECT_EQ(read->bikeClass, 3);
    EXPECT_EQ(read->choice, 1);
    EXPECT_EQ(read->activityType, -1) << "none said";
    // Every activity type comes back; none, or one out of range, reads as none.
    for (const int type : {0, 5, 16, 17, 18, -1, -7, 1000}) {
        header.activityType = type;
        read = readGhostHeader(writeGhostHeader(header));
        ASSERT_TRUE(read) << type;
        EXPECT_EQ(read->activityType, type >= 0 && type <= 17 ? type : -1) << type;
    }
    struct Case {
        std::size_t at;
        std::uint8_t value;
        const char* why;
    };
    const Case cases[] = {{46, 0, "not a ghost header"},     {44, 10, "no such vehicle type"},
                          {7, 0, "no track name"},           {3, 1, "control characters"},
                          {50, 10, "length does not fit"},   {20, 0, "length does not fit"},
                          {58, 19, "no such activity type"}, {58, 255, "no such activity type"}};
    for (const Case& c : cases) {
        std::array<std::uint8_t, GhostHeaderSize> spoilt = bytes;
        spoilt[c.at] = c.value;
        std::string why;
        EXPECT_FALSE(readGhostHeader(spoilt, &why)) << c.at;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::string why;
    EXPECT_FALSE(readGhostHeader(std::span<const std::uint8_t>(bytes.data(), 99), &why));
}

TEST_F(SaveFlowTest, ListsAreShownPickedAndDeleted) {
    profile.name = "ann";
    ASSERT_TRUE(saveProfile());
    profile.name = "bob";
    ASSERT_TRUE(saveProfile());
    QvProfileHeaderList list = listProfiles();
    ASSERT_EQ(list.size(), 2u);
    FakePages pages;
    std::int32_t chosen = 5;
    TRCDisplayProfileElement show(&pages, &list, &chosen, ChartDeleteProfile);
    show.chosen = &ok;
    show.cancel = &failed;
    EXPECT_EQ(show.run(), nullptr);
    EXPECT_EQ(pages.shown, std::vector<std::string>{"Load Profile:DELETE PROFILE:2"});
    EXPECT_EQ(show.handleEvent(2), nullptr) << "an index past the list is ignored";
    EXPECT_EQ(show.handleEvent(-1), &failed);
    EXPECT_EQ(chosen, -1) << "back on the profile list stores -1";
    EXPECT_EQ(show.handleEvent(0), &ok);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(pages.pops, 1);

    TRCDeleteProfileElement remove(&saves, &list, &chosen);
    remove.setSuccess(&ok);
    remove.setFailure(&failed);
    EXPECT_EQ(remove.run(), &ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "bob");
    EXPECT_FALSE(fs::exists(root() + "PROFILE ANN"));

    ASSERT_TRUE(saveGhost("g1"));
    QvGhostHeaderList ghosts = listGhosts();
    std::int32_t ghostChosen = 0;
    TRCDisplayGhostElement showGhost(&pages, &ghosts, &ghostChosen, ChartLoadGhost);
    showGhost.cancel = &failed;
    showGhost.run();
    EXPECT_EQ(pages.shown.back(), "Pause Load Ghost:LOAD GHOST:1");
    EXPECT_EQ(showGhost.handleEvent(-1), &failed);
    EXPECT_EQ(ghostChosen, 0) << "back on the ghost list keeps the index";
    TRCDeleteGhostElement removeGhost(&saves, &ghosts, &ghostChosen);
    removeGhost.setSuccess(&ok);
    removeGhost.setFailure(&failed);
    EXPECT_EQ(removeGhost.run(), &ok);
    EXPECT_TRUE(ghosts.empty());
    EXPECT_FALSE(fs::exists(root() + "GHOST G1"));
}

TEST_F(SaveFlowTest, CountsAndSpaceChecksBranch) {
    for (const char* name : {"a", "b"}) {
        profile.name = name;
        ASSERT_TRUE(saveProfile());
    }
    QvIsAtMaxNumSavesElement two(&saves, 'P', 2), three(&saves, 'P', 3), ghosts(&saves, 'G', 1);
    for (QvIsAtMaxNumSavesElement* e : {&two, &three, &ghosts}) {
        e->setSuccess(&ok);
        e->setFailure(&failed);
    }
    EXPECT_EQ(two.run(), &failed);
    EXPECT_EQ(three.run(), &ok);
    EXPECT_EQ(ghosts.run(), &ok);
    QvAreAnyProfilesPresent any(&saves);
    any.firstOption = &ok;
    any.secondOption = &failed;
    EXPECT_EQ(any.run(), &ok);

    const std::uint32_t available = saves.availableKB();
    ASSERT_GT(available, 1u);
    struct Case {
        std::uint32_t required;
        engine::FlowElement* to;
    };
    const Case cases[] = {{available - 1, &ok}, {available, &failed}, {0xFFFFFFFFu, &failed}};
    for (const Case& c : cases) {
        QvIsSpaceAvailableForSave space(&saves, c.required);
        space.setSuccess(&ok);
        space.setFailure(&failed);
        EXPECT_EQ(space.run(), c.to) << c.required;
    }
}

// A child saves again and again and is killed at random moments; each time the save left
// is a whole one: the last finished or the one before, never torn, never gone.
TEST_F(SaveFlowTest, AProcessKilledWhileSavingNeverLeavesATornOrLostSave) {
    profile.generation = 1;
    ASSERT_TRUE(saveProfile());
    ghost.recording.assign(GhostSaveSize, 9);
    ASSERT_TRUE(saveGhost("kill"));
    std::mt19937 random(1234);
    std::uint32_t lastSeen = 1;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            XboxTRCEngine own;
            own.init(0);
            FakeProfile mine;
            FakeGhost myGhost;
            myGhost.recording.assign(GhostSaveSize, static_cast<std::uint8_t>(round));
            for (std::uint32_t generation = lastSeen + 1;; ++generation) {
                mine.generation = generation;
                QvSaveProfileElement write(&own, &mine);
                write.run();
                while (!write.done.load())
                    sched_yield();
                QvSaveGhostElement writeGhost(&own, &myGhost, "kill");
                writeGhost.run();
                while (!writeGhost.done.load())
                    sched_yield();
            }
        }
        usleep(std::uniform_int_distribution<int>(2000, 40000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        QvProfileHeaderList list = listProfiles();
        ASSERT_EQ(list.size(), 1u) << round;
        ASSERT_EQ(list[0]->damaged, 0) << round;
        profile.loaded.reset();
        ASSERT_EQ(loadProfile(list, 0), &ok) << round;
        ASSERT_GE(*profile.loaded, lastSeen);
        lastSeen = *profile.loaded;
        QvGhostHeaderList ghosts = listGhosts();
        ASSERT_EQ(ghosts.size(), 1u);
        ASSERT_EQ(ghosts[0]->damaged, 0) << round;
        // The ghost's recording is one save's whole: every byte of the same round.
        std::int32_t first = 0;
        TRCLoadGhostElement load(&saves, &ghosts, &first, &ghost);
        load.setSuccess(&ok);
        load.setFailure(&failed);
        ghost.imported.clear();
        ASSERT_EQ(load.run(), &ok) << round;
        ASSERT_EQ(ghost.imported.size(), GhostSaveSize);
        const std::uint8_t value = ghost.imported[0];
        EXPECT_TRUE(value == 9 || value <= round) << round;
        EXPECT_EQ(std::count(ghost.imported.begin(), ghost.imported.end(), value),
                  static_cast<std::ptrdiff_t>(GhostSaveSize))
            << "a torn recording in round " << round;
    }
}

} // namespace
} // namespace game::test
