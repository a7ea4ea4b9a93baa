// Feeds arbitrary bytes to the cheat list reader, matches codes against what it read, writes
// it back and reads the writing again, which must give the same list.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_cheat_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvCheatList list;
    std::string error;
    if (!game::readCheatList(file, list, &error)) return 0;
    for (const game::QvCheat& cheat : list.cheats)
        if (list.match(cheat.key) == nullptr && cheat.key != "GRUBSLY") std::abort();
    list.match("grubsly");
    std::string text;
    if (!game::writeCheatList(list, text, &error)) return 0;
    engine::ParamFile again;
    again.loadText(text);
    game::QvCheatList back;
    if (!game::readCheatList(again, back, &error) || back.cheats.size() != list.cheats.size()) std::abort();
    for (std::size_t i = 0; i < back.cheats.size(); ++i)
        if (back.cheats[i].key != list.cheats[i].key || back.cheats[i].display != list.cheats[i].display)
            std::abort();
    return 0;
}
