// The profile and ghost save sets and the game-level elements of their flows: listing the
// saved profiles and ghosts (on a worker), showing them on a page, loading, saving and
// deleting them, checking space and the number of saves, prompting on the popup page.
// The profile and the ghost are met through narrow interfaces, so that a set is only
// ever applied through what the profile or the recorder accepts.
#pragma once

#include "game/shell/profile/qv_profile_header.h"
#include "game/shell/saves/qv_save_elements.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr const char* ProfileSetFormat = "PROFILE %s";
inline constexpr const char* GhostSetFormat = "GHOST %s";
inline constexpr const char* HeaderFileName = "Header.dat";
inline constexpr const char* SaveFileName = "Save.dat";
inline constexpr std::uint32_t ProfileHeaderSize = 108;
inline constexpr std::uint32_t ProfileSaveSize = 64000;
inline constexpr std::uint32_t GhostHeaderSize = 100;
inline constexpr std::uint32_t GhostSaveSize = 250000;
inline constexpr std::size_t SetNameMost = 16;
inline constexpr std::size_t GhostNameMost = 8;

// Puts "Save.dat" in the slot and "Header.dat" in the next; the set's write switches both in
// at once. The bytes stay the caller's.
void addSaveThenHeader(TRCSaveSet& set, int slot, std::span<std::uint8_t> save,
                       std::span<std::uint8_t> header);

// Reads a set's "Header.dat" and "Save.dat" into the buffers; false unless both were there
// and read whole at the buffers' sizes.
bool readSetFiles(TRCEngine& saves, std::string_view setName, std::span<std::uint8_t> header,
                  std::span<std::uint8_t> save);

// What the profile flows need of the player's profile.
class QvProfileSaveAccess {
public:
    virtual ~QvProfileSaveAccess() = default;
    virtual std::string profileName() const = 0;
    // The header, its completion figures recomputed first.
    virtual void headerBytes(std::span<std::uint8_t, ProfileHeaderSize> out) = 0;
    // The profile's part of "Save.dat"; false when it cannot be made.
    virtual bool saveBytes(std::span<std::uint8_t, ProfileSaveSize> out) = 0;
    // A loaded "Save.dat" (and what goes with a load: the rider setup, the stunt keys);
    // false, with nothing changed, when the profile refuses the bytes.
    virtual bool applySaveBytes(std::span<const std::uint8_t, ProfileSaveSize> bytes) = 0;
    // The name a header carries.
    virtual std::string headerName(std::span<const std::uint8_t, ProfileHeaderSize> header) const = 0;
};

// Ghosts match the racer by these.
struct QvGhostMatchKey {
    std::uint8_t vehicleType = 9;
    std::uint8_t bikeClass = 0;
    std::uint8_t choice = 0;
    bool operator==(const QvGhostMatchKey&) const = default;
};

// The key a racer's vehicle choice gives: its type, its bike class (2 for anything but a
// motocross bike) and the low byte of the choice's field after the variant, which every
// choice holds as 1.
QvGhostMatchKey ghostMatchKeyOf(int vehicleType, int bikeClass = 2);

// What the ghost flows need of the race: the track, the racer and its recorder.
class QvGhostSaveAccess {
public:
    virtual ~QvGhostSaveAccess() = default;
    virtual std::string trackName() const = 0;
    virtual QvGhostMatchKey racer() const = 0;
    // The activity type the ghost was raced in; -1 when the race does not say.
    virtual int activityType() const { return -1; }
    // The racer's recording into out: the bytes used (0: nothing to save) and the ghost
    // holder's value saved with it.
    virtual std::uint32_t exportRecording(std::span<std::uint8_t> out, std::uint32_t& recordingValue) = 0;
    // The ghost player's recorder takes the recording; false when refused.
    virtual bool importRecording(std::span<const std::uint8_t> bytes, std::uint32_t recordingValue) = 0;
};

