// The race files of the content: the track paths along the carved tracks (where the grid and
// the line lie, the drivers' speeds), and what the build refuses of a track's activities and
// of the common race files, each with the file and the fault.
#include "engine/core/data/param_file.h"
#include "engine/race/track_definition_text.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_follow_leader.h"
#include "game/shell/activities/qv_activity_high_score.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/race_content.h"
#include "tools/content_build/track_builder.h"
#include "tools/content_build/track_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace content {
namespace {

namespace fs = std::filesystem;

TrackSource readTrack(const std::string& name) {
    std::string text, error;
    TrackSource track;
    EXPECT_TRUE(readSourceFile(fs::path(KESTRUN_CONTENT) / "tracks" / name / "track.txt", text, &error))
        << error;
    EXPECT_TRUE(parseTrackSource(text, track, &error)) << error;
    return track;
}

std::map<std::string, ModelSource> commonModels() {
    std::map<std::string, ModelSource> models;
    std::string error;
    EXPECT_TRUE(readModels(fs::path(KESTRUN_CONTENT) / "common", models, &error)) << error;
    return models;
}

engine::TrackDefinitionSource parsed(const std::string& text) {
    engine::TrackDefinitionSource source;
    std::string error;
    EXPECT_TRUE(engine::parseTrackDefinitionText(text, source, &error)) << error;
    return source;
}

TEST(CarvedTrackPaths, TheLineLiesAtTheStartAndTheLapIsTheCarvedLap) {
    for (const char* name : {"Valley", "Arena"}) {
        SCOPED_TRACE(name);
        const TrackSource track = readTrack(name);
        const TrackPath path = buildTrackPath(track);
        const std::vector<std::uint8_t> bytes =
            engine::writeTrackDefinition(parsed(carvedTrackPathText(track, commonModels(), 20, false)));
        engine::TrackType loaded;
        std::string error;
        ASSERT_EQ(loaded.loadFromMemory(bytes, engine::TrackType::RouteModeShortest, &error), 1) << error;
        EXPECT_NEAR(loaded.length, path.length, 0.01f * path.length);
        EXPECT_TRUE(loaded.flags & engine::TrackType::FlagRollingStart) << "the grid stands behind the line";
        ASSERT_NE(loaded.finishGate, nullptr);
        const auto start = path.pointAt(track.startAt);
        EXPECT_NEAR(loaded.finishGate->position.x, start[0], 0.5f);
        EXPECT_NEAR(loaded.finishGate->position.z, start[1], 0.5f);
        EXPECT_NEAR(loaded.startGate->position.x, start[0], 0.5f);
        // The gate faces the racers as they arrive: against the way of the path.
        const auto along = path.tangentAt(track.startAt);
        EXPECT_LT(loaded.finishGate->normal.x * along[0] + loaded.finishGate->normal.z * along[1], -0.9f);
        EXPECT_NEAR(loaded.finishGate->width, track.pathWidth + 2 * track.shoulder, 0.01f);
    }
}

TEST(CarvedTrackPaths, TheDriversSlowForCurvesAndTheModelsOnThePathAndBrakeInTime) {
    const TrackSource track = readTrack("Valley");
    const engine::TrackDefinitionSource source = parsed(carvedTrackPathText(track, commonModels(), 24, true));
    ASSERT_EQ(source.segments.size(), 1u);
    const std::vector<engine::TrackDefinitionNode>& nodes = source.segments[0].nodes;
    ASSERT_GT(nodes.size(), 100u);
    float slowest = 1e9f, fastest = 0;
    int guarded = 0;
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        const float v = nodes[i].speed, next = nodes[i + 1].speed;
        ASSERT_GT(v, 0.0f);
        slowest = std::min(slowest, v);
        fastest = std::max(fastest, v);
        // Never faster than braking at 14 ft/s/s over the node's 24 ft allows.
        const float dx = nodes[i + 1].centre.x - nodes[i].centre.x,
                    dz = nodes[i + 1].centre.z - nodes[i].centre.z;
        EXPECT_LE(v * v, next * next + 2 * 14.0f * std::sqrt(dx * dx + dz * dz) + 2.0f * v) << i;
        if (nodes[i].flags & 0x1) {
            ++guarded;
            EXPECT_LE(v, 50.5f) << "a node of a ramp's stretch holds no reset and is slow";
        }
    }
    EXPECT_LE(fastest, 100.5f);
    EXPECT_LT(slowest, 0.6f * fastest) << "the curves are slower than the straights";
    EXPECT_GT(guarded, 3) << "the three ramps of the valley";
    // The race's own path has no speeds, but the same stretches without resets.
    const engine::TrackDefinitionSource race = parsed(carvedTrackPathText(track, commonModels(), 24, false));
    ASSERT_EQ(race.segments[0].nodes.size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(race.segments[0].nodes[i].speed, -1.0f);
        // The drivers' own: the line kept over the models across the bed.
        EXPECT_EQ(race.segments[0].nodes[i].flags, nodes[i].flags & ~0x10u);
        // The aircraft fly it high over the ground.
        EXPECT_GE(static_cast<float>(nodes[i].valueF), nodes[i].centre.y + 50.0f) << i;
    }
}

