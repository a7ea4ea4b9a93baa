// The catalogues as the front end loads them: a vehicle, gear, rider and challenge catalogue
// of about 800 items, and a track list of the two stock tracks plus 100 user-track archives
// scanned from Data\UserTracks; then the look-ups by name the menus make.
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string vehicles() {
    std::string t = "[Logos]\nlogo = L\n[L]\nlogo = l\n";
    for (int i = 0; i < 200; ++i)
        t += "sub = QV_S_250_B" + std::to_string(i) + "\n";
    for (const char* type :
         {"BiPlane", "Helicopter", "Buggy", "MonsterTruck", "BajaTruck", "GolfCart", "SandRail"})
        t += std::string("[") + type + "]\nnumSkins = 30\n";
    return t;
}

std::string gear() {
    std::string t = "[Jerseys]\n";
    for (int b = 0; b < 20; ++b)
        t += "jersey = B" + std::to_string(b) + ",1,2,3,4,5\n";
    t += "[Helmets]\nhelmet = H,1,2,3,4,5,6,7,8,9,10\n[Gear Sets]\nsub = S,1,2,3,4,5\n";
    return t;
}

std::string riders() {
    std::string t = "[Computer Riders]\n";
    for (int i = 0; i < 100; ++i)
        t += "Rider = R" + std::to_string(i) + "\n";
    return t;
}

std::string challenges() {
    std::string t = "[Challenges]\n";
    for (int i = 0; i < 50; ++i)
        t += "Challenge = C" + std::to_string(i) + "\n[C" + std::to_string(i) +
             "]\nPrize = Buggy Skin 3\nRider = R7\n";
    return t;
}

void BM_CatalogueLoad(benchmark::State& state) {
    const std::string v = vehicles(), g = gear(), r = riders(), c = challenges();
    for (auto _ : state) {
        engine::ParamFile fv, fg, fr, fc;
        fv.loadText(v);
        fg.loadText(g);
        fr.loadText(r);
        fc.loadText(c);
        game::QvSettings settings;
        game::QvAssetLibrary library(&settings);
        library.loadCatalogues(&fv, &fg, &fr, &fc);
        benchmark::DoNotOptimize(library.registry().size());
    }
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

void BM_FindEntryByName(benchmark::State& state) {
    engine::ParamFile fv, fr;
    const std::string v = vehicles(), r = riders();
    fv.loadText(v);
    fr.loadText(r);
    game::QvSettings settings;
    game::QvAssetLibrary library(&settings);
    library.loadCatalogues(&fv, nullptr, &fr, nullptr);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(library.findEntry(i % 2 ? "sandrail skin 29" : "R99"));
        ++i;
    }
}
BENCHMARK(BM_FindEntryByName);

// The stock list's two tracks and 100 user tracks, each archive with its activity list.
void BM_TrackListWithUserTracks(benchmark::State& state) {
    char pattern[] = "/tmp/kestrun-tracks-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    fs::create_directories("Data/UserTracks");
    const std::string list = "[General]\nActivity = Race\nActivity = Roam\n[Race]\nType = national\n"
                             "[Roam]\nType = \"free ride\"\n";
    engine::PakWriter stock;
    stock.add("data\\UI\\Tracks.dat", {'[', 'T', 'r', 'a', 'c', 'k', 's', ']', '\n'});
    for (int i = 0; i < 100; ++i) {
        const std::string name = "Track" + std::to_string(i);
        engine::PakWriter pak;
        pak.add("data\\UserTracks\\" + name + "\\" + name + ".atyList", {list.begin(), list.end()});
        pak.write("Data/UserTracks/" + name + ".pak");
    }
    for (auto _ : state) {
        engine::PakFileSystem paks;
        engine::DataAccess data;
        game::QvSettings settings;
        game::QvAssetLibrary library(&settings);
        game::QvTrackList users(false, &library);
        benchmark::DoNotOptimize(users.scanUserTracks());
    }
    fs::current_path(previous);
    fs::remove_all(folder);
}
BENCHMARK(BM_TrackListWithUserTracks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
