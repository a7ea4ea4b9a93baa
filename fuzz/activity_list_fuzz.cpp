// Feeds arbitrary bytes to the activity list reader as a track's list, then asks the
// definitions what the race world asks of them.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/shell/activities/qv_activity_info.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvTrackInfo info;
    std::string error;
    if (!game::readActivityList(file, "Fuzz", "Env\\", info, &error)) return 0;
    for (int type = 0; type <= game::ActivityNone; ++type)
        if (const game::QvActivityInfo* a = info.findActivity(type))
            for (int vehicle = -1; vehicle <= game::VehicleTypeCount; ++vehicle)
                a->allowsVehicleType(vehicle);
    return 0;
}
