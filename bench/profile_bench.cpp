// A profile's save and load through the bit stream, as the save flow runs them: a catalogue
// of about 700 lockable items, the four seasons half raced, the settings' options; the load
// refuses nothing and the second save gives the same bytes (checked once, outside the timing).
#include "engine/core/data/param_file.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string catalogue() {
    std::string t = "[Logos]\nlogo = L\n[L]\nlogo = l\n";
    for (int i = 0; i < 200; ++i)
        t += "sub = QV_S_250_B" + std::to_string(i) + "\n";
    for (const char* type :
         {"BiPlane", "Helicopter", "Buggy", "MonsterTruck", "BajaTruck", "GolfCart", "SandRail"})
        t += std::string("[") + type + "]\nnumSkins = 30\n";
    t += "[Jerseys]\n";
    for (int b = 0; b < 20; ++b)
        t += "jersey = B" + std::to_string(b) + ",1,2,3,4,5\n";
    t += "[Helmets]\nhelmet = H,1,2,3,4,5,6,7,8,9,10\n[Gear Sets]\nsub = S,1,2,3,4,5\n[Computer Riders]\n";
    for (int i = 0; i < 100; ++i)
        t += "Rider = R" + std::to_string(i) + "\n";
    t += "[Challenges]\n";
    for (int i = 0; i < 50; ++i)
        t += "Challenge = C" + std::to_string(i) + "\n";
    return t;
}

struct Saved {
    game::QvSettings settings;
    game::QvAssetLibrary library{&settings};
    game::QvSeasons seasons;
    game::QvProfile profile;
    Saved() {
        engine::ParamFile file;
        file.loadText(catalogue());
        library.loadCatalogues(&file, &file, &file, &file);
        game::resetMixes(settings);
        game::resetOptions(settings);
        game::QvProfileLinks links;
        links.settings = &settings;
        links.library = &library;
        links.seasons = &seasons;
        profile.setLinks(links);
        profile.statistics.tracks.resize(2);
        for (game::QvChampionship* c : seasons.inSaveOrder()) {
            c->startSeason();
            c->startRound();
            for (int w = 0; w < 8; ++w) {
                c->phase = game::QvChampionship::Start;
                c->prepareNextRace();
                c->advanceToNextRace();
                for (;;) {
                    c->simulateRace();
                    if (c->isFinalRace()) break;
                    c->prepareNextRace();
                    c->advanceToNextRace();
                }
                c->nextWeek();
            }
        }
    }
};

void BM_ProfileSaveAndLoad(benchmark::State& state) {
    Saved s;
    std::vector<std::uint8_t> buffer(64000), again(64000);
    const std::size_t n = s.profile.save(buffer.data(), buffer.size());
    if (!n || s.profile.load(buffer.data(), n) != n || s.profile.save(again.data(), again.size()) != n ||
        !std::equal(buffer.begin(), buffer.begin() + std::ptrdiff_t(n), again.begin())) {
        state.SkipWithError("the round trip is not bit-exact");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.profile.save(buffer.data(), buffer.size()));
        benchmark::DoNotOptimize(s.profile.load(buffer.data(), n));
    }
    state.counters["bytes"] = double(n);
}
BENCHMARK(BM_ProfileSaveAndLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
