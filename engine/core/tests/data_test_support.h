// Test support for the file-system tests: a scratch folder, archives written by our own
// writers, and a fresh PakFileSystem and DataAccess that are the process-wide ones while
// the fixture lives.
#pragma once

#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::test {

inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Deterministic bytes that compress somewhat but not to nothing.
inline std::vector<std::uint8_t> patternBytes(std::size_t n, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> out(n);
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = std::uint8_t((i % 7 == 0) ? (x >> 16) : (i / 64));
    }
    return out;
}

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/kestrun-data-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

struct FileSystemFixture {
    ScratchFolder folder;
    std::unique_ptr<PakFileSystem> paks = std::make_unique<PakFileSystem>();
    std::unique_ptr<DataAccess> data = std::make_unique<DataAccess>();

    // Writes an archive of the given writer into the scratch folder and registers it.
    std::string addPak(const PakWriter& writer, std::string_view name = "test.pak") {
        const std::string path = folder.file(name);
        writer.write(path);
        paks->addArchive(path);
        return path;
    }
};

} // namespace engine::test
