// The save sets as the profile and ghost lists read them: 20 sets of two files below a
// scratch save root, listed with their files and times, and then every header read as the
// load pages list them; one set's write as the worker does it; and what the main thread does
// of the game's saves after a race (the write itself runs on the worker): the profile's bytes
// taken and the worker started, the ghost's lap exported from its recorder.
#include "engine/core/virtual_network.h"
#include "engine/race/recording_stream.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/shell/saves/qv_save_flows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ScratchRoot {
public:
    ScratchRoot() {
        std::string pattern = (fs::temp_directory_path() / "kestrun-save-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    ~ScratchRoot() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }

private:
    std::string folder_;
};

// 10 profiles and 10 ghosts, each as the game writes them.
void fill(game::TRCEngine& saves) {
    game::QvGhostHeader made;
    made.name = "bench";
    made.trackName = "Dustbowl";
    made.trackNameLength = 8;
    made.trackNameHash = game::trackNameHash(made.trackName);
    const auto ghostHeader = game::writeGhostHeader(made);
    std::vector<std::uint8_t> header(ghostHeader.begin(), ghostHeader.end()), save(game::GhostSaveSize, 1);
    header.resize(game::ProfileHeaderSize);
    for (int i = 0; i < 20; ++i) {
        const bool ghost = i % 2 == 1;
        game::TRCSaveSet set;
        set.setName(ghost ? game::ghostSetName("G" + std::to_string(i))
                          : game::profileSetName("P" + std::to_string(i)));
        game::TRCSaveFile* h = set.addFile(0);
        h->setName(game::HeaderFileName);
        h->data = header.data();
        h->dataSize = ghost ? game::GhostHeaderSize : game::ProfileHeaderSize;
        game::TRCSaveFile* s = set.addFile(1);
        s->setName(game::SaveFileName);
        s->data = save.data();
        s->dataSize = ghost ? game::GhostSaveSize : game::ProfileSaveSize;
        saves.writeSet(set);
    }
}

void BM_ListTwentySets(benchmark::State& state) {
    ScratchRoot root;
    game::XboxTRCEngine saves;
    saves.init(0);
    saves.getDeviceState();
    fill(saves);
    for (auto _ : state) {
        int files = 0;
        saves.forEachSet([&](game::TRCSaveSet& set) {
            files += set.fileCount;
            return 0;
        });
        if (files != 40) state.SkipWithError("the sets were not all listed");
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_ListTwentySets)->Unit(benchmark::kMillisecond);

// One set written again, on the worker as the game writes it: both files beside the set,
// flushed, and switched in at once (arg 0 a profile's, 1 a ghost's).
void BM_WriteASet(benchmark::State& state) {
    ScratchRoot root;
    game::XboxTRCEngine saves;
    saves.init(0);
    saves.getDeviceState();
    const bool ghost = state.range(0) == 1;
    std::vector<std::uint8_t> header(ghost ? game::GhostHeaderSize : game::ProfileHeaderSize, 2),
        save(ghost ? game::GhostSaveSize : game::ProfileSaveSize, 3);
    game::TRCSaveSet set;
    set.setName(ghost ? "GHOST BENCH" : "PROFILE BENCH");
    game::addSaveThenHeader(set, 1, save, header);
    for (auto _ : state)
        if (saves.writeSet(set) != 1) state.SkipWithError("the set was not written");
}
BENCHMARK(BM_WriteASet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The listing and the reads of every set's files, as the load pages' lists are made.
void BM_ReadTwentyHeaders(benchmark::State& state) {
    ScratchRoot root;
    game::XboxTRCEngine saves;
    saves.init(0);
    saves.getDeviceState();
    fill(saves);
    for (auto _ : state) {
        int listed = 0;
        saves.forEachSet([&](game::TRCSaveSet& set) {
            if (game::readProfileHeaderOf(saves, set, nullptr)) ++listed;
            if (game::readGhostHeaderOf(saves, set)) ++listed;
            return 0;
        });
        if (listed != 20) state.SkipWithError("the headers were not all read");
    }
}
BENCHMARK(BM_ReadTwentyHeaders)->Unit(benchmark::kMillisecond);

// The profile's save up to the worker's start: its bytes with the records' block, the header,
// the check of the set it goes to.
void BM_ProfileSaveOnTheMainThread(benchmark::State& state) {
    ScratchRoot root;
    game::XboxTRCEngine saves;
    saves.init(0);
    saves.getDeviceState();
    game::QvSettings settings;
    game::QvProfileLinks links;
    links.settings = &settings;
    game::QvProfile profile(false, links);
    game::QvProfileRecords records;
    for (int i = 0; i < 40; ++i)
        records.offerLap("Track" + std::to_string(i), "GhostRace", "buggy", 60.0f + float(i));
    game::QvGameProfileAccess access(profile, records);
    for (auto _ : state) {
        game::QvSaveProfileElement save(&saves, &access);
        save.run();
        state.PauseTiming();
        while (!save.done.load())
            usleep(100);
        save.update(0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProfileSaveOnTheMainThread)->Unit(benchmark::kMicrosecond)->Iterations(50);

// The ghost's lap of 100 s handed to the save: the export of the recorder's ring.
void BM_GhostExportOnTheMainThread(benchmark::State& state) {
    engine::VirtualNetwork bus(true);
    game::QvActivityGhostRace race;
    engine::RecordingWriter lap;
    for (int i = 0; i < 3000; ++i) {
        if (i == 0)
            lap.keyFrame(0.0f);
        else
            lap.deltaFrame(float(i) / 30.0f);
        lap.blob(
            std::vector<std::uint8_t>(game::QvActivityGhostRace::StepBytes, static_cast<std::uint8_t>(i)));
    }
    if (!race.loadSavedGhost(lap.exported(engine::recording::TagPlayRing, 200000), 100.0f)) {
        state.SkipWithError("the lap was refused");
        return;
    }
    std::vector<engine::RecordChannelShape> shapes;
    std::uint32_t ring = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        if (!race.exportGhost(out, shapes, ring)) state.SkipWithError("no export");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GhostExportOnTheMainThread)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
