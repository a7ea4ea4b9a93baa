#include "game/shell/saves/qv_save_engine.h"

#include "engine/core/data/host_path.h"
#include "engine/core/game.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>

namespace game {
namespace {

TRCEngine* theEngine = nullptr;

std::string cutAt(std::string_view text, std::size_t most) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return std::string(text.substr(0, most));
}

void copyTime(TRCSaveFile& file, const pc::SaveTime& time) {
    file.year = time.year;
    file.month = time.month;
    file.day = time.day;
    file.hour = time.hour;
    file.minute = time.minute;
    file.second = time.second;
}

void copyTime(TRCSaveSet& set, const pc::SaveTime& time) {
    set.year = time.year;
    set.month = time.month;
    set.day = time.day;
    set.hour = time.hour;
    set.minute = time.minute;
    set.second = time.second;
}

std::int32_t clampedSize(std::uint64_t size) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(size, 0x7FFFFFFF));
}

} // namespace

void TRCSaveFile::setName(std::string_view text) {
    name = cutAt(text, MaxNameLength);
}

void TRCSaveSet::release(int slot) {
    owned_[static_cast<std::size_t>(slot)].reset();
    files_[static_cast<std::size_t>(slot)] = nullptr;
}

void TRCSaveSet::reset() {
    for (int slot = 0; slot < MaxFiles; ++slot)
        release(slot);
    fileCount = 0;
    year = 0;
    month = day = hour = minute = second = 0;
    deleteWholeFolder = 0;
    name.clear();
    path.clear();
    iconFolder.clear();
}

TRCSaveFile* TRCSaveSet::addFile(int slot) {
    if (slot < 0 || slot >= MaxFiles) return nullptr;
    const bool had = files_[static_cast<std::size_t>(slot)] != nullptr;
    release(slot);
    owned_[static_cast<std::size_t>(slot)] = std::make_unique<TRCSaveFile>();
    files_[static_cast<std::size_t>(slot)] = owned_[static_cast<std::size_t>(slot)].get();
    if (!had) ++fileCount;
    return files_[static_cast<std::size_t>(slot)];
}

void TRCSaveSet::putFile(int slot, TRCSaveFile* file) {
    if (slot < 0 || slot >= MaxFiles) return;
    const bool had = files_[static_cast<std::size_t>(slot)] != nullptr;
    release(slot);
    files_[static_cast<std::size_t>(slot)] = file;
    if (!had && file) ++fileCount;
}

TRCSaveFile* TRCSaveSet::getFile(int slot) const {
    return slot < 0 || slot >= MaxFiles ? nullptr : files_[static_cast<std::size_t>(slot)];
}

void TRCSaveSet::setName(std::string_view text) {
    name = cutAt(text, MaxNameLength);
}

void TRCSaveSet::setPath(std::string_view text) {
    path = cutAt(text, MaxPathLength);
}

TRCEngine::TRCEngine() : GameObject(true) {}

TRCEngine::~TRCEngine() {
    if (theEngine == this) theEngine = nullptr;
}

int TRCEngine::tick(float seconds) {
    tickDevice(seconds);
    return GameObject::tick(seconds);
}

void TRCEngine::init(std::int32_t portNumber) {
    port = portNumber;
}

std::uint32_t TRCEngine::getSizeNeededKB(const TRCSaveSet& set) const {
    // Whole 16 KB blocks per file (an empty one takes one), and one for the folder.
    std::uint64_t kb = 16;
    for (int slot = 0; slot < TRCSaveSet::MaxFiles; ++slot) {
        const TRCSaveFile* file = set.getFile(slot);
        if (!file) continue;
        const std::uint64_t size = static_cast<std::uint64_t>(std::max<std::int32_t>(file->fileSize, 0));
        const std::uint64_t whole = size / 16384;
        kb += 16 * whole;
        if (whole == 0 || size % 16384 != 0) kb += 16;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kb, 0xFFFFFFFFu));
}

int TRCEngine::anyFileExists(const TRCSaveSet& set) {
    int found = 0;
    forEachSet([&](TRCSaveSet& folder) {
        if (!engine::equalsNoCase(folder.name, set.name)) return 0;
        for (int i = 0; i < folder.fileCount && !found; ++i) {
            const TRCSaveFile* onDisk = folder.getFile(i);
            for (int slot = 0; onDisk && slot < TRCSaveSet::MaxFiles && !found; ++slot) {
                const TRCSaveFile* wanted = set.getFile(slot);
                if (wanted && engine::equalsNoCase(wanted->name, onDisk->name)) found = 1;
            }
        }
        return found;
    });
    return found;
}

int TRCEngine::anySetExists() {
    int found = 0;
    forEachSet([&](TRCSaveSet&) { return found = 1; });
    return found;
}

