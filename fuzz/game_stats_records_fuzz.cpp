// Feeds arbitrary bytes to the statistics block as the profile holds it, reads the career and
// the records out of it, and writes them back: every figure read must be in range.
#include "fuzz/fuzz_quiet.h"

#include "game/shell/network/qv_network.h"
#include "net/online/game_stats.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    const std::vector<std::string> tracks{"valley", "arena"};
    game::QvGameStats block(true);
    block.setTrackCount(tracks.size());
    if (!block.load(data, size)) return 0;
    online::GameStats stats;
    stats.readFrom(block, tracks);
    const online::Career& c = stats.career();
    if (c.racesWon > c.racesCompleted || c.holeShotWins > c.supercrossRaces || c.preloads < 0 ||
        !std::isfinite(c.longestHangtime) || c.longestHangtime < 0)
        std::abort();
    std::string caption, value;
    for (int i = 0; i < online::GameStats::CareerLineCount; ++i)
        if (!stats.careerLine(i, caption, value) || value.size() > 40) std::abort();
    if (stats.holeShotPercent() > 100.0f || stats.winPercent() > 100.0f) std::abort();
    for (const auto& [track, list] : stats.records())
        for (const online::ActivityRecord& r : list)
            for (const auto& slot : r.slots)
                for (const online::RecordEntry& e : slot)
                    if (!std::isfinite(e.value) || e.value < 0 || e.initials.size() > 3) std::abort();
    game::QvGameStats out(true);
    stats.writeTo(out, tracks);
    return 0;
}
