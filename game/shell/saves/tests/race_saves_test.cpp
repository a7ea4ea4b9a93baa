// A race's records kept between runs, on the built-in valley with stand-in cars: a ghost
// race's best lap goes into the profile's lap records and its ghost set; the next run's
// records load the profile with its record, and its ghost race races the saved ghost from the
// first lap, every step as recorded. A saved ghost of a recording not of the race's steps, or
// without a lap, is refused.
#include "engine/core/data/pak_file_system.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/race/recording_stream.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/saves/qv_ghost_saves.h"
#include "game/shell/saves/qv_race_saves.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/world/qv_world.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr float Step = 1.0f / 30.0f;

class RaceSaves : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(setenv("XDG_DATA_HOME", (saveFolder.path() + "/data").c_str(), 1), 0);
        engine::buildMathTables();
        engine::randomInt(0, 0);
        for (const char* archive : {"Common.pak", "Sound.pak", "Valley.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
        previousMaker = QvWorld::vehicleMaker;
        QvWorld::vehicleMaker = &test::KinematicCar::make;
    }
    void TearDown() override {
        dropWorld();
        QvWorld::vehicleMaker = previousMaker;
        unsetenv("XDG_DATA_HOME");
    }
    void dropWorld() {
        if (!world) return;
        world->detach();
        world->release();
        world = nullptr;
    }
    // A fresh start of the game's records, the profile from the saves.
    std::unique_ptr<QvGameRecords> start() {
        auto records = std::make_unique<QvGameRecords>();
        std::vector<std::string> warnings;
        records->create(warnings);
        profileLoaded = records->loadProfile(warnings);
        return records;
    }
    // One ghost race of `laps` laps to its results, its records kept as the game keeps them.
    void race(QvGameRecords& records, int laps) {
        platform::seedRandom(7);
        RaceSetup setup;
        setup.track = "Valley";
        setup.activity = "GhostRace";
        setup.laps = laps;
        setup.computerDrivesPlayer = true;
        setup.races = 1;
        world = new QvWorld();
        std::string why;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, why)) << why;
        ghost = dynamic_cast<QvActivityGhostRace*>(world->activity());
        ASSERT_NE(ghost, nullptr);
        loaded = loadRaceGhost(records, *world);
        results.clear();
        world->onResults = [&](const std::string& text) {
            results = text + keepRaceRecords(records, *world);
        };
        for (int i = 0; i < 30 * 60 * 10 && results.empty(); ++i) {
            root.tick(Step);
            records.tickSaves();
        }
        ASSERT_FALSE(results.empty()) << "the session ends";
        records.finishSaves();
    }

    // A ghost race loaded, not run.
    QvActivityGhostRace* load(int laps) {
        platform::seedRandom(7);
        RaceSetup setup;
        setup.track = "Valley";
        setup.activity = "GhostRace";
        setup.laps = laps;
        setup.computerDrivesPlayer = true;
        world = new QvWorld();
        std::string why;
        EXPECT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, why)) << why;
        return dynamic_cast<QvActivityGhostRace*>(world->activity());
    }

    engine::test::FileSystemFixture files;
    engine::test::ScratchFolder saveFolder;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    QvWorld* world = nullptr;
    QvActivityGhostRace* ghost = nullptr;
    QvWorld::VehicleMaker previousMaker = nullptr;
    std::string results, loaded, profileLoaded;
};

TEST_F(RaceSaves, TheNextRunRacesTheSavedGhostFromItsFirstLapAndKeepsTheRecord) {
    float record = 0.0f, ghostLap = 0.0f;
    {
        std::unique_ptr<QvGameRecords> first = start();
        EXPECT_EQ(profileLoaded, "");
        ASSERT_NO_FATAL_FAILURE(race(*first, 2));
        EXPECT_EQ(loaded, "") << "no ghost was saved before";
        EXPECT_NE(results.find("(new)"), std::string::npos) << results;
        EXPECT_NE(results.find("handed to the save"), std::string::npos) << results;
        EXPECT_EQ(first->savesWritten(), 2) << "the profile and the ghost";
        EXPECT_EQ(first->savesFailed(), 0);
        record = first->raceRecords().bestLap("Valley", "GhostRace", "buggy");
        ghostLap = ghost->ghostLapTime;
        // The header of the buggy's ghost as its vehicle choice gives it.
        const QvGhostMatchKey buggy = ghostMatchKeyOf(VehicleBuggy);
        std::vector<char> header(GhostHeaderSize);
        std::ifstream(saveFolder.path() + "/data/" + pc::XboxMemoryCard::RootSubPath +
                          ghostSetNames("Valley", buggy)[0] + "/Header.dat",
                      std::ios::binary)
            .read(header.data(), GhostHeaderSize);
        EXPECT_EQ(header[39], 1) << "the choice byte";
        EXPECT_EQ(header[44], VehicleBuggy);
        EXPECT_EQ(header[45], 2) << "the bike class";
        ASSERT_GT(record, 0.0f);
        EXPECT_EQ(record, ghostLap) << "the ghost is the best lap";
        dropWorld();
    }
    std::unique_ptr<QvGameRecords> second = start();
    EXPECT_EQ(profileLoaded.rfind("PROFILE ", 0), 0u) << profileLoaded;
    EXPECT_EQ(second->raceRecords().bestLap("Valley", "GhostRace", "buggy"), record);
    ASSERT_NO_FATAL_FAILURE(race(*second, 1));
    EXPECT_NE(loaded.find("the saved ghost of"), std::string::npos);
    ASSERT_FALSE(ghost->laps().empty());
    const QvActivityGhostRace::Lap& lap = ghost->laps().front();
    EXPECT_TRUE(lap.raced) << results;
    EXPECT_TRUE(lap.savedGhost);
    EXPECT_TRUE(lap.matched) << results;
    EXPECT_FLOAT_EQ(lap.ghostTime, ghostLap);
    EXPECT_GT(lap.playedSteps, 100);
    EXPECT_EQ(lap.playedSteps, lap.ghostSteps) << "the whole lap replayed";
    EXPECT_NE(results.find("against the saved ghost of"), std::string::npos) << results;
    EXPECT_EQ(ghost->packetsRefused, 0);
    // Not beaten: nothing new to save of the ghost.
    if (!(lap.time < ghostLap)) {
        EXPECT_EQ(results.find("handed to the save"), std::string::npos) << results;
    }
}

