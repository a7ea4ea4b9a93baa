// Feeds arbitrary bytes to the profile's records block (the lap records and the menu's last
// choice after the profile's part of "Save.dat") and to a ghost's "Save.dat" as the game keeps
// it (the bytes before the last 16 at its start, those 16 as its trailer): what reads is written again and
// must read back the same.
#include "fuzz/fuzz_quiet.h"

#include "game/shell/profile/qv_profile_records.h"
#include "game/shell/saves/qv_ghost_saves.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    const std::span<const std::uint8_t> bytes(data, size);
    game::QvProfileRecords records;
    if (records.read(bytes) == game::QvProfileRecords::ReadResult::Read) {
        std::vector<std::uint8_t> again(size + 16);
        const std::size_t n = records.write(again);
        game::QvProfileRecords back;
        if (n == 0 || back.read(again) != game::QvProfileRecords::ReadResult::Read ||
            back.records() != records.records() || back.lastChoice() != records.lastChoice())
            std::abort();
    }

    std::vector<std::uint8_t> save(game::GhostSaveSize, 0);
    const std::size_t trailer = size >= game::GhostTrailerSize ? game::GhostTrailerSize : 0;
    const std::size_t body = std::min<std::size_t>(size - trailer, game::GhostRecordingMost);
    std::copy_n(data, body, save.begin());
    if (trailer)
        std::copy_n(data + size - game::GhostTrailerSize, game::GhostTrailerSize,
                    save.end() - static_cast<std::ptrdiff_t>(game::GhostTrailerSize));
    if (std::optional<game::QvSavedGhost> ghost = game::readGhostSave(save)) {
        std::vector<std::uint8_t> again(game::GhostSaveSize);
        if (!game::writeGhostSave(
                ghost->recording, ghost->lapTime,
                std::span<std::uint8_t, game::GhostSaveSize>(again.data(), game::GhostSaveSize)) ||
            again != save)
            std::abort();
        // A packed lap unpacks to frames that pack again to the same bytes.
        if (!ghost->recording.empty() && ghost->recording[0] == game::PackedStepsTag)
            if (std::optional<std::vector<std::uint8_t>> plain = game::unpackGhostSteps(ghost->recording))
                if (game::packGhostSteps(*plain) != ghost->recording) std::abort();
    }
    // The packing of any bytes as a recording, and any bytes as a packed one.
    if (std::optional<std::vector<std::uint8_t>> packed = game::packGhostSteps(bytes))
        if (game::unpackGhostSteps(*packed) != std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
            std::abort();
    (void)game::unpackGhostSteps(bytes);
    return 0;
}