static_assert(ProfileHeaderSize == QvProfileHeader::FileSize);

// One saved profile as the list shows it: its header as read, the name the list gives it and
// its folder.
struct QvProfileListEntry {
    std::array<std::uint8_t, ProfileHeaderSize> bytes{};
    std::string name;
    std::string folderName;
    std::int32_t damaged = 0;
};

struct QvGhostHeader {
    std::string name; // at most 7 characters
    std::uint32_t recordingValue = 0;
    std::string trackName; // at most 32 characters
    std::uint8_t choice = 0;
    std::uint8_t vehicleType = 0;
    std::uint8_t bikeClass = 0;
    // The activity type the run was raced in (its event named on the ghost list); -1 for a
    // ghost saved without one.
    std::int32_t activityType = -1;
    // The whole track name's length and hash, so that names longer than the field and
    // names sharing its 32 characters are told apart.
    std::uint32_t trackNameLength = 0;
    std::uint32_t trackNameHash = 0;
    std::int32_t damaged = 0;
    std::string folderName;

    void markDamaged();
    // The track and racer this ghost was saved for (without regard to case).
    bool matches(std::string_view track, const QvGhostMatchKey& key) const;
};

using QvProfileHeaderList = std::vector<std::unique_ptr<QvProfileListEntry>>;
using QvGhostHeaderList = std::vector<std::unique_ptr<QvGhostHeader>>;

// "PROFILE %s" / "GHOST %s" in upper case and at most 16 characters; the ghost name is cut
// to 8 first.
std::string profileSetName(std::string_view profileName);
std::string ghostSetName(std::string_view ghostName);

std::uint32_t trackNameHash(std::string_view name);
std::array<std::uint8_t, GhostHeaderSize> writeGhostHeader(const QvGhostHeader& header);
// Nothing for a header that is not one the game writes (error says why).
std::optional<QvGhostHeader> readGhostHeader(std::span<const std::uint8_t> bytes,
                                             std::string* error = nullptr);

// The header of one listed folder, as the listing makes it: nothing for a folder of the
// other kind; damaged when the folder is not two files of the set's names and sizes, or
// they cannot be read, or are refused.
std::unique_ptr<QvProfileListEntry> readProfileHeaderOf(TRCEngine& saves, const TRCSaveSet& folder,
                                                        const QvProfileSaveAccess* profile);
std::unique_ptr<QvGhostHeader> readGhostHeaderOf(TRCEngine& saves, const TRCSaveSet& folder);

// The pages that show the lists ("Load Profile", "Pause Load Ghost") and the page stack.
class QvSavePages {
public:
    virtual ~QvSavePages() = default;
    // Brings the page up when it is not on the stack, and hands it the list to show.
    virtual void showProfiles(const char* page, const QvProfileHeaderList& list, const char* heading) = 0;
    virtual void showGhosts(const char* page, const QvGhostHeaderList& list, const char* heading) = 0;
    virtual void popTopPage() = 0;
    // Whether the interface has the page: a list nobody can see or answer backs out at once.
    virtual bool hasPage(const char* /*page*/) const { return true; }
};

class QvPromptElement : public TRCElementPrompt {
public:
    QvPromptElement(TRCEngine* saves, TRCElementPromptInterface* popup, std::int32_t kind);
    QvPromptElement(TRCEngine* saves, TRCElementPromptInterface* popup, const char* section,
                    const char* title, const char* message, std::int32_t kind);
};

class QvPopPageElement : public TRCFlowElement {
public:
    explicit QvPopPageElement(QvSavePages* pages) : pages_(pages) {}
    engine::FlowElement* run() override;

private:
    QvSavePages* pages_;
};

class QvControllerUnpluggedElement : public SuccessFailElement {
public:
    QvControllerUnpluggedElement(std::function<bool(int)> connected, int controller, std::int32_t* unplugged)
        : connected_(std::move(connected)), controller_(controller), unplugged_(unplugged) {}
    engine::FlowElement* run() override;

private:
    std::function<bool(int)> connected_;
    int controller_;
    std::int32_t* unplugged_;
};

