#include "engine/core/data/pak_writer.h"

#include "engine/core/data/pak_file_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

} // namespace

bool PakWriter::add(std::string_view name, std::vector<std::uint8_t> bytes) {
    if (name.empty() || name.size() > PakMaxPath) return false;
    std::string stored(name);
    std::replace(stored.begin(), stored.end(), '/', '\\');
    for (const Entry& e : entries_)
        if (comparePakNames(e.name, stored) == 0) return false;
    entries_.push_back({std::move(stored), std::move(bytes)});
    return true;
}

bool PakWriter::addFile(std::string_view name, const std::string& hostFile) {
    std::vector<std::uint8_t> bytes;
    return readHostFile(hostFile, bytes) && add(name, std::move(bytes));
}

std::vector<std::uint8_t> PakWriter::build() const {
    std::vector<const Entry*> sorted;
    for (const Entry& e : entries_)
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry* a, const Entry* b) { return comparePakNames(a->name, b->name) < 0; });
    std::vector<std::uint8_t> out;
    putU32(out, std::uint32_t(sorted.size()));
    std::uint32_t offset = 0;
    for (const Entry* e : sorted) {
        char name[PakEntryNameSize] = {};
        std::memcpy(name, e->name.data(), e->name.size());
        out.insert(out.end(), name, name + PakEntryNameSize);
        putU32(out, offset);
        putU32(out, std::uint32_t(e->bytes.size()));
        offset += std::uint32_t(e->bytes.size());
    }
    for (const Entry* e : sorted)
        out.insert(out.end(), e->bytes.begin(), e->bytes.end());
    return out;
}

bool PakWriter::write(const std::string& hostFile) const {
    return writeHostFile(hostFile, build());
}

bool readHostFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeHostFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace engine
