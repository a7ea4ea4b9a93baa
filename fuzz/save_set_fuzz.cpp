// Feeds arbitrary bytes to the save set readers: the first bytes choose the files of a
// save folder (names and sizes), the rest fill them; the folder is then listed and read
// as the profile and ghost lists read it, and the ghost header reader takes the bytes too.
#include "fuzz/fuzz_quiet.h"

#include "game/shell/saves/qv_save_flows.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Root {
    Root() {
        std::string pattern = (fs::temp_directory_path() / "kestrun-save-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder = pattern;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        saves.init(0);
        saves.getDeviceState();
    }
    ~Root() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    std::string folder;
    game::XboxTRCEngine saves;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    static Root root;
    std::span<const std::uint8_t> bytes(data, size);
    if (std::optional<game::QvGhostHeader> header = game::readGhostHeader(bytes)) {
        if (header->trackName.size() > 32 || header->name.size() > 7) std::abort();
        const auto again = game::writeGhostHeader(*header);
        if (!game::readGhostHeader(again)) std::abort();
    }
    if (size < 2) return 0;
    const std::string path =
        root.saves.device()->saveRoot() + ((data[0] & 1) ? "GHOST F" : "PROFILE F") + "/";
    std::error_code error;
    fs::remove_all(path, error);
    fs::create_directories(path, error);
    // Up to three files: Header.dat, Save.dat or another name, each cut from the rest.
    static const char* const Names[] = {"Header.dat", "Save.dat", "Heade.dat", "Other"};
    std::size_t at = 2;
    for (int i = 0; i < 1 + (data[1] & 3) % 3 && at <= size; ++i) {
        const std::size_t wanted = (data[1] >> 2) & 1 ? (i == 0 ? 100 : 250000) : (i == 0 ? 108 : 64000);
        std::ofstream out(path + Names[(data[1] >> (3 + i)) & 3], std::ios::binary | std::ios::app);
        const std::size_t n = std::min(size - at, wanted);
        out.write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(n));
        // Short input still makes a file of the set's size when asked, so the reads run.
        if ((data[1] >> 7) && n < wanted) out.seekp(static_cast<std::streamoff>(wanted - 1)).put('\0');
        at += n;
    }
    root.saves.forEachSet([&](game::TRCSaveSet& set) {
        if (auto profile = game::readProfileHeaderOf(root.saves, set, nullptr))
            if (profile->name.size() > 127) std::abort();
        if (auto ghost = game::readGhostHeaderOf(root.saves, set))
            if (!ghost->damaged && ghost->trackName.empty()) std::abort();
        return 0;
    });
    return 0;
}
