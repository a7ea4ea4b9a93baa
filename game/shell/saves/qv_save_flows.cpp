#include "game/shell/saves/qv_save_flows.h"

#include "engine/core/data/host_path.h"
#include "game/shell/activities/activity_types.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace game {

void addSaveThenHeader(TRCSaveSet& set, int slot, std::span<std::uint8_t> save,
                       std::span<std::uint8_t> header) {
    TRCSaveFile* s = set.addFile(slot);
    s->setName(SaveFileName);
    s->data = save.data();
    s->dataSize = static_cast<std::uint32_t>(save.size());
    TRCSaveFile* h = set.addFile(slot + 1);
    h->setName(HeaderFileName);
    h->data = header.data();
    h->dataSize = static_cast<std::uint32_t>(header.size());
}

bool readSetFiles(TRCEngine& saves, std::string_view setName, std::span<std::uint8_t> header,
                  std::span<std::uint8_t> save) {
    TRCSaveSet set;
    set.setName(setName);
    TRCSaveFile* h = set.addFile(0);
    h->setName(HeaderFileName);
    h->data = header.data();
    h->dataSize = static_cast<std::uint32_t>(header.size());
    TRCSaveFile* s = set.addFile(1);
    s->setName(SaveFileName);
    s->data = save.data();
    s->dataSize = static_cast<std::uint32_t>(save.size());
    if (saves.readSet(set) != 1) return false;
    // A file that shrank between the listing and the read is not taken.
    return h->fileSize == static_cast<std::int32_t>(header.size()) &&
           s->fileSize == static_cast<std::int32_t>(save.size());
}

namespace {

constexpr std::size_t GhostNameField = 7;
constexpr std::size_t TrackNameField = 32;
constexpr std::uint8_t GhostTag[4] = {'K', 'G', 'H', '1'};

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string setNameOf(std::string_view prefix, std::string_view name) {
    std::string made = upper(std::string(prefix) + std::string(name));
    return made.substr(0, SetNameMost);
}

void putU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

// The name of a field of fixed width, up to its first NUL.
std::string field(const std::uint8_t* at, std::size_t width) {
    std::size_t n = 0;
    while (n < width && at[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(at), n);
}

bool printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; });
}

// The two files of a set as the game writes them: names matched whole, without case.
struct SetFiles {
    const TRCSaveFile* header = nullptr;
    const TRCSaveFile* save = nullptr;
};

SetFiles filesOf(const TRCSaveSet& folder) {
    SetFiles files;
    for (int slot = 0; slot < folder.fileCount && slot < TRCSaveSet::MaxFiles; ++slot) {
        const TRCSaveFile* file = folder.getFile(slot);
        if (!file) continue;
        if (engine::equalsNoCase(file->name, HeaderFileName)) files.header = file;
        if (engine::equalsNoCase(file->name, SaveFileName)) files.save = file;
    }
    return files;
}

bool isOurSet(const TRCSaveSet& folder, std::uint32_t headerSize, std::uint32_t saveSize) {
    const SetFiles files = filesOf(folder);
    return folder.fileCount == 2 && files.header && files.save &&
           files.header->fileSize == static_cast<std::int32_t>(headerSize) &&
           files.save->fileSize == static_cast<std::int32_t>(saveSize);
}

template <typename List>
typename List::value_type::element_type* chosenOf(List* list, const std::int32_t* chosen) {
    if (!list || !chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= list->size()) return nullptr;
    return (*list)[static_cast<std::size_t>(*chosen)].get();
}

} // namespace

std::string profileSetName(std::string_view profileName) {
    return setNameOf("PROFILE ", profileName);
}

std::string ghostSetName(std::string_view ghostName) {
    return setNameOf("GHOST ", ghostName.substr(0, GhostNameMost));
}

QvGhostMatchKey ghostMatchKeyOf(int vehicleType, int bikeClass) {
    QvGhostMatchKey key;
    key.vehicleType = static_cast<std::uint8_t>(vehicleType);
    // Only a motocross bike's choice has a class of its own.
    key.bikeClass = static_cast<std::uint8_t>(vehicleType == 0 ? std::clamp(bikeClass, 0, 3) : 2);
    key.choice = 1;
    return key;
}

