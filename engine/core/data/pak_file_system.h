// The PAK archives of the data folder: a sorted table of named entries followed by their
// bytes. PakFileSystem keeps the tables of every registered archive and opens entries by
// path as read-only handles; everything above reads files only through these handles.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::uint32_t PakEntryNameSize = 100;
inline constexpr std::uint32_t PakEntrySize = 108;
inline constexpr std::size_t PakMaxPath = 99;

struct PakEntry {
    char name[PakEntryNameSize];
    std::uint32_t offset; // from the end of the entry table
    std::uint32_t size;
};

struct PakArchive {
    std::string path;
    std::vector<PakEntry> entries; // sorted by comparePakNames
    std::uint32_t dataStart = 0;
};

// Case-insensitive order of entry names: A-Z folded to a-z, then unsigned bytes.
int comparePakNames(std::string_view a, std::string_view b);

class PakFileSystem;

// One opened entry, with its own stream on the archive file.
class PakFile {
public:
    ~PakFile();
    PakFile(const PakFile&) = delete;
    PakFile& operator=(const PakFile&) = delete;

    std::uint32_t position() const { return position_; }
    std::uint32_t size() const { return entry_->size; }

private:
    friend class PakFileSystem;
    PakFile() = default;

    std::FILE* stream_ = nullptr;
    const PakEntry* entry_ = nullptr;
    const PakArchive* archive_ = nullptr;
    std::uint32_t position_ = 0;
};

class PakFileSystem {
public:
    // The newest living instance is the process-wide one that openDataFile uses; a
    // destroyed instance hands the role back to the one it replaced.
    PakFileSystem();
    ~PakFileSystem();
    PakFileSystem(const PakFileSystem&) = delete;
    PakFileSystem& operator=(const PakFileSystem&) = delete;

    static PakFileSystem* global();

    // 0, or -1 when the archive cannot be opened or its table does not fit the file.
    int addArchive(std::string_view path);
    // Registers every "*.pak" of the folder (name order); false when none was found.
    bool scanFolder(std::string_view folder);

    const PakEntry* findEntry(std::string_view path, const PakArchive** archive = nullptr) const;

    // A handle on the named entry, or null. The mode is ignored: entries are read-only.
    PakFile* open(std::string_view path, const char* mode = "rb") const;
    // Whole items read; never past the entry's end.
    std::size_t read(void* buffer, std::size_t itemSize, std::size_t count, PakFile* handle) const;
    // Always 0; the position is kept within [0, size].
    int seek(PakFile* handle, std::int64_t offset, int origin) const;
    std::uint32_t tell(const PakFile* handle) const;
    int tell64(const PakFile* handle, std::int64_t* out) const;
    std::uint32_t size(const PakFile* handle) const;
    int isEof(const PakFile* handle) const;
    // Frees the handle; returns null.
    PakFile* close(PakFile* handle) const;

    std::size_t archiveCount() const { return archives_.size(); }
    const PakArchive& archive(std::size_t i) const { return *archives_[i]; }

private:
    void appendArchive(std::unique_ptr<PakArchive> archive);

    std::vector<std::unique_ptr<PakArchive>> archives_;
    PakFileSystem* previous_ = nullptr;
};

// Data-folder helpers: game code names files relative to the data folder.
PakFile* openDataFile(std::string_view path, const char* mode = "rb");
std::size_t readDataFile(void* buffer, std::size_t bytes, PakFile* handle);
int seekDataFile(PakFile* handle, std::int64_t offset, int origin);
std::uint32_t tellDataFile(const PakFile* handle);
std::uint32_t sizeDataFile(const PakFile* handle);
PakFile* closeDataFile(PakFile* handle);

} // namespace engine
