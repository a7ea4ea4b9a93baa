#include "engine/core/data/pak_file_system.h"

#include "engine/core/data/host_path.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace engine {
namespace {

PakFileSystem* gPakFileSystem = nullptr;

std::uint32_t readU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

int comparePakNames(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(toLowerAscii(a[i]));
        const auto cb = static_cast<unsigned char>(toLowerAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

PakFile::~PakFile() {
    if (stream_) std::fclose(stream_);
}

PakFileSystem::PakFileSystem() : previous_(gPakFileSystem) {
    archives_.reserve(50);
    gPakFileSystem = this;
}

PakFileSystem::~PakFileSystem() {
    if (gPakFileSystem == this) gPakFileSystem = previous_;
}

PakFileSystem* PakFileSystem::global() {
    return gPakFileSystem;
}

int PakFileSystem::addArchive(std::string_view path) {
    if (path.size() > PakMaxPath) {
        platform::trace(platform::TraceLevel::Warning, "Pak", "archive path too long: %.*s", int(path.size()),
                        path.data());
        return -1;
    }
    std::FILE* f = std::fopen(hostPath(path).c_str(), "rb");
    if (!f) return -1;
    auto fail = [&](const char* why) {
        platform::trace(platform::TraceLevel::Warning, "Pak", "%.*s: %s", int(path.size()), path.data(), why);
        std::fclose(f);
        return -1;
    };
    if (std::fseek(f, 0, SEEK_END) != 0) return fail("cannot be measured");
    const long fileSize = std::ftell(f);
    std::rewind(f);
    unsigned char word[4];
    if (fileSize < 4 || std::fread(word, 1, 4, f) != 4) return fail("truncated entry count");
    const std::uint32_t count = readU32(word);
    const std::uint64_t dataStart = 4 + std::uint64_t(count) * PakEntrySize;
    if (dataStart > std::uint64_t(fileSize)) return fail("entry table runs past the end of the file");

    auto archive = std::make_unique<PakArchive>();
    archive->path = std::string(path);
    archive->dataStart = std::uint32_t(dataStart);
    archive->entries.resize(count);
    const std::uint64_t dataBytes = std::uint64_t(fileSize) - dataStart;
    std::vector<unsigned char> raw(std::size_t(count) * PakEntrySize);
    if (count && std::fread(raw.data(), 1, raw.size(), f) != raw.size()) return fail("truncated entry table");
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* p = raw.data() + std::size_t(i) * PakEntrySize;
        PakEntry& e = archive->entries[i];
        std::memcpy(e.name, p, PakEntryNameSize);
        if (!std::memchr(e.name, 0, PakEntryNameSize)) return fail("entry name not terminated");
        e.offset = readU32(p + PakEntryNameSize);
        e.size = readU32(p + PakEntryNameSize + 4);
        if (std::uint64_t(e.offset) + e.size > dataBytes) return fail("entry runs past the end of the file");
    }
    std::fclose(f);

    // The lookup is a binary search: a table out of order is put in order (the first of
    // equal names is kept) rather than leaving entries unreachable.
    auto less = [](const PakEntry& a, const PakEntry& b) { return comparePakNames(a.name, b.name) < 0; };
    if (!std::is_sorted(archive->entries.begin(), archive->entries.end(), less)) {
        platform::trace(platform::TraceLevel::Warning, "Pak", "%.*s: entry table out of order",
                        int(path.size()), path.data());
        std::stable_sort(archive->entries.begin(), archive->entries.end(), less);
    }
    auto same = [](const PakEntry& a, const PakEntry& b) { return comparePakNames(a.name, b.name) == 0; };
    archive->entries.erase(std::unique(archive->entries.begin(), archive->entries.end(), same),
                           archive->entries.end());
    appendArchive(std::move(archive));
    return 0;
}

void PakFileSystem::appendArchive(std::unique_ptr<PakArchive> archive) {
    if (archives_.size() == archives_.capacity()) archives_.reserve(archives_.capacity() * 2);
    archives_.push_back(std::move(archive));
}

bool PakFileSystem::scanFolder(std::string_view folder) {
    const std::string host = hostPath(folder);
    DIR* dir = ::opendir(host.c_str());
    if (!dir) return false;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == ".." || name.size() < 4) continue;
        if (!equalsNoCase(name.substr(name.size() - 4), ".pak")) continue;
        struct stat st;
        if (::stat((host + "/" + e->d_name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        addArchive(std::string(folder) + "\\" + name);
    return !names.empty();
}

const PakEntry* PakFileSystem::findEntry(std::string_view path, const PakArchive** archiveOut) const {
    for (const auto& archive : archives_) {
        const auto& entries = archive->entries;
        auto it =
            std::lower_bound(entries.begin(), entries.end(), path, [](const PakEntry& e, std::string_view p) {
                return comparePakNames(e.name, p) < 0;
            });
        if (it != entries.end() && comparePakNames(it->name, path) == 0) {
            if (archiveOut) *archiveOut = archive.get();
            return &*it;
        }
    }
    return nullptr;
}

PakFile* PakFileSystem::open(std::string_view path, const char* /*mode*/) const {
    // A longer path would be cut to another entry's name: refuse it instead.
    if (path.size() > PakMaxPath) return nullptr;
    std::string name(path);
    if (!name.empty() && name[0] == '\\') name.erase(0, 1);
    std::replace(name.begin(), name.end(), '/', '\\');
    const PakArchive* archive = nullptr;
    const PakEntry* entry = findEntry(name, &archive);
    if (!entry) return nullptr;
    std::FILE* f = std::fopen(hostPath(archive->path).c_str(), "rb");
    if (!f) return nullptr;
    if (std::fseek(f, long(archive->dataStart) + long(entry->offset), SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    auto* handle = new PakFile;
    handle->stream_ = f;
    handle->entry_ = entry;
    handle->archive_ = archive;
    return handle;
}

std::size_t PakFileSystem::read(void* buffer, std::size_t itemSize, std::size_t count, PakFile* h) const {
    if (!h || itemSize == 0 || count == 0) return 0;
    const std::size_t left = h->position_ < h->entry_->size ? h->entry_->size - h->position_ : 0;
    count = std::min(count, left / itemSize);
    if (count == 0) return 0;
    const std::size_t got = std::fread(buffer, itemSize, count, h->stream_);
    // A partial item still moved the stream; keep the position in step with it.
    const long at = std::ftell(h->stream_) - long(h->archive_->dataStart) - long(h->entry_->offset);
    h->position_ = at < 0 ? 0 : std::uint32_t(at);
    return got;
}

int PakFileSystem::seek(PakFile* h, std::int64_t offset, int origin) const {
    if (!h) return 0;
    std::int64_t target = offset;
    if (origin == 1)
        target = std::int64_t(h->position_) + offset;
    else if (origin == 2)
        target = std::int64_t(h->entry_->size) - offset;
    target = std::clamp<std::int64_t>(target, 0, h->entry_->size);
    h->position_ = std::uint32_t(target);
    std::fseek(h->stream_, long(h->archive_->dataStart) + long(h->entry_->offset) + long(target), SEEK_SET);
    return 0;
}

std::uint32_t PakFileSystem::tell(const PakFile* h) const {
    return h ? h->position_ : 0;
}

int PakFileSystem::tell64(const PakFile* h, std::int64_t* out) const {
    if (out) *out = std::int64_t(tell(h));
    return 0;
}

std::uint32_t PakFileSystem::size(const PakFile* h) const {
    return h ? h->entry_->size : 0;
}

int PakFileSystem::isEof(const PakFile* h) const {
    return !h || h->position_ >= h->entry_->size ? -1 : 0;
}

PakFile* PakFileSystem::close(PakFile* h) const {
    delete h;
    return nullptr;
}

PakFile* openDataFile(std::string_view path, const char* mode) {
    PakFileSystem* fs = PakFileSystem::global();
    if (!fs) return nullptr;
    std::string full;
    if (path.size() >= 2 && path[1] == ':')
        full = std::string(path);
    else
        full = "data/" + std::string(path);
    if (full.size() > 255) return nullptr;
    return fs->open(full, mode);
}

std::size_t readDataFile(void* buffer, std::size_t bytes, PakFile* handle) {
    PakFileSystem* fs = PakFileSystem::global();
    return fs ? fs->read(buffer, 1, bytes, handle) : 0;
}

int seekDataFile(PakFile* handle, std::int64_t offset, int origin) {
    PakFileSystem* fs = PakFileSystem::global();
    return fs ? fs->seek(handle, offset, origin) : 0;
}

std::uint32_t tellDataFile(const PakFile* handle) {
    return handle ? handle->position() : 0;
}

std::uint32_t sizeDataFile(const PakFile* handle) {
    return handle ? handle->size() : 0;
}

PakFile* closeDataFile(PakFile* handle) {
    delete handle;
    return nullptr;
}

} // namespace engine