std::uint32_t trackNameHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(std::tolower(static_cast<unsigned char>(c)));
        hash *= 16777619u;
    }
    return hash;
}

void QvGhostHeader::markDamaged() {
    choice = vehicleType = bikeClass = 0xFF;
    name = "Damaged";
    trackName = "NA";
    recordingValue = 0;
    trackNameLength = 0;
    trackNameHash = 0;
    damaged = 1;
}

bool QvGhostHeader::matches(std::string_view track, const QvGhostMatchKey& key) const {
    if (damaged) return false;
    if (!engine::equalsNoCase(trackName, track.substr(0, TrackNameField))) return false;
    if (trackNameLength != track.size() || trackNameHash != game::trackNameHash(track)) return false;
    return vehicleType == key.vehicleType && bikeClass == key.bikeClass && choice == key.choice;
}

std::array<std::uint8_t, GhostHeaderSize> writeGhostHeader(const QvGhostHeader& header) {
    std::array<std::uint8_t, GhostHeaderSize> bytes{};
    std::memcpy(bytes.data(), header.name.data(), std::min(header.name.size(), GhostNameField));
    std::memcpy(bytes.data() + 7, header.trackName.data(), std::min(header.trackName.size(), TrackNameField));
    bytes[39] = header.choice;
    putU32(bytes.data() + 40, header.recordingValue);
    bytes[44] = header.vehicleType;
    bytes[45] = header.bikeClass;
    std::memcpy(bytes.data() + 46, GhostTag, 4);
    putU32(bytes.data() + 50, header.trackNameLength);
    putU32(bytes.data() + 54, header.trackNameHash);
    // One more than the type, so that a ghost saved without one reads as none.
    const bool typed = header.activityType >= 0 && header.activityType < ActivityTypeCount;
    bytes[58] = typed ? static_cast<std::uint8_t>(header.activityType + 1) : 0;
    return bytes;
}

std::optional<QvGhostHeader> readGhostHeader(std::span<const std::uint8_t> bytes, std::string* error) {
    const auto refuse = [&](const char* why) -> std::optional<QvGhostHeader> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() != GhostHeaderSize) return refuse("a ghost header is 100 bytes");
    if (std::memcmp(bytes.data() + 46, GhostTag, 4) != 0) return refuse("not a ghost header of this game");
    QvGhostHeader header;
    header.name = field(bytes.data(), GhostNameField);
    header.trackName = field(bytes.data() + 7, TrackNameField);
    header.choice = bytes[39];
    header.recordingValue = getU32(bytes.data() + 40);
    header.vehicleType = bytes[44];
    header.bikeClass = bytes[45];
    header.trackNameLength = getU32(bytes.data() + 50);
    header.trackNameHash = getU32(bytes.data() + 54);
    header.activityType = int(bytes[58]) - 1;
    if (!printable(header.name) || !printable(header.trackName))
        return refuse("a name holds control characters");
    if (header.trackName.empty()) return refuse("no track name");
    // The field keeps the name's first 32 characters, all of a shorter one.
    if (header.trackNameLength < header.trackName.size() ||
        (header.trackNameLength > header.trackName.size() && header.trackName.size() < TrackNameField))
        return refuse("the track name's length does not fit it");
    if (header.vehicleType > 9) return refuse("no such vehicle type");
    if (header.activityType >= ActivityTypeCount) return refuse("no such activity type");
    return header;
}

std::unique_ptr<QvProfileListEntry> readProfileHeaderOf(TRCEngine& saves, const TRCSaveSet& folder,
                                                        const QvProfileSaveAccess* profile) {
    if (!folder.name.starts_with('P')) return nullptr;
    auto header = std::make_unique<QvProfileListEntry>();
    bool good = isOurSet(folder, ProfileHeaderSize, ProfileSaveSize);
    if (good) {
        std::vector<std::uint8_t> save(ProfileSaveSize);
        good = readSetFiles(saves, folder.name, header->bytes, save);
    }
    if (good && profile)
        header->name = profile->headerName(std::span<const std::uint8_t, ProfileHeaderSize>(header->bytes));
    if (!good) {
        platform::trace(platform::TraceLevel::Warning, "Save",
                        "profile %s is damaged: its files are not a profile's two", folder.name.c_str());
        header->damaged = 1;
        header->bytes.fill(0);
        header->folderName = folder.name;
        // The folder's name after "PROFILE ", or all of it when it is shorter.
        header->name = folder.name.size() > 8 ? folder.name.substr(8) : folder.name;
    } else {
        header->folderName = folder.name;
    }
    return header;
}

