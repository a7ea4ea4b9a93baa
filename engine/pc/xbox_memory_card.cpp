#include "engine/pc/xbox_memory_card.h"

#include "engine/core/data/host_path.h"
#include "platform/os/atomic_file.h"
#include "platform/os/trace.h"
#include "platform/os/user_folders.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pc {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MaxSetNameLength = 63;
constexpr std::size_t MaxFileNameLength = 255;

bool isReserved(char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F;
}

// A name that stays one entry of its folder.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= MaxFileNameLength &&
           std::none_of(name.begin(), name.end(), isReserved);
}

// The name without the part from its last ".".
std::string_view withoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// Reads up to `size` bytes of a regular file into buffer (or only counts them without one);
// nothing for what is not a regular file. The open does not wait: a named pipe in place of
// a save would otherwise hold the caller until something writes to it.
std::optional<std::uint64_t> readUpTo(const fs::path& path, void* buffer, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::array<char, 65536> scratch;
    std::uint64_t done = 0;
    while (done < size) {
        char* into = buffer ? static_cast<char*>(buffer) + done : scratch.data();
        const std::size_t want = static_cast<std::size_t>(
            buffer ? size - done : std::min<std::uint64_t>(size - done, scratch.size()));
        const ssize_t n = ::read(fd, into, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    return done;
}

SaveTime localTimeOf(const struct stat& status) {
    struct tm local {};
    const time_t seconds = status.st_mtime;
    if (!::localtime_r(&seconds, &local)) return {};
    SaveTime time;
    time.year = static_cast<std::uint16_t>(std::clamp(local.tm_year + 1900, 0, 65535));
    time.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    time.day = static_cast<std::uint8_t>(local.tm_mday);
    time.hour = static_cast<std::uint8_t>(local.tm_hour);
    time.minute = static_cast<std::uint8_t>(local.tm_min);
    time.second = static_cast<std::uint8_t>(local.tm_sec);
    return time;
}

// A replacement file that a write left behind when it was cut short ("<name>.tmp<pid>").
bool isLeftReplacement(std::string_view name) {
    const std::size_t at = name.rfind(".tmp");
    if (at == std::string_view::npos || at == 0 || at + 4 == name.size()) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at + 4), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A set write's hidden folders beside the set's: the new files, and (switching by two
// renames) the old set while the new one goes in.
constexpr const char* StagedSuffix = ".new";
constexpr const char* SetAsideSuffix = ".old";

fs::path besideSet(const fs::path& root, const std::string& folder, const char* suffix) {
    return root / ("." + folder + suffix);
}

bool syncPath(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A new file of the bytes, flushed to disk; false (and no file) on any failure.
bool writeNewFile(const fs::path& path, const void* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool complete = platform::writeAllAndSync(fd, data, size);
    if (::close(fd) != 0 || !complete) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> saveSetNameOfFolder(std::string_view folder) {
    std::string name;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (folder[i] != '%') {
            name += folder[i];
            continue;
        }
        if (i + 2 >= folder.size()) return std::nullopt;
        const int high = hexDigit(folder[i + 1]);
        const int low = hexDigit(folder[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Only the one spelling saveSetFolderName gives maps back, so a listed set is found again.
    if (saveSetFolderName(name) != std::optional<std::string>(std::string(folder))) return std::nullopt;
    return name;
}

std::optional<std::string> saveSetFolderName(std::string_view name) {
    if (name.empty() || name.size() > MaxSetNameLength || name == "." || name == "..") return std::nullopt;
    // An escape, not a replacement: "a/b" and "a_b" are two sets, and so are two folders.
    // Hidden folders are the writes' own.
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string folder;
    for (const char c : name) {
        if (!isReserved(c) && c != '%' && !(c == '.' && folder.empty())) {
            folder += c;
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        folder += '%';
        folder += Hex[u >> 4];
        folder += Hex[u & 15];
    }
    return folder;
}

std::uint32_t kilobytesOf(std::uint64_t bytes) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu) >> 10);
}

XboxMemoryCard::XboxMemoryCard() : GameObject(true) {}

int XboxMemoryCard::initSaveFolder() {
    std::error_code error;
    std::string root;
    const fs::path data = platform::userDataFolder();
    if (!data.empty()) {
        root = (data / RootSubPath).string();
        if (root.size() > MaxRootLength) {
            platform::trace(platform::TraceLevel::Warning, "Save",
                            "the data folder path is too long for saves");
            root.clear();
        } else if (!fs::create_directories(root, error) && !fs::is_directory(root, error)) {
            platform::trace(platform::TraceLevel::Warning, "Save", "cannot create %s", root.c_str());
            root.clear();
        }
    }
    if (root.empty()) {
        root = FallbackRoot;
        if (!fs::create_directories(root, error) && !fs::is_directory(root, error)) {
            platform::trace(platform::TraceLevel::Error, "Save", "no folder for saves can be made");
            return 0;
        }
    }
    saveRoot_ = root;
    volumePath_ = root;
    state_ = StateReady;
    clearLeftovers();
    return 1;
}

void XboxMemoryCard::completeCutSwitches() {
    if (!ready()) return;
    std::error_code error;
    std::vector<fs::path> aside;
    for (fs::directory_iterator it(saveRoot_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with('.') && name.ends_with(SetAsideSuffix)) aside.push_back(it->path());
    }
    // Set aside with no set in its place: cut between the two renames, when the new files
    // were whole (they were written before the old set went aside); they go in.
    for (const fs::path& old : aside) {
        const std::string name = old.filename().string();
        const std::string folder = name.substr(1, name.size() - 1 - std::strlen(SetAsideSuffix));
        const fs::path set = fs::path(saveRoot_) / folder;
        if (fs::exists(fs::symlink_status(set, error))) continue;
        const fs::path staged = besideSet(saveRoot_, folder, StagedSuffix);
        const bool whole = fs::is_directory(fs::symlink_status(staged, error));
        fs::rename(whole ? staged : old, set, error);
        platform::trace(platform::TraceLevel::Info, "Save", "the save %s cut short is completed",
                        folder.c_str());
    }
}

void XboxMemoryCard::clearLeftovers() {
    if (!ready()) return;
    completeCutSwitches();
    std::error_code error;
    std::vector<fs::path> hidden, sets;
    for (fs::directory_iterator it(saveRoot_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with('.') && (name.ends_with(StagedSuffix) || name.ends_with(SetAsideSuffix)))
            hidden.push_back(it->path());
        else if (it->is_directory(error) && !it->is_symlink(error))
            sets.push_back(it->path());
    }
    for (const fs::path& path : hidden) {
        if (!fs::exists(fs::symlink_status(path, error))) continue;
        fs::remove_all(path, error);
        if (error) platform::trace(platform::TraceLevel::Warning, "Save", "cannot remove %s", path.c_str());
    }
    for (const fs::path& set : sets)
        for (fs::directory_iterator it(set, error), end; !error && it != end; it.increment(error))
            if (isLeftReplacement(it->path().filename().string())) {
                std::error_code gone;
                fs::remove(it->path(), gone);
            }
}

int XboxMemoryCard::writeSetFiles(SaveSetRecord& record, const std::vector<SaveFileData>& files) {
    if (!ready()) return 0;
    for (const SaveFileData& file : files)
        if (!isPlainName(file.name) || file.name.starts_with('.') || (!file.data && file.size)) return 0;
    clearLeftovers();
    // The set's folder as found, or the one its name is kept in: made only by the switch,
    // so that a first write cut short leaves no set at all.
    std::string name;
    if (findSaveSet(record)) {
        name = record.path.substr(saveRoot_.size());
        if (name.ends_with('/')) name.pop_back();
    } else if (const std::optional<std::string> folder = saveSetFolderName(record.name)) {
        name = *folder;
        record.path = saveRoot_ + name + "/";
    } else {
        platform::trace(platform::TraceLevel::Warning, "Save",
                        "a save set needs a name of 1 to 63 characters");
        return 0;
    }
    if (!isPlainName(name) || name.starts_with('.')) return 0;
    const fs::path root(saveRoot_);
    const fs::path set = root / name;
    const fs::path staged = besideSet(root, name, StagedSuffix);
    std::error_code error;
    const auto fail = [&](const char* why) {
        platform::trace(platform::TraceLevel::Warning, "Save",
                        "cannot write the save %s (%s); it is kept as it was", name.c_str(), why);
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        return 0;
    };
    if (!fs::create_directory(staged, error)) return fail("no folder for the new files");
    const bool exists = fs::is_directory(fs::symlink_status(set, error));
    // The set's other files stay in it: linked into the new folder, or copied.
    error.clear();
    for (fs::directory_iterator it = exists ? fs::directory_iterator(set, error) : fs::directory_iterator(),
                                end;
         !error && it != end; it.increment(error)) {
        const std::string fileName = it->path().filename().string();
        struct stat status {};
        if (fileName.starts_with('.') || isLeftReplacement(fileName) ||
            ::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (std::any_of(files.begin(), files.end(),
                        [&](const SaveFileData& f) { return engine::equalsNoCase(f.name, fileName); }))
            continue;
        std::error_code link;
        fs::create_hard_link(it->path(), staged / fileName, link);
        if (link && !fs::copy_file(it->path(), staged / fileName, link))
            return fail("a file of the set cannot be kept");
    }
    if (error) return fail("the set cannot be listed");
    for (const SaveFileData& file : files)
        if (!writeNewFile(staged / file.name, file.data, file.size)) return fail(std::strerror(errno));
    if (!syncPath(staged)) return fail("the new files cannot be flushed");
    // The switch: one exchange of the two folders, or the old set aside and the new one in.
    bool switched = false;
    if (exists && switchByExchange)
        switched = ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, set.c_str(), RENAME_EXCHANGE) == 0;
    if (!switched) {
        const fs::path aside = besideSet(root, name, SetAsideSuffix);
        if (exists && ::rename(set.c_str(), aside.c_str()) != 0) return fail(std::strerror(errno));
        if (::rename(staged.c_str(), set.c_str()) != 0) {
            const int why = errno;
            if (exists) ::rename(aside.c_str(), set.c_str());
            return fail(std::strerror(why));
        }
        fs::remove_all(aside, error);
    } else {
        // The old set now stands where the new files were.
        fs::remove_all(staged, error);
    }
    syncPath(root);
    return 1;
}

int XboxMemoryCard::mount(int, int, int* mounted) {
    if (!initSaveFolder()) return 0;
    if (mounted) *mounted = 1;
    return 1;
}

std::string XboxMemoryCard::findFolder(const std::string& folderName, bool withExtension) const {
    std::error_code error;
    std::string looseMatch;
    for (fs::directory_iterator it(saveRoot_, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory(error)) continue;
        const std::string entry = it->path().filename().string();
        if (entry.starts_with('.')) continue;
        if (engine::equalsNoCase(entry, folderName)) return entry;
        // An older set's folder may carry an extension.
        if (withExtension && looseMatch.empty() &&
            engine::equalsNoCase(withoutExtension(entry).substr(0, MaxSetNameLength), folderName))
            looseMatch = entry;
    }
    return looseMatch;
}

int XboxMemoryCard::findSaveSet(SaveSetRecord& record) const {
    if (!ready()) return 0;
    const std::optional<std::string> folder = saveSetFolderName(record.name);
    if (!folder) return 0;
    const std::string found = findFolder(*folder, true);
    if (found.empty()) return 0;
    record.path = saveRoot_ + found + "/";
    return 1;
}

int XboxMemoryCard::createSaveSet(SaveSetRecord& record) {
    if (!ready()) return 0;
    const std::optional<std::string> folder = saveSetFolderName(record.name);
    if (!folder) {
        platform::trace(platform::TraceLevel::Warning, "Save",
                        "a save set needs a name of 1 to 63 characters");
        return 0;
    }
    // The root and the name, as on a file system that ignores case: a folder of that name
    // in other letters is the same set, one with an extension is another.
    const std::string existing = findFolder(*folder, false);
    const std::string path = saveRoot_ + (existing.empty() ? *folder : existing);
    std::error_code error;
    fs::create_directories(path, error);
    if (!fs::is_directory(path, error)) {
        platform::trace(platform::TraceLevel::Warning, "Save", "cannot create the save set %s", path.c_str());
        return 0;
    }
    record.path = path + "/";
    return 1;
}

int XboxMemoryCard::deleteSaveSet(const SaveSetRecord& record) {
    if (!ready()) return 0;
    const std::optional<std::string> folder = saveSetFolderName(record.name);
    if (!folder) return 0;
    std::string found = findFolder(*folder, true);
    const fs::path path = saveRoot_ + (found.empty() ? *folder : found);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::exists(status)) return 0;
    // A file or a link goes itself; a link's target is left alone.
    if (fs::is_directory(status)) {
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
            const fs::file_status entry = it->symlink_status(error);
            if (fs::is_directory(entry) || it->path().filename().string().starts_with(".")) continue;
            fs::remove(it->path(), error);
        }
    }
    fs::remove(path, error);
    return fs::exists(fs::symlink_status(path, error)) ? 0 : 1;
}

std::optional<fs::path> XboxMemoryCard::filePath(std::string_view folder, std::string_view fileName) const {
    if (!ready() || !folder.starts_with(saveRoot_)) return std::nullopt;
    std::string_view set = folder.substr(saveRoot_.size());
    if (set.ends_with('/')) set.remove_suffix(1);
    // A leading "." would hide the file from the set's deletion.
    if (!isPlainName(set) || !isPlainName(fileName) || fileName.starts_with('.')) return std::nullopt;
    return fs::path(saveRoot_) / set / fileName;
}

int XboxMemoryCard::fileExists(std::string_view folder, std::string_view fileName) const {
    const std::optional<fs::path> path = filePath(folder, fileName);
    std::error_code error;
    return path && fs::exists(*path, error) && !fs::is_directory(*path, error) ? 1 : 0;
}

int XboxMemoryCard::writeFile(std::string_view folder, std::string_view fileName, const void* buffer,
                              std::uint32_t size, int) {
    const std::optional<fs::path> path = filePath(folder, fileName);
    if (!path || (!buffer && size)) return 0;
    return platform::replaceFile(*path, buffer, size, "Save") ? 1 : 0;
}

int XboxMemoryCard::readFile(std::string_view folder, std::string_view fileName, void* buffer,
                             std::uint32_t size, int) const {
    if (!buffer && size) return 0;
    const std::optional<fs::path> path = filePath(folder, fileName);
    if (path && readUpTo(*path, buffer, size) == std::optional<std::uint64_t>(size)) return 1;
    if (size) std::memset(buffer, 0, size);
    return 0;
}

int XboxMemoryCard::verifyFile(std::string_view folder, std::string_view fileName, std::uint32_t size,
                               int* ok, int* ok2) const {
    if (ok) *ok = 0;
    if (ok2) *ok2 = 0;
    const std::optional<fs::path> path = filePath(folder, fileName);
    std::error_code error;
    if (!path || readUpTo(*path, nullptr, size) != std::optional<std::uint64_t>(size)) return 0;
    if (ok) *ok = 1;
    if (ok2) *ok2 = 1;
    return 1;
}

int XboxMemoryCard::deleteFile(std::string_view folder, std::string_view fileName) {
    const std::optional<fs::path> path = filePath(folder, fileName);
    std::error_code error;
    if (!path || fs::is_directory(fs::symlink_status(*path, error))) return 0;
    return fs::remove(*path, error) ? 1 : 0;
}

int XboxMemoryCard::readFileAlloc(std::string_view folder, std::string_view fileName, std::uint32_t capacity,
                                  std::vector<std::uint8_t>& data) const {
    data.clear();
    const std::optional<fs::path> path = filePath(folder, fileName);
    if (!path) return 0;
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return 0;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) > capacity) {
        ::close(fd);
        return 0;
    }
    // One byte more than the size seen, so a file that grew meanwhile is noticed.
    data.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != static_cast<std::size_t>(status.st_size)) {
        data.clear();
        return 0;
    }
    data.resize(done);
    return 1;
}

