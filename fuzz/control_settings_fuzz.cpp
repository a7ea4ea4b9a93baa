// Fuzzes the settings file reader with the control settings read from it: whatever the
// file holds, the settings read from it read back the same once they are written again.
#include "fuzz/data_fuzz_support.h"

#include "engine/pc/control_settings.h"
#include "platform/os/registry_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = engine::fuzz::scratchFolder();
    const std::string input = folder + "/input.reg";
    const std::string output = folder + "/output.reg";
    const std::string machine = folder + "/machine.reg";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::error_code error;
    std::filesystem::remove(output, error);

    const auto settings = platform::RegistrySettings::atFiles(input, machine);
    const pc::ControlSettings read = pc::readControlSettings(&settings);
    auto written = platform::RegistrySettings::atFiles(output, machine);
    if (!pc::writeControlSettings(read, written)) std::abort();
    const auto reread = platform::RegistrySettings::atFiles(output, machine);
    if (!(pc::readControlSettings(&reread) == read)) std::abort();
    return 0;
}