std::unique_ptr<QvGhostHeader> readGhostHeaderOf(TRCEngine& saves, const TRCSaveSet& folder) {
    if (!folder.name.starts_with('G')) return nullptr;
    std::unique_ptr<QvGhostHeader> header;
    std::string why = "its files are not a ghost's two";
    if (isOurSet(folder, GhostHeaderSize, GhostSaveSize)) {
        std::array<std::uint8_t, GhostHeaderSize> bytes{};
        std::vector<std::uint8_t> save(GhostSaveSize);
        why = "its files cannot be read whole";
        if (readSetFiles(saves, folder.name, bytes, save))
            if (std::optional<QvGhostHeader> read = readGhostHeader(bytes, &why))
                header = std::make_unique<QvGhostHeader>(std::move(*read));
    }
    if (!header) {
        // Listed by its folder, so that the player sees it and may delete it.
        platform::trace(platform::TraceLevel::Warning, "Save", "ghost %s is damaged: %s", folder.name.c_str(),
                        why.c_str());
        header = std::make_unique<QvGhostHeader>();
        header->markDamaged();
    }
    header->folderName = folder.name;
    return header;
}

QvPromptElement::QvPromptElement(TRCEngine* saves, TRCElementPromptInterface* popup, std::int32_t promptKind)
    : TRCElementPrompt(saves, promptKind, 0) {
    page = popup;
}

QvPromptElement::QvPromptElement(TRCEngine* saves, TRCElementPromptInterface* popup, const char* section,
                                 const char* titleId, const char* messageId, std::int32_t promptKind)
    : QvPromptElement(saves, popup, promptKind) {
    setTitle(section, titleId);
    setMessage(section, messageId);
}

engine::FlowElement* QvPopPageElement::run() {
    if (pages_) pages_->popTopPage();
    return next;
}

engine::FlowElement* QvControllerUnpluggedElement::run() {
    const bool plugged = connected_ && connected_(controller_);
    if (unplugged_) *unplugged_ = plugged ? 0 : 1;
    return plugged ? success : failure;
}

engine::FlowElement* QvShutDownNetworkElement::run() {
    if (shutDown_) shutDown_();
    return success;
}

engine::FlowElement* TRCReadProfileHeadersElement::work() {
    QvProfileHeaderList listed;
    if (saves_)
        saves_->forEachSet([&](TRCSaveSet& folder) {
            if (auto header = readProfileHeaderOf(*saves_, folder, profile_))
                listed.push_back(std::move(header));
            return 0;
        });
    *list_ = std::move(listed);
    return list_->empty() ? none : found;
}

std::int32_t TRCReadProfileHeadersElement::update(float seconds) {
    poll(seconds, saves_, engine);
    return ThreadedElement::update(seconds);
}

void TRCReadGhostHeadersElement::beforeWork() {
    track_ = ghost_ ? ghost_->trackName() : std::string();
    key_ = ghost_ ? ghost_->racer() : QvGhostMatchKey{};
}

engine::FlowElement* TRCReadGhostHeadersElement::work() {
    QvGhostHeaderList listed;
    if (saves_)
        saves_->forEachSet([&](TRCSaveSet& folder) {
            std::unique_ptr<QvGhostHeader> header = readGhostHeaderOf(*saves_, folder);
            // A damaged ghost shows on every track, so that it can be deleted.
            if (header && (header->damaged || header->matches(track_, key_)))
                listed.push_back(std::move(header));
            return 0;
        });
    *list_ = std::move(listed);
    return list_->empty() ? none : found;
}

std::int32_t TRCReadGhostHeadersElement::update(float seconds) {
    poll(seconds, saves_, engine);
    return ThreadedElement::update(seconds);
}