int TRCEngine::deleteMatching(TRCSaveSet& set) {
    // The folders are visited first and deleted after: a delete in the visit would
    // change the listing being walked.
    int matches = 0;
    forEachSet([&](TRCSaveSet& folder) {
        if (engine::equalsNoCase(folder.name, set.name)) ++matches;
        return 0;
    });
    int result = 1;
    for (int i = 0; i < matches && result; ++i)
        result = deleteSet(set);
    return result;
}

void TRCEngine::bindPromptField(int index, int table, int row) {
    if (index < 0 || index >= PromptFieldCount) return;
    fields_[static_cast<std::size_t>(index)] = {table, row, true};
}

void TRCEngine::formatPromptFields() {
    if (!sink_) return;
    for (int index = 0; index < PromptFieldCount; ++index) {
        const PromptField& field = fields_[static_cast<std::size_t>(index)];
        if (!field.enabled) continue;
        std::string text;
        switch (index) {
        case 0:
            text = ProductTitle;
            break;
        case 1:
            text = std::to_string(static_cast<std::int64_t>(port) + 1);
            break;
        case 2:
            text = "1";
            break;
        case 3:
            text = std::to_string(neededKB / 16);
            break;
        default:
            if (!freeKnown) continue;
            text = freeKB / 16 > 50000 ? "50000+" : std::to_string(freeKB / 16);
            break;
        }
        sink_->setText(field.table, field.row, text);
    }
}

void XboxTRCEngine::init(std::int32_t portNumber) {
    TRCEngine::init(portNumber);
    std::lock_guard guard(lock_);
    if (!device_) device_ = std::make_unique<pc::XboxMemoryCard>();
}

void XboxTRCEngine::tickDevice(float seconds) {
    // The main thread's calls never wait for a worker's write: a busy device skips a tick.
    std::unique_lock guard(lock_, std::try_to_lock);
    if (guard.owns_lock() && device_) device_->tick(seconds);
}

int XboxTRCEngine::getDeviceState() {
    std::unique_lock guard(lock_, std::try_to_lock);
    // A worker is reading or writing the device: it is there.
    if (!guard.owns_lock()) return 1;
    if (!device_) return 0;
    if (device_->state() == pc::XboxMemoryCard::StateReady) return 1;
    for (int attempt = 0; attempt < 2; ++attempt)
        if (device_->initSaveFolder()) return 1;
    return 0;
}

std::uint32_t XboxTRCEngine::availableKB() {
    std::lock_guard guard(lock_);
    std::uint32_t available = 0;
    if (!device_ || !device_->getDiskSpaceKB(nullptr, nullptr, &available)) return 0;
    return available;
}

int XboxTRCEngine::writeFile(std::string_view path, const TRCSaveFile& file) {
    // The file is replaced whole, never deleted first: a write cut short keeps the old one.
    return device_->writeFile(path, file.name, file.data, file.dataSize, 0);
}

int XboxTRCEngine::readFile(std::string_view path, TRCSaveFile& file) {
    if (!file.data && file.dataSize) return 0;
    std::vector<std::uint8_t> bytes;
    if (!device_->readFileAlloc(path, file.name, file.dataSize, bytes)) {
        if (file.dataSize) std::memset(file.data, 0, file.dataSize);
        return 0;
    }
    if (!bytes.empty()) std::memcpy(file.data, bytes.data(), bytes.size());
    if (bytes.size() < file.dataSize)
        std::memset(static_cast<std::uint8_t*>(file.data) + bytes.size(), 0, file.dataSize - bytes.size());
    file.fileSize = clampedSize(bytes.size());
    return 1;
}

int XboxTRCEngine::deleteFile(std::string_view path, std::string_view name) {
    if (!device_->fileExists(path, name)) return 1;
    return device_->deleteFile(path, name);
}

int XboxTRCEngine::writeSet(TRCSaveSet& set) {
    std::lock_guard guard(lock_);
    if (!device_) return 0;
    // All the set's files switched in at once: a set is one save, the old or the new, after
    // a write cut short at any moment.
    std::vector<pc::SaveFileData> files;
    for (int slot = 0; slot < TRCSaveSet::MaxFiles; ++slot)
        if (const TRCSaveFile* file = set.getFile(slot))
            files.push_back({file->name, file->data, file->dataSize});
    pc::SaveSetRecord record;
    record.name = set.name;
    if (!device_->writeSetFiles(record, files)) return 0;
    set.setPath(record.path);
    return 1;
}

int XboxTRCEngine::deleteSet(TRCSaveSet& set) {
    std::lock_guard guard(lock_);
    if (!device_) return 0;
    device_->completeCutSwitches();
    pc::SaveSetRecord record;
    record.name = set.name;
    if (!device_->findSaveSet(record)) return 1;
    set.setPath(record.path);
    if (set.deleteWholeFolder) return device_->deleteSaveSet(record);
    for (int slot = 0; slot < TRCSaveSet::MaxFiles; ++slot) {
        const TRCSaveFile* file = set.getFile(slot);
        if (file && !deleteFile(record.path, file->name)) return 0;
    }
    return 1;
}

