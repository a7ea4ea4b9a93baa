// kestrun-pak: builds PAK archives and resource bundles from folders, and lists archives.
//
//   kestrun-pak pak <out.pak> <folder>       every file below folder, named by its path
//                                            relative to folder ("data\..." when the
//                                            folder holds the data folder)
//   kestrun-pak bundle <out.res> <folder> [--plain | --stored]
//                                            a bundle of every file below folder; blocked
//                                            and compressed unless asked otherwise
//   kestrun-pak list <file.pak>              the entries of an archive
#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int usage() {
    std::fprintf(stderr, "usage: kestrun-pak pak <out.pak> <folder>\n"
                         "       kestrun-pak bundle <out.res> <folder> [--plain | --stored]\n"
                         "       kestrun-pak list <file.pak>\n");
    return 2;
}

// Files below root in name order, with their names relative to root in backslash form.
std::vector<std::pair<std::string, fs::path>> collect(const fs::path& root) {
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string name = fs::relative(it->path(), root).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        files.emplace_back(name, it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

int buildPak(const char* out, const char* folder) {
    engine::PakWriter writer;
    for (const auto& [name, path] : collect(folder)) {
        if (!writer.addFile(name, path.string())) {
            std::fprintf(stderr, "kestrun-pak: cannot add %s\n", name.c_str());
            return 1;
        }
    }
    if (!writer.write(out)) {
        std::fprintf(stderr, "kestrun-pak: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %zu entries\n", out, writer.count());
    return 0;
}

int buildBundle(const char* out, const char* folder, const char* form) {
    engine::BundleOptions options;
    if (!form) {
        options.blocked = options.blockTable = options.compress = true;
    } else if (!std::strcmp(form, "--stored")) {
        options.blocked = options.blockTable = true;
    } else if (std::strcmp(form, "--plain") != 0) {
        return usage();
    }
    engine::BundleWriter writer;
    std::size_t count = 0;
    for (const auto& [name, path] : collect(folder)) {
        std::vector<std::uint8_t> bytes;
        if (!engine::readHostFile(path.string(), bytes) || !writer.add(name, std::move(bytes))) {
            std::fprintf(stderr, "kestrun-pak: cannot add %s\n", name.c_str());
            return 1;
        }
        ++count;
    }
    if (!writer.write(out, options)) {
        std::fprintf(stderr, "kestrun-pak: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %zu entries\n", out, count);
    return 0;
}

int list(const char* file) {
    engine::PakFileSystem paks;
    if (paks.addArchive(file) != 0) {
        std::fprintf(stderr, "kestrun-pak: %s is not a readable archive\n", file);
        return 1;
    }
    for (const engine::PakEntry& e : paks.archive(0).entries)
        std::printf("%10u  %s\n", e.size, e.name);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "pak" && argc == 4) return buildPak(argv[2], argv[3]);
    if (command == "bundle" && (argc == 4 || argc == 5))
        return buildBundle(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (command == "list" && argc == 3) return list(argv[2]);
    return usage();
}