std::vector<SaveSetEntry> XboxMemoryCard::listSets() const {
    std::vector<SaveSetEntry> sets;
    if (!ready()) return sets;
    std::error_code error;
    for (fs::directory_iterator it(saveRoot_, error), end; !error && it != end; it.increment(error)) {
        struct stat status {};
        // A link to a folder elsewhere is not a set: nothing outside the root is listed.
        if (::lstat(it->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
        const std::string folder = it->path().filename().string();
        // A write's own folders are never a set.
        if (folder.starts_with('.')) continue;
        std::optional<std::string> name = saveSetNameOfFolder(folder);
        if (!name) continue;
        SaveSetEntry set;
        set.name = std::move(*name);
        set.folder = folder;
        set.path = saveRoot_ + folder + "/";
        set.time = localTimeOf(status);
        std::error_code inner;
        for (fs::directory_iterator file(it->path(), inner), last; !inner && file != last;
             file.increment(inner)) {
            const std::string fileName = file->path().filename().string();
            struct stat fileStatus {};
            // The replacement files of a write in progress (or cut short) are not the set's.
            if (fileName.starts_with('.') || isLeftReplacement(fileName)) continue;
            if (::lstat(file->path().c_str(), &fileStatus) != 0 || !S_ISREG(fileStatus.st_mode) ||
                set.files.size() >= MaxListedFiles) {
                ++set.otherEntries;
                continue;
            }
            set.files.push_back(
                {fileName, static_cast<std::uint64_t>(fileStatus.st_size), localTimeOf(fileStatus)});
        }
        std::sort(set.files.begin(), set.files.end(),
                  [](const SaveFileEntry& a, const SaveFileEntry& b) { return a.name < b.name; });
        sets.push_back(std::move(set));
    }
    std::sort(sets.begin(), sets.end(),
              [](const SaveSetEntry& a, const SaveSetEntry& b) { return a.folder < b.folder; });
    return sets;
}

int XboxMemoryCard::getDiskSpaceKB(std::uint32_t* total, std::uint32_t* free,
                                   std::uint32_t* available) const {
    struct statvfs volume {};
    if (!ready() || ::statvfs(volumePath_.c_str(), &volume) != 0) return 0;
    const std::uint64_t unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
    if (total) *total = kilobytesOf(static_cast<std::uint64_t>(volume.f_blocks) * unit);
    if (free) *free = kilobytesOf(static_cast<std::uint64_t>(volume.f_bfree) * unit);
    if (available) *available = kilobytesOf(static_cast<std::uint64_t>(volume.f_bavail) * unit);
    return 1;
}

} // namespace pc
