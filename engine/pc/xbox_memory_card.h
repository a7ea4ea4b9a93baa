// The PC save device. Save sets are folders below the save root in the user's data
// folder, each holding the set's files; every path it touches is confined below the
// root, and files are replaced whole, so a crash mid-write keeps the previous save.
#pragma once

#include "engine/core/game_object.h"
#include "engine/pc/save_set_record.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Local time of a last write.
struct SaveTime {
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const SaveTime&) const = default;
};

// One file of a listed set; only regular files are listed.
struct SaveFileEntry {
    std::string name;
    std::uint64_t size = 0;
    SaveTime time;
};

// One listed set folder.
struct SaveSetEntry {
    std::string name;   // the set name the folder holds (its escapes undone)
    std::string folder; // the folder's own name
    std::string path;   // ending in a separator, for the file operations
    SaveTime time;
    std::vector<SaveFileEntry> files; // by name; at most MaxListedFiles
    // Entries that are not regular files (folders, links, pipes), and regular files past
    // the listed ones: a set holding any is not one of ours as written.
    std::uint32_t otherEntries = 0;
};

// One file of a set to write: its name and bytes (the caller's).
struct SaveFileData {
    std::string name;
    const void* data = nullptr;
    std::uint32_t size = 0;
};

// The set name a folder stands for; nothing when the folder name is not an escape
// saveSetFolderName makes.
std::optional<std::string> saveSetNameOfFolder(std::string_view folder);

// The folder a set name is kept in: separators, ':', '%', control characters and a leading
// '.' are escaped as '%' and two upper-case hex digits, so that distinct names keep distinct
// folders and none is hidden; nothing for an empty name, "." or "..", or a name longer than
// 63 characters.
std::optional<std::string> saveSetFolderName(std::string_view name);

// Bytes in KB, at most 4,194,303 (4 GB and more).
std::uint32_t kilobytesOf(std::uint64_t bytes);

class XboxMemoryCard : public engine::GameObject {
public:
    static constexpr std::int32_t StateUnprepared = -1;
    static constexpr std::int32_t StateReady = 8;
    static constexpr std::size_t MaxRootLength = 499;
    // Below the user's data folder; "Data/Save/" in the program's folder without one.
    static constexpr const char* RootSubPath = "Zuv/Kestrun Farrowind/Save/";
    static constexpr const char* FallbackRoot = "Data/Save/";

    XboxMemoryCard();

    // Chooses and creates the save root; 0 when no root can be made.
    int initSaveFolder();
    int mount(int, int, int* mounted);

    // Until the root is prepared every operation below returns 0 and touches nothing.
    // Sets are found without regard to case; a found or created set's path is stored in
    // the record.
    int findSaveSet(SaveSetRecord& record) const;
    int createSaveSet(SaveSetRecord& record);
    // The set's files (names not beginning with ".") and then its folder; 1 when it is gone.
    int deleteSaveSet(const SaveSetRecord& record);

    // The files of a set at once: they are written beside the set, in a hidden folder of
    // their own with the set's other files, and switched in with one rename, so that a
    // write cut short at any moment leaves the set as it was or as written, never a mix.
    // The set is found as findSaveSet finds it (its path stored in the record) or made by the
    // switch; 0 when any step fails (the set is then as it was). What an earlier write left
    // behind is cleared first.
    int writeSetFiles(SaveSetRecord& record, const std::vector<SaveFileData>& files);
    // What writes cut short left in the save root: their hidden folders and replacement
    // files. A write killed between the two renames of a file system without an exchange is
    // finished. Done when the root is prepared and before each set's write.
    void clearLeftovers();
    // Only the finishing of a switch cut between its two renames: what every read does first,
    // so that a set is never missing in between.
    void completeCutSwitches();
    // Off, a set is switched in by two renames (the old set aside, the new one in), which
    // clearLeftovers completes when cut between them; on file systems that cannot exchange
    // two folders the write falls back to it.
    static inline bool switchByExchange = true;

    // folder: a set's path as found or created. The flags are ignored.
    int fileExists(std::string_view folder, std::string_view fileName) const;
    int writeFile(std::string_view folder, std::string_view fileName, const void* buffer, std::uint32_t size,
                  int flag);
    // 1 only when all `size` bytes were read from a regular file; otherwise the buffer is
    // zeroed. Never waits on what is not a file.
    int readFile(std::string_view folder, std::string_view fileName, void* buffer, std::uint32_t size,
                 int flag) const;
    // Both outputs 1 (and the result) when the file holds at least `size` bytes.
    int verifyFile(std::string_view folder, std::string_view fileName, std::uint32_t size, int* ok,
                   int* ok2) const;
    int deleteFile(std::string_view folder, std::string_view fileName);
    // The whole file into data when it is a regular file of at most `capacity` bytes;
    // otherwise 0 and data empty.
    int readFileAlloc(std::string_view folder, std::string_view fileName, std::uint32_t capacity,
                      std::vector<std::uint8_t>& data) const;
    // Every set folder below the root, by folder name, with its files and times. Entries
    // of the root that are not folders, and folders whose names no set has, are left out.
    static constexpr std::size_t MaxListedFiles = 64;
    std::vector<SaveSetEntry> listSets() const;
    // The save volume's total, free and available space in KB; each output may be null.
    int getDiskSpaceKB(std::uint32_t* total, std::uint32_t* free, std::uint32_t* available) const;

    std::int32_t state() const { return state_; }
    const std::string& saveRoot() const { return saveRoot_; }

private:
    bool ready() const { return state_ == StateReady; }
    // The existing set folder of a name, compared without case (or, withExtension, an older
    // one's name before its extension when none has the name itself); empty when none.
    std::string findFolder(const std::string& folderName, bool withExtension) const;
    // The one join of a set's path and a file name: nothing unless the folder is a set
    // folder of this root and the name a plain file name.
    std::optional<std::filesystem::path> filePath(std::string_view folder, std::string_view fileName) const;

    std::int32_t state_ = StateUnprepared;
    std::string saveRoot_; // ends in a separator
    std::string volumePath_;
};

} // namespace pc