TEST_F(RaceSaves, AGhostRaceRefusesASavedGhostNotOfItsStepsOrWithoutALap) {
    // A recording of a channel set the ghost recorder does not have.
    engine::RecordingWriter w;
    w.keyFrame(0.0f);
    w.floatValue(1.0f);
    std::vector<std::uint8_t> recording = w.exported(engine::recording::TagPlayRing, 64);
    platform::seedRandom(7);
    RaceSetup setup;
    setup.track = "Valley";
    setup.activity = "GhostRace";
    setup.laps = 1;
    setup.computerDrivesPlayer = true;
    world = new QvWorld();
    std::string why;
    ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, why)) << why;
    auto* fresh = dynamic_cast<QvActivityGhostRace*>(world->activity());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->loadSavedGhost(recording, 60.0f));
    std::vector<std::uint8_t> good;
    std::vector<engine::RecordChannelShape> shapes;
    std::uint32_t ring = 0;
    EXPECT_FALSE(fresh->exportGhost(good, shapes, ring)) << "no ghost yet";
    // A recording of the right shape with a step of another length.
    engine::RecordingWriter odd;
    odd.keyFrame(0.0f);
    odd.blob(std::vector<std::uint8_t>(20, 1));
    EXPECT_FALSE(fresh->loadSavedGhost(odd.exported(engine::recording::TagPlayRing, 200), 60.0f));
    // The record ring's tag is not a ghost's lap.
    engine::RecordingWriter step;
    step.keyFrame(0.0f);
    step.blob(std::vector<std::uint8_t>(QvActivityGhostRace::StepBytes, 1));
    EXPECT_FALSE(fresh->loadSavedGhost(step.exported(engine::recording::TagRecordRing, 200), 60.0f));
    for (const float lap : {0.0f, -1.0f, std::nanf("")})
        EXPECT_FALSE(fresh->loadSavedGhost(step.exported(engine::recording::TagPlayRing, 200), lap));
    EXPECT_EQ(fresh->ghostAvailable, 0);
    EXPECT_TRUE(fresh->loadSavedGhost(step.exported(engine::recording::TagPlayRing, 200), 60.0f));
    EXPECT_EQ(fresh->ghostAvailable, 1);
    EXPECT_TRUE(fresh->ghostFromSave);
}

TEST_F(RaceSaves, TheRacesGhostGoesOutAsASaveAndComesBackIntoAnotherRace) {
    std::vector<std::uint8_t> bytes(GhostSaveSize + 16, 0);
    std::uint32_t value = 0;
    {
        // No lap yet: nothing to save.
        ASSERT_NE(load(1), nullptr);
        QvRaceGhostAccess fresh(*world);
        EXPECT_EQ(fresh.exportRecording(bytes, value), 0u);
        dropWorld();
    }
    std::unique_ptr<QvGameRecords> records = start();
    ASSERT_NO_FATAL_FAILURE(race(*records, 1));
    ASSERT_GT(ghost->ghostLapTime, 0.0f);
    const float lap = ghost->ghostLapTime;
    QvRaceGhostAccess access(*world);
    EXPECT_EQ(access.trackName(), "Valley");
    EXPECT_EQ(access.racer().vehicleType, ghostMatchKeyOf(VehicleBuggy).vehicleType);
    // The header names the event: the race's own activity type, one that races ghosts.
    EXPECT_GE(access.activityType(), 0);
    EXPECT_TRUE(activityTypeAllowsGhost(access.activityType())) << access.activityType();
    // A buffer too small for a save takes none.
    EXPECT_EQ(access.exportRecording(std::span(bytes).first(GhostSaveSize - 1), value), 0u);
    ASSERT_EQ(access.exportRecording(bytes, value), GhostSaveSize);
    EXPECT_EQ(std::bit_cast<float>(value), lap) << "the save's value is the lap's time";
    const std::vector<std::uint8_t> saved(bytes.begin(), bytes.begin() + GhostSaveSize);
    dropWorld();

    // The next race takes it whole, as its ghost from the save, and gives the same save back.
    QvActivityGhostRace* next = load(1);
    ASSERT_NE(next, nullptr);
    QvRaceGhostAccess again(*world);
    // A damaged save is refused and leaves the race without a ghost.
    std::vector<std::uint8_t> cut(saved.begin(), saved.begin() + GhostSaveSize / 2);
    EXPECT_FALSE(again.importRecording(cut, value));
    EXPECT_FALSE(again.importRecording({}, value));
    EXPECT_EQ(next->ghostAvailable, 0);
    ASSERT_TRUE(again.importRecording(saved, value));
    EXPECT_EQ(next->ghostAvailable, 1);
    EXPECT_TRUE(next->ghostFromSave);
    EXPECT_FLOAT_EQ(next->ghostLapTime, lap);
    std::vector<std::uint8_t> back(GhostSaveSize, 0);
    std::uint32_t backValue = 0;
    ASSERT_EQ(again.exportRecording(back, backValue), GhostSaveSize);
    EXPECT_EQ(backValue, value);
    EXPECT_EQ(back, saved);
}

} // namespace
} // namespace game
