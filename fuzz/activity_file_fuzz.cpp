// Feeds arbitrary bytes to the activity's key reader as its parameter file, then starts the
// lap race it set up and steps it without racers.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/shell/activities/qv_activity_race.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvActivityRace race;
    race.readParameters(file);
    race.applySettings();
    race.start();
    for (int step = 0; step < 4; ++step)
        race.tick(1.0f / 30.0f);
    return 0;
}
