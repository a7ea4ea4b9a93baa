// Feeds arbitrary bytes to the stunt table reader, then performs stunts and moves the key
// bytes the way the settings and the profile do.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_stunt_table.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvStuntTable table;
    std::array<std::uint8_t, game::QvStuntTable::KeyedStunts> keys{};
    table.read(file, &keys);
    for (std::size_t i = 0; i < size && i < 64; ++i)
        table.perform(data[i] % 50);
    for (int i = 0; i < game::QvStuntTable::StuntCount; ++i) {
        const float m = table.getStunt(i)->multiplier;
        if (!(m >= 0.0f && m <= 1.0f)) std::abort();
    }
    std::uint8_t bytes[game::QvStuntTable::KeyedStunts];
    table.exportKeys(bytes);
    table.importKeys(bytes);
    const std::string text = game::writeStuntTableFile(table);
    engine::ParamFile again;
    again.loadText(text);
    game::QvStuntTable back;
    back.read(again);
    return 0;
}