// The network's shutdown; offline there is nothing to shut down and it succeeds.
class QvShutDownNetworkElement : public SuccessFailElement {
public:
    explicit QvShutDownNetworkElement(std::function<void()> shutDown = {}) : shutDown_(std::move(shutDown)) {}
    engine::FlowElement* run() override;
    engine::FlowElement* handleEvent(std::int32_t event) override { return event ? success : failure; }

private:
    std::function<void()> shutDown_;
};

// Lists on the worker while the main thread polls the device.
class TRCReadProfileHeadersElement : public ThreadedElement, public TRCPollCardInterface {
public:
    TRCReadProfileHeadersElement(TRCEngine* saves, QvProfileHeaderList* list,
                                 const QvProfileSaveAccess* profile)
        : saves_(saves), list_(list), profile_(profile) {}
    ~TRCReadProfileHeadersElement() override { joinWorker(); }
    engine::FlowElement* work() override;
    std::int32_t update(float seconds) override;
    engine::FlowElement* found = nullptr;
    engine::FlowElement* none = nullptr;

private:
    TRCEngine* saves_;
    QvProfileHeaderList* list_;
    const QvProfileSaveAccess* profile_;
};

class TRCReadGhostHeadersElement : public ThreadedElement, public TRCPollCardInterface {
public:
    // The track and racer are taken on the main thread when the element runs.
    TRCReadGhostHeadersElement(TRCEngine* saves, QvGhostHeaderList* list, const QvGhostSaveAccess* ghost)
        : saves_(saves), list_(list), ghost_(ghost) {}
    ~TRCReadGhostHeadersElement() override { joinWorker(); }
    engine::FlowElement* work() override;
    std::int32_t update(float seconds) override;
    engine::FlowElement* found = nullptr;
    engine::FlowElement* none = nullptr;

protected:
    void beforeWork() override;

private:
    TRCEngine* saves_;
    QvGhostHeaderList* list_;
    const QvGhostSaveAccess* ghost_;
    std::string track_;
    QvGhostMatchKey key_;
};

class QvAreAnyProfilesPresent : public TRCElement2Option, public TRCPollCardInterface {
public:
    explicit QvAreAnyProfilesPresent(TRCEngine* saves) : saves_(saves) {}
    engine::FlowElement* run() override;
    std::int32_t update(float seconds) override;

private:
    TRCEngine* saves_;
};

class QvIsAtMaxNumSavesElement : public SuccessFailElement {
public:
    QvIsAtMaxNumSavesElement(TRCEngine* saves, char letter, int maximum)
        : saves_(saves), letter_(letter), maximum_(maximum) {}
    engine::FlowElement* run() override;

private:
    TRCEngine* saves_;
    char letter_;
    int maximum_;
};

// Success when more than requiredKB are available.
class QvIsSpaceAvailableForSave : public SuccessFailElement {
public:
    QvIsSpaceAvailableForSave(TRCEngine* saves, std::uint32_t requiredKB)
        : saves_(saves), requiredKB_(requiredKB) {}
    engine::FlowElement* run() override;

private:
    TRCEngine* saves_;
    std::uint32_t requiredKB_;
};

class XboxEnoughSpaceAvailableForProfileElement : public SuccessFailElement {
public:
    static constexpr std::uint32_t RequiredKB = 120426 >> 10;
    explicit XboxEnoughSpaceAvailableForProfileElement(TRCEngine* saves) : saves_(saves) {}
    engine::FlowElement* run() override;

private:
    TRCEngine* saves_;
};

