// The game's start-up records from the built-in data: every one loads; the profile is the
// first sound one of the save sets, a damaged set passed over, and the defaults stay when
// there is none.
#include "game/shell/profile/qv_game_records.h"

#include "engine/core/data/pak_file_system.h"
#include "engine/core/tests/data_test_support.h"
#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace game {
namespace {

class GameRecords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(setenv("XDG_DATA_HOME", (saveFolder.path() + "/data").c_str(), 1), 0);
        for (const char* archive : {"Common.pak", "Sound.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0) << archive;
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    // A profile set of the given name holding save (its Save.dat) and a header.
    void writeProfileSet(const std::string& name, std::vector<std::uint8_t> save) {
        XboxTRCEngine saves;
        saves.init(0);
        ASSERT_EQ(saves.getDeviceState(), 1);
        std::vector<std::uint8_t> header(108, 0);
        TRCSaveSet set;
        set.setName(name);
        TRCSaveFile* h = set.addFile(0);
        h->setName("Header.dat");
        h->data = header.data();
        h->dataSize = static_cast<std::uint32_t>(header.size());
        TRCSaveFile* s = set.addFile(1);
        s->setName("Save.dat");
        s->data = save.data();
        s->dataSize = static_cast<std::uint32_t>(save.size());
        ASSERT_EQ(saves.writeSet(set), 1) << name;
    }

    engine::test::FileSystemFixture files;
    engine::test::ScratchFolder saveFolder;
};

TEST_F(GameRecords, TheBuiltInDataGivesEveryRecordAndTheDefaultProfileWithoutASave) {
    QvGameRecords records;
    std::vector<std::string> warnings;
    records.create(warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_NE(records.trackList(), nullptr);
    EXPECT_NE(records.trackList()->findTrackByName("Valley"), nullptr);
    EXPECT_NE(records.trackList()->findTrackByName("Arena"), nullptr);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_NE(records.stuntTable(kind), nullptr);
    EXPECT_EQ(records.loadProfile(warnings), "");
    EXPECT_TRUE(warnings.empty());
    EXPECT_STREQ(records.profile()->riderName, "PLAYER");
}

TEST_F(GameRecords, TheFirstSoundProfileOfTheSaveSetsIsLoaded) {
    std::vector<std::uint8_t> save(64000, 0);
    {
        QvGameRecords made;
        std::vector<std::string> warnings;
        made.create(warnings);
        made.profile()->setRiderName("ROWAN");
        made.profile()->vibration = 0;
        made.settings()->currentMix = initFromMix(*made.settings(), 2);
        made.seasons().nationalCar.startSeason();
        made.seasons().nationalCar.week = 3;
        ASSERT_GT(made.profile()->save(save.data(), save.size()), 0u);
    }
    writeProfileSet("PROFILE ROWAN", save);
    // Sorted before it: a set whose save was cut short.
    writeProfileSet("PROFILE AAA", std::vector<std::uint8_t>(100, 0));

    QvGameRecords records;
    std::vector<std::string> warnings;
    // The game's sound hears the mix of the profile loaded.
    std::vector<int> applied;
    records.create(warnings, nullptr, [&](const QvAudioMix& mix) { applied.push_back(mix.index); });
    EXPECT_EQ(records.loadProfile(warnings), "PROFILE ROWAN");
    EXPECT_STREQ(records.profile()->riderName, "ROWAN");
    EXPECT_EQ(records.profile()->vibration, 0);
    EXPECT_EQ(applied, std::vector<int>{2});
    EXPECT_EQ(records.seasons().nationalCar.week, 3) << "the cars' season with the profile";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("PROFILE AAA"), std::string::npos) << warnings[0];
}

TEST_F(GameRecords, TheProfileIsSavedOnTheWorkerWithItsLapRecordsAndLastChoice) {
    {
        QvGameRecords made;
        std::vector<std::string> warnings;
        made.create(warnings);
        made.profile()->setRiderName("KIT");
        ASSERT_TRUE(made.raceRecords().offerLap("Valley", "LapRace", "baja", 88.5f));
        ASSERT_TRUE(made.raceRecords().setLastChoice({"Arena", "FreeRide", "helicopter", 0}));
        made.requestProfileSave();
        // Asked again while the first write runs: written once more after it, not twice.
        made.requestProfileSave();
        made.requestProfileSave();
        EXPECT_TRUE(made.saving());
        for (int i = 0; i < 5000 && made.saving(); ++i) {
            made.tickSaves();
            usleep(200);
        }
        EXPECT_FALSE(made.saving());
        EXPECT_EQ(made.savesWritten(), 2);
        EXPECT_EQ(made.savesFailed(), 0);
    }
    QvGameRecords records;
    std::vector<std::string> warnings;
    records.create(warnings);
    EXPECT_EQ(records.loadProfile(warnings).rfind("PROFILE ", 0), 0u);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_STREQ(records.profile()->riderName, "KIT");
    EXPECT_EQ(records.raceRecords().bestLap("Valley", "LapRace", "baja"), 88.5f);
    ASSERT_TRUE(records.raceRecords().lastChoice());
    EXPECT_EQ(records.raceRecords().lastChoice()->vehicle, "helicopter");
}

TEST_F(GameRecords, ADamagedRecordsBlockLeavesTheProfileLoadedWithoutThem) {
    std::vector<std::uint8_t> save(64000, 0);
    {
        QvGameRecords made;
        std::vector<std::string> warnings;
        made.create(warnings);
        made.profile()->setRiderName("ROWAN");
        const std::size_t used = made.profile()->save(save.data(), save.size());
        ASSERT_GT(used, 0u);
        ASSERT_TRUE(made.raceRecords().offerLap("Valley", "LapRace", "baja", 88.5f));
        ASSERT_GT(made.raceRecords().write(std::span(save).subspan(used)), 0u);
        save[used + 14] ^= 0x20;
    }
    writeProfileSet("PROFILE ROWAN", save);
    QvGameRecords records;
    std::vector<std::string> warnings;
    records.create(warnings);
    EXPECT_EQ(records.loadProfile(warnings), "PROFILE ROWAN");
    EXPECT_STREQ(records.profile()->riderName, "ROWAN");
    EXPECT_TRUE(records.raceRecords().records().empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("lap records"), std::string::npos) << warnings[0];
}

TEST_F(GameRecords, WithoutTheDataEveryRecordKeepsItsDefaults) {
    engine::test::FileSystemFixture empty;
    QvGameRecords records;
    std::vector<std::string> warnings;
    records.create(warnings);
    EXPECT_GE(warnings.size(), 2u);
    EXPECT_EQ(records.trackList()->trackCount(), 0);
    EXPECT_STREQ(records.profile()->riderName, "PLAYER");
    EXPECT_EQ(records.loadProfile(warnings), "");
}

} // namespace
} // namespace game
