// Fuzzes the reader of the host's results table: whatever it takes writes back the same.
#include "game/shell/activities/qv_activity_networked.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<game::HostResult> rows;
    if (!game::readHostResults(data, size, rows)) return 0;
    if (rows.size() > game::HostResultsMost) std::abort();
    for (const game::HostResult& row : rows)
        if (row.slot >= game::HostResultsMost || !std::isfinite(row.raceTime) || row.raceTime < 0.0f)
            std::abort();
    std::uint8_t again[game::HostResultsLongest];
    std::size_t length = 0;
    if (!game::writeHostResults(rows, again, length) || length != size || std::memcmp(again, data, size) != 0)
        std::abort();
    return 0;
}