class XboxEnoughSpaceAvailableForProfileAndGhostElement : public SuccessFailElement {
public:
    static constexpr std::uint32_t RequiredKB = (120426 + 306418) >> 10;
    explicit XboxEnoughSpaceAvailableForProfileAndGhostElement(TRCEngine* saves) : saves_(saves) {}
    engine::FlowElement* run() override;

private:
    TRCEngine* saves_;
};

// The chart ids that choose the headings.
inline constexpr std::int32_t ChartLoadProfile = 12;
inline constexpr std::int32_t ChartDeleteProfile = 14;
inline constexpr std::int32_t ChartLoadGhost = 16;
inline constexpr std::int32_t ChartDeleteGhost = 17;

// What a page listing save sets shows: its page, its heading by chart, whether backing out
// also clears the choice, and the delete chart's own page (null, or one the interface lacks:
// the same page).
struct TRCListPage {
    const char* page;
    std::int32_t deleteChart;
    const char* heading;
    const char* deleteHeading;
    bool backClearsChoice;
    const char* deletePage = nullptr;
};
inline constexpr TRCListPage TRCProfileListPage{"Load Profile", ChartDeleteProfile, "LOAD PROFILE",
                                                "DELETE PROFILE", true};
inline constexpr TRCListPage TRCGhostListPage{
    "Pause Load Ghost", ChartDeleteGhost, "LOAD GHOST", "DELETE GHOST", false, "Pause Delete Ghost"};

inline void showSaveList(QvSavePages& pages, const char* page, const QvProfileHeaderList& list,
                         const char* heading) {
    pages.showProfiles(page, list, heading);
}
inline void showSaveList(QvSavePages& pages, const char* page, const QvGhostHeaderList& list,
                         const char* heading) {
    pages.showGhosts(page, list, heading);
}

// A page listing save sets: a listed entry closes the page and is taken (its index kept in
// chosen), -1 backs out, anything else is ignored.
template <class List, const TRCListPage& Page> class TRCDisplayListElement : public TRCFlowElement {
public:
    TRCDisplayListElement(QvSavePages* pages, List* list, std::int32_t* chosen, std::int32_t chartId)
        : pages_(pages), list_(list), chosen_(chosen), chartId_(chartId) {}
    engine::FlowElement* chosen = nullptr;
    engine::FlowElement* cancel = nullptr;

    engine::FlowElement* run() override {
        const bool deleting = chartId_ == Page.deleteChart;
        const char* heading = deleting ? Page.deleteHeading : Page.heading;
        const char* page = deleting && Page.deletePage && (!pages_ || pages_->hasPage(Page.deletePage))
                               ? Page.deletePage
                               : Page.page;
        if (pages_ && !pages_->hasPage(page)) return handleEvent(-1);
        if (pages_ && list_) showSaveList(*pages_, page, *list_, heading);
        return nullptr;
    }
    engine::FlowElement* handleEvent(std::int32_t index) override {
        if (index == -1) {
            if (Page.backClearsChoice && chosen_) *chosen_ = -1;
            return cancel;
        }
        if (!list_ || index < 0 || static_cast<std::size_t>(index) >= list_->size()) return nullptr;
        if (pages_) pages_->popTopPage();
        if (chosen_) *chosen_ = index;
        return chosen;
    }

private:
    QvSavePages* pages_;
    List* list_;
    std::int32_t* chosen_;
    std::int32_t chartId_;
};

using TRCDisplayProfileElement = TRCDisplayListElement<QvProfileHeaderList, TRCProfileListPage>;
using TRCDisplayGhostElement = TRCDisplayListElement<QvGhostHeaderList, TRCGhostListPage>;

class TRCLoadProfileElement : public SuccessFailElement {
public:
    TRCLoadProfileElement(TRCEngine* saves, QvProfileHeaderList* list, std::int32_t* chosen,
                          QvProfileSaveAccess* profile)
        : saves_(saves), list_(list), chosen_(chosen), profile_(profile) {}
    engine::FlowElement* run() override;
    engine::FlowElement* damagedNext = nullptr;

private:
    TRCEngine* saves_;
    QvProfileHeaderList* list_;
    std::int32_t* chosen_;
    QvProfileSaveAccess* profile_;
};