int XboxTRCEngine::readSet(TRCSaveSet& set) {
    std::lock_guard guard(lock_);
    if (!device_) return 0;
    device_->completeCutSwitches();
    pc::SaveSetRecord record;
    record.name = set.name;
    if (!device_->findSaveSet(record)) return 0;
    set.setPath(record.path);
    int result = 1;
    for (int slot = 0; slot < TRCSaveSet::MaxFiles; ++slot) {
        TRCSaveFile* file = set.getFile(slot);
        if (file && !readFile(record.path, *file)) result = 0;
    }
    return result;
}

void XboxTRCEngine::fillFrom(TRCSaveSet& set, const pc::SaveSetEntry& entry) {
    set.reset();
    set.setName(entry.name);
    set.setPath(entry.path);
    copyTime(set, entry.time);
    int slot = 0;
    for (const pc::SaveFileEntry& onDisk : entry.files) {
        if (slot >= TRCSaveSet::MaxFiles) break;
        TRCSaveFile* file = set.addFile(slot++);
        file->setName(onDisk.name);
        file->fileSize = clampedSize(onDisk.size);
        copyTime(*file, onDisk.time);
    }
    // What is not a regular file, or past the files a set holds, still counts: such a
    // folder is not one the game wrote.
    for (std::uint32_t i = 0; i < entry.otherEntries && slot < TRCSaveSet::MaxFiles; ++i) {
        TRCSaveFile* file = set.addFile(slot++);
        file->fileSize = -1;
    }
    if (entry.files.size() + entry.otherEntries > static_cast<std::size_t>(TRCSaveSet::MaxFiles))
        set.fileCount = TRCSaveSet::MaxFiles + 1;
}

int XboxTRCEngine::forEachSet(const SetVisitor& visit) {
    std::vector<pc::SaveSetEntry> entries;
    {
        std::lock_guard guard(lock_);
        if (!device_) return 1;
        device_->completeCutSwitches();
        entries = device_->listSets();
    }
    TRCSaveSet set;
    for (const pc::SaveSetEntry& entry : entries) {
        fillFrom(set, entry);
        if (visit(set)) break;
    }
    return 1;
}

int XboxTRCEngine::getSetTimes(TRCSaveSet& set, TRCSaveFile& file) {
    std::vector<pc::SaveSetEntry> entries;
    {
        std::lock_guard guard(lock_);
        if (!device_) return 0;
        device_->completeCutSwitches();
        entries = device_->listSets();
    }
    for (const pc::SaveSetEntry& entry : entries) {
        if (!engine::equalsNoCase(entry.name, set.name)) continue;
        copyTime(set, entry.time);
        for (const pc::SaveFileEntry& onDisk : entry.files) {
            if (!engine::equalsNoCase(onDisk.name, file.name)) continue;
            copyTime(file, onDisk.time);
            file.fileSize = clampedSize(onDisk.size);
            return 1;
        }
        return 0;
    }
    return 0;
}

int XboxTRCEngine::listSets(TRCSaveSet* sets, int maxSets, int& setCount, TRCSaveFile* files, int maxFiles,
                            int& fileCount, std::string_view prefix) {
    setCount = 0;
    fileCount = 0;
    std::vector<pc::SaveSetEntry> entries;
    {
        std::lock_guard guard(lock_);
        if (!device_) return 0;
        device_->completeCutSwitches();
        entries = device_->listSets();
    }
    for (const pc::SaveSetEntry& entry : entries) {
        if (!std::string_view(entry.name).starts_with(prefix)) continue;
        if (setCount >= maxSets || !sets) return -2;
        TRCSaveSet& set = sets[setCount++];
        set.reset();
        set.setName(entry.name);
        set.setPath(entry.path);
        copyTime(set, entry.time);
        int slot = 0;
        for (const pc::SaveFileEntry& onDisk : entry.files) {
            if (fileCount >= maxFiles || !files || slot >= TRCSaveSet::MaxFiles) return -1;
            TRCSaveFile& file = files[fileCount++];
            file.setName(onDisk.name);
            file.fileSize = clampedSize(onDisk.size);
            copyTime(file, onDisk.time);
            set.putFile(slot++, &file);
        }
    }
    return 0;
}

TRCEngine* getTRCEngine() {
    if (theEngine) return theEngine;
    auto* made = new XboxTRCEngine();
    made->init(0);
    theEngine = made;
    engine::Game* game = engine::Game::instance();
    if (game && game->root()) {
        game->root()->addChild(made, engine::EventTick);
    } else {
        // Without a game the engine lives until the program ends.
        static std::unique_ptr<TRCEngine> kept;
        kept.reset(made);
    }
    return theEngine;
}

} // namespace game
