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

namespace pc {

// The folder a set name is kept in: separators, ':', '%' and control characters are
// escaped as '%' and two upper-case hex digits, so that distinct names keep distinct
// folders; nothing for an empty name, "." or "..", or a name longer than 63 characters.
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