class TRCLoadGhostElement : public SuccessFailElement {
public:
    TRCLoadGhostElement(TRCEngine* saves, QvGhostHeaderList* list, std::int32_t* chosen,
                        QvGhostSaveAccess* ghost)
        : saves_(saves), list_(list), chosen_(chosen), ghost_(ghost) {}
    engine::FlowElement* run() override;
    engine::FlowElement* damagedNext = nullptr;

private:
    TRCEngine* saves_;
    QvGhostHeaderList* list_;
    std::int32_t* chosen_;
    QvGhostSaveAccess* ghost_;
};

class TRCDeleteProfileElement : public SuccessFailElement {
public:
    TRCDeleteProfileElement(TRCEngine* saves, QvProfileHeaderList* list, std::int32_t* chosen)
        : saves_(saves), list_(list), chosen_(chosen) {}
    engine::FlowElement* run() override;

private:
    TRCEngine* saves_;
    QvProfileHeaderList* list_;
    std::int32_t* chosen_;
};

class TRCDeleteGhostElement : public SuccessFailElement {
public:
    TRCDeleteGhostElement(TRCEngine* saves, QvGhostHeaderList* list, std::int32_t* chosen)
        : saves_(saves), list_(list), chosen_(chosen) {}
    engine::FlowElement* run() override;

private:
    TRCEngine* saves_;
    QvGhostHeaderList* list_;
    std::int32_t* chosen_;
};

// Saves the profile: the bytes are taken on the main thread when it runs, written on the
// worker. A failed write keeps the old save.
class QvSaveProfileElement : public TRCWriteFilesElement {
public:
    QvSaveProfileElement(TRCEngine* saves, QvProfileSaveAccess* profile);
    ~QvSaveProfileElement() override { joinWorker(); }

protected:
    void beforeWork() override;

private:
    QvProfileSaveAccess* profile_;
    TRCSaveSet set_;
    std::vector<std::uint8_t> header_, save_;
};

// Saves the racer's ghost under a name.
class QvSaveGhostElement : public TRCWriteFilesElement {
public:
    QvSaveGhostElement(TRCEngine* saves, QvGhostSaveAccess* ghost, std::string ghostName);
    ~QvSaveGhostElement() override { joinWorker(); }

protected:
    void beforeWork() override;

private:
    QvGhostSaveAccess* ghost_;
    std::string ghostName_;
    TRCSaveSet set_;
    std::vector<std::uint8_t> header_, save_;
};

} // namespace game

namespace engine {
class VCR;
}

namespace game {

// The race's ghost access on its channel recorders: the racer's recorder exports, the
// ghost player's recorder imports (both of the same channel set).
class QvVcrGhostAccess : public QvGhostSaveAccess {
public:
    QvVcrGhostAccess(engine::VCR* racerRecorder, engine::VCR* ghostRecorder, std::string track,
                     QvGhostMatchKey key)
        : racer_(racerRecorder), ghost_(ghostRecorder), track_(std::move(track)), key_(key) {}
    std::string trackName() const override { return track_; }
    QvGhostMatchKey racer() const override { return key_; }
    std::uint32_t exportRecording(std::span<std::uint8_t> out, std::uint32_t& recordingValue) override;
    bool importRecording(std::span<const std::uint8_t> bytes, std::uint32_t recordingValue) override;
    // The ghost holder's value: saved with the run, given back on load.
    std::uint32_t recordingValue = 0;
    // Exports the record ring (a recorder that is not double-buffered) or the play ring.
    bool fromRecordRing = true;

private:
    engine::VCR* racer_;
    engine::VCR* ghost_;
    std::string track_;
    QvGhostMatchKey key_;
};

} // namespace game
