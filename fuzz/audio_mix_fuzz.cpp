// Feeds arbitrary bytes to the settings as "mix.pb" and as the profile's two mix records.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/bit_stream.h"
#include "engine/core/data/param_file.h"
#include "game/shell/profile/qv_options.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    file.loadText(text);
    game::QvSettings settings;
    game::resetMixes(settings);
    std::string error;
    game::loadMixes(settings, file, &error);
    for (int i = -1; i <= game::MixCount; ++i)
        game::initFromMix(settings, i);
    engine::BitStream in;
    in.openRead(data, static_cast<std::uint32_t>(size));
    game::readMix(in, settings.currentMix);
    game::readMix(in, settings.customMix);
    game::resolutionIndexFromName(text);
    game::splitOrientationFromName(text);
    return 0;
}
