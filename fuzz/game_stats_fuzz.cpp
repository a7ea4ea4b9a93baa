// Feeds arbitrary bytes to the game statistics' save block, for one and for many tracks, and
// writes back whatever was taken.
#include "fuzz/fuzz_quiet.h"

#include "game/shell/network/qv_network.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    for (std::size_t tracks : {std::size_t{1}, std::size_t{12}}) {
        game::QvGameStats stats(true);
        stats.setTrackCount(tracks);
        if (!stats.load(data, size)) continue;
        std::vector<std::uint8_t> out(stats.saveSize());
        stats.save(out.data(), out.size());
    }
    return 0;
}