engine::FlowElement* QvAreAnyProfilesPresent::run() {
    int any = 0;
    if (saves_)
        saves_->forEachSet([&](TRCSaveSet& folder) { return any = folder.name.starts_with('P') ? 1 : 0; });
    return any ? firstOption : secondOption;
}

std::int32_t QvAreAnyProfilesPresent::update(float seconds) {
    poll(seconds, saves_, engine);
    return 1;
}

engine::FlowElement* QvIsAtMaxNumSavesElement::run() {
    int count = 0;
    if (saves_)
        saves_->forEachSet([&](TRCSaveSet& folder) {
            if (!folder.name.empty() && folder.name[0] == letter_) ++count;
            return 0;
        });
    return count < maximum_ ? success : failure;
}

engine::FlowElement* QvIsSpaceAvailableForSave::run() {
    return saves_ && requiredKB_ < saves_->availableKB() ? success : failure;
}

engine::FlowElement* XboxEnoughSpaceAvailableForProfileElement::run() {
    return saves_ && saves_->availableKB() >= RequiredKB ? success : failure;
}

engine::FlowElement* XboxEnoughSpaceAvailableForProfileAndGhostElement::run() {
    return saves_ && RequiredKB < saves_->availableKB() ? success : failure;
}

engine::FlowElement* TRCLoadProfileElement::run() {
    QvProfileListEntry* header = chosenOf(list_, chosen_);
    if (!header || !saves_ || !profile_) return failure;
    if (header->damaged) return damagedNext;
    std::array<std::uint8_t, ProfileHeaderSize> headerBytes{};
    std::vector<std::uint8_t> save(ProfileSaveSize);
    if (!readSetFiles(*saves_, header->folderName, headerBytes, save)) return failure;
    return profile_->applySaveBytes(
               std::span<const std::uint8_t, ProfileSaveSize>(save.data(), ProfileSaveSize))
               ? success
               : failure;
}

engine::FlowElement* TRCLoadGhostElement::run() {
    QvGhostHeader* header = chosenOf(list_, chosen_);
    if (!header || !saves_ || !ghost_) return failure;
    if (header->damaged) return damagedNext;
    std::array<std::uint8_t, GhostHeaderSize> headerBytes{};
    std::vector<std::uint8_t> save(GhostSaveSize);
    if (!readSetFiles(*saves_, header->folderName, headerBytes, save)) return failure;
    // The whole recording as written, and the header read again: the set may have changed
    // since it was listed.
    const std::optional<QvGhostHeader> now = readGhostHeader(headerBytes);
    if (!now) return failure;
    return ghost_->importRecording(save, now->recordingValue) ? success : failure;
}

engine::FlowElement* TRCDeleteProfileElement::run() {
    QvProfileListEntry* header = chosenOf(list_, chosen_);
    if (!header || !saves_) return failure;
    TRCSaveSet set;
    set.setName(header->folderName);
    set.iconFolder = "icons\\Save\\";
    set.deleteWholeFolder = 1;
    if (!saves_->deleteMatching(set)) return failure;
    // The last entry takes its place.
    const std::size_t at = static_cast<std::size_t>(*chosen_);
    (*list_)[at] = std::move(list_->back());
    list_->pop_back();
    return success;
}

engine::FlowElement* TRCDeleteGhostElement::run() {
    QvGhostHeader* header = chosenOf(list_, chosen_);
    if (!header || !saves_) return failure;
    TRCSaveSet set;
    set.setName(header->folderName);
    set.iconFolder = "icons\\Ghost\\";
    set.deleteWholeFolder = 1;
    if (!saves_->deleteMatching(set)) return failure;
    list_->erase(list_->begin() + *chosen_);
    return success;
}

QvSaveProfileElement::QvSaveProfileElement(TRCEngine* saves, QvProfileSaveAccess* profile)
    : TRCWriteFilesElement(saves, &set_), profile_(profile) {}