// Only what stands in the drivers' way on the bed makes a slow stretch without resets: an
// arch's beam they pass under, its posts beside the bed and a prop of the activity that
// leaves the bed at the start (the drop gate) do not.
TEST(CarvedTrackPaths, OnlyWhatStandsOnTheBedSlowsTheDrivers) {
    const auto box = [](float x, float y, float width, float height) {
        ModelPart p;
        p.size = engine::Vec3{width, height, 2, 0};
        p.centre = engine::Vec3{x, y, 0, 1};
        return p;
    };
    struct Case {
        const char* what;
        std::vector<ModelPart> parts;
        const char* type;
        float offset;
        bool slows;
    };
    const Case cases[] = {
        {"a low box across the bed", {box(0, 1.5f, 20, 3)}, "", 0, true},
        {"a post in the bed", {box(6, 6.5f, 1, 13)}, "", 0, true},
        {"a low box off the line, still on the bed", {box(0, 1.5f, 6, 3)}, "", 10, true},
        {"a beam over the bed", {box(0, 13.5f, 57, 1)}, "", 0, false},
        {"posts beside the bed", {box(-28, 6.5f, 1, 13), box(28, 6.5f, 1, 13)}, "", 0, false},
        {"an arch", {box(-28, 6.5f, 1, 13), box(28, 6.5f, 1, 13), box(0, 13.5f, 57, 1)}, "", 0, false},
        {"an activity's prop", {box(0, 1.5f, 54, 3)}, "ActivitySpecific", 0, false},
        {"a waypoint's model", {box(0, 1.5f, 20, 3)}, "Waypoint", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackSource track = readTrack("Arena");
        std::map<std::string, ModelSource> models;
        models["thing"].name = "thing";
        models["thing"].parts = c.parts;
        TrackPlacement p;
        p.model = "thing";
        p.at = 400;
        p.offset = c.offset;
        p.type = c.type;
        track.placements = {p};
        for (const bool drivers : {true, false}) {
            const engine::TrackDefinitionSource source =
                parsed(carvedTrackPathText(track, models, 16, drivers));
            int guarded = 0;
            for (const engine::TrackDefinitionNode& n : source.segments.at(0).nodes)
                if (n.flags & 0x1) ++guarded;
            EXPECT_EQ(guarded > 0, c.slows) << (drivers ? "the drivers' path" : "the race's path");
        }
    }
}

// A copy of a track's activity files in a folder of its own, to spoil one of them.
class TrackActivities : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/kestrun-activities-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        const fs::path source = fs::path(KESTRUN_CONTENT) / "tracks" / "Arena";
        for (const fs::directory_entry& e : fs::directory_iterator(source))
            if (e.path().filename() != "track.txt" && e.path().extension() != ".tex")
                fs::copy_file(e.path(), folder / e.path().filename());
        track = readTrack("Arena");
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& file, const std::string& text) { std::ofstream(folder / file) << text; }
    std::string read(const std::string& file) {
        std::string text, error;
        EXPECT_TRUE(readSourceFile(folder / file, text, &error)) << error;
        return text;
    }
    bool build(std::string& error) {
        ContentArchive archive;
        return buildTrackActivities(folder, track, archive, &error);
    }

    fs::path folder;
    TrackSource track;
};

TEST_F(TrackActivities, TheTracksFilesAreStoredWhereTheListNamesThem) {
    ContentArchive archive;
    std::string error;
    ASSERT_TRUE(buildTrackActivities(folder, track, archive, &error)) << error;
    std::vector<std::string> names;
    for (const ContentFile& f : archive.loose)
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Env\\Arena\\Arena.atyList", "Env\\Arena\\LapRace.aty",
                                               "Env\\Arena\\Replay.cam", "Env\\Arena\\LapRace.tdf",
                                               "Env\\Arena\\LapRaceAI.tdf", "Env\\Arena\\FreeRide.aty",
                                               "Env\\Arena\\GhostRace.aty"}));
}

