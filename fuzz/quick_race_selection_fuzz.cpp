// Feeds arbitrary bytes to the quick race's selection record as a host's peers receive it,
// and writes back what was accepted.
#include "fuzz/fuzz_quiet.h"

#include "game/ui/pages/qv_pages_quick_race.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    game::QvQuickRaceSelection s;
    std::string error;
    for (int tracks : {-1, 0, 4})
        if (game::QvQuickRaceSelection::decode(data, size, s, &error, tracks, tracks)) {
            const auto back = s.encode();
            game::QvQuickRaceSelection again;
            if (!game::QvQuickRaceSelection::decode(back.data(), back.size(), again, &error, tracks,
                                                    tracks) ||
                !(again == s))
                std::abort();
            game::quickRaceOpponents(s, "fs10");
        }
    return 0;
}