void QvSaveProfileElement::beforeWork() {
    TRCWriteFilesElement::beforeWork();
    set_.reset();
    if (!profile_) return;
    header_.assign(ProfileHeaderSize, 0);
    save_.assign(ProfileSaveSize, 0);
    profile_->headerBytes(std::span<std::uint8_t, ProfileHeaderSize>(header_.data(), ProfileHeaderSize));
    if (!profile_->saveBytes(std::span<std::uint8_t, ProfileSaveSize>(save_.data(), ProfileSaveSize))) return;
    // Names that differ past what the set name keeps share a folder: the save of another
    // profile there is not overwritten (the set is left without a name, so the write fails).
    const std::string name = profileSetName(profile_->profileName());
    std::array<std::uint8_t, ProfileHeaderSize> existing{};
    std::vector<std::uint8_t> existingSave(ProfileSaveSize);
    if (saves_ && readSetFiles(*saves_, name, existing, existingSave) &&
        !engine::equalsNoCase(profile_->headerName(existing), profile_->profileName())) {
        platform::trace(platform::TraceLevel::Warning, "Save", "%s holds another profile's save; it is kept",
                        name.c_str());
        return;
    }
    // Without a name the set has none, and the write fails.
    set_.setName(name);
    set_.iconFolder = "icons\\Save\\";
    addSaveThenHeader(set_, 1, save_, header_);
}

QvSaveGhostElement::QvSaveGhostElement(TRCEngine* saves, QvGhostSaveAccess* ghost, std::string ghostName)
    : TRCWriteFilesElement(saves, &set_), ghost_(ghost), ghostName_(std::move(ghostName)) {}

void QvSaveGhostElement::beforeWork() {
    TRCWriteFilesElement::beforeWork();
    set_.reset();
    if (!ghost_ || ghostName_.empty()) return;
    save_.assign(GhostSaveSize, 0);
    QvGhostHeader header;
    if (!ghost_->exportRecording(save_, header.recordingValue)) return;
    header.name = ghostName_.substr(0, GhostNameField);
    const std::string track = ghost_->trackName();
    header.trackName = track.substr(0, TrackNameField);
    header.trackNameLength = static_cast<std::uint32_t>(track.size());
    header.trackNameHash = trackNameHash(track);
    const QvGhostMatchKey key = ghost_->racer();
    header.vehicleType = key.vehicleType;
    header.bikeClass = key.bikeClass;
    header.choice = key.choice;
    header.activityType = ghost_->activityType();
    const std::array<std::uint8_t, GhostHeaderSize> bytes = writeGhostHeader(header);
    header_.assign(bytes.begin(), bytes.end());
    set_.setName(ghostSetName(ghostName_));
    set_.iconFolder = "icons\\Ghost\\";
    TRCSaveFile* save = set_.addFile(0);
    save->setName(SaveFileName);
    save->data = save_.data();
    save->dataSize = GhostSaveSize;
    TRCSaveFile* file = set_.addFile(1);
    file->setName(HeaderFileName);
    file->data = header_.data();
    file->dataSize = GhostHeaderSize;
}

} // namespace game

#include "engine/race/vcr.h"

namespace game {

std::uint32_t QvVcrGhostAccess::exportRecording(std::span<std::uint8_t> out, std::uint32_t& value) {
    if (!racer_ || out.size() > 0xFFFFFFFFu) return 0;
    value = recordingValue;
    return racer_->exportRecording(out.data(), static_cast<std::uint32_t>(out.size()), fromRecordRing);
}

bool QvVcrGhostAccess::importRecording(std::span<const std::uint8_t> bytes, std::uint32_t value) {
    if (!ghost_) return false;
    // The save is the export zero-padded to its size: the padding past the ring goes, a
    // recording that does not fit the ring is refused whole rather than cut.
    const std::size_t fits = std::min<std::size_t>(bytes.size(), std::size_t{ghost_->ringSize()} + 1);
    if (std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(fits), bytes.end(),
                    [](std::uint8_t b) { return b != 0; })) {
        platform::trace(platform::TraceLevel::Warning, "Save",
                        "the ghost's recording is longer than its recorder holds");
        return false;
    }
    if (ghost_->importRecording(bytes.data(), static_cast<std::uint32_t>(fits)) != 1) return false;
    recordingValue = value;
    return true;
}

} // namespace game
