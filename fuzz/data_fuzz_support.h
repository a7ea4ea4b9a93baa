// Shared set-up of the file-system fuzz targets: the input goes into a PAK archive in a
// scratch folder and is read back through a fresh PakFileSystem and DataAccess.
#pragma once

#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "platform/os/trace.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace engine::fuzz {

// One scratch folder per fuzzing process, removed at exit. Its name lives in a plain
// array so that it outlasts the destruction of static objects.
inline const char* scratchFolder() {
    static char folder[32] = "";
    if (!folder[0]) {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        char pattern[] = "/tmp/kestrun-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) return "/tmp";
        std::memcpy(folder, pattern, sizeof pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
    }
    return folder;
}

struct FuzzFileSystem {
    std::unique_ptr<PakFileSystem> paks = std::make_unique<PakFileSystem>();
    std::unique_ptr<DataAccess> data = std::make_unique<DataAccess>();
    std::string path = std::string(scratchFolder()) + "/input.pak";

    explicit FuzzFileSystem(const PakWriter& writer) {
        writer.write(path);
        paks->addArchive(path);
    }
    ~FuzzFileSystem() {
        data.reset();
        paks.reset();
        std::filesystem::remove(path);
    }
};

inline std::vector<std::uint8_t> bytesOf(const std::uint8_t* data, std::size_t size) {
    return {data, data + size};
}

// Reads every registered item of a file system to its end, in odd-sized pieces.
inline void readEveryItem(DataAccess& fs, int maxItems = 64) {
    char buffer[0x7001];
    for (int i = 0; i < maxItems; ++i) {
        if (fs.size(i) == 0) continue;
        fs.seek(i, 0, 0);
        for (int n = 0; n < 64 && fs.read(i, buffer, 0x6001 + n) > 0; ++n) {
        }
        fs.seek(i, -5, 2);
        fs.readLine(i, buffer, 16);
    }
}

} // namespace engine::fuzz