TEST_F(TrackActivities, SpoiledFilesAreRefusedWithTheFileAndTheFault) {
    const struct {
        std::function<void(TrackActivities&)> spoil;
        const char* error;
    } cases[] = {
        {[](TrackActivities& t) { t.write("Arena.atyList", "[General]\nDisplayName = Arena\n"); },
         "Arena.atyList: the activity list of Arena names no activity"},
        {[](TrackActivities& t) {
             std::string list = t.read("Arena.atyList");
             list.replace(list.find("\"supercross\""), 12, "\"jousting\"");
             t.write("Arena.atyList", list);
         },
         "Arena.atyList: LapRace is of no activity type"},
        {[](TrackActivities& t) { fs::remove(t.folder / "FreeRide.aty"); }, "cannot be read"},
        {[](TrackActivities& t) { t.write("Spare.aty", "[RaceStatus]\n"); },
         "Spare.aty: no activity of Arena.atyList names it"},
        {[](TrackActivities& t) { t.write("LapRace.aty", "[RaceStatus]\nMaxLapRecords = 5000\n"); },
         "LapRace.aty: [RaceStatus] MaxLapRecords lies outside 0 to 100: the key is left out"},
        {[](TrackActivities& t) {
             // The path moved 40 ft to the side of the carved track.
             std::string text = t.read("LapRace.tdf.txt"), moved;
             std::size_t at = 0;
             while (at < text.size()) {
                 std::size_t end = text.find('\n', at);
                 std::string line = text.substr(at, end - at);
                 if (line.rfind("node ", 0) == 0) {
                     const std::size_t x = line.find(' ', 5);
                     line =
                         "node " + std::to_string(std::stof(line.substr(5, x - 5)) + 40.0f) + line.substr(x);
                 }
                 moved += line + "\n";
                 at = end + 1;
             }
             t.write("LapRace.tdf.txt", moved);
         },
         "ft off the carved track"},
        {[](TrackActivities& t) {
             // Only half the lap.
             std::string text = t.read("LapRaceAI.tdf.txt");
             const std::size_t half = text.find("node ", text.size() / 2);
             t.write("LapRaceAI.tdf.txt", text.substr(0, half) + "next 0\n");
         },
         "LapRaceAI.tdf.txt"},
        {[](TrackActivities& t) { t.write("LapRace.tdf.txt", "segment 0\nnext 3\n"); }, "LapRace.tdf.txt: "},
        {[](TrackActivities& t) { t.write("Replay.cam.txt", "camera at 10 offset 9000 height 20\n"); },
         "Replay.cam.txt: line 1:"},
        {[](TrackActivities& t) { t.write("Replay.cam.txt", "camera at 10 offset 400 height 20\n"); },
         "Replay.cam.txt: line 1: the camera stands off the terrain"},
        {[](TrackActivities& t) {
             t.write("Replay.cam.txt", "camera at 10 offset 40 height 20 fx \"fade:60,crossfade:30\"\n");
         },
         "Replay.cam.txt: line 1: a cut list"},
        {[](TrackActivities& t) { t.write("Replay.cam.txt", "hold min 3 max 8\n"); },
         "Replay.cam.txt: no camera"},
        {[](TrackActivities& t) {
             // A waypoint race with one waypoint of its own (and one of another activity).
             std::string list = t.read("Arena.atyList");
             list.replace(list.find("\"supercross\""), 12, "\"open class waypoint\"");
             t.write("Arena.atyList", list);
             t.track.placements.push_back({});
             t.track.placements.back().type = "Waypoint";
             t.track.placements.back().activity = "LapRace";
             t.track.placements.push_back(t.track.placements.back());
             t.track.placements.back().activity = "FreeRide";
         },
         "Arena.atyList: LapRace has fewer than two waypoints"},
        {[](TrackActivities& t) {
             t.track.startZones.push_back({"Jousting", 10, 0, 20});
         },
         "track.txt: a start zone names no activity: Jousting"},
        {[](TrackActivities& t) {
             t.track.placements.push_back({});
             t.track.placements.back().model = "flag";
             t.track.placements.back().type = "StartZone";
             t.track.placements.back().activity = "Jousting";
         },
         "track.txt: the flag belongs to no activity: Jousting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        TearDown();
        SetUp();
        c.spoil(*this);
        std::string error;
        EXPECT_FALSE(build(error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(RaceCommon, TheDefaultsAndTheCharactersAreStoredAndSpoiledOnesRefused) {
    char pattern[] = "/tmp/kestrun-common-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path common = pattern;
    const fs::path real = fs::path(KESTRUN_CONTENT) / "common";
    const auto fresh = [&] {
        fs::remove_all(common);
        fs::create_directories(common);
        for (const char* folder : {"activities", "ai"})
            fs::copy(real / folder, common / folder, fs::copy_options::recursive);
    };
    fresh();
    ContentArchive archive;
    std::string error;
    ASSERT_TRUE(buildRaceCommon(common, archive, &error)) << error;
    ASSERT_EQ(archive.bundles.size(), 1u);
    EXPECT_EQ(archive.bundles[0].name, "Veh\\AIParams.res");
    ASSERT_EQ(archive.bundles[0].files.size(), 1u);
    EXPECT_EQ(archive.bundles[0].files[0].name, "AIChrctr.aip");
    EXPECT_EQ(archive.loose.size(), 8u);
    // The score modes' defaults among them, each read whole by its mode: two minutes without
    // laps, follow the leader's combos drawn from its tiers.
    for (const int type : {game::ActivityHighScoreChallenge, game::ActivityComboChallenge,
                           game::ActivityBigAirChallenge, game::ActivityFollowTheLeader}) {
        const std::string name = std::string("Env\\") + game::getActivityTypeKeyForm(type) + ".aty";
        const auto file = std::find_if(archive.loose.begin(), archive.loose.end(),
                                       [&](const auto& f) { return f.name == name; });
        ASSERT_NE(file, archive.loose.end()) << name;
        engine::ParamFile params;
        ASSERT_TRUE(params.loadText(std::string(file->bytes.begin(), file->bytes.end()))) << name;
        std::string reason;
        if (type == game::ActivityFollowTheLeader) {
            game::QvActivityFollowTheLeader mode;
            mode.settings.difficulty = 100;
            EXPECT_TRUE(mode.readParameters(params, &reason)) << name << ": " << reason;
            EXPECT_EQ(mode.comboCount, game::QvActivityFollowTheLeader::MaxCombos) << name;
            for (int c = 0; c < mode.comboCount; ++c)
                EXPECT_GT(mode.combos[std::size_t(c)].stuntCount, 0) << name << " combo " << c;
            EXPECT_EQ(mode.settings.duration, 120.0f);
            EXPECT_EQ(mode.settings.laps, 0);
        } else {
            game::QvActivityHighScoreChallenge mode;
            EXPECT_TRUE(mode.readParameters(params, &reason)) << name << ": " << reason;
            EXPECT_EQ(mode.settings.duration, 120.0f);
            EXPECT_EQ(mode.settings.laps, 0);
            EXPECT_NE(mode.audioFlags & 0x100u, 0u) << name << ": the high score chime";
        }
    }

    const struct {
        const char* file;
        const char* text;
        const char* error;
    } cases[] = {
        {"activities/racing.aty", "[RaceStatus]\n",
         "activities/racing.aty: no activity type's file is named racing"},
        {"activities/national.aty", "[RaceStatus]\nOffTrackResetDelay = later\n",
         "activities/national.aty: [RaceStatus] OffTrackResetDelay \"later\" is not a number"},
        {"ai/AIChrctr.aip", "[AI_1]\nSteeringGain = 2\n", "ai/AIChrctr.aip: there is no character AI_2"},
        {"ai/AIChrctr.aip",
         "[AI_1]\n[AI_2]\n[AI_3]\n[AI_4]\n[AI_5]\n[AI_6]\n[AI_7]\n[AI_8]\n[AI_9]\n[AI_10]\nPassingSpeed = "
         "quick\n",
         "ai/AIChrctr.aip: [AI_10] PassingSpeed is not a number"},
        {"ai/AIChrctr.aip",
         "[DefaultALODSettings]\nMinALODWindow = 60\nMaxALODWindow = 80\nMinALODLeadWindow = 60\n"
         "MaxALODLeadWindow = "
         "90\n[AI_1]\n[AI_2]\n[AI_3]\n[AI_4]\n[AI_5]\n[AI_6]\n[AI_7]\n[AI_8]\n[AI_9]\n[AI_10]\n",
         "ai/AIChrctr.aip: [DefaultALODSettings] MaxALODLeadWindow 90 is not below MinALODWindow 60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fresh();
        std::ofstream(common / c.file) << c.text;
        ContentArchive spoiled;
        EXPECT_FALSE(buildRaceCommon(common, spoiled, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    fs::remove_all(common);
}

} // namespace
} // namespace content
