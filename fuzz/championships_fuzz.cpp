// Feeds arbitrary bytes to the seasons as "Championships.dat" and as a season's part of the
// profile's bits, then races a round and writes the seasons back.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/bit_stream.h"
#include "engine/core/data/param_file.h"
#include "game/shell/profile/qv_championship.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvSeasons seasons;
    std::string error;
    game::readChampionships(file, seasons, &error);
    const std::vector<std::string> trackList = {"Valley", "Arena", "SX_One", "Nat_One"};
    std::vector<game::QvChampionship*> all;
    for (game::QvChampionship* c : seasons.inSaveOrder())
        all.push_back(c);
    all.push_back(&seasons.nationalCar);
    for (game::QvChampionship* c : all) {
        for (int round = -1; round <= game::QvChampionship::Weeks; ++round)
            c->trackOfRound(round, trackList);
        engine::BitStream in;
        in.openRead(data, static_cast<std::uint32_t>(size));
        c->read(in);
        c->checkTriggers(nullptr);
        if (c->week < 1 || c->week > game::QvChampionship::Weeks) c->startSeason();
        c->startRound();
        c->phase = game::QvChampionship::Start;
        c->prepareNextRace();
        c->advanceToNextRace();
        c->simulateRace();
        c->nextWeek();
        c->playerFinalStanding();
        std::vector<std::uint8_t> out(8192);
        engine::BitStream w(out.data(), static_cast<std::uint32_t>(out.size()));
        c->serialize(w);
    }
    return 0;
}
