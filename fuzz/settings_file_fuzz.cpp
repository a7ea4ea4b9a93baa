// Fuzzes the settings file reader: the input as the user's file, the values its lines name
// read, a value written, and the rewritten file read again, which must give every value
// back as it was.
#include "platform/os/registry_settings.h"
#include "platform/os/trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* WrittenPath = "Fuzz\\Written";

// A scratch folder for one input, removed with it, so that none is left behind; on
// tmpfs when there is one, since every write syncs the file.
class Scratch {
public:
    Scratch() {
        static const bool quiet = [] {
            platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
            return true;
        }();
        (void)quiet;
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "kestrun-settings-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Reading {
    std::int32_t number;
    std::string text;
    bool operator==(const Reading&) const = default;
};

Reading readBoth(const platform::RegistrySettings& settings, const std::string& path) {
    return {settings.readInt(path, 0x5EED), settings.readString(path, "\x01unset")};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scratch scratch;
    const fs::path user = scratch.path() / "user" / "Kestrun.reg";
    const fs::path machine = scratch.path() / "machine.reg";
    fs::create_directories(user.parent_path());
    std::ofstream(user, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The paths the input's lines name, as the reader splits them.
    std::vector<std::string> paths;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < text.size() && paths.size() < 16;) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        const std::size_t equals = line.find('=');
        // The value written below replaces its path's value.
        if (equals != std::string_view::npos && equals > 0 &&
            strcasecmp(std::string(line.substr(0, equals)).c_str(), WrittenPath) != 0)
            paths.emplace_back(line.substr(0, equals));
        at = end + 1;
    }
    auto settings = platform::RegistrySettings::atFiles(user, machine);
    std::vector<Reading> before;
    for (const std::string& path : paths)
        before.push_back(readBoth(settings, path));
    const std::string written = "a \\ text\nover \r lines\\";
    if (!settings.writeString(WrittenPath, written)) return 0;
    const auto again = platform::RegistrySettings::atFiles(user, machine);
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!(readBoth(again, paths[i]) == before[i])) __builtin_trap();
    if (again.readString(WrittenPath, "") != written) __builtin_trap();
    return 0;
}
